/*
 * Connects the PC's clock, keys, screen and speaker to the page's script through the small
 * JavaScript functions defined first. Keys are pulled from the page one by one in poll and
 * translated by web_key. Pictures go the other way: render_screen fills frame_, and show turns it
 * into bytes in rgba_ for the page. Host times are microseconds since construction, while the page
 * is given milliseconds.
 */
#include "host/web/web_host.h"

#include "host/picture_fit.h"
#include "host/screen_image.h"
#include "host/web/web_keys.h"

#include <emscripten.h>

#include <cmath>
#include <string>

// The page's side (web_page.js). web_wait is the one call that suspends the
// program: the link lists it in ASYNCIFY_IMPORTS.
EM_JS(void, web_wait, (double ms),
      { Asyncify.handleSleep(function(wake_up) { Module.webPage.wait(ms, wake_up); }); });
// Returns the modifier bits, or -1 when no event waits, since 0 is a key without modifiers.
// stringToUTF8 cuts each text to its buffer and ends it with a zero.
EM_JS(int, web_take_key, (char* code, int code_size, char* key, int key_size), {
    var e = Module.webPage.takeKey();
    if (!e) return -1;
    stringToUTF8(e.code, code, code_size);
    stringToUTF8(e.key, key, key_size);
    return e.mods;
});
EM_JS(void, web_show, (const uint8_t* rgba, int width, int height),
      { Module.webPage.show(HEAPU8.subarray(rgba, rgba + width * height * 4), width, height); });
EM_JS(void, web_speaker, (double hz), { Module.webPage.speaker(hz); });
EM_JS(void, web_toggle_fullscreen, (), { Module.webPage.toggleFullscreen(); });
EM_JS(void, web_ended, (int code), { Module.webPage.ended(code); });

namespace host {

namespace {

// The modifier bits of web_take_key's answer (web_page.js sets them).
constexpr int kShift = 1, kCtrl = 2, kAlt = 4, kAltGraph = 8;

} // namespace

WebHost::WebHost() : start_ms_(emscripten_get_now()) {}

uint64_t WebHost::now_us() {
    return uint64_t(std::llround((emscripten_get_now() - start_ms_) * 1000.0));
}

void WebHost::wait(uint64_t deadline_us, bool keys_waiting) {
    (void)keys_waiting;
    double ms = -1;
    if (deadline_us != UINT64_MAX) {
        uint64_t now = now_us();
        // The difference below is unsigned, so a deadline already past would wrap to a huge wait.
        // With now at 1000 and a deadline of 2500 the page gets 1.5 ms.
        if (deadline_us <= now) return;
        ms = double(deadline_us - now) / 1000.0;
    }
    web_wait(ms);
}

void WebHost::poll(pc::KeySink& sink) {
    char code[32], key[32];
    for (int mods; (mods = web_take_key(code, sizeof code, key, sizeof key)) >= 0;) {
        WebKey k = web_key({.code = code,
                            .key = key,
                            .shift = (mods & kShift) != 0,
                            .ctrl = (mods & kCtrl) != 0,
                            .alt = (mods & kAlt) != 0,
                            .alt_graph = (mods & kAltGraph) != 0});
        switch (k.kind) {
        case WebKey::Kind::Word:
            sink.key(k.word);
            break;
        case WebKey::Kind::CtrlBreak:
            sink.ctrl_break();
            break;
        case WebKey::Kind::ToggleFullscreen:
            web_toggle_fullscreen();
            break;
        case WebKey::Kind::None:
            break;
        }
    }
}

void WebHost::present(pc::Machine& m) {
    if (!watch_.changed(m, now_us()) || !render_screen(m, frame_)) return;
    show();
}

void WebHost::show() {
    rgba_.resize(frame_.rgb.size() * 4);
    for (size_t i = 0; i < frame_.rgb.size(); ++i) {
        uint32_t p = frame_.rgb[i];
        // A pixel is 0xRRGGBB in one word: 0xAA5500 becomes the bytes AA 55 00 FF, the last making
        // it opaque.
        rgba_[i * 4] = uint8_t(p >> 16);
        rgba_[i * 4 + 1] = uint8_t(p >> 8);
        rgba_[i * 4 + 2] = uint8_t(p);
        rgba_[i * 4 + 3] = 0xFF;
    }
    web_show(rgba_.data(), frame_.width, frame_.height);
}

void WebHost::speaker(uint32_t hz) {
    web_speaker(double(hz));
}

void WebHost::program_ended(pc::Machine& m, int code) {
    // The watch is forgotten first, so that present takes the final screen as new; the page hears
    // of the end only after the picture and the silence.
    watch_.forget();
    present(m);
    web_speaker(0);
    web_ended(code);
}

} // namespace host

// Where the page puts the canvas in a window of out_w x out_h device
// pixels: x, y, width, height, as the window host fits its picture.
extern "C" EMSCRIPTEN_KEEPALIVE const int* web_fit(int src_w, int src_h, int out_w, int out_h) {
    // Static, because the numbers are read through the pointer after the return; the next call
    // overwrites them.
    static int place[4];
    host::FitRect r = host::fit_picture(src_w, src_h, out_w, out_h);
    place[0] = r.x, place[1] = r.y, place[2] = r.w, place[3] = r.h;
    return place;
}
