/*
 * Keeps sound as a deque of pieces whose frame counts add up to frames. The appenders grow the
 * back, and both Take and DropTo shrink the front through TakeFront, which moves start on by what
 * it removes.
 */
#include "media/videosoundqueue.h"

#include <algorithm>

void VIDEOSOUNDQUEUE::Append(const uint8_t* samples, size_t bytes)
{
  // Whole frames only: with 4-byte frames, 10 bytes give 2 frames and the last 2 bytes are
  // dropped.
  const uint64_t count = frameBytes ? bytes / frameBytes : 0;
  if (count == 0)
    return;
  PIECE piece;
  piece.frames = count;
  piece.samples.assign(samples, samples + count * frameBytes);
  pieces.push_back(std::move(piece));
  frames += count;
}

void VIDEOSOUNDQUEUE::AppendSilence(uint64_t count)
{
  if (count == 0 || frameBytes == 0)
    return;
  // Silence after silence lengthens the same piece, so a long gap stays one entry.
  if (pieces.empty() || !pieces.back().samples.empty())
    pieces.emplace_back();
  pieces.back().frames += count;
  frames += count;
}

void VIDEOSOUNDQUEUE::TakeFront(uint64_t count, std::vector<uint8_t>* out)
{
  PIECE& front = pieces.front();
  count = std::min(count, front.frames);
  if (out && front.samples.empty())
    out->resize(out->size() + count * frameBytes, 0);
  else if (out)
    out->insert(out->end(), front.samples.begin(), front.samples.begin() + (long)(count * frameBytes));
  if (!front.samples.empty())
    front.samples.erase(front.samples.begin(), front.samples.begin() + (long)(count * frameBytes));
  front.frames -= count;
  if (front.frames == 0)
    pieces.pop_front();
  frames -= count;
  start += count;
}

void VIDEOSOUNDQUEUE::DropTo(uint64_t place)
{
  while (start < place && frames > 0)
    TakeFront(place - start, nullptr);
  // With start 100 and 50 frames, DropTo(200) empties the queue at 150, then jumps to 200.
  start = std::max(start, place);
}

std::vector<uint8_t> VIDEOSOUNDQUEUE::Take(uint64_t most)
{
  // The room is had before a frame leaves the queue.
  std::vector<uint8_t> out;
  out.reserve((size_t)(std::min(most, frames) * frameBytes));
  for (uint64_t taken = 0; taken < most && frames > 0; taken = out.size() / frameBytes)
    TakeFront(most - taken, &out);
  return out;
}
