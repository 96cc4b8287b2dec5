#pragma once
#include "pc/vga.h"
#include "tools/vsf/film_playback.h"

#include <memory>
#include <string>

namespace vsf {

// The screens drawn as pcrun draws its snapshots (host::render_screen: the
// PC font, 640 x 400 for 80 x 25).

// An animated GIF of the 16 text colours that loops without end; each frame
// holds the part of the picture that changed and lasts until the next, to
// the hundredth of a second.
class GifExport : public FrameSink {
  public:
    explicit GifExport(std::string path);
    ~GifExport() override;
    void frame(uint64_t t_us, pc::Machine& m) override;
    void end(uint64_t t_us) override;
    std::string error() const override;

    struct State;

  private:
    std::unique_ptr<State> s_;
};

// One PNG a screen in folder `dir` (00001.png, ...) and frames.txt, a line
// each: file, start and length in milliseconds.
class PngFramesExport : public FrameSink {
  public:
    explicit PngFramesExport(std::string dir);
    void frame(uint64_t t_us, pc::Machine& m) override;
    void end(uint64_t t_us) override;
    std::string error() const override { return error_; }

  private:
    std::string dir_, error_, list_;
    int count_ = 0;
    uint64_t last_us_ = 0;
    void list_last(uint64_t until_us);
};

// The last screen as one PNG.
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

} // namespace vsf
