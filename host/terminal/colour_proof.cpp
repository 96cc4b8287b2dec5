/*
 * Settles the colour depth where the known capabilities leave it open. Inside tmux, a child tmux
 * process is asked for its feature list and the terminal gets no queries. Elsewhere one batch of
 * queries goes to the terminal, and its replies both set the depth and go back to the caller. A
 * tmux that fails or stays silent yields an empty string, which counts as no RGB.
 */
#include "host/terminal/colour_proof.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace host {

namespace {

// tmux answers at once; a server that hangs must not hold the program.
constexpr int kTmuxTimeoutMs = 300;

// What `tmux display-message -p FORMAT` prints, empty when tmux cannot be
// run or does not answer in time. The tmux of the pane is that of $TMUX,
// which tmux itself reads.
std::string tmux_says(const char* format) {
    int out[2];
    // Both pipe ends close on exec; the copy that adddup2 puts on descriptor 1 lacks that flag, so
    // it alone reaches tmux.
    if (::pipe2(out, O_CLOEXEC) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    char* argv[] = {const_cast<char*>("tmux"), const_cast<char*>("display-message"),
                    const_cast<char*>("-p"), const_cast<char*>(format), nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, "tmux", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::string said;
    if (spawned == 0) {
        using Clock = std::chrono::steady_clock;
        // One deadline covers all reads, so slow output cannot extend the wait: after 120 ms the
        // next poll gets at most 180.
        const auto give_up = Clock::now() + std::chrono::milliseconds(kTmuxTimeoutMs);
        for (;;) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(give_up - Clock::now());
            pollfd p{out[0], POLLIN, 0};
            if (left.count() <= 0 || ::poll(&p, 1, int(left.count())) <= 0) break;
            char buf[512];
            // A read of 0 is end of file, which can come only because the parent has closed its
            // own write end.
            const ssize_t n = ::read(out[0], buf, sizeof buf);
            if (n <= 0 || said.size() > 4096) break;
            said.append(buf, size_t(n));
        }
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
    }
    ::close(out[0]);
    return said;
}

} // namespace

bool tmux_features_rgb(std::string_view features) {
    while (!features.empty()) {
        // Without a comma, npos is clamped to the size, so the last item needs no special case:
        // "256,RGB\n" leaves "RGB\n", trimmed to "RGB".
        const size_t comma = std::min(features.find(','), features.size());
        std::string_view f = features.substr(0, comma);
        while (!f.empty() && (f.back() == '\n' || f.back() == ' ')) f.remove_suffix(1);
        if (f == "RGB") return true;
        features.remove_prefix(std::min(comma + 1, features.size()));
    }
    return false;
}

std::optional<PictureReplies> raise_colours(int fd, TermCaps& caps, const TermEnv& env,
                                            std::string& typed) {
    if (!colour_proof_wanted(caps.caps, env)) return std::nullopt;
    if (env.tmux) {
        ColourProof proof;
        proof.direct = tmux_features_rgb(tmux_says("#{client_termfeatures}"));
        caps.colours = colour_depth(caps.caps, env, proof);
        return std::nullopt;
    }
    std::string queries = kColourQueries;
    queries +=
        picture_ask_terminal(picture_environment()) ? kPictureQueries : kDeviceAttributesQuery;
    PictureReplies r = ask_terminal(fd, query_timeout_ms(), queries);
    typed += r.rest;
    // The typed keys now belong to `typed`; left here as well, they would reach the caller twice.
    r.rest.clear();
    caps.colours = colour_depth(caps.caps, env, r.colours);
    return r;
}

} // namespace host
