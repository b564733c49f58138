#include "entity/moprafbxblock.h"

#include <algorithm> // min
#include <cmath>     // isfinite, pow
#include <cstdint>
#include <cstring> // memcpy
#include <type_traits>

#include "foundation/kfbxcut.h"
#include "foundation/kfbxname.h"
#include "foundation/kfbxnumbers.h"
#include "foundation/kreaderlimits.h"
#include "foundation/ktextcursor.h"

namespace MOPRA
{
namespace FBX
{
namespace
{
bool IsLineEnd(char c) { return c == '\n' || c == '\r'; }
bool IsSeparator(char c) { return c == ',' || c == ' ' || c == '\t'; }
bool IsFieldEnd(char c) { return IsSeparator(c) || IsLineEnd(c) || c == 0; }

// A quoted field runs to the next quote (or the end of the line, for a
// quote left open); other fields up to a separator or the line end.
bool ReadField(KTEXTCURSOR& cursor, std::string& out, bool& quoted)
{
  quoted = cursor.Skip('"');
  if (quoted)
  {
    std::string_view text = cursor.TakeWhile([](char c) { return c != '"' && !IsLineEnd(c); });
    cursor.Skip('"');
    // An "&quot;" stands for a '"' of the text.
    if (KFBXNAME::IsEscaped(text))
      out = KFBXNAME::Unescaped(text);
    else
      out.assign(text.data(), text.size());
    return true;
  }
  std::string_view text = cursor.TakeWhile([](char c) { return !IsFieldEnd(c); });
  out.assign(text.data(), text.size());
  return !text.empty();
}

// The first '{', '}' or '"' in [from, end), or end. Eight bytes at a time:
// a word holds c exactly when (word ^ c...c) has a zero byte.
const char* NextSpecial(const char* from, const char* end)
{
  const uint64_t ones = 0x0101010101010101ull, highs = 0x8080808080808080ull;
  auto holds = [&](uint64_t word, char c) {
    uint64_t x = word ^ (ones * (unsigned char)c);
    return (x - ones) & ~x & highs;
  };
  while (end - from >= 8)
  {
    uint64_t word;
    memcpy(&word, from, sizeof word);
    if (holds(word, '{') | holds(word, '}') | holds(word, '"'))
      break;
    from += 8;
  }
  while (from < end && *from != '{' && *from != '}' && *from != '"')
    from++;
  return from;
}

// Just past the brace that closes the body starting here (the end of the
// text when it never closes). Quoted text on a line hides its braces.
// Long arrays are passed over eight bytes at a time.
const char* ScanBody(KTEXTCURSOR& cursor)
{
  const char* start = cursor.GetPosition();
  const char* end = start + cursor.GetRemaining();
  int depth = 1;
  for (const char* at = NextSpecial(start, end); at < end; at = NextSpecial(at, end))
  {
    char c = *at++;
    if (c == '"')
    {
      while (at < end && *at != '"' && !IsLineEnd(*at))
        at++;
      if (at < end && *at == '"')
        at++;
    }
    else if (c == '{')
      depth++;
    else if (--depth == 0)
    {
      cursor.Advance((size_t)(at - start));
      return at - 1;
    }
  }
  cursor.Advance(cursor.GetRemaining());
  return end;
}

struct KINDROW
{
  const char* keyword;
  const char* type; // null: any
  int32_t kind;
};

const KINDROW KINDS[] = {
  {"Model:", "Mesh", 1}, {"Model:", "Line", 1}, {"Model:", "Null", 2}, {"Model:", "Camera", 4},
  {"Model:", "Light", 5}, {"Model:", "LimbNode", 25},
  // Any other model (LodGroup, Limb, Root, ...) is a node like a Null: it
  // carries its children.
  {"Model:", nullptr, 2}, {"NodeAttribute:", "Light", 7},
  {"NodeAttribute:", "Camera", 8}, {"NodeAttribute:", "Limb", 9}, {"NodeAttribute:", "Null", 10},
  {"NodeAttribute:", "LimbNode", 26}, {"Geometry:", "Mesh", 11}, {"Geometry:", "Shape", 22},
  {"Geometry:", "Line", 32}, {"Texture:", nullptr, 12}, {"Material:", nullptr, 13},
  {"AnimationLayer:", nullptr, 14}, {"AnimationStack:", nullptr, 15}, {"AnimationCurveNode:", nullptr, 16},
  {"AnimationCurve:", nullptr, 17}, {"Video:", nullptr, 18}, {"Deformer:", "BlendShape", 19},
  {"Deformer:", "BlendShapeChannel", 20}, {"Deformer:", "Skin", 24}, {"Deformer:", "Cluster", 29},
  {"Pose:", nullptr, 27}, {"CollectionExclusive:", nullptr, 31},
};
} // namespace

void BLOCK::ParseBlocks(std::string_view text)
{
  KTEXTCURSOR cursor(text);
  std::string field;
  bool quoted = false;
  while (!cursor.IsEnd())
  {
    // Blanks before a keyword carry no meaning (tabs or spaces).
    cursor.SkipWhile([](char c) { return c == '\t' || c == ' ' || IsLineEnd(c) || c == 0; });
    if (cursor.IsAt(';') || cursor.IsAt('}'))
    {
      // A comment, or a stray closing brace: the rest of the line.
      cursor.ReadLine();
      continue;
    }
    if (cursor.IsEnd())
      break;
    auto block = std::make_unique<BLOCK>();
    ReadField(cursor, block->keyword, quoted);
    cursor.SkipSpaces();
    while (!cursor.IsEnd() && !cursor.IsAt('{') && !IsLineEnd(cursor.Peek()))
    {
      if (ReadField(cursor, field, quoted))
        block->values.push_back(field);
      // One separator between fields; text glued to a closing quote
      // starts the next field.
      if (IsSeparator(cursor.Peek()) || cursor.IsAt('\0'))
        cursor.Next();
    }
    if (cursor.Skip('{'))
    {
      const char* start = cursor.GetPosition();
      const char* close = ScanBody(cursor);
      block->body = std::string_view(start, (size_t)(close - start));
      block->hasBody = true;
      // The text ended before the closing brace.
      if (close == text.data() + text.size() && unclosed.empty())
        unclosed = block->keyword;
      // Blanks after the closing brace.
      cursor.SkipSpaces();
    }
    else if (block->values.empty() && KFBXCUT::EndsOnName(block->keyword, cursor.GetRest()) && unclosed.empty())
      unclosed = block->keyword; // the text ends on a block's name
    children.push_back(std::move(block));
  }
}

void BLOCK::ParseChildren()
{
  if (parsed)
    return;
  parsed = true;
  ParseBlocks(body);
}

void BLOCK::ReleaseChildren()
{
  if (!parsed)
    return;
  std::vector<std::unique_ptr<BLOCK>>().swap(children);
  parsed = false;
}

const std::string& BLOCK::GetValue(size_t i) const
{
  static const std::string none;
  return i < values.size() ? values[i] : none;
}

BLOCK* BLOCK::FindChild(std::string_view name)
{
  for (auto& child : children)
    if (child->keyword == name)
      return child.get();
  return nullptr;
}

BLOCK* BLOCK::FindProperty(std::string_view name)
{
  BLOCK* found = nullptr;
  for (auto& child : children)
  {
    if (child->keyword != "Properties70:")
      continue;
    child->ParseChildren();
    for (auto& property : child->children)
      if (property->GetValue(0) == name)
        found = property.get();
  }
  return found;
}

void BLOCK::SetLine(const std::string& key, std::vector<std::string> fields)
{
  keyword = key;
  values = std::move(fields);
}

int32_t BLOCK::GetKind()
{
  if (kind >= 0)
    return kind;
  kind = 0;
  for (const KINDROW& row : KINDS)
    if (keyword == row.keyword && (!row.type || GetValue(2) == row.type))
    {
      kind = row.kind;
      break;
    }
  return kind;
}

//--- numbers

namespace
{
// A number after optional blanks and a '+'; 0 when none reads.
template <typename T>
T ReadSignedNumber(std::string_view text)
{
  KTEXTCURSOR cursor(text);
  cursor.SkipWhitespace();
  cursor.Skip('+');
  T value = 0;
  bool read = false;
  if constexpr (std::is_floating_point_v<T>)
    read = cursor.ReadDouble(value);
  else
    read = cursor.ReadInt64(value);
  return read ? value : 0;
}
} // namespace

double BLOCK::ParseDouble(std::string_view text)
{
  static const double most = std::pow(10.0, KREADERLIMITS::FBX_MAX_EXPONENT);
  static const double least = std::pow(10.0, -KREADERLIMITS::FBX_MAX_EXPONENT);
  double value = ReadSignedNumber<double>(text);
  // Non-finite values and exponents beyond the limit (denormals too) read as 0.
  if (!std::isfinite(value) || (value != 0 && (std::fabs(value) < least || std::fabs(value) > most)))
    return 0;
  return value;
}

int64_t BLOCK::ParseInt64(std::string_view text)
{
  // The usual element, digits after an optional '-', is read here: 18
  // digits cannot overflow. Anything else takes the general way.
  size_t sign = !text.empty() && text[0] == '-' ? 1 : 0;
  if (text.size() > sign && text.size() - sign <= 18)
  {
    uint64_t value = 0;
    size_t i = sign;
    while (i < text.size() && (unsigned char)(text[i] - '0') <= 9)
      value = value * 10 + (uint64_t)(text[i++] - '0');
    if (i == text.size())
      return sign ? -(int64_t)value : (int64_t)value;
  }
  return ReadSignedNumber<int64_t>(text);
}

double BLOCK::GetNumber(size_t i) const { return ParseDouble(GetValue(4 + i)); }

size_t BLOCK::GetArrayCount() const
{
  const std::string& count = GetValue(0);
  if (count.empty() || count[0] != '*')
    return 0;
  // Each element takes at least one character and a separator.
  const size_t room = std::min<size_t>(body.size() / 2 + 1, KREADERLIMITS::FBX_MAX_ARRAY_COUNT);
  const std::string_view written = std::string_view(count).substr(1);
  const int64_t n = KFBXNUMBERS::IsWhole(written) ? ParseInt64(written) : 0;
  return n > 0 && (uint64_t)n < room ? (size_t)n : room;
}

template <typename T, typename PARSE>
std::vector<T> BLOCK::ReadArray(PARSE parse) const
{
  std::vector<T> out;
  const size_t room = GetArrayCount();
  KTEXTCURSOR cursor(body);
  cursor.SkipWhitespace();
  if (room == 0 || !cursor.Skip("a:"))
    return out;
  out.reserve(room);
  // Every value, whatever the count says; a ';' comment runs to the end of
  // its line, wherever it stands.
  while (out.size() < KREADERLIMITS::FBX_MAX_ARRAY_COUNT)
  {
    cursor.SkipWhitespaceAndComments(';');
    if (cursor.IsEnd())
      break;
    out.push_back(parse(cursor.TakeWhile([](char c) { return c != ',' && c != '}' && c != ';'; })));
    cursor.SkipWhitespaceAndComments(';');
    if (!cursor.Skip(','))
      break;
  }
  return out;
}

std::vector<double> BLOCK::ReadDoubles() const { return ReadArray<double>(ParseDouble); }

std::vector<int32_t> BLOCK::ReadIntegers() const
{
  return ReadArray<int32_t>(KFBXNUMBERS::Index);
}

std::vector<int64_t> BLOCK::ReadInt64s() const { return ReadArray<int64_t>(ParseInt64); }
} // namespace FBX
} // namespace MOPRA
