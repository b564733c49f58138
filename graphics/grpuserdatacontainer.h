#ifndef MOPRA_GRAPHICS_GRPUSERDATACONTAINER_H
#define MOPRA_GRAPHICS_GRPUSERDATACONTAINER_H

#include "foundation/grpnamed.h"
#include "foundation/grpstring.h"
#include "foundation/kvector.h"

// Free-form text key/value pairs carried by a node. Both lists always have
// the same length: value i belongs to key i. The container owns the strings:
// each pair is one block, freed with its key.
class GRPUSERDATACONTAINER : public virtual GRPNAMED
{
public:
  GRPUSERDATACONTAINER();
  GRPUSERDATACONTAINER(const GRPUSERDATACONTAINER&) = delete;
  GRPUSERDATACONTAINER& operator=(const GRPUSERDATACONTAINER&) = delete;
  ~GRPUSERDATACONTAINER() override;

  // Replaces the value of an equal key, else appends the pair; memory
  // refused throws std::bad_alloc and changes nothing.
  void Add(const char16_t* key, const char16_t* value);
  void Set(const char16_t* key, const char16_t* value) { Add(key, value); }
  // Value of the first pair whose key equals key exactly, or null.
  GRPSTRING* Get(const char16_t* key) const;

  KVECTOR<GRPSTRING*>* GetKeys() { return &keys; }
  KVECTOR<GRPSTRING*>* GetValues() { return &values; }
  uint32_t GetCount() const { return keys.size; }

  // The other's pairs in place of these; memory refused throws
  // std::bad_alloc and changes nothing.
  void CopyFrom(const GRPUSERDATACONTAINER& other);
  void Clear();

private:
  // A pair in one block: its key (listed in keys, and deleted as one)
  // holds the value (listed in values) and the units of both texts.
  class PAIR;

  int FindKey(const char16_t* key) const;

  KVECTOR<GRPSTRING*> keys;
  KVECTOR<GRPSTRING*> values;
};

#endif
