#include "host/terminal/picture_canvas.h"

#include "host/terminal/chafa_library.h"
#include "host/terminal/term_writer.h"

#include <string_view>

namespace host {

namespace {

ChafaCanvasMode canvas_mode(ColourDepth c) {
    switch (c) {
    case ColourDepth::Direct:
        return CHAFA_CANVAS_MODE_TRUECOLOR;
    case ColourDepth::Cube256:
        // The cube and the grey ramp: the first 16 are the terminal's own.
        return CHAFA_CANVAS_MODE_INDEXED_240;
    case ColourDepth::Ansi16:
        return CHAFA_CANVAS_MODE_INDEXED_16;
    case ColourDepth::Ansi8:
        return CHAFA_CANVAS_MODE_INDEXED_8;
    case ColourDepth::None:
        break;
    }
    // Without colours the shapes alone carry the picture, in the terminal's default foreground and
    // background.
    return CHAFA_CANVAS_MODE_FGBG;
}

ChafaSymbolTags symbol_tags(PictureGlyphs g) {
    switch (g) {
    case PictureGlyphs::HalfBlocks:
        return ChafaSymbolTags(CHAFA_SYMBOL_TAG_HALF | CHAFA_SYMBOL_TAG_SOLID |
                               CHAFA_SYMBOL_TAG_SPACE);
    case PictureGlyphs::Ascii:
        return ChafaSymbolTags(CHAFA_SYMBOL_TAG_ASCII | CHAFA_SYMBOL_TAG_SPACE);
    case PictureGlyphs::Blocks:
        break;
    }
    return ChafaSymbolTags(CHAFA_SYMBOL_TAG_HALF | CHAFA_SYMBOL_TAG_QUAD | CHAFA_SYMBOL_TAG_SOLID |
                           CHAFA_SYMBOL_TAG_SPACE);
}

ChafaPixelMode pixel_mode(PictureProtocol p) {
    switch (p) {
    case PictureProtocol::Kitty:
        return CHAFA_PIXEL_MODE_KITTY;
    case PictureProtocol::Sixel:
        return CHAFA_PIXEL_MODE_SIXELS;
    case PictureProtocol::Iterm2:
        return CHAFA_PIXEL_MODE_ITERM2;
    case PictureProtocol::Symbols:
        break;
    }
    return CHAFA_PIXEL_MODE_SYMBOLS;
}

ChafaDitherMode dither_mode(PictureTuning::Dither d) {
    switch (d) {
    case PictureTuning::Dither::Ordered:
        return CHAFA_DITHER_MODE_ORDERED;
    case PictureTuning::Dither::Diffusion:
        return CHAFA_DITHER_MODE_DIFFUSION;
    case PictureTuning::Dither::None:
        break;
    }
    return CHAFA_DITHER_MODE_NONE;
}

} // namespace

PictureTuning picture_tuning(ColourDepth colours) {
    // Measured over the demo pictures (bench_picture_distance --sweep). The
    // cube's steps are coarse in the dark tones where a sky's gradient runs:
    // undithered it bands into the cube's and the grey ramp's colours. With
    // 16 and 8 the palette is too far from most colours for libchafa's own
    // contrast to help. In 8 colours DIN99d came 3 % closer but costs 3 ms of
    // the first picture, where a terminal that never answers leaves 8.
    using D = PictureTuning::Dither;
    switch (colours) {
    case ColourDepth::Cube256:
        return {.dither = D::Diffusion, .grain = 4, .intensity = 0.5f, .work = 1.0f};
    case ColourDepth::Ansi16:
        return {.dither = D::Ordered, .grain = 4, .intensity = 0.75f, .preprocess = false};
    case ColourDepth::Ansi8:
        return {.dither = D::Ordered, .grain = 4, .intensity = 1.0f, .preprocess = false};
    case ColourDepth::Direct:
    case ColourDepth::None:
        break;
    }
    return {};
}

void PictureCanvas::tune(const PictureTuning& tuning) {
    tuning_ = tuning;
}

PictureCanvas::PictureCanvas(std::span<const std::string> env) : chafa_(chafa_library()) {
    if (!chafa_) return;
    std::vector<gchar*> envp;
    // The pointers borrow the words of env, so envp is good only while env lives; the null after
    // them ends the list.
    for (const std::string& word : env) envp.push_back(const_cast<gchar*>(word.c_str()));
    envp.push_back(nullptr);
    ChafaTermDb* db = chafa_->term_db_get_default();
    info_ = chafa_->term_db_detect(db, envp.data());
    // The choice may rest on the terminal's answers rather than on the
    // database: the plain sequences of every protocol and colour depth.
    ChafaTermInfo* fallback = chafa_->term_db_get_fallback_info(db);
    // Supplementing fills in only the sequences info_ lacks, so what was detected for this
    // terminal wins over the fallback.
    chafa_->term_info_supplement(info_, fallback);
    chafa_->term_info_unref(fallback);
}

// Both pointers are set only after chafa_ was found non-null, so testing them is enough.
PictureCanvas::~PictureCanvas() {
    if (canvas_) chafa_->canvas_unref(canvas_);
    if (info_) chafa_->term_info_unref(info_);
}

void PictureCanvas::make_canvas(const PictureChoice& choice, const PicturePlace& place) {
    const PictureTuning tuning = tuning_ ? *tuning_ : picture_tuning(choice.colours);
    if (canvas_ && choice == choice_ && place == place_ && tuning == made_with_) return;
    if (canvas_) chafa_->canvas_unref(canvas_);
    ChafaCanvasConfig* config = chafa_->canvas_config_new();
    chafa_->canvas_config_set_pixel_mode(config, pixel_mode(choice.protocol));
    chafa_->canvas_config_set_canvas_mode(config, canvas_mode(choice.colours));
    switch (choice.protocol) {
    case PictureProtocol::Sixel:
        // Sixel images are as large as the canvas's pixels: one "cell" a
        // pixel gives the exact size.
        chafa_->canvas_config_set_geometry(config, place.width_px, place.height_px);
        chafa_->canvas_config_set_cell_geometry(config, 1, 1);
        chafa_->canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_TRUECOLOR);
        break;
    case PictureProtocol::Kitty:
    case PictureProtocol::Iterm2:
        // The terminal stretches the image over the cells.
        chafa_->canvas_config_set_geometry(config, place.cols, place.rows);
        chafa_->canvas_config_set_cell_geometry(config,
                                                (place.width_px + place.cols - 1) / place.cols,
                                                (place.height_px + place.rows - 1) / place.rows);
        chafa_->canvas_config_set_canvas_mode(config, CHAFA_CANVAS_MODE_TRUECOLOR);
        break;
    case PictureProtocol::Symbols: {
        chafa_->canvas_config_set_geometry(config, place.cols, place.rows);
        ChafaSymbolMap* symbols = chafa_->symbol_map_new();
        chafa_->symbol_map_add_by_tags(symbols, symbol_tags(choice.glyphs));
        chafa_->symbol_map_remove_by_tags(
            symbols, ChafaSymbolTags(CHAFA_SYMBOL_TAG_WIDE | CHAFA_SYMBOL_TAG_AMBIGUOUS));
        chafa_->canvas_config_set_symbol_map(config, symbols);
        chafa_->symbol_map_unref(symbols);
        chafa_->canvas_config_set_dither_mode(config, dither_mode(tuning.dither));
        chafa_->canvas_config_set_dither_grain_size(config, tuning.grain, tuning.grain);
        chafa_->canvas_config_set_dither_intensity(config, tuning.intensity);
        chafa_->canvas_config_set_color_extractor(
            config, tuning.median ? CHAFA_COLOR_EXTRACTOR_MEDIAN : CHAFA_COLOR_EXTRACTOR_AVERAGE);
        chafa_->canvas_config_set_color_space(config, tuning.din99d ? CHAFA_COLOR_SPACE_DIN99D
                                                                    : CHAFA_COLOR_SPACE_RGB);
        chafa_->canvas_config_set_preprocessing_enabled(config, tuning.preprocess);
        chafa_->canvas_config_set_work_factor(config, tuning.work);
        break;
    }
    }
    canvas_ = chafa_->canvas_new(config);
    chafa_->canvas_config_unref(config);
    choice_ = choice;
    place_ = place;
    made_with_ = tuning;
}

