/*
 * Describes the part of libchafa that is called through pointers instead of being linked. One
 * macro list names the functions, and the struct expands it into a pointer for each, typed from
 * the declarations in chafa.h. Callers get the table from chafa_library() and must check it for
 * null before calling through a member.
 */
#pragma once
#include <chafa.h>

namespace host {

// The libchafa functions the terminal's pictures use, by their names
// without the prefix.
#define HOST_CHAFA_FUNCTIONS(X)                                                                    \
    X(canvas_config_new)                                                                           \
    X(canvas_config_set_canvas_mode)                                                               \
    X(canvas_config_set_cell_geometry)                                                             \
    X(canvas_config_set_color_extractor)                                                           \
    X(canvas_config_set_color_space)                                                               \
    X(canvas_config_set_dither_grain_size)                                                         \
    X(canvas_config_set_dither_intensity)                                                          \
    X(canvas_config_set_dither_mode)                                                               \
    X(canvas_config_set_geometry)                                                                  \
    X(canvas_config_set_pixel_mode)                                                                \
    X(canvas_config_set_preprocessing_enabled)                                                     \
    X(canvas_config_set_symbol_map)                                                                \
    X(canvas_config_set_work_factor)                                                               \
    X(canvas_config_unref)                                                                         \
    X(canvas_draw_all_pixels)                                                                      \
    X(canvas_new)                                                                                  \
    X(canvas_print)                                                                                \
    X(canvas_unref)                                                                                \
    X(symbol_map_add_by_tags)                                                                      \
    X(symbol_map_new)                                                                              \
    X(symbol_map_remove_by_tags)                                                                   \
    X(symbol_map_unref)                                                                            \
    X(term_db_detect)                                                                              \
    X(term_db_get_default)                                                                         \
    X(term_db_get_fallback_info)                                                                   \
    X(term_info_have_seq)                                                                          \
    X(term_info_supplement)                                                                        \
    X(term_info_unref)

// A table of function pointers, each null until it is filled in. decltype does not evaluate its
// operand, so naming the functions here takes their types without making the program need the
// library at link time. string_free stands outside the list because its function has no chafa_
// prefix.
struct ChafaLibrary {
// Pastes the prefix back on: canvas_new becomes a member canvas_new with the type of a pointer to
// chafa_canvas_new. A signature that differs in the installed header therefore changes the
// member's type too, and calls that no longer match fail to compile.
#define HOST_CHAFA_MEMBER(name) decltype(&::chafa_##name) name = nullptr;
    // The semicolon comes from the member macro, so entries in the list need no separators. A
    // further chafa function needs just one more X line there to get its member here. The list
    // macro stays defined after the struct, so code that includes this header can expand it again
    // with another X and cover the same names.
    HOST_CHAFA_FUNCTIONS(HOST_CHAFA_MEMBER)
#undef HOST_CHAFA_MEMBER
    decltype(&::g_string_free) string_free = nullptr; // for what canvas_print returns
};

// libchafa, opened at the first call rather than at every start: most runs
// show no picture in a terminal, and the library brings glib with it
// (together about 0.7 ms of each start). Null when it cannot be opened;
// terminals then show no pictures.
const ChafaLibrary* chafa_library();

} // namespace host
