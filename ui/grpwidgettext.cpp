#include "ui/grpwidgettext.h"

#include <cerrno>
#include <climits>
#include <cstdlib> // strtoll, strtof

#include "foundation/ktextcursor.h"

std::vector<std::string_view> GRPWIDGETTEXT::Split(std::string_view text, char separator)
{
  std::vector<std::string_view> pieces;
  size_t start = 0;
  while (start <= text.size())
  {
    size_t end = text.find(separator, start);
    if (end == std::string_view::npos)
      end = text.size();
    if (end > start)
      pieces.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return pieces;
}

std::string_view GRPWIDGETTEXT::TrimLeft(std::string_view text)
{
  size_t i = 0;
  while (i < text.size() && KTEXTCURSOR::IsWhitespace(text[i]))
    i++;
  return text.substr(i);
}

std::string_view GRPWIDGETTEXT::TrimRight(std::string_view text)
{
  size_t n = text.size();
  while (n > 0 && KTEXTCURSOR::IsWhitespace(text[n - 1]))
    n--;
  return text.substr(0, n);
}

namespace
{
// The number's text: leading blanks dropped, cut to a length a number can
// have, so that a huge value text costs nothing.
std::string NumberText(std::string_view text)
{
  text = GRPWIDGETTEXT::TrimLeft(text);
  return std::string(text.substr(0, 64));
}
} // namespace

int GRPWIDGETTEXT::ToInt(std::string_view text)
{
  std::string number = NumberText(text);
  errno = 0;
  long long value = strtoll(number.c_str(), nullptr, 10);
  if (value > INT_MAX)
    return INT_MAX;
  if (value < INT_MIN)
    return INT_MIN;
  return (int)value;
}

float GRPWIDGETTEXT::ToFloat(std::string_view text)
{
  std::string number = NumberText(text);
  return strtof(number.c_str(), nullptr);
}

bool GRPWIDGETTEXT::IsPrefixEqual(std::string_view text, std::string_view keyword)
{
  if (text.empty() || keyword.empty())
    return text.empty() && keyword.empty();
  size_t n = text.size() < keyword.size() ? text.size() : keyword.size();
  return text.substr(0, n) == keyword.substr(0, n);
}

std::string GRPWIDGETTEXT::Remove(std::string_view text, std::string_view set)
{
  std::string out;
  out.reserve(text.size());
  for (char c : text)
    if (set.find(c) == std::string_view::npos)
      out += c;
  return out;
}
