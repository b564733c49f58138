#ifndef MOPRA_FOUNDATION_KLISTDATA_H
#define MOPRA_FOUNDATION_KLISTDATA_H

// One node of a KLIST. The item is never deleted by the list.
template <typename T>
class KLISTDATA
{
public:
  bool used = false;
  T item = T();
  KLISTDATA* next = nullptr;
  KLISTDATA* previous = nullptr;

  virtual ~KLISTDATA()
  {
    used = false;
    item = T();
  }
};

#endif
