#pragma once
#include "host/headless/headless_host.h"
#include "host/screen_watch.h"
#include "host/video/video_file.h"

namespace host {

// The headless host filming the screen: each picture the machine shows goes
// into the video at the virtual time it is shown, drawn as the snapshots
// draw it (render_screen).
class VideoHost : public HeadlessHost {
  public:
    VideoHost(std::vector<ScriptKey> keys, VideoFile& video);
    void present(pc::Machine& m) override;

  private:
    VideoFile& video_;
    ScreenWatch watch_;
};

} // namespace host
