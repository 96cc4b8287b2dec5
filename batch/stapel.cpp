/*
 * Splits the DOS command tail into words, runs them through a BatchRunner and ends with its result
 * cut to a byte; with no words it prints the usage text and ends with 0.
 */
#include "batch/stapel.h"

#include "batch/messages.h"
#include "batch/runner.h"
#include "pc/dos.h"
#include "pc/machine.h"
#include "pc/video.h"

void stapel_main(pc::Machine& m) {
    auto tail = m.dos.command_tail();
    std::vector<std::string> words = batch::batch_words(std::string(tail.begin(), tail.end()));
    if (words.empty()) {
        for (auto line : batch::msg::kUsage) {
            for (uint8_t ch : line) m.video.teletype(ch);
            m.video.teletype('\r');
            m.video.teletype('\n');
        }
        m.dos.terminate(0);
    }
    // Declared outside the block, which destroys the runner before terminate is called.
    int code;
    {
        batch::BatchRunner runner(m);
        code = runner.run(std::move(words));
    }
    m.dos.terminate(uint8_t(code));
}
