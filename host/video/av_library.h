/*
 * Lets the video code use FFmpeg's types and constants from its headers while it calls the
 * functions through pointers found at run time, so that the program needs no linking against the
 * libraries for them. One list of library and function pairs drives both sides: expanded here it
 * declares the members of AvLibrary, and expanded in the loader it fills them. A function added to
 * the list thus gets its pointer and its lookup together, and a call has to go through the table
 * that av_library() returns.
 */
#pragma once
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace host {

// The FFmpeg functions the videos use, each with the library that holds
// it, by their full names.
#define HOST_AV_FUNCTIONS(X)                                                                       \
    X(avutil, av_channel_layout_copy)                                                              \
    X(avutil, av_channel_layout_default)                                                           \
    X(avutil, av_compare_ts)                                                                       \
    X(avutil, av_frame_alloc)                                                                      \
    X(avutil, av_frame_free)                                                                       \
    X(avutil, av_frame_get_buffer)                                                                 \
    X(avutil, av_frame_make_writable)                                                              \
    X(avutil, av_frame_unref)                                                                      \
    X(avutil, av_freep)                                                                            \
    X(avutil, av_log_set_level)                                                                    \
    X(avutil, av_malloc)                                                                           \
    X(avutil, av_opt_set)                                                                          \
    X(avutil, av_strerror)                                                                         \
    X(avcodec, av_packet_alloc)                                                                    \
    X(avcodec, av_packet_free)                                                                     \
    X(avcodec, av_packet_rescale_ts)                                                               \
    X(avcodec, avcodec_alloc_context3)                                                             \
    X(avcodec, avcodec_find_encoder_by_name)                                                       \
    X(avcodec, avcodec_free_context)                                                               \
    X(avcodec, avcodec_open2)                                                                      \
    X(avcodec, avcodec_parameters_from_context)                                                    \
    X(avcodec, avcodec_receive_packet)                                                             \
    X(avcodec, avcodec_send_frame)                                                                 \
    X(avformat, av_guess_format)                                                                   \
    X(avformat, av_interleaved_write_frame)                                                        \
    X(avformat, av_write_trailer)                                                                  \
    X(avformat, avformat_alloc_output_context2)                                                    \
    X(avformat, avformat_free_context)                                                             \
    X(avformat, avformat_new_stream)                                                               \
    X(avformat, avformat_write_header)                                                             \
    X(avformat, avio_alloc_context)                                                                \
    X(avformat, avio_context_free)                                                                 \
    X(avformat, avio_flush)                                                                        \
    X(swscale, sws_freeContext)                                                                    \
    X(swscale, sws_getContext)                                                                     \
    X(swscale, sws_scale)

// The table of pointers, each member named exactly like the function it stands for, so that a call
// reads as usual after the table's name. The members start null and are filled by the loader,
// which gives the table out only when none is left null; callers therefore need to check the
// table's pointer but not the single members.
struct AvLibrary {
// The type comes from FFmpeg's own declaration, so a pointer's signature follows the headers built
// against. The leading :: is needed because the member has the same name as the function. decltype
// does not evaluate its operand, so this makes no reference for the linker to resolve. For
// example, the entry for av_freep becomes decltype(&::av_freep) av_freep = nullptr; the library's
// name is used only by the loader.
#define HOST_AV_MEMBER(lib, name) decltype(&::name) name = nullptr;
    HOST_AV_FUNCTIONS(HOST_AV_MEMBER)
#undef HOST_AV_MEMBER
};

// FFmpeg's libraries, opened at the first video rather than at every
// start: they bring in a hundred more (together some 27 MB of memory and
// milliseconds of each start of vsf and pcrun, which mostly make none).
// Null when they cannot be opened, with the reason in `why`.
const AvLibrary* av_library(const char** why = nullptr);

} // namespace host
