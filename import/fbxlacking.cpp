/*
 * Keeps the first missing part until it is logged.
 */
#include "import/fbxlacking.h"

#include "foundation/klogsink.h"

void FBXLACKING::Note(const std::string& what)
{
  // An empty string means nothing is noted, so later parts never replace the first.
  if (part.empty())
    part = what;
}

void FBXLACKING::Report(const char* source, const char16_t* file)
{
  KLOGSINK::Log(source, 4, "\"%ls\": no memory for %s; not loaded", file ? file : u"", part.c_str());
  part.clear();
}
