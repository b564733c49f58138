#ifndef MOPRA_MEDIA_VIDEOSOUNDQUEUE_H
#define MOPRA_MEDIA_VIDEOSOUNDQUEUE_H

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

// A video's sound waiting for its voice: decoded samples and silence in
// time-line order, counted in sample frames. Its front stands at a place on
// the track's time line (the frames handed on or dropped before it), so
// that silence of any length takes no memory until it is handed on.
class VIDEOSOUNDQUEUE
{
public:
  // Bytes of one sample frame (all channels); 0 takes nothing.
  void SetFrameBytes(size_t bytes) { frameBytes = bytes; }
  void Append(const uint8_t* samples, size_t bytes);
  void AppendSilence(uint64_t count);
  // Drops the front until it stands at place; a place past the end moves
  // the end there, the queue then empty.
  void DropTo(uint64_t place);
  // Up to most frames off the front, as bytes (silence as zeros). Refused
  // memory (std::bad_alloc) leaves them in the queue.
  std::vector<uint8_t> Take(uint64_t most);

  uint64_t GetFrames() const { return frames; }
  uint64_t GetStart() const { return start; }
  uint64_t GetEnd() const { return start + frames; }

private:
  struct PIECE
  {
    uint64_t frames = 0;
    std::vector<uint8_t> samples; // empty: silence
  };
  std::deque<PIECE> pieces;
  size_t frameBytes = 0;
  uint64_t start = 0;
  uint64_t frames = 0;

  // Takes count frames (at most the first piece's) off the front, their
  // bytes appended to out when it is given.
  void TakeFront(uint64_t count, std::vector<uint8_t>* out);
};

#endif
