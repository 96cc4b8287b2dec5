#!/usr/bin/python3
"""bin/stapel in a real terminal (a tmux pane) and under bin/pcrun: a batch
file with every form of the language, and the demo presentation.

Usage: test_stapel.py BIN_DIR [DEMO_DIR] [unittest arguments]
"""
import os
import shutil
import sys
import tempfile

import harness

FIXTURES = os.path.join(os.path.dirname(os.path.abspath(__file__)), "stapel")
DEMO = None

# The screen ALLES.BAT leaves, answered with n at WAEHLE and any key at PAUSE.
ALL_FORMS_SCREEN = [
    "Parameter: ALLES.BAT eins zwei 100%",
    "nach SHIFT: zwei",
    "Farbe grün",
    "",
    "nein",
    "unter drei",
    "ALLES.BAT ist da",
    "FEHLT.TXT fehlt",
    "zweiter Parameter",
    "Datei ALLES.BAT",
    "Datei ENDE.BAT",
    "Datei UNTER.BAT",
    "in die Datei",
    "und noch mehr",
    "UNTER.BAT aufgerufen",
    "im Ordner",
    "Unbekannter Befehl oder Programm: UNBEKANNT",
    "Zum Weitermachen eine Taste drücken . . .",
    "FARBE=grün",
    "Ende zum Schluss",
    "",
    "C:\\>REM am Ende",
]
ALL_FORMS_CODE = 3


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    return int.from_bytes(head[16:20], "big"), int.from_bytes(head[20:24], "big")


def copy_fixtures(to):
    for name in os.listdir(FIXTURES):
        src = os.path.join(FIXTURES, name)
        if os.path.isdir(src):
            shutil.copytree(src, os.path.join(to, name))
        else:
            shutil.copy(src, to)


# A batch file that tries every way out of its folder, and what it may show.
HOSTILE_BAT = (b"@ECHO OFF\r\nTYPE LINK.TXT\r\nTYPE ANDERS\\GEHEIM.TXT\r\nTYPE ..\\GEHEIM.TXT\r\n"
               b"ECHO boese >> LINK.TXT\r\nECHO boese > ANDERS\\NEU.TXT\r\nECHO x > PRN\r\n"
               b"CD ..\r\nCD\r\nIF EXIST NUL ECHO nul da\r\nECHO ende\r\n")
HOSTILE_SCREEN = [
    "Diese Datei gibt es nicht: LINK.TXT",
    "Diese Datei gibt es nicht: ANDERS\\GEHEIM.TXT",
    "Diese Datei gibt es nicht: ..\\GEHEIM.TXT",
    "In diese Datei läßt sich nicht schreiben: LINK.TXT",
    "In diese Datei läßt sich nicht schreiben: ANDERS\\NEU.TXT",
    "In diese Datei läßt sich nicht schreiben: PRN",
    "C:\\",
    "nul da",
    "ende",
]


def hostile_folder(test, folder):
    """HOLE.BAT in `folder`, a link to a secret beside it; checks at cleanup
    that the secret's folder is as it was and the folder holds no new file."""
    secret = tempfile.mkdtemp(prefix="e2e-geheim-")
    test.addCleanup(shutil.rmtree, secret, True)
    with open(os.path.join(secret, "geheim.txt"), "wb") as f:
        f.write(b"GEHEIM\r\n")
    with open(os.path.join(folder, "HOLE.BAT"), "wb") as f:
        f.write(HOSTILE_BAT)
    os.symlink(os.path.join(secret, "geheim.txt"), os.path.join(folder, "LINK.TXT"))
    os.symlink(secret, os.path.join(folder, "ANDERS"))

    def unchanged():
        test.assertEqual(sorted(os.listdir(secret)), ["geheim.txt"])
        with open(os.path.join(secret, "geheim.txt"), "rb") as f:
            test.assertEqual(f.read(), b"GEHEIM\r\n")
        test.assertFalse(os.path.exists(os.path.join(folder, "PRN")))
    return unchanged


