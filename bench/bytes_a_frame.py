#!/usr/bin/python3
"""Bytes sent to the terminal a frame, for one 300-frame film, all in one run:

  vsplay      the film played by bin/vsplay on an 80x25 pseudo terminal,
              recorded with `asciinema rec` (the cast holds vsplay's bytes);
  asciinema   `asciinema play` of that recording, its bytes to its own
              terminal: the peer the player is held to;
  tmux        the same film played in a tmux pane, recorded with asciinema:
              the bytes a screen-diffing multiplexer sends for the same frames.

Prints bytes a frame for each and vsplay's ratio to asciinema and to tmux.
TERM is xterm-256color, COLORTERM unset.

Usage: bytes_a_frame.py BIN_DIR
"""
import fcntl
import json
import os
import pty
import select
import shutil
import struct
import subprocess
import sys
import tempfile
import termios

FRAMES = 300


def film_text():
    """A picture (blue screen, a framed title), then 299 frames of 64 ms
    each: a word walking along a row, a growing bar, a counter, and every
    tenth frame a line changing colour."""
    lines = ['fwd shape FF',
             'fwd text 0 0 1F "' + "{rep 250 ' '}" * 8 + '"',
             'fwd text 14 2 1B "╔{rep 50 \'═\'}╗"',
             'fwd text 14 3 1B "║{attr 1E}          Willkommen zur Filmvorführung           {attr 1B}║"',
             'fwd text 14 4 1B "╚{rep 50 \'═\'}╝"',
             'both delay 1']
    for i in range(1, FRAMES):
        col = i % 60
        lines.append(f'fwd text {col} 12 1F " {{attr 1E}}Bewegung{{attr 1F}}"')
        lines.append(f'fwd text {5 + i % 70} 20 1A "█"')
        lines.append(f'fwd text 60 22 1F "Bild {i:3d}"')
        if i % 10 == 0:
            lines.append(f'fwd text 10 16 {0x10 + (i // 10) % 7 * 0x10 + 0x0F:02X} '
                         '"Farbwechsel in der Mitte der Vorführung"')
        lines.append('both delay 1')
    return "\n".join(lines) + "\n"


def run_on_pty(argv, env, cwd):
    """argv on an 80x25 pseudo terminal; everything it writes."""
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(cwd)
        os.execvpe(argv[0], argv, env)
    fcntl.ioctl(fd, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    out = bytearray()
    while True:
        r, _, _ = select.select([fd], [], [], 60)
        if not r:
            break
        try:
            data = os.read(fd, 65536)
        except OSError:
            break
        if not data:
            break
        out += data
    os.waitpid(pid, 0)
    os.close(fd)
    return bytes(out)


def cast_bytes(path):
    """The bytes of the output events of an asciicast v2 file."""
    total = 0
    with open(path, encoding="utf-8") as f:
        next(f)
        for line in f:
            _, kind, data = json.loads(line)
            if kind == "o":
                total += len(data.encode("utf-8"))
    return total


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__.strip())
    bin_dir = os.path.abspath(sys.argv[1])
    for tool in ("asciinema", "tmux"):
        if shutil.which(tool) is None:
            sys.exit(f"{tool} is missing")
    work = tempfile.mkdtemp(prefix="bytes-a-frame-")
    try:
        env = {k: v for k, v in os.environ.items() if not k.startswith(("TMUX", "COLORTERM"))}
        env.update(TERM="xterm-256color", LANG="C.UTF-8", ASCIINEMA_CONFIG_HOME=work,
                   SHELL="/bin/sh")
        subprocess.run([os.path.join(bin_dir, "vsf"), "make", "-", os.path.join(work, "FILM.VSF")],
                       input=film_text().encode(), check=True)
        vsplay = os.path.join(bin_dir, "vsplay")

        ours_cast = os.path.join(work, "vsplay.cast")
        run_on_pty(["asciinema", "rec", "-q", "--overwrite", "-c", f"{vsplay} FILM", ours_cast],
                   env, work)
        ours = cast_bytes(ours_cast)

        played = run_on_pty(["asciinema", "play", "-s", "20", ours_cast], env, work)
        peer = len(played)

        tmux_cast = os.path.join(work, "tmux.cast")
        sock = f"bytes-a-frame-{os.getpid()}"
        tmux = (f"tmux -L {sock} -f /dev/null new-session '{vsplay} FILM' "
                f"\\; set-option status off")
        run_on_pty(["asciinema", "rec", "-q", "--overwrite", "-c", tmux, tmux_cast], env, work)
        subprocess.run(["tmux", "-L", sock, "kill-server"], capture_output=True)
        multiplexer = cast_bytes(tmux_cast)

        print(f"bytes a frame over {FRAMES} frames, TERM=xterm-256color:")
        print(f"  vsplay     {ours / FRAMES:7.1f}")
        print(f"  asciinema  {peer / FRAMES:7.1f}  (asciinema play of vsplay's recording)")
        print(f"  tmux       {multiplexer / FRAMES:7.1f}  (the film in a tmux pane, recorded)")
        print(f"vsplay / asciinema: {ours / peer:.2f} (goal at most 1)")
        print(f"vsplay / tmux: {ours / multiplexer:.2f}")
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main()
