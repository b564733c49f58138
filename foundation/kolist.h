/*
 * Keeps a list sorted as it fills, by walking to the first item the new one goes before.
 */
#ifndef MOPRA_FOUNDATION_KOLIST_H
#define MOPRA_FOUNDATION_KOLIST_H

#include "foundation/klist.h"

// List kept in the order its comparator gives (see KCOMPARATOR).
template <typename T, typename COMPARATOR>
class KOLIST : public KLIST<T>
{
public:
  COMPARATOR comparator;

  bool Add(const T& item) override
  {
    for (KLISTDATA<T>* n = this->first; n; n = n->next)
    {
      int order = comparator.Compare(item, n->item);
      // Refused even when duplicates is set.
      if (order == 0)
        return false;
      if (order == 1)
      {
        this->InsertBefore(n, item);
        return true;
      }
    }
    // No item comes after the new one, so it is appended.
    return KLIST<T>::Add(item);
  }
};

#endif
