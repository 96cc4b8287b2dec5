/*
 * Draws each screen it is given and passes the picture with its time to a video file of fixed
 * size, which is finished at the end time and also supplies the error text.
 */
#include "tools/vsf/video_export.h"

#include "host/screen_image.h"
#include "host/video/video_file.h"

namespace vsf {

namespace {

constexpr int kWidth = 640, kHeight = 400;

class VideoExport : public FrameSink {
  public:
    explicit VideoExport(const std::string& path) : video_(path, kWidth, kHeight) {}
    void frame(uint64_t t_us, pc::Machine& m) override {
        pc::Frame f;
        // A screen that is not rendered adds no frame.
        if (host::render_screen(m, f)) video_.frame(t_us, f);
    }
    void end(uint64_t t_us) override { video_.finish(t_us, {}); }
    std::string error() const override { return video_.error(); }

  private:
    host::VideoFile video_;
};

} // namespace

std::unique_ptr<FrameSink> video_export(const ExportTarget& t) {
    return std::make_unique<VideoExport>(t.out);
}

} // namespace vsf
