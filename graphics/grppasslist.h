#ifndef MOPRA_GRAPHICS_GRPPASSLIST_H
#define MOPRA_GRAPHICS_GRPPASSLIST_H

#include <cstdint>

#include "foundation/kflatmap.h"
#include "foundation/kolist.h"
#include "graphics/grppass.h"

// A scene's passes in drawing order (lower priority first, equal ones in the
// order added; a pass may be listed more than once), with the entries of
// each pass filed beside the list: whether a pass is listed, and taking it
// out, cost no walk of the list. The list itself is read as any KOLIST.
class GRPPASSLIST : public KOLIST<GRPPASS*, GRPPASS::COMPARATOR>
{
public:
  using ENTRY = KLISTDATA<GRPPASS*>;

  // Throws std::bad_alloc (nothing added) when memory is refused.
  bool Add(GRPPASS* const& pass) override;
  bool Contains(GRPPASS* const& pass) const override;
  // Takes out the pass's first entry in the list's order.
  bool Remove(GRPPASS* const& pass) override;
  bool DeleteAll() override;
  // Takes out every entry of the subject; how many there were.
  uint32_t RemoveEvery(const GRPSUBJECT* subject);

private:
  static const GRPSUBJECT* Key(GRPPASS* pass) { return static_cast<const GRPSUBJECT*>(pass); }
  // The entry of the pass that is not filed yet (the one just added).
  ENTRY* Unfiled(GRPPASS* pass) const;
  bool Filed(ENTRY* entry) const;
  // The pass's first entry in the list's order, or null.
  ENTRY* First(GRPPASS* pass) const;
  void Take(ENTRY* entry);

  KFLATMAP<const GRPSUBJECT*, ENTRY*> entries;
};

#endif
