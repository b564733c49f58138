/*
 * Turns bytes or strings into texts whose units lie in the arena, so those texts must not outlive
 * this object. Short texts are hashed to one slot of recent: a match shares the units already
 * there, while a miss decodes anew and may replace what the slot held.
 */
#include "import/fbxunits.h"

#include <functional> // std::hash
#include <string>

#include "foundation/kfbxname.h"
#include "import/fbxfields.h"

FBXTEXT FBXUNITS::Text(std::string_view bytes)
{
  // An escaped text has fewer units than bytes, so Holds could never match it.
  if (bytes.size() > SHARED_BYTES || KFBXNAME::IsEscaped(bytes))
    return Decode(bytes);
  // A null text marks an unused slot; it must be tested before Holds, which reads the count in
  // front of the units.
  if (recent.empty())
    recent.assign(SLOTS, FBXTEXT(nullptr));
  FBXTEXT& slot = recent[Slot(bytes)];
  if (slot.Get() && Holds(slot, bytes))
    return slot;
  FBXTEXT made = Decode(bytes);
  // Units as many as bytes: ASCII alone, comparable byte by byte.
  if (made.GetSize() == bytes.size())
    slot = made;
  return made;
}

FBXTEXT FBXUNITS::Text(const GRPSTRING& text)
{
  const uint32_t n = text.GetSize();
  FBXTEXT made = FBXTEXT::Lay(arena.AllocateUnits(FBXTEXT::Room(n)), n);
  if (n)
    memcpy(made.Units(), text.Get(), n * sizeof(char16_t));
  return made;
}

FBXTEXT FBXUNITS::Decode(std::string_view bytes)
{
  std::string unescaped;
  const uint32_t units = FBXFIELDS::Unescape(bytes, unescaped);
  if (!units)
    return FBXTEXT();
  char16_t* room = arena.AllocateUnits(FBXTEXT::Room(units));
  FBXTEXT made = FBXTEXT::Lay(room, units);
  const uint32_t size = GRPSTRING::DecodeUTF8((const uint8_t*)bytes.data(), (int)bytes.size(), made.Units(), units);
  // When the decoder wrote another number of units than was counted, the count and terminator are
  // laid again in the same room.
  return size == units ? made : FBXTEXT::Lay(room, size);
}

uint32_t FBXUNITS::Slot(std::string_view bytes)
{
  return (uint32_t)(std::hash<std::string_view>{}(bytes) % SLOTS);
}

bool FBXUNITS::Holds(const FBXTEXT& text, std::string_view bytes)
{
  if (text.GetSize() != bytes.size())
    return false;
  const char16_t* units = text.Get();
  // Through uint8_t a byte above 127 compares as 128 to 255, not as a negative number.
  for (uint32_t i = 0; i < bytes.size(); i++)
    if (units[i] != (uint8_t)bytes[i])
      return false;
  return true;
}
