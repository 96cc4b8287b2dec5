/*
 * Turns the command line into a play request, plays the film and gives the services back if the
 * run breaks off. player_run fixes the order: the services must be up before the request is asked
 * for, because command_line_request may leave through show_usage. The request itself is made in
 * steps: split into words, check them, then complete the film name.
 */
#include "player/core/vsplay.h"

#include "pc/dos.h"
#include "player/core/con.h"
#include "player/core/play.h"
#include "player/core/player_exit.h"
#include "player/core/player_state.h"
#include "player/services/crit.h"
#include "player/services/err_win.h"
#include "player/services/file.h"
#include "player/services/mem.h"
#include "player/services/path.h"
#include "player/services/task.h"
#include "player/windows/win.h"

#include <string_view>

namespace player {

namespace {

constexpr std::string_view kProgramName = "VSPLAY";

PlayRequest command_line_request(pc::Machine& m) {
    std::vector<std::string> words = split_command_line(m.dos.command_tail());
    // The program's name counts as a word: 2 words are a film alone, 3 a film with an option.
    // show_usage does not return, so the checks need no branch of their own.
    if (words.size() < 2 || words.size() > 3) show_usage(m);

    PlayRequest r;
    r.name.assign(words[1]);
    if (r.name.front() == '-') show_usage(m);

    if (words.size() == 3) {
        // Upper-cased first, so that -s3 is taken like -S3: the digit gives n = 3 and speed_step
        // 2. Steps run from 0 to 4.
        CountedString option(VSPLAY_NAME_MAX, words[2]);
        upper_ascii_and_umlauts(option);
        if (option[0] != '-' || option[1] != 'S') show_usage(m);
        // A missing digit reads as 0 and gives -48.
        int n = int8_t(option[2]) - '0';
        if (n < 1 || n > 5) show_usage(m);
        r.options.speed_step = int16_t(n - 1);
    }

    upper_ascii_and_umlauts(r.name);
    complete_film_name(r.name);
    return r;
}

} // namespace

void player_run(pc::Machine& m, const std::function<PlayRequest(pc::Machine&)>& request) {
    try {
        player_start_up(m);
        const PlayRequest r = request(m);
        play_film(m, r.name, r.options);
        player_exit(m, EXIT_OK);
    } catch (...) {
        // Whatever ends the run as an exception passes here, and goes on to the caller once the
        // services are given back.
        player_release(m);
        throw;
    }
}

void player_start_up(pc::Machine& m) {
    // The state comes first, made whole, so that player_release finds what
    // to give back whichever DOS call below ends the program.
    m.program().emplace<PlayerState>(m);
    task_register(m);
    crit_install(m);
}

std::vector<std::string> split_command_line(std::span<const uint8_t> tail) {
    std::vector<std::string> words{std::string(kProgramName)};
    size_t i = 0;
    while (i < tail.size()) {
        if (tail[i] == ' ' || tail[i] == '\t') {
            ++i;
            continue;
        }
        std::string word;
        // A quote only switches the mode and may stand inside a word: my" film" becomes the one
        // word "my film". Without a closing quote the word runs to the end of the tail.
        bool quoted = false;
        for (; i < tail.size(); ++i) {
            uint8_t c = tail[i];
            if (c == '"') {
                quoted = !quoted;
            } else if (!quoted && (c == ' ' || c == '\t')) {
                break;
            } else {
                word.push_back(char(c));
            }
        }
        words.push_back(std::move(word));
    }
    return words;
}

void show_usage(pc::Machine& m) {
    const std::string rule(58, '-');
    const std::string indent(17, ' ');
    line_newline(m);
    line_write_ln(m, rule.c_str());
    line_write_ln(m, "VELOSKOP Wiedergabe - ");
    line_write_ln(m, indent.c_str());
    for (int i = 0; i < 4; ++i) line_newline(m);
    line_write_ln(m, "Aufruf .: VSPLAY <Film-Datei> (-S<Geschwindigkeit>)");
    line_newline(m);
    line_write_ln(m, "            <Geschwindigkeit>  =  1...5");
    line_newline(m);
    player_exit(m, EXIT_USAGE);
}

void complete_film_name(CountedString& name) {
    CountedString drive(2), dir(63), base(8), ext(3);
    // The name can be source and target because the parts are taken out before path_join
    // overwrites it: c:/demo.avi gives C:, \, DEMO, and comes back as C:\DEMO.VSF.
    path_split(name, drive, dir, base, ext);
    ext.assign("VSF");
    path_join(name, drive, dir, base, ext);
}

} // namespace player

void vsplay_main(pc::Machine& m) {
    player::player_run(m, player::command_line_request);
}
