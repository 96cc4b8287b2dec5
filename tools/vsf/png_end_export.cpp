/*
 * Keeps only the newest screen of a film and writes it as a PNG at the end. Each frame() draws
 * over the picture before it, and end() writes what is left.
 */
#include "tools/vsf/png_end_export.h"

#include "host/headless/snapshot.h"
#include "host/message_name.h"
#include "host/screen_image.h"
#include "pc/vga.h"

namespace vsf {

namespace {

class PngEndExport : public FrameSink {
  public:
    explicit PngEndExport(std::string path) : path_(std::move(path)) {}
    void frame(uint64_t t_us, pc::Machine& m) override;
    void end(uint64_t t_us) override;
    std::string error() const override { return error_; }

  private:
    std::string path_, error_;
    pc::Frame last_;
};

// An error stays set even if a later screen can be drawn, and end() then writes no file.
void PngEndExport::frame(uint64_t, pc::Machine& m) {
    if (!host::render_screen(m, last_))
        error_ = "cannot write " + host::message_name(path_) + ": the screen cannot be drawn";
}

void PngEndExport::end(uint64_t) {
    if (error_.empty()) error_ = host::write_png(last_, path_);
}

} // namespace

std::unique_ptr<FrameSink> png_end_export(const ExportTarget& t) {
    return std::make_unique<PngEndExport>(t.out);
}

} // namespace vsf
