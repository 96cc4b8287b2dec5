/*
 * Settles how pictures are shown from the environment, libchafa's terminal database and the
 * terminal's own answers. picture_ask_terminal() tells whether querying is worthwhile, and
 * choose_picture() then weighs database and answers together. Both test for a multiplexer before
 * they consult the database. Without libchafa the database names no protocol.
 */
#include "host/terminal/picture_choice.h"

#include "host/terminal/chafa_library.h"

#include <string_view>

extern char** environ;

namespace host {

namespace {

// The result points into `env` and must not outlive it. A missing name and an empty value look the
// same.
std::string_view env_value(std::span<const std::string> env, std::string_view name) {
    for (const std::string& word : env) {
        std::string_view w = word;
        // The size test makes the index valid, and the '=' keeps TERM from matching TERMINFO=.
        if (w.size() > name.size() && w.starts_with(name) && w[name.size()] == '=')
            return w.substr(name.size() + 1);
    }
    return {};
}

struct KnownProtocols {
    bool kitty = false, sixel = false, iterm2 = false;
};

// What libchafa's terminal database makes of the environment.
KnownProtocols from_term_db(std::span<const std::string> env) {
    const ChafaLibrary* chafa = chafa_library();
    if (!chafa) return {};
    std::vector<gchar*> envp;
    for (const std::string& word : env) envp.push_back(const_cast<gchar*>(word.c_str()));
    envp.push_back(nullptr);
    ChafaTermInfo* info = chafa->term_db_detect(chafa->term_db_get_default(), envp.data());
    KnownProtocols k;
    k.kitty = chafa->term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_KITTY_IMMEDIATE_IMAGE_V1);
    k.sixel = chafa->term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_SIXELS);
    k.iterm2 = chafa->term_info_have_seq(info, CHAFA_TERM_SEQ_BEGIN_ITERM2_IMAGE);
    chafa->term_info_unref(info);
    return k;
}

} // namespace

std::vector<std::string> picture_environment() {
    std::vector<std::string> env;
    // environ itself can be null, for instance after clearenv().
    for (char** e = environ; e && *e; ++e) env.emplace_back(*e);
    return env;
}

bool picture_in_multiplexer(std::span<const std::string> env) {
    std::string_view term = env_value(env, "TERM");
    return !env_value(env, "TMUX").empty() || term.starts_with("tmux") ||
           term.starts_with("screen");
}

bool picture_ask_terminal(std::span<const std::string> env) {
    if (picture_in_multiplexer(env)) return false;
    std::string_view term = env_value(env, "TERM");
    if (term.empty() || term == "dumb") return false;
    KnownProtocols k = from_term_db(env);
    return !k.kitty && !k.sixel && !k.iterm2;
}

PictureChoice choose_picture(std::span<const std::string> env, const PictureAnswers& answers,
                             const TermCaps& caps) {
    PictureChoice c;
    c.colours = caps.colours;
    c.glyphs = !caps.utf8           ? PictureGlyphs::Ascii
               : caps.linux_console ? PictureGlyphs::HalfBlocks
                                    : PictureGlyphs::Blocks;
    // Colours and glyphs are set before this return because symbols need them here as well.
    if (picture_in_multiplexer(env)) return c;
    KnownProtocols k = from_term_db(env);
    // The protocol order outranks the source: a kitty answer beats sixel from the database.
    // PictureAnswers has no field for iTerm2, so only the database can name it.
    if (k.kitty || answers.kitty) {
        c.protocol = PictureProtocol::Kitty;
    } else if (k.sixel || (answers.answered && answers.sixel)) {
        c.protocol = PictureProtocol::Sixel;
    } else if (k.iterm2) {
        c.protocol = PictureProtocol::Iterm2;
    }
    return c;
}

} // namespace host
