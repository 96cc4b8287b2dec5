"""How the docs checks end: each fault on a line of its own, or what held."""
import sys


def finish(faults, held):
    for f in faults:
        print(f)
    if not faults:
        print(held)
    sys.exit(1 if faults else 0)
