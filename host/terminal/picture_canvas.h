#pragma once
#include "host/terminal/picture_choice.h"
#include "host/terminal/picture_layout.h"
#include "pc/vga.h"

#include <span>
#include <string>
#include <vector>

typedef struct ChafaCanvas ChafaCanvas;
typedef struct ChafaTermInfo ChafaTermInfo;

namespace host {

struct ChafaLibrary;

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

  private:
    const ChafaLibrary* chafa_; // null: no pictures
    ChafaTermInfo* info_ = nullptr;
    ChafaCanvas* canvas_ = nullptr;
    PictureChoice choice_;
    PicturePlace place_;
    std::vector<uint8_t> rgb_;

    void make_canvas(const PictureChoice& choice, const PicturePlace& place);
};

} // namespace host
