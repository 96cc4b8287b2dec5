"""Prints the tests of a unittest script, one Class.method a line, as
unittest would find them in the script's own classes; read from the source,
not imported, since a script may need its arguments or programs at import.

    list_python_tests.py SCRIPT"""
import ast
import sys


def base_name(node):
    """The last name of a base class expression: TestCase of unittest.TestCase."""
    if isinstance(node, ast.Attribute):
        return node.attr
    if isinstance(node, ast.Name):
        return node.id
    return None


def tests_of(tree):
    classes = {n.name: n for n in tree.body if isinstance(n, ast.ClassDef)}

    def is_test_case(cls, seen=()):
        for base in map(base_name, cls.bases):
            if base is None or base in seen:
                continue
            if base.endswith("TestCase") and base not in classes:
                return True
            if base in classes and is_test_case(classes[base], (*seen, base)):
                return True
        return False

    def methods(cls, seen=()):
        found = [n.name for n in cls.body
                 if isinstance(n, (ast.FunctionDef, ast.AsyncFunctionDef))
                 and n.name.startswith("test")]
        for base in map(base_name, cls.bases):
            if base in classes and base not in seen:
                found += [m for m in methods(classes[base], (*seen, base)) if m not in found]
        return found

    for name, cls in classes.items():
        if is_test_case(cls):
            for method in sorted(methods(cls)):
                yield f"{name}.{method}"


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__.strip())
    with open(sys.argv[1], encoding="utf-8") as f:
        tree = ast.parse(f.read(), sys.argv[1])
    for test in tests_of(tree):
        print(test)


if __name__ == "__main__":
    main()
