/*
 * Works out the tone again at each write to port 61h and each channel 2 reload, and passes only
 * changes to the host.
 */
#include "pc/speaker.h"

#include "pc/host.h"
#include "pc/pit.h"

namespace pc {

Speaker::Speaker(Host& host, Ports& ports, Pit& pit) : host_(host), pit_(pit) {
    ports.map(kPort, kPort, *this);
    // The callback holds this, so the speaker must stay in place while the Pit can call it.
    pit.on_channel2_reload([this] { update(); });
}

uint8_t Speaker::in8(uint16_t) {
    return port61_;
}

void Speaker::out8(uint16_t, uint8_t v) {
    port61_ = v;
    update();
}

void Speaker::silence() {
    sound(0);
}

void Speaker::update() {
    sound((port61_ & 3) == 3 ? pit_.channel2_hz() : 0);
}

void Speaker::sound(uint32_t hz) {
    if (hz == hz_) return;
    hz_ = hz;
    host_.speaker(hz);
}

} // namespace pc
