#ifndef MOPRA_MEDIA_FFMPEG_MEDIAFRAMEREADERLIBAV_H
#define MOPRA_MEDIA_FFMPEG_MEDIAFRAMEREADERLIBAV_H

#include <cstdint>
#include <vector>

#include "media/mediaframereader.h"

struct AVCodec;
struct AVCodecContext;
struct AVFormatContext;
struct AVIOContext;
struct AVStream;
class GRPFILE;

// The demultiplexer on FFmpeg. The file is read through an engine file
// object by custom I/O callbacks; FFmpeg never opens a path or URL itself.
// The best video, audio and subtitle streams are chosen at Open; packets of
// a chosen stream whose kind is not wanted are dropped.
class MEDIAFRAMEREADERLIBAV : public MEDIAFRAMEREADER
{
public:
  // Bytes of the I/O buffer handed to FFmpeg.
  static const int IO_BUFFER_SIZE = 32768;

  enum STREAM
  {
    STREAM_VIDEO = 0,
    STREAM_AUDIO = 1,
    STREAM_SUBTITLE = 2,
    STREAM_KINDS = 3
  };

  MEDIAFRAMEREADERLIBAV() = default;
  ~MEDIAFRAMEREADERLIBAV() override;

  int GetVersion() override;
  bool ReadPacket(MEDIAPACKET* packet) override;
  // Opens the file anew, so that the next pass gives the packets of the
  // first, priming packets included; 0 or FFmpeg's error. Clears the end
  // flag (the end-of-file flag stays).
  int Rewind() override;
  bool Open(const char16_t* path) override;
  bool IsEnd() override { return end; }
  bool Open(const GRPSTRING& path);

  // The chosen stream of a kind, its decoder context and decoder (null when
  // not wanted or not present).
  AVStream* GetStream(int kind) const { return streams[kind]; }
  AVCodecContext* GetContext(int kind) const { return contexts[kind]; }
  const AVCodec* GetDecoder(int kind) const { return decoders[kind]; }
  int GetStreamIndex(int kind) const { return indexes[kind]; }
  int GetWidth() const { return width; }
  int GetHeight() const { return height; }
  int GetTimeBaseNumerator() const { return timeBase[0]; }
  int GetTimeBaseDenominator() const { return timeBase[1]; }
  const std::vector<uint8_t>& GetExtraData() const { return extraData; }
  int32_t GetPacketsRead() const { return packetsRead; }
  const GRPSTRING& GetPath() const { return path; }

  // FFmpeg's seek callback over the GRPFILE opaque: the position after the
  // move (whence as lseek's, or AVSEEK_SIZE), or a negative error.
  static int64_t SeekCallback(void* opaque, int64_t offset, int whence);
  // A packet read, for a decoder: its data, times, flags and trim, as the
  // demuxer gave them (out unreferenced first); false when out of memory.
  static bool ToAvPacket(const MEDIAPACKET* packet, struct AVPacket* out);

private:
  int32_t timeBase[2] = {0, 0}; // of the video stream
  int32_t width = 0;
  int32_t height = 0;
  GRPSTRING path;
  bool end = false;
  std::vector<uint8_t> extraData; // the video context's, whole
  int32_t packetsRead = 0;
  GRPFILE* file = nullptr; // owned
  int indexes[STREAM_KINDS] = {-1, -1, -1};
  AVStream* streams[STREAM_KINDS] = {};
  AVFormatContext* format = nullptr;
  AVIOContext* io = nullptr;
  const AVCodec* decoders[STREAM_KINDS] = {};
  AVCodecContext* contexts[STREAM_KINDS] = {}; // owned

  bool OpenFile(const GRPSTRING& name);
  bool OpenInput();
  void CloseInput();
  void ChooseStream(int kind, bool wanted);
  bool Fail(const char* reason);
  void Release();
  bool IsDropped(int streamIndex) const;
  void FillPacket(MEDIAPACKET* packet, const struct AVPacket* source) const;

  static int ReadCallback(void* opaque, uint8_t* buffer, int size);
};

#endif
