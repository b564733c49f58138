#ifndef MOPRA_ENTITY_MOPRAANIMATIONCLIP_H
#define MOPRA_ENTITY_MOPRAANIMATIONCLIP_H

#include <cstdint>
#include <string>

#include "foundation/kvector.h"

namespace MOPRA
{
class OBJECT;

namespace ANIMATION
{
class CHANNEL;
class CURVE;

// One animation: its curves and channels (owned) over the range start to
// end in ticks.
class CLIP
{
public:
  CLIP() = default;
  CLIP(const CLIP&) = delete;
  CLIP& operator=(const CLIP&) = delete;
  virtual ~CLIP();

  // Evaluates every curve at *time and applies every channel to the
  // object's nodes. The time is clamped to the start and, when looping,
  // wrapped by the length past the end (written back with single-precision
  // accuracy).
  void Evaluate(int64_t* time, OBJECT* object);
  // Deep copy: new curves and channels, the channels fed by the new curves.
  void CopyFrom(const CLIP& other);

  int32_t GetID() const { return id; }
  void SetID(int32_t value) { id = value; }
  KVECTOR<CURVE*>* GetCurves() { return &curves; }
  KVECTOR<CHANNEL*>* GetChannels() { return &channels; }
  const std::string& GetFirstName() const { return firstName; }
  void SetFirstName(const std::string& text) { firstName = text; }
  const std::string& GetSecondName() const { return secondName; }
  void SetSecondName(const std::string& text) { secondName = text; }
  int64_t GetStart() const { return start; }
  int64_t GetEnd() const { return end; }
  // end - start, at the limit of 64 bits when beyond them.
  int64_t GetLength() const;
  void SetRange(int64_t first, int64_t last)
  {
    start = first;
    end = last;
  }
  int32_t GetMode() const { return mode; }
  void SetMode(int32_t value) { mode = value; }
  bool IsCurrent() const { return current; }
  void SetCurrent(bool on) { current = on; }
  float GetSpeed() const { return speed; }
  void SetSpeed(float value) { speed = value; }
  bool GetLoop() const { return loop; }
  void SetLoop(bool on) { loop = on; }

private:
  int32_t id = 0;
  KVECTOR<CURVE*> curves;
  KVECTOR<CHANNEL*> channels;
  std::string firstName;
  std::string secondName;
  int64_t end = 0;
  int64_t start = 0;
  int32_t mode = 0;
  bool current = true;
  float speed = 1.0f;
  bool loop = true;
};
} // namespace ANIMATION
} // namespace MOPRA

#endif