class TerminalTest(harness.PaneTestCase):
    def test_nothing_outside_the_folder_in_the_terminal(self):
        p = self.pane()
        unchanged = hostile_folder(self, p.dir)
        p.line("t $B/stapel HOLE.BAT")
        rc, same, lines = p.result(history=True)
        self.assertEqual(rc, 0, "\n".join(lines))
        self.assertTrue(same, "terminal modes changed")
        top = harness.row_of(lines, HOSTILE_SCREEN[0])
        self.assertEqual(lines[top:top + len(HOSTILE_SCREEN)], HOSTILE_SCREEN, "\n".join(lines))
        self.assertFalse(any("GEHEIM\r" in l or l == "GEHEIM" for l in lines))
        unchanged()

    def test_every_form_in_the_terminal(self):
        p = self.pane()
        copy_fixtures(p.dir)
        p.line("t $B/stapel ALLES.BAT eins zwei")
        p.wait_reading("stapel")
        p.wait_for(lambda ls: "Farbe grün" in ls, "the text before WAEHLE")
        p.type("n")
        p.wait_for(lambda ls: any(l.startswith("Zum Weitermachen") for l in ls), "PAUSE")
        p.type("x")
        rc, same, lines = p.result(history=True)
        self.assertEqual(rc, ALL_FORMS_CODE, "\n".join(lines))
        self.assertTrue(same, "terminal modes changed")
        # The PC's screen, wherever the shell's lines after it left it.
        top = harness.row_of(lines, ALL_FORMS_SCREEN[0])
        self.assertEqual(lines[top:top + len(ALL_FORMS_SCREEN)], ALL_FORMS_SCREEN,
                         "\n".join(lines))
        with open(os.path.join(p.dir, "AUS.TXT"), "rb") as f:
            self.assertEqual(f.read(), b"in die Datei \r\nund noch mehr \r\n")


    def test_demo_branches_in_the_terminal(self):
        # Each answer to the demo's question, typed once its screen is up:
        # N ends at once, J shows the pictures (Esc ends the show), Ctrl-C
        # is WAEHLE's break.
        branches = (("n", 2, "Ende der Vorführung. Vielen Dank!"),
                    ("j", 0, "Ende der Vorführung. Vielen Dank!"),
                    (b"\x03", 255, "Abgebrochen."))
        for answer, code, last in branches:
            with self.subTest(answer=answer):
                p = self.pane()
                for name in os.listdir(DEMO):
                    shutil.copy(os.path.join(DEMO, name), p.dir)
                p.line("DISPLAY= t $B/stapel VORTRAG.BAT")
                p.wait_for(lambda ls: any(l.startswith("Zum Weitermachen") for l in ls), "PAUSE")
                p.wait_reading("stapel")
                p.keys("Enter")
                p.wait_for(lambda ls: "Willkommen zur Filmvorführung" in "\n".join(ls), "the film")
                p.keys("Escape")
                p.wait_for(lambda ls: any("Möchten Sie die Bilder sehen?" in l for l in ls),
                           "the question")
                p.wait_reading("stapel")
                p.send(answer)
                if answer == "j":
                    p.wait_for(lambda ls: any(l.strip() == "TITEL.PCX" for l in ls),
                               "the list of pictures")
                    p.wait_reading("stapel")
                    p.keys("Enter")
                    p.wait_for(lambda ls: not any("TITEL.PCX" in l for l in ls), "the show")
                    p.wait_reading("stapel")
                    p.keys("Escape")
                rc, same, lines = p.result(history=True)
                self.assertEqual(rc, code, "\n".join(lines))
                self.assertTrue(same, "terminal modes changed")
                harness.row_of(lines, last)


