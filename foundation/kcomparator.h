#ifndef MOPRA_FOUNDATION_KCOMPARATOR_H
#define MOPRA_FOUNDATION_KCOMPARATOR_H

// Ordering of a new item against an existing one for KOLIST:
// 0 refuses the new item, 1 puts it before the existing one, anything else
// moves on to the next existing item.
template <typename T>
class KCOMPARATOR
{
public:
  virtual ~KCOMPARATOR() = default;
  virtual int Compare(const T& newItem, const T& existing) = 0;
};

#endif
