#pragma once
// The web host: the PC's screen on a canvas in a browser page, compiled with
// emscripten. The page's script (web_page.js) owns the canvas, the key
// events, the clock's origin and the speaker; this host reaches it through a
// handful of calls (web_host.cpp).
//
// A wait gives control back to the browser (Asyncify) and resumes at the
// deadline or at the next key event, whichever comes first; a wait for a key
// alone sets no timer at all, so a program waiting costs the page nothing.
#include "host/screen_watch.h"
#include "pc/host.h"
#include "pc/vga.h"

#include <cstdint>
#include <vector>

namespace host {

class WebHost : public pc::Host {
  public:
    WebHost();

    uint64_t now_us() override;
    void wait(uint64_t deadline_us, bool keys_waiting) override;
    void poll(pc::KeySink& sink) override;
    void present(pc::Machine& m) override;
    void speaker(uint32_t hz) override;
    void program_ended(pc::Machine& m, int code) override;

  private:
    double start_ms_;
    ScreenWatch watch_;
    pc::Frame frame_;
    std::vector<uint8_t> rgba_;

    void show();
};

} // namespace host
