#include "import/fbxfields.h"

namespace FBXFIELDS
{
std::vector<std::string_view> Split(std::string_view text)
{
  std::vector<std::string_view> fields;
  size_t start = 0;
  bool quoted = false;
  for (size_t i = 0; i <= text.size(); i++)
  {
    if (i < text.size() && text[i] == '"')
      quoted = !quoted;
    if (i < text.size() && (quoted || text[i] != ','))
      continue;
    std::string_view field = Trim(text.substr(start, i - start));
    if (field.size() >= 2 && field.front() == '"' && field.back() == '"')
      field = field.substr(1, field.size() - 2);
    else if (!field.empty() && field.front() == '"')
      field.remove_prefix(1);
    fields.push_back(field);
    start = i + 1;
  }
  return fields;
}

GRPSTRING Unquoted(const GRPSTRING& text)
{
  std::u16string kept;
  for (const char16_t* c = text.Get(); c && *c; c++)
    if (*c != u'"')
      kept.push_back(*c);
  return GRPSTRING(kept.c_str());
}
} // namespace FBXFIELDS