void PictureCanvas::draw(std::string& out, const pc::Frame& frame, const PictureChoice& choice,
                         const PicturePlace& place, const TermCaps& caps) {
    if (frame.width <= 0 || frame.height <= 0 ||
        frame.rgb.size() != size_t(frame.width) * size_t(frame.height) || place.cols <= 0 ||
        place.rows <= 0)
        return;
    if (choice.protocol != PictureProtocol::Symbols &&
        (place.width_px <= 0 || place.height_px <= 0))
        return;
    if (!chafa_) return;
    make_canvas(choice, place);
    rgb_.resize(frame.rgb.size() * 3);
    for (size_t i = 0; i < frame.rgb.size(); ++i) {
        rgb_[i * 3] = uint8_t(frame.rgb[i] >> 16);
        rgb_[i * 3 + 1] = uint8_t(frame.rgb[i] >> 8);
        rgb_[i * 3 + 2] = uint8_t(frame.rgb[i]);
    }
    chafa_->canvas_draw_all_pixels(canvas_, CHAFA_PIXEL_RGB8, rgb_.data(), frame.width,
                                   frame.height, frame.width * 3);
    GString* printed = chafa_->canvas_print(canvas_, info_);
    std::string_view bytes(printed->str, printed->len);
    if (choice.protocol == PictureProtocol::Symbols) {
        // libchafa ends its rows with a line feed; every row goes to its
        // own place instead, so nothing scrolls and the margins stay.
        for (int row = 0; row < place.rows && !bytes.empty(); ++row) {
            size_t end = bytes.find('\n');
            append_move_to(out, place.col, place.row + row, caps);
            out.append(bytes.substr(0, end));
            bytes.remove_prefix(end == std::string_view::npos ? bytes.size() : end + 1);
        }
    } else {
        append_move_to(out, place.col, place.row, caps);
        out.append(bytes);
    }
    append_reset(out);
    chafa_->string_free(printed, TRUE);
}

} // namespace host
