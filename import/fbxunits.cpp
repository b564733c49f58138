#include "import/fbxunits.h"

#include <algorithm> // fill
#include <functional> // std::hash
#include <string>

#include "foundation/kfbxname.h"
#include "import/fbxfields.h"

GRPSTRING::BORROWED FBXUNITS::Units(std::string_view text)
{
  if (text.size() > SHARED_BYTES || KFBXNAME::IsEscaped(text))
    return Decode(text);
  if (recent.empty())
    recent.assign(SLOTS, GRPSTRING::BORROWED{nullptr, 0, 0});
  GRPSTRING::BORROWED& slot = recent[Slot(text)];
  if (slot.units && Holds(slot, text))
    return slot;
  GRPSTRING::BORROWED made = Decode(text);
  // Units as many as bytes: ASCII alone, comparable byte by byte.
  if (made.size == text.size())
    slot = made;
  return made;
}

char16_t* FBXUNITS::Empties(uint32_t count)
{
  if (count > emptyCount)
  {
    empties = arena.AllocateUnits(count);
    std::fill(empties, empties + count, u'\0');
    emptyCount = count;
  }
  return empties;
}

GRPSTRING::BORROWED FBXUNITS::Decode(std::string_view text)
{
  std::string unescaped;
  const uint32_t units = FBXFIELDS::Unescape(text, unescaped);
  const uint8_t* bytes = (const uint8_t*)text.data();
  char16_t* at = arena.AllocateUnits(units + 1);
  const uint32_t size = units ? GRPSTRING::DecodeUTF8(bytes, (int)text.size(), at, units) : 0;
  at[size] = 0;
  return {at, size, units + 1};
}

uint32_t FBXUNITS::Slot(std::string_view text)
{
  return (uint32_t)(std::hash<std::string_view>{}(text) % SLOTS);
}

bool FBXUNITS::Holds(const GRPSTRING::BORROWED& units, std::string_view text)
{
  if (units.size != text.size())
    return false;
  for (uint32_t i = 0; i < units.size; i++)
    if (units.units[i] != (uint8_t)text[i])
      return false;
  return true;
}
