/*
 * Films a headless run: after the base class's present, a changed screen that can be drawn goes
 * into video_.
 */
#include "host/video/video_host.h"

#include "host/screen_image.h"

namespace host {

VideoHost::VideoHost(std::vector<ScriptKey> keys, VideoFile& video)
    : HeadlessHost(std::move(keys)), video_(video) {}

void VideoHost::present(pc::Machine& m) {
    HeadlessHost::present(m);
    if (!watch_.changed(m, now_us())) return;
    pc::Frame f;
    if (render_screen(m, f)) video_.frame(now_us(), f);
}

} // namespace host
