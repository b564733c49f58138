#ifndef MOPRA_MEDIA_MEDIAPACKET_H
#define MOPRA_MEDIA_MEDIAPACKET_H

#include <cstdint>

// One compressed packet of the demultiplexer. The reader fills it; the
// decoder that consumes it frees the data and sets it to null.
struct MEDIAPACKET
{
  enum KIND
  {
    KIND_VIDEO = 1,
    KIND_AUDIO = 2,
    KIND_SUBTITLE = 3
  };

  uint8_t* data = nullptr; // owned, new[]
  int32_t size = 0;
  int64_t pts = 0;   // in the stream's time base
  int64_t dts = 0;
  double time = 0.0; // duration in seconds (audio only)
  int32_t kind = 0;  // left unchanged for a stream none of the searches chose
  // The demuxer's flags (FFmpeg's AV_PKT_FLAG_*): a key packet, one the
  // decoder reads but shows nothing of (before the cut of an edit list).
  int32_t flags = 0;
  // Samples the decoder leaves out at the start and the end of the frame
  // this packet decodes to (encoder delay and padding), as the demuxer said.
  static const int TRIM_BYTES = 10;
  uint8_t trim[TRIM_BYTES] = {};
  bool hasTrim = false;

  MEDIAPACKET() = default;
  ~MEDIAPACKET() { Release(); }
  MEDIAPACKET(const MEDIAPACKET&) = delete;
  MEDIAPACKET& operator=(const MEDIAPACKET&) = delete;

  void Release()
  {
    delete[] data;
    data = nullptr;
    size = 0;
  }
};

#endif
