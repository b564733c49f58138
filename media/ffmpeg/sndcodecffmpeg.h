#ifndef MOPRA_MEDIA_FFMPEG_SNDCODECFFMPEG_H
#define MOPRA_MEDIA_FFMPEG_SNDCODECFFMPEG_H

#include <cstdint>
#include <vector>

#include "media/sndcodec.h"

class MEDIAFRAMEREADERLIBAV;
class SNDRESAMPLER;
struct AVChannelLayout;
struct AVFrame;
struct AVPacket;

// The sound decoder on FFmpeg: reads the chosen audio stream of its own
// reader and turns every decoded frame into signed 16-bit interleaved
// samples at the stream's rate; frames whose rate, channels or format
// change part way are resampled to those of the first.
class SNDCODECFFMPEG : public SNDCODEC
{
public:
  SNDCODECFFMPEG();
  // Decodes the audio stream of a reader opened by someone else (the sound
  // of a video); the reader is not owned.
  explicit SNDCODECFFMPEG(MEDIAFRAMEREADERLIBAV* shared);
  ~SNDCODECFFMPEG() override;

  MEDIAFRAMEREADER* GetReader() override;
  bool Open(const char16_t* path) override;
  // Opens the decoder and the resampler; false for a stream that is not
  // mono or stereo (unless mixed down) or whose decoder or resampler will
  // not start.
  bool Init() override;
  // Before Init: a stream of more than two channels is mixed down to stereo
  // instead of refused.
  void SetMixDown(bool value) { mixDown = value; }
  bool DecodePacket(uint8_t** out, MEDIAPACKET* packet, uint32_t* size) override;
  bool DecodePacket(KBUFFER* out, MEDIAPACKET* packet) override;
  bool DecodeAll(KBUFFER* out) override;
  // Appends the packet's samples (a null packet drains the decoder); false
  // when the bytes would pass the decoded-size limit.
  bool DecodePacket(std::vector<uint8_t>& out, MEDIAPACKET* packet);
  // Reads, decodes and drains until the end of the file.
  bool DecodeAll(std::vector<uint8_t>& out);

  // Seconds from the stream header; 0 when the header has none.
  float GetDuration() const { return duration; }
  int32_t GetTotalSamples() const { return totalSamples; }
  int32_t GetChannels() const { return channels; }
  int32_t GetRate() const { return rate; }
  // A decoded frame of the last DecodePacket: where its samples begin in
  // the output (bytes) and its time on the stream's time line.
  struct FRAMESTAMP
  {
    size_t offset = 0;
    bool stamped = false;
    double seconds = 0.0;
  };
  const std::vector<FRAMESTAMP>& GetFrameStamps() const { return stamps; }

private:
  SNDRESAMPLER* resampler = nullptr; // owned
  bool ownsReader = true;
  float duration = 0.0f;
  int32_t totalSamples = 0;
  int32_t channels = 0;      // of the samples made
  int32_t inputChannels = 0; // of the stream
  int32_t rate = 0;
  bool mixDown = false;
  uint64_t outputLayout = 0;
  // What the resampler expects: library sample format (-1 for none),
  // channel mask and rate.
  int inputFormat = -1;
  uint64_t inputLayout = 0;
  int32_t inputRate = 0;
  bool refusedFormat = false; // said once
  AVFrame* frame = nullptr;
  AVPacket* send = nullptr;
  std::vector<FRAMESTAMP> stamps;

  MEDIAFRAMEREADERLIBAV* Libav();
  bool Fail(const char* reason);
  bool Send(MEDIAPACKET* packet);
  bool ReceiveFrames(std::vector<uint8_t>& out);
  bool AppendFrame(std::vector<uint8_t>& out);
  bool StartResampler(int format, uint64_t layout, int32_t sampleRate);
  // The channel mask the resampler takes for a layout; 0 for none.
  static uint64_t LayoutOf(const AVChannelLayout& layout);
  // Starts the resampler again for a frame of another format than it
  // expects; false only past the decoded-size limit.
  bool FollowFormat(std::vector<uint8_t>& out);
  // Appends the resampler's output of count samples.
  bool Convert(std::vector<uint8_t>& out, const uint8_t** in, int count);
  void ReadHeaderDuration();
};

#endif
