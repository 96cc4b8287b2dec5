#pragma once
#include "host/headless/headless_host.h"
#include "pc/vga.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace host {

// A video of the PC's screen in the container and codecs the ending of its
// name asks for: .mp4 H.264 (MPEG-4 Part 2 where libavcodec has no H.264
// encoder) with AAC, .webm VP9 with Opus, .mkv FFV1 with FLAC, both
// lossless. Every picture carries its own time to the millisecond, so a
// picture that stands for minutes is one frame. The file appears whole or
// not at all (OutputFile), at finish().
class VideoFile {
  public:
    // Frames of width x height; a screen of another size is drawn in it
    // enlarged by the largest whole factor that fits, centred on black.
    VideoFile(std::string path, int width, int height);
    ~VideoFile();
    VideoFile(const VideoFile&) = delete;
    VideoFile& operator=(const VideoFile&) = delete;

    static bool format_known(std::string_view path);
    // ".mp4, .webm or .mkv" for messages.
    static std::string endings();

    // The picture shown from t_us on. The same picture again adds nothing;
    // a later picture of the same millisecond replaces it, as the screen at
    // the end of an instant is the one that was seen.
    void frame(uint64_t t_us, const pc::Frame& f);
    // Ends the video at end_us, the tones as square waves on an audio track
    // when there are any, and writes the file. The error text, empty on
    // success.
    std::string finish(uint64_t end_us, std::span<const HeadlessHost::Beep> tones);
    // The first failure, empty while none.
    const std::string& error() const;

  private:
    struct State;
    std::unique_ptr<State> s_;
};

} // namespace host