class PcrunTest(harness.PcrunTestCase):
    """The same on the headless PC of bin/pcrun, in virtual time."""

    def test_every_form(self):
        copy_fixtures(self.dir)
        code = self.pcrun("--timeout", "60000", "--keys", "n,x", "--end", "end.txt", "--",
                          "stapel", "ALLES.BAT", "eins", "zwei")
        self.assertEqual(code, ALL_FORMS_CODE)
        rows, cursor = self.text("end.txt")
        self.assertEqual(rows[:len(ALL_FORMS_SCREEN)], ALL_FORMS_SCREEN, "\n".join(rows))
        self.assertEqual(cursor, f"cursor 0 {len(ALL_FORMS_SCREEN)}")

    def test_nothing_outside_the_folder_headless(self):
        unchanged = hostile_folder(self, self.dir)
        code = self.pcrun("--end", "end.txt", "--", "stapel", "HOLE.BAT")
        self.assertEqual(code, 0)
        rows, _ = self.text("end.txt")
        self.assertEqual(rows[:len(HOSTILE_SCREEN)], HOSTILE_SCREEN, "\n".join(rows))
        unchanged()

    def test_film_names_from_the_linux_command_line(self):
        # Each word must reach its own film; the junk beside it is what a
        # wrong name would find, and vsplay would end with 1.
        films = {"vortrag-2025.vsf": True, "vortrag-2024.vsf": False, "show.vsf": True,
                 "SHOW.VSF": False, "sub/Rede.vsf": True, "REDE.VSF": False}
        os.mkdir(self.path("sub"))
        for name, good in films.items():
            if good:
                shutil.copy(os.path.join(DEMO, "DEMO.VSF"), self.path(name))
            else:
                with open(self.path(name), "wb") as f:
                    f.write(b"kein Film")
        for word in ["vortrag-2025.vsf", "vortrag-2025", "sub/Rede.vsf", "show"]:
            code = self.pcrun("--keys", "Esc@1000", "--snapshot", "900:film.txt", "--",
                              "vsplay", word)
            self.assertEqual(code, 0, word)
            rows, _ = self.text("film.txt")
            self.assertIn("Willkommen zur Filmvorführung", "\n".join(rows), word)

    def demo(self, keys, *snapshots):
        for name in os.listdir(DEMO):
            shutil.copy(os.path.join(DEMO, name), self.dir)
        args = ["--timeout", "120000", "--keys", keys, "--end", "end.txt"]
        for at, name in snapshots:
            args += ["--snapshot", f"{at}:{name}"]
        return self.pcrun(*args, "--", "stapel", "VORTRAG.BAT")

    def test_demo_plays_asks_and_shows_the_pictures(self):
        # Enter after the welcome, Esc in the film, J at the question, Enter
        # after the list of pictures; the show runs them by their times.
        code = self.demo("Enter,Esc@1000,j@3000,Enter@3500", (900, "film.txt"),
                         (900, "film.png"), (5000, "show.png"))
        self.assertEqual(code, 0)
        rows, _ = self.text("film.txt")
        self.assertIn("Willkommen zur Filmvorführung", "\n".join(rows))
        rows, _ = self.text("end.txt")
        self.assertEqual(rows[0], "Ende der Vorführung. Vielen Dank!")
        # The show's first picture is a graphics mode: not the text screen's size.
        self.assertNotEqual(png_size(self.path("show.png")), png_size(self.path("film.png")))

    def test_demo_question_and_the_other_branch(self):
        # N at the question goes straight to the end.
        code = self.demo("Enter,Esc@1000,n@3000", (2500, "frage.txt"))
        self.assertEqual(code, 2)
        rows, _ = self.text("frage.txt")
        self.assertEqual(rows[0], "Möchten Sie die Bilder sehen?  [J]a  [N]ein")
        rows, _ = self.text("end.txt")
        self.assertEqual(rows[0], "Ende der Vorführung. Vielen Dank!")

    def test_demo_with_too_few_keys_ends_at_its_first_unanswered_prompt(self):
        # The run ends on the prompt's screen and takes none of its branches.
        cases = (("", "Willkommen zur Vorführung der Präsentationswerkzeuge.",
                  "Zum Weitermachen eine Taste drücken . . ."),
                 ("Enter,Esc@1000", "Möchten Sie die Bilder sehen?  [J]a  [N]ein",
                  " Ende zum letzten Bild, Esc oder F10 beenden.)"))
        for keys, first_row, last_row in cases:
            with self.subTest(keys=keys):
                self.assertEqual(self.demo(keys), 124)
                rows, _ = self.text("end.txt")
                shown = [r for r in rows if r]
                self.assertEqual((shown[0], shown[-1]), (first_row, last_row), "\n".join(rows))

    def test_demo_lists_the_pictures_before_the_show(self):
        code = self.demo("Enter,Esc@1000,j@3000,Esc@4000", (3100, "liste.txt"))
        self.assertEqual(code, 0)
        rows, _ = self.text("liste.txt")
        listed = [r.strip() for r in rows if r.strip().endswith(".PCX")]
        self.assertEqual(listed, ["DIAGRAMM.PCX", "EGA.PCX", "FARBEN.PCX", "TITEL.PCX"])


if __name__ == "__main__":
    DEMO = os.path.abspath(sys.argv.pop(2)) if len(sys.argv) > 2 and os.path.isdir(sys.argv[2]) else None
    harness.main(__doc__)
