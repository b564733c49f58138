/*
 * Tests for a keyword ending in a colon with nothing but blanks, or nothing at all, after it.
 */
#include "foundation/kfbxcut.h"

bool KFBXCUT::EndsOnName(std::string_view keyword, std::string_view rest)
{
  return !keyword.empty() && keyword.back() == ':' && rest.find_first_not_of(" \t\r\n") == std::string_view::npos;
}
