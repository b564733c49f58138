/*
 * Converts number text between '.' and the locale's decimal point, which may be several bytes
 * long. LocalPoint decides whether there is work to do; ToLocal prepares text for a strto* call
 * and Used maps the end it reports back onto the original text.
 */
#include "foundation/kcnumber.h"

#include <clocale> // localeconv
#include <cstring>

const char* KCNUMBER::LocalPoint()
{
  const char* point = localeconv()->decimal_point;
  return point && *point && std::strcmp(point, ".") != 0 ? point : nullptr;
}

void KCNUMBER::ToC(char* text)
{
  const char* point = LocalPoint();
  char* at = point ? std::strstr(text, point) : nullptr;
  if (!at)
    return;
  const size_t length = std::strlen(point);
  *at = '.';
  // The + 1 moves the terminating zero too.
  std::memmove(at + 1, at + length, std::strlen(at + length) + 1);
}

std::string KCNUMBER::ToLocal(const char* text)
{
  std::string local(text);
  const char* point = LocalPoint();
  if (!point)
    return local;
  size_t cut = local.find(point);
  if (cut != std::string::npos)
    local.resize(cut);
  size_t dot = local.find('.');
  if (dot != std::string::npos)
    local.replace(dot, 1, point);
  return local;
}

size_t KCNUMBER::Used(const char* text, size_t n)
{
  const char* point = LocalPoint();
  if (!point)
    return n;
  const char* dot = std::strchr(text, '.');
  const size_t at = dot ? (size_t)(dot - text) : n;
  const size_t longer = std::strlen(point) - 1;
  // With a two-byte point, "1.5" becomes 4 bytes, so n = 4 maps back to 3.
  return n > at ? n - longer : n;
}
