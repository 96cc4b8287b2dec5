#pragma once
#include "host/terminal/picture_choice.h"
#include "host/terminal/picture_layout.h"
#include "pc/vga.h"

#include <optional>
#include <span>
#include <string>
#include <vector>

typedef struct ChafaCanvas ChafaCanvas;
typedef struct ChafaTermInfo ChafaTermInfo;

namespace host {

struct ChafaLibrary;

// How libchafa maps a picture to the symbols' few colours.
struct PictureTuning {
    enum class Dither { None, Ordered, Diffusion };
    Dither dither = Dither::None;
    int grain = 4;          // pixels a dither step covers, each way: 1, 2, 4 or 8
    float intensity = 1.0f; // of the dither
    bool median = false;    // a cell's colours by median, not by average
    bool din99d = false;    // colours compared in DIN99d, not in RGB
    bool preprocess = true; // libchafa's own contrast for few colours
    float work = 0.5f;      // how hard libchafa looks for the best symbol, 0-1

    bool operator==(const PictureTuning&) const = default;
};

// The tuning of the symbols in each colour depth (bench/bench_picture_distance
// measures them against the picture).
PictureTuning picture_tuning(ColourDepth colours);

// Turns the PC's pictures into terminal output through libchafa, keeping
// its canvas from one picture to the next while the place stays.
class PictureCanvas {
  public:
    // `env` names the terminal (NAME=value words), for the sequences
    // libchafa writes.
    explicit PictureCanvas(std::span<const std::string> env);
    ~PictureCanvas();
    PictureCanvas(const PictureCanvas&) = delete;
    PictureCanvas& operator=(const PictureCanvas&) = delete;

    // Appends the bytes that draw `frame` at `place`: for symbols each row
    // of cells from its own position, for the pixel protocols the image
    // from the place's top-left cell. Colours are reset at the end.
    void draw(std::string& out, const pc::Frame& frame, const PictureChoice& choice,
              const PicturePlace& place, const TermCaps& caps);

    // Draws the symbols with `tuning` in place of picture_tuning's, for
    // measuring others.
    void tune(const PictureTuning& tuning);

  private:
    const ChafaLibrary* chafa_; // null: no pictures
    ChafaTermInfo* info_ = nullptr;
    ChafaCanvas* canvas_ = nullptr;
    PictureChoice choice_;
    PicturePlace place_;
    std::optional<PictureTuning> tuning_; // set by tune()
    PictureTuning made_with_;
    std::vector<uint8_t> rgb_;

    void make_canvas(const PictureChoice& choice, const PicturePlace& place);
};

} // namespace host
