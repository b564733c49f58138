#include "foundation/kfbxkeyvalues.h"

#include <cfloat>
#include <cmath>

namespace
{
bool IsNumberCharacter(char c)
{
  return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
}

bool IsBlank(char c)
{
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
} // namespace

bool KFBXKEYVALUES::IsWritten(std::string_view value)
{
  bool digit = false;
  for (char c : value)
  {
    if (!IsNumberCharacter(c))
      return false;
    digit = digit || (c >= '0' && c <= '9');
  }
  return digit;
}

bool KFBXKEYVALUES::AreWritten(std::string_view body)
{
  // The values follow the colon of "a:"; comments run to the end of their
  // line.
  size_t colon = body.find(':');
  size_t at = colon == std::string_view::npos ? 0 : colon + 1;
  while (at < body.size())
  {
    const char c = body[at];
    if (c == ';')
    {
      size_t end = body.find('\n', at);
      at = end == std::string_view::npos ? body.size() : end;
      continue;
    }
    if (c == ',' || IsBlank(c))
    {
      at++;
      continue;
    }
    size_t end = at;
    while (end < body.size() && body[end] != ',' && body[end] != ';' && !IsBlank(body[end]))
      end++;
    if (!IsWritten(body.substr(at, end - at)))
      return false;
    at = end;
  }
  return true;
}

bool KFBXKEYVALUES::AreHeld(const double* values, size_t count)
{
  for (size_t i = 0; i < count; i++)
    if (!std::isfinite(values[i]) || std::fabs(values[i]) > FLT_MAX)
      return false;
  return true;
}

std::string KFBXKEYVALUES::LeftOut(std::string_view file, std::string_view curve, long long id)
{
  return "\"" + std::string(file) + "\": curve \"" + std::string(curve) + "\" (" + std::to_string(id) +
         ") has a key value that is not a number a float holds: the curve is left out";
}
