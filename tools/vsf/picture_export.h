#pragma once
#include "tools/vsf/film_playback.h"

#include <memory>
#include <string>

namespace vsf {

// The screens drawn as pcrun draws its snapshots (host::render_screen: the
// PC font, 640 x 400 for 80 x 25).

// An animated GIF of the 16 text colours that loops without end; each frame
// holds the part of the picture that changed and lasts until the next, to
// the hundredth of a second.
std::unique_ptr<FrameSink> gif_export(std::string path);

// One PNG a screen in folder `dir` (00001.png, ...) and frames.txt, a line
// each: file, start and length in milliseconds.
std::unique_ptr<FrameSink> png_frames_export(std::string dir);

// The last screen as one PNG.
std::unique_ptr<FrameSink> png_end_export(std::string path);

} // namespace vsf
