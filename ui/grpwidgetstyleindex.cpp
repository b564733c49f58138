/*
 * Narrows a widget's style classes down to candidates by looking up selector parts instead of
 * walking the lists. Match first has Update file the classes added since the last call, each
 * through File, which records a PLACE per part. Gather then copies the buckets for the widget's
 * tag, name and class tokens behind the "*" places. The places come out in bucket order, so Match
 * sorts them back into rule order before it hands out their classes.
 */
#include "ui/grpwidgetstyleindex.h"

#include <algorithm> // sort, unique

#include "ui/grpwidget.h"
#include "ui/grpwidgetselector.h"
#include "ui/grpwidgetstyleclass.h"
#include "ui/grpwidgetstylelist.h"

namespace
{
// The kind is the key's first character, so a tag, an id and a class of the same name get separate
// buckets. A null name counts as empty.
std::u16string Key(int kind, const char16_t* name)
{
  std::u16string key(1, (char16_t)kind);
  key += name ? name : u"";
  return key;
}
} // namespace

void GRPWIDGETSTYLEINDEX::Clear()
{
  named.clear();
  any.clear();
  filedLists.clear();
  filedClasses.clear();
}

void GRPWIDGETSTYLEINDEX::File(uint32_t list, uint32_t index, GRPWIDGETSTYLECLASS* styleClass)
{
  std::vector<GRPWIDGETSELECTOR*>* parts = styleClass->GetParts();
  for (uint32_t p = 0; p < parts->size(); p++)
  {
    const GRPWIDGETSELECTOR* part = (*parts)[p];
    const PLACE place = {list, index, p, styleClass};
    // Parts of other kinds, such as '@' parts, are not filed and so yield no candidate.
    if (part->kind == GRPWIDGETSELECTOR_KIND_ANY)
      any.push_back(place);
    else if (part->kind == GRPWIDGETSELECTOR_KIND_TAG || part->kind == GRPWIDGETSELECTOR_KIND_ID ||
             part->kind == GRPWIDGETSELECTOR_KIND_CLASS)
      named[Key(part->kind, part->name.Get())].push_back(place);
  }
}

void GRPWIDGETSTYLEINDEX::Update(const std::vector<GRPWIDGETSTYLELIST*>& lists)
{
  // Only list addresses and class counts are compared. A new list may reuse a deleted one's
  // address, hence Clear before lists are deleted.
  bool same = filedLists.size() <= lists.size();
  for (size_t l = 0; same && l < filedLists.size(); l++)
    same = filedLists[l] == lists[l] && filedClasses[l] <= lists[l]->GetClasses()->size;
  if (!same)
    Clear();
  for (size_t l = 0; l < lists.size(); l++)
  {
    if (l == filedLists.size())
    {
      filedLists.push_back(lists[l]);
      filedClasses.push_back(0);
    }
    KVECTOR<GRPWIDGETSTYLECLASS*>* classes = lists[l]->GetClasses();
    for (uint32_t i = filedClasses[l]; i < classes->size; i++)
      File((uint32_t)l, i, classes->data[i]);
    filedClasses[l] = classes->size;
  }
}

void GRPWIDGETSTYLEINDEX::Gather(int kind, const char16_t* name, std::vector<PLACE>& found) const
{
  auto bucket = named.find(Key(kind, name));
  if (bucket != named.end())
    found.insert(found.end(), bucket->second.begin(), bucket->second.end());
}

void GRPWIDGETSTYLEINDEX::Match(const std::vector<GRPWIDGETSTYLELIST*>& lists, GRPWIDGET* widget,
                                std::vector<GRPWIDGETSTYLECLASS*>& candidates)
{
  Update(lists);
  std::vector<PLACE> found(any);
  Gather(GRPWIDGETSELECTOR_KIND_TAG, widget->GetTag()->Get(), found);
  Gather(GRPWIDGETSELECTOR_KIND_ID, widget->GetName()->Get(), found);
  // Each token once: a token written twice matches a part once.
  KVECTOR<GRPSTRING*>* tokens = widget->GetClassTokens();
  std::vector<std::u16string> distinct;
  for (uint32_t t = 0; t < tokens->size; t++)
    distinct.emplace_back(tokens->data[t]->Get() ? tokens->data[t]->Get() : u"");
  // unique drops only neighbouring duplicates, so equal tokens must first be sorted together.
  std::sort(distinct.begin(), distinct.end());
  distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
  for (const std::u16string& token : distinct)
    Gather(GRPWIDGETSELECTOR_KIND_CLASS, token.c_str(), found);
  // A walk of the lists meets a class's parts from its last to its first.
  std::sort(found.begin(), found.end(), [](const PLACE& a, const PLACE& b) {
    if (a.list != b.list)
      return a.list < b.list;
    if (a.index != b.index)
      return a.index < b.index;
    return a.part > b.part;
  });
  for (const PLACE& place : found)
  {
    std::vector<GRPWIDGETSELECTOR*>* parts = place.styleClass->GetParts();
    // The part is looked up afresh in its class, and its place and name must still fit.
    if (place.part < parts->size() && (*parts)[place.part]->MatchesName(widget))
      candidates.push_back(place.styleClass);
  }
}
