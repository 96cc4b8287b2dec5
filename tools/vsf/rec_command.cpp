/*
 * Records a command, run in a pseudo-terminal, into a film. run_pty hands the command's output and
 * its idle ticks to two callbacks; each feeds the recorder and then moves the bytes it has ready
 * into the file. The recorder's answers travel the other way, through to_command. After the
 * session the recorder is finished at the end time, its last bytes are written and the file is
 * closed, and only then is the exit status settled.
 */
#include "tools/vsf/commands.h"
#include "tools/vsf/film_recorder.h"
#include "tools/vsf/film_writer.h"
#include "tools/vsf/pty_session.h"

#include "host/message_name.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace vsf {

int rec_command(const std::vector<std::string>& args) {
    std::optional<uint64_t> max_pause;
    std::string film;
    PtySession session;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--") {
            // Everything after "--" belongs to the command, even words that look like options of
            // rec.
            session.argv.assign(args.begin() + long(i) + 1, args.end());
            if (session.argv.empty()) return command_error("rec: no command after --");
            break;
        }
        if (args[i] == "--max-pause") {
            if (i + 1 >= args.size() || !(max_pause = parse_seconds(args[i + 1])))
                return command_error("rec: --max-pause wants seconds, a number above 0");
            ++i;
        } else if (film.empty() && args[i].rfind("-", 0) != 0) {
            // Only the first plain word is taken; a second one finds film filled and ends in the
            // error below.
            film = args[i];
        } else {
            return command_error("rec: unexpected \"" + args[i] + "\"; try vsf --help");
        }
    }
    if (film.empty()) return command_error("rec: which film? vsf rec FILM.VSF [-- COMMAND ...]");
    if (session.argv.empty()) {
        const char* shell = std::getenv("SHELL");
        session.argv = {shell && *shell ? shell : "/bin/sh"};
    }

    const std::string name = host::message_name(film);
    const std::string command = host::message_name(session.argv[0]);
    FilmStream file;
    // Opened before the command starts, so a film that cannot be written costs no session.
    if (!file.open(film))
        return command_error("cannot write " + name + ": " + std::strerror(errno));
    // Empty until run_pty fills it, and emptied again when the session ends, so the recorder's
    // callback tests it before each call. It is captured by reference and so has to exist before
    // rec.
    std::function<void(std::string_view)> to_command;
    FilmRecorder rec({max_pause, [&](std::string_view b) {
                          if (to_command) to_command(b);
                      }});
    auto write_out = [&](uint64_t t) { file.write(rec.take(), t); };
    session.output = [&](uint64_t t, std::string_view b) {
        rec.output(t, b);
        write_out(t);
        // The user sees the command's screen as in any terminal.
        for (size_t done = 0; done < b.size();) {
            const ssize_t n = write(STDOUT_FILENO, b.data() + done, b.size() - done);
            // The film was handed these bytes first, so a failure here ends only the copying of
            // this piece to the user's screen.
            if (n <= 0 && errno != EINTR) break;
            if (n > 0) done += size_t(n);
        }
    };
    session.idle = [&](uint64_t t) {
        rec.idle(t);
        write_out(t);
    };
    std::fprintf(stderr, "vsf: recording %s in 80 x 25; it ends when %s ends\r\n", name.c_str(),
                 command.c_str());
    const PtyResult r = run_pty(session, to_command);
    if (!r.started) return command_error("rec: " + r.error);
    rec.finish(r.end_us);
    write_out(r.end_us);
    if (!file.close()) return command_error("cannot write " + name + ": " + std::strerror(errno));
    std::fprintf(stderr, "\r\nvsf: %s: %llu bytes, %.1f s; ", name.c_str(),
                 static_cast<unsigned long long>(file.bytes()), double(r.end_us) / 1e6);
    // The command's own status is printed and not passed on: a recording of a command that failed
    // still returns 0.
    if (!r.signal) {
        std::fprintf(stderr, "the command ended with %d\n", r.status);
        return 0;
    }
    std::fprintf(stderr, "SIG%s ended the recording%s\n", sigabbrev_np(r.signal),
                 r.running ? (", " + command + " outlived the hang-up").c_str() : "");
    // The film is whole; the caller learns what ended it as from any
    // program a signal ends.
    signal(r.signal, SIG_DFL);
    raise(r.signal);
    // Reached only if raise() did not end the process, as when the signal is blocked; SIGINT,
    // which is 2, then gives 130.
    return 128 + r.signal;
}

} // namespace vsf
