/*
 * Gathers the names of what a load skipped and turns them into one warning. The Note calls all end
 * in Add, which keeps each name once, in the order first met; Report logs the joined names, then
 * resets the object for the next load.
 */
#include "foundation/kfbxnotapplied.h"

#include <algorithm> // find

#include "foundation/klogsink.h"

void KFBXNOTAPPLIED::Add(const std::string& what, bool skinning)
{
  if (std::find(noted.begin(), noted.end(), what) == noted.end())
    noted.push_back(what);
  // Once set it stays set until Report, so one skinning entry marks the whole line.
  linearInstead = linearInstead || skinning;
}

void KFBXNOTAPPLIED::NoteSkinningType(std::string_view type)
{
  if (!type.empty() && type != "Linear" && type != "Rigid")
    Add("SkinningType " + std::string(type), true);
}

void KFBXNOTAPPLIED::NoteBlendWeights()
{
  Add("BlendWeights", true);
}

void KFBXNOTAPPLIED::Note(std::string_view what)
{
  Add(std::string(what), false);
}

std::string KFBXNOTAPPLIED::Text() const
{
  // "BlendWeights" and "X" give "BlendWeights, X not applied (skinned linearly)".
  std::string text;
  for (const std::string& what : noted)
    text += (text.empty() ? "" : ", ") + what;
  return text + " not applied" + (linearInstead ? " (skinned linearly)" : "");
}

void KFBXNOTAPPLIED::Report(const char* source, const char16_t* file)
{
  if (!noted.empty())
    KLOGSINK::Log(source, 3, "\"%ls\": %s", file ? file : u"", Text().c_str());
  *this = KFBXNOTAPPLIED();
}

void KFBXNOTAPPLIED::Report(const char* source, const char* file)
{
  if (!noted.empty())
    KLOGSINK::Log(source, 3, "\"%s\": %s", file ? file : "", Text().c_str());
  *this = KFBXNOTAPPLIED();
}
