"""The host's side speaks the locale's language: English for C, POSIX or a
language without a catalogue, German for de_*; every marked text has its
German text in po/de.po."""
import os
import subprocess
import sys
import tempfile
import unittest

BIN, PO, TEMPLATE, MSGCMP, MSGFMT = sys.argv[1:6]
GERMAN = "de_DE.UTF-8"

# Command line, the stream the text is on, the English and the German text.
CASES = [
    (["vsplay", "--help"], "stdout", "Usage: vsplay [--drive X=FOLDER]",
     "Aufruf: vsplay [--drive X=ORDNER]"),
    (["diaschau", "--help"], "stdout", "Exit status: 0, 1 when a picture",
     "Rückgabewert: 0, 1 wenn ein Bild zu groß"),
    (["stapel", "--help"], "stdout", "Runs a DOS batch file on an emulated PC",
     "Führt eine DOS-Stapeldatei auf einem nachgebildeten PC aus"),
    (["waehle", "--help"], "stdout", "Waits for a key", "Wartet auf eine Taste"),
    (["waehle", "JN"], "stderr", "waehle: needs a terminal (/dev/tty: ",
     "waehle: braucht ein Terminal (/dev/tty: "),
    (["vsf", "--help"], "stdout", "usage: vsf check FILM         framing",
     "Aufruf: vsf check FILM         Rahmen"),
    (["vsf", "--help"], "stdout", "\n       vsf --version", "\n        vsf --version"),
    (["vsf", "check", "/nonexistent/A.VSF"], "stderr",
     "vsf: cannot read /nonexistent/A.VSF: No such file",
     "vsf: /nonexistent/A.VSF ist nicht lesbar: Datei oder Verzeichnis nicht gefunden"),
    (["pcxmake", "--help"], "stdout", "Exit status: 0 done", "Rückgabewert: 0 erledigt"),
    (["pcrun", "--help"], "stdout", "usage: pcrun [options]", "Aufruf: pcrun [Optionen]"),
    (["pcrun", "--bogus"], "stderr", "Try 'pcrun --help'.", "Mehr mit „pcrun --help“."),
]


def run(args, **env):
    environment = {k: v for k, v in os.environ.items()
                   if k not in ("LANG", "LANGUAGE") and not k.startswith("LC_")}
    environment.update(env)
    # A new session has no controlling terminal: the programs say so.
    r = subprocess.run([os.path.join(BIN, args[0]), *args[1:]], stdin=subprocess.DEVNULL,
                       capture_output=True, timeout=20, start_new_session=True, env=environment)
    return {"stdout": r.stdout.decode(), "stderr": r.stderr.decode()}


def have_german_locale():
    names = subprocess.run(["locale", "-a"], capture_output=True, text=True).stdout.split()
    return any(n.lower().replace("-", "") == "de_de.utf8" for n in names)


class Language(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        if not have_german_locale():
            raise AssertionError(f"the locale {GERMAN} is missing: scripts/setup.sh test makes it")

    def check(self, env, expect_german):
        for args, stream, english, german in CASES:
            with self.subTest(args=args, env=env):
                text = run(args, **env)[stream]
                self.assertIn(german if expect_german else english, text)
                self.assertNotIn(english if expect_german else german, text)

    def test_english_for_c_posix_and_languages_without_a_catalogue(self):
        for env in ({}, {"LANG": "C.UTF-8"}, {"LANG": "POSIX"}, {"LC_ALL": "C"},
                    {"LANG": "fr_FR.UTF-8"},
                    # LANGUAGE counts for nothing where the locale is C.
                    {"LANG": "C", "LANGUAGE": "de"},
                    {"LANG": GERMAN, "LC_MESSAGES": "C.UTF-8"},
                    {"LANG": GERMAN, "LC_ALL": "C.UTF-8"}):
            self.check(env, expect_german=False)

    def test_german_for_de(self):
        for env in ({"LANG": GERMAN}, {"LC_MESSAGES": GERMAN}, {"LC_ALL": GERMAN, "LANG": "C"},
                    {"LANG": "C.UTF-8", "LANGUAGE": "de"}):
            self.check(env, expect_german=True)

    def test_stapels_note_on_a_batch_file_in_utf8(self):
        with tempfile.TemporaryDirectory() as tmp:
            with open(os.path.join(tmp, "T.BAT"), "w", encoding="utf-8") as f:
                f.write("ECHO Grüße\r\n")
            for env, note in (({"LANG": "C.UTF-8"}, "stapel: T.BAT is in UTF-8 and is read"),
                              ({"LANG": GERMAN}, "stapel: T.BAT steht in UTF-8 und wird")):
                with self.subTest(env=env):
                    r = run(["pcrun", "--drive", f"C={tmp}", "--", "stapel", "T.BAT"], **env)
                    self.assertIn(note, r["stderr"])

    def test_the_pc_programs_usage_stays_german(self):
        # What stapel writes as the DOS program, on the PC's screen, is the
        # PC's, whatever the host's language.
        with tempfile.TemporaryDirectory() as tmp:
            screens = []
            for env in ({"LANG": "C.UTF-8"}, {"LANG": GERMAN}):
                end = os.path.join(tmp, "end.txt")
                run(["pcrun", "--end", end, "--", "stapel"], **env)
                with open(end, "rb") as f:
                    screens.append(f.read())
            self.assertIn(b"Aufruf:   STAPEL DATEI[.BAT]", screens[0])
            self.assertEqual(screens[0], screens[1])


class Catalogue(unittest.TestCase):
    def test_every_text_has_a_german_text(self):
        # msgcmp counts an untranslated or fuzzy text as missing.
        r = subprocess.run([MSGCMP, os.path.join(PO, "de.po"), TEMPLATE],
                           capture_output=True, text=True)
        self.assertEqual(r.returncode, 0, r.stderr)

    def test_the_german_texts_take_the_same_arguments(self):
        r = subprocess.run([MSGFMT, "--check", "-o", os.devnull, os.path.join(PO, "de.po")],
                           capture_output=True, text=True)
        self.assertEqual(r.returncode, 0, r.stderr)


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
