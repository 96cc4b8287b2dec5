"""The manual pages against each other and against the programs: the English
and German page of a program have the same sections and the same facts
(exit statuses, options, variables, references), and every --help, of a
program and of each of its commands, exits 0 and lists the exit statuses its
page lists. The tools' outputs get the permissions the umask gives."""
import os
import re
import subprocess
import sys
import tempfile
import unittest

BIN, MAN, DEMO = sys.argv[1], sys.argv[2], sys.argv[3]
PROGRAMS = ["vsplay", "diaschau", "waehle", "stapel", "pcrun", "vsf", "pcxmake"]
COMMANDS = {
    "vsf": ["check", "dump", "make", "rec", "import", "repair", "cut", "cat"],
    "pcxmake": ["demo", "check", "convert", "sheet"],
}
GERMAN = {
    "NAME": "NAME", "ÜBERSICHT": "SYNOPSIS", "BESCHREIBUNG": "DESCRIPTION",
    "OPTIONEN": "OPTIONS", "TASTEN": "KEYS", "FORMAT DER SHOW-DATEI": "SHOW FILE FORMAT",
    "RÜCKGABEWERT": "EXIT STATUS", "BEISPIELE": "EXAMPLES",
    "DATEIEN UND LAUFWERKE": "FILES AND DRIVES", "UMGEBUNG": "ENVIRONMENT",
    "SICHERHEIT": "SECURITY", "SIEHE AUCH": "SEE ALSO", "BATCH-SPRACHE": "BATCH LANGUAGE",
    "FILMTEXT": "FILM TEXT", "FILMFORMAT": "FILM FORMAT",
}


def sections(lang, program):
    """The page's sections in order, headings in English, with their text."""
    path = os.path.join(MAN, lang, program + ".1.scd")
    out, name = [], None
    with open(path, encoding="utf-8") as f:
        for line in f:
            if line.startswith("# "):
                name = line[2:].strip()
                out.append([GERMAN.get(name, name) if lang == "de" else name, ""])
            elif out:
                out[-1][1] += line
    return out


def exit_statuses(text):
    """The statuses an EXIT STATUS section lists: its items, or the numbers
    of its prose where it has none."""
    items = re.findall(r"^\*(\d+)\*", text, re.M)
    return set(items or re.findall(r"\b\d+\b", text))


def facts(program, lang):
    s = dict(sections(lang, program))
    page = "".join(s.values())
    return {
        "exit statuses": exit_statuses(s.get("EXIT STATUS", "")),
        "options": set(re.findall(r"(?<![\w-])(--[a-z][a-z0-9-]*|-S[1-5])\b", page)),
        "variables": set(re.findall(r"^\*([A-Z_]+)\*$", s.get("ENVIRONMENT", ""), re.M)),
        "references": set(re.findall(r"\*([a-z-]+)\*\(\d\)", s.get("SEE ALSO", ""))),
    }


def run(*args, umask=None):
    return subprocess.run([os.path.join(BIN, args[0]), *args[1:]], stdin=subprocess.DEVNULL,
                          capture_output=True, timeout=60, start_new_session=True, cwd=DEMO,
                          preexec_fn=(lambda: os.umask(umask)) if umask is not None else None)


class EnglishAndGerman(unittest.TestCase):
    def test_pages_have_the_same_sections(self):
        for p in PROGRAMS:
            with self.subTest(program=p):
                self.assertEqual([n for n, _ in sections("en", p)],
                                 [n for n, _ in sections("de", p)])

    def test_pages_state_the_same_facts(self):
        for p in PROGRAMS:
            en, de = facts(p, "en"), facts(p, "de")
            for fact in en:
                with self.subTest(program=p, fact=fact):
                    self.assertEqual(en[fact], de[fact])
            with self.subTest(program=p):
                self.assertTrue(en["exit statuses"], "no exit status found")


class Help(unittest.TestCase):
    def check_help(self, program, args, statuses):
        r = run(program, *args)
        self.assertEqual(r.returncode, 0, r.stderr.decode())
        text = r.stdout.decode()
        for status in statuses:
            self.assertRegex(text, rf"(?<![\w-]){status}\b", f"status {status} missing:\n{text}")

    def test_every_help_lists_the_pages_exit_statuses(self):
        for p in PROGRAMS:
            statuses = exit_statuses(dict(sections("en", p))["EXIT STATUS"])
            for command in [None] + COMMANDS.get(p, []):
                args = ["--help"] if command is None else [command, "--help"]
                with self.subTest(program=p, args=args):
                    self.check_help(p, args, statuses)

    def test_help_after_other_words_of_a_command(self):
        for args in (["vsf", "cut", "a.vsf", "b.vsf", "--help"], ["vsf", "rec", "-h"],
                     ["pcxmake", "convert", "a.png", "b.pcx", "--help"]):
            with self.subTest(args=args):
                self.check_help(args[0], args[1:], ["0", "1", "2"])


class Umask(unittest.TestCase):
    def test_outputs_get_the_permissions_the_umask_gives(self):
        film = os.path.join(DEMO, "DEMO.VSF")
        with tempfile.TemporaryDirectory() as tmp:
            made = {
                "demo.gif": ["vsf", "export", film],
                "demo.png": ["vsf", "export", film],
                "demo.cast": ["vsf", "export", film],
                "copy.vsf": ["vsf", "cat", film],
                "sheet.png": ["pcxmake", "sheet", "show.txt"],
            }
            for umask in (0o022, 0o077, 0o002):
                mode = 0o666 & ~umask
                for name, args in made.items():
                    out = os.path.join(tmp, f"{umask:o}-{name}")
                    with self.subTest(umask=oct(umask), output=name):
                        r = run(*args, out, umask=umask)
                        self.assertEqual(r.returncode, 0, r.stderr.decode())
                        self.assertEqual(oct(os.stat(out).st_mode & 0o777), oct(mode))
                frames = os.path.join(tmp, f"{umask:o}-frames")
                with self.subTest(umask=oct(umask), output="frames/"):
                    self.assertEqual(run("vsf", "export", film, frames + "/", umask=umask)
                                     .returncode, 0)
                    self.assertEqual(oct(os.stat(frames).st_mode & 0o777), oct(0o777 & ~umask))
                    first = os.path.join(frames, "00001.png")
                    self.assertEqual(oct(os.stat(first).st_mode & 0o777), oct(mode))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
