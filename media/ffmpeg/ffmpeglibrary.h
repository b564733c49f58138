/*
 * Lets the media readers call FFmpeg through function pointers instead of linking straight to it.
 * One macro lists the function names, and the class expands that list into one pointer member for
 * each name, typed from FFmpeg's own declarations. Load has to answer true before a caller goes
 * through Av(), because the pointers start out null. A reader such as MEDIAFRAMEREADERLIBAV
 * therefore asks Load when it opens a file, and afterwards uses the FFmpeg records it holds as the
 * sign that the table is filled. Callers get the table as a const reference, so they can call
 * through it but not change it.
 */
#ifndef MOPRA_MEDIA_FFMPEG_FFMPEGLIBRARY_H
#define MOPRA_MEDIA_FFMPEG_FFMPEGLIBRARY_H

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/display.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
#include <libavutil/pixdesc.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

// The FFmpeg functions the media readers call. FFmpeg's libraries bring
// about a hundred more with them, so they are loaded when a reader first
// needs them (Load), not when the program starts; the readers then call
// FFmpeg through this table (Av()).
#define FFMPEGLIBRARY_FUNCTIONS(F)                                                                                 \
  F(av_channel_layout_default)                                                                                     \
  F(av_channel_layout_from_mask)                                                                                   \
  F(av_channel_layout_uninit)                                                                                      \
  F(av_display_rotation_get)                                                                                       \
  F(av_find_best_stream)                                                                                           \
  F(av_frame_alloc)                                                                                                \
  F(av_frame_free)                                                                                                 \
  F(av_frame_get_buffer)                                                                                           \
  F(av_frame_unref)                                                                                                \
  F(av_free)                                                                                                       \
  F(av_freep)                                                                                                      \
  F(av_get_pix_fmt_name)                                                                                           \
  F(av_log_set_level)                                                                                              \
  F(av_malloc)                                                                                                     \
  F(av_new_packet)                                                                                                 \
  F(av_packet_alloc)                                                                                               \
  F(av_packet_free)                                                                                                \
  F(av_packet_get_side_data)                                                                                       \
  F(av_packet_new_side_data)                                                                                       \
  F(av_packet_unref)                                                                                               \
  F(av_pix_fmt_desc_get)                                                                                           \
  F(av_probe_input_buffer)                                                                                         \
  F(av_read_frame)                                                                                                 \
  F(av_samples_alloc_array_and_samples)                                                                            \
  F(av_stream_get_side_data)                                                                                       \
  F(av_strdup)                                                                                                     \
  F(avcodec_alloc_context3)                                                                                        \
  F(avcodec_find_decoder)                                                                                          \
  F(avcodec_free_context)                                                                                          \
  F(avcodec_open2)                                                                                                 \
  F(avcodec_parameters_to_context)                                                                                 \
  F(avcodec_receive_frame)                                                                                         \
  F(avcodec_send_packet)                                                                                           \
  F(avformat_alloc_context)                                                                                        \
  F(avformat_close_input)                                                                                          \
  F(avformat_find_stream_info)                                                                                     \
  F(avformat_open_input)                                                                                           \
  F(avformat_version)                                                                                              \
  F(avio_alloc_context)                                                                                            \
  F(avio_context_free)                                                                                             \
  F(swr_alloc_set_opts2)                                                                                           \
  F(swr_convert)                                                                                                   \
  F(swr_free)                                                                                                      \
  F(swr_get_out_samples)                                                                                           \
  F(swr_init)                                                                                                      \
  F(sws_freeContext)                                                                                               \
  F(sws_getCachedContext)                                                                                          \
  F(sws_getCoefficients)                                                                                           \
  F(sws_isSupportedInput)                                                                                          \
  F(sws_scale)                                                                                                     \
  F(sws_setColorspaceDetails)

// The members come from the list above, so a reader that needs another FFmpeg function gets its
// pointer by one more F(...) entry there. The name has to be declared by one of the headers
// included at the top, since the member's type is taken from that declaration. An entry also
// becomes a condition of loading: one listed function that cannot be found makes Load answer false
// for the whole table, not just for that function.
class FFMPEGLIBRARY
{
public:
// For F(av_free) this gives "decltype(&::av_free) av_free = nullptr;", a pointer of type void
// (*)(void*) with the function's own name. The leading :: names FFmpeg's global function and not
// the member being declared, which has the same name. decltype does not evaluate its operand, so
// the function is named here only for its type and the linker gets no reference to resolve. A
// signature that differs in other FFmpeg headers changes the member's type with it, and calls that
// no longer fit fail to compile.
#define FFMPEGLIBRARY_POINTER(name) decltype(&::name) name = nullptr;
  // No semicolon follows, because the helper macro brings one for each member. The helper is
  // undefined right after, so it does not reach the files that include this header, while the list
  // macro stays defined and can be expanded again with another F.
  FFMPEGLIBRARY_FUNCTIONS(FFMPEGLIBRARY_POINTER)
#undef FFMPEGLIBRARY_POINTER

  // Loads the libraries and finds the functions, once for the process (any
  // thread). False, with one log line the first time, when a library or a
  // function is missing; the table is then never filled.
  static bool Load();
  // The table: its functions are there once Load has answered true. Objects
  // that hold FFmpeg's records call it only when they hold one.
  static const FFMPEGLIBRARY& Calls();

private:
  // Not static, unlike Load and Calls: it works on one table object, which it may write, whereas
  // the users of Calls see a const one.
  bool Fill();
};

// Keeps call sites close to plain FFmpeg code: av_frame_alloc() becomes Av().av_frame_alloc(). It
// makes no check of its own, and calling through a pointer that is still null is undefined
// behaviour, so Load must have answered true earlier on the path.
// MEDIAFRAMEREADERLIBAV::GetVersion shows the pattern in one line. Being inline, it can be defined
// in a header that several source files include.
inline const FFMPEGLIBRARY& Av()
{
  return FFMPEGLIBRARY::Calls();
}

#endif
