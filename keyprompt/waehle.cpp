#include "keyprompt/waehle.h"

#include "pc/cp437.h"
#include "pc/dos.h"
#include "pc/keyboard.h"
#include "pc/vectors.h"
#include "pc/video.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace {

constexpr uint8_t kIntCtrlBreak = 0x1B;
constexpr uint8_t kIntCtrlC = 0x23;
constexpr uint8_t kExitBreak = 255;
constexpr size_t kMaskMax = 255;

constexpr std::array<std::string_view, 11> kHelpLines = {
    "WAEHLE.EXE    Tastenabfrage f\x81r Stapeldateien",
    "",
    "Liest Zeichen von der Tastatur,",
    "Gibt Positions des Zeichens in der Maske",
    "als ERRORLEVEL zur Verarbeitung im Batch zur\x81"
    "ck.",
    "",
    "Beispiel:  WAEHLE ABCD",
    "           liest Zeichen von der Tastatur, bis ein",
    "           a,b,c oder d eingegeben wird.",
    "           F\x81r B wird beispielsweise 2 zur\x81"
    "ckgegeben.",
    "",
};

std::vector<std::vector<uint8_t>> split_params(const std::vector<uint8_t>& tail) {
    std::vector<std::vector<uint8_t>> params;
    bool in_param = false;
    for (uint8_t c : tail) {
        if (c <= 0x20) {
            in_param = false;
            continue;
        }
        if (!in_param) params.emplace_back();
        in_param = true;
        params.back().push_back(c);
    }
    return params;
}

int mask_position(const std::vector<uint8_t>& mask, uint8_t key) {
    if (key == 0) return 0;
    for (size_t i = 0; i < mask.size(); ++i)
        if (mask[i] == key) return int(i + 1);
    return 0;
}

// The program's console: the text colour taken at start, the break flag the
// INT 1Bh handler sets, and the vectors it took over, given back on every way
// out.
class Console {
  public:
    // The runtime takes INT 23h before the program runs, with plain table
    // access: a DOS call would act on a break typed ahead while the default
    // handler still stands, and end with the wrong code.
    explicit Console(pc::Machine& m) : m_(m) {
        old_ctrl_c_ = m_.vectors.get(kIntCtrlC);
        ctrl_c_stub_ = m_.vectors.add_handler([this](pc::IntCall&) { exit(kExitBreak); });
        m_.vectors.set(kIntCtrlC, ctrl_c_stub_);
    }

    void start() {
        auto mode = m_.video.get_mode().mode;
        if (mode != 7 && mode > 3) m_.video.set_mode(3);
        attr_ = uint8_t((m_.video.read_char_attr(0) >> 8) & 0x7F);

        old_break_ = m_.dos.get_vector(kIntCtrlBreak);
        break_stub_ = m_.vectors.add_handler([this](pc::IntCall&) { break_flag_ = true; });
        m_.dos.set_vector(kIntCtrlBreak, break_stub_);
    }

    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    // Every way out unwinds through here, the INT 23h handler's included, so
    // no DOS call (which could raise INT 23h again) may run here.
    ~Console() {
        if (old_break_) m_.vectors.set(kIntCtrlBreak, *old_break_);
        m_.vectors.set(kIntCtrlC, old_ctrl_c_);
        m_.vectors.remove_handler(break_stub_);
        m_.vectors.remove_handler(ctrl_c_stub_);
    }

    void write_line(std::string_view text) {
        std::vector<uint8_t> bytes(text.begin(), text.end());
        bytes.push_back('\r');
        bytes.push_back('\n');
        m_.video.write_string(0, attr_, bytes);
    }

    [[noreturn]] void exit(uint8_t code) { m_.dos.terminate(code); }

    // INT 16h 00h as the program sees a key: the character, 0 for an
    // extended key, 3 for the word Ctrl-Break leaves behind. A pending break
    // ends the program.
    uint8_t read_key() {
        uint16_t word = m_.keyboard.read();
        if (word == 0) {
            if (break_flag_) {
                break_flag_ = false;
                while (!m_.keyboard.empty()) m_.keyboard.read();
                write_line("^C");
                exit(kExitBreak);
            }
            return 3;
        }
        return uint8_t(word);
    }

  private:
    pc::Machine& m_;
    uint8_t attr_ = 0x07;
    bool break_flag_ = false;
    std::optional<pc::FarPtr> old_break_;
    pc::FarPtr old_ctrl_c_, break_stub_, ctrl_c_stub_;
};

} // namespace

void waehle_main(pc::Machine& m) {
    Console con(m);
    con.start();

    auto params = split_params(m.dos.command_tail());
    if (params.size() != 1) {
        for (auto line : kHelpLines) con.write_line(line);
        con.exit(0);
    }

    std::vector<uint8_t> mask = params.front();
    if (mask.size() > kMaskMax) mask.resize(kMaskMax);
    for (auto& c : mask) c = pc::cp437_upper_ascii_letters(c);

    for (;;) {
        int pos = mask_position(mask, pc::cp437_upper_ascii_letters(con.read_key()));
        if (pos != 0) con.exit(uint8_t(pos));
    }
}
