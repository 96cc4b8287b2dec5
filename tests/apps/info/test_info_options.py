"""--help and --version as the only word: standard output, exit 0, also
without a controlling terminal; any other command line is the program's own."""
import os
import subprocess
import sys
import unittest

BIN = sys.argv[1]
VERSION = sys.argv[2]
PROGRAMS = ["vsplay", "diaschau", "waehle", "pcrun", "vsf", "pcxmake"]
DOS_PROGRAMS = ["vsplay", "diaschau", "waehle"]


def run(program, *args):
    # A new session has no controlling terminal: the programs cannot open one.
    return subprocess.run([os.path.join(BIN, program), *args], stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=20, start_new_session=True)


class InfoOptions(unittest.TestCase):
    def test_version_names_the_project_version(self):
        for p in PROGRAMS:
            with self.subTest(program=p):
                r = run(p, "--version")
                self.assertEqual(r.returncode, 0)
                self.assertEqual(r.stdout.decode(), f"{p} (Präsentationswerkzeuge) {VERSION}\n")
                self.assertEqual(r.stderr, b"")

    def test_help_goes_to_standard_output(self):
        for p in PROGRAMS:
            with self.subTest(program=p):
                r = run(p, "--help")
                self.assertEqual(r.returncode, 0)
                self.assertIn(p, r.stdout.decode())
                self.assertIn("--version", r.stdout.decode())
                self.assertEqual(r.stderr, b"")

    def test_other_command_lines_go_to_the_dos_program(self):
        # Without a terminal the DOS program cannot start: it says so and
        # ends with 126, which shows the words were not taken as options.
        for p in DOS_PROGRAMS:
            for args in (["--help", "x"], ["x", "--version"], ["--HELP"], ["-h"]):
                with self.subTest(program=p, args=args):
                    r = run(p, *args)
                    self.assertEqual(r.returncode, 126)
                    self.assertEqual(r.stdout, b"")

    def test_a_failed_write_is_an_error(self):
        with open("/dev/full", "wb") as full:
            for p in DOS_PROGRAMS:
                with self.subTest(program=p):
                    r = subprocess.run([os.path.join(BIN, p), "--help"], stdout=full,
                                       stdin=subprocess.DEVNULL, timeout=20)
                    self.assertEqual(r.returncode, 1)

    def test_waehle_takes_a_mask_of_help_under_pcrun(self):
        # pcrun runs the DOS program as it is: "--HELP" is a mask, H is at 3.
        r = run("pcrun", "--keys", "h", "--", "waehle", "--help")
        self.assertEqual(r.returncode, 3)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
