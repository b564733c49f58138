#ifndef MOPRA_IMPORT_FBXHANDED_H
#define MOPRA_IMPORT_FBXHANDED_H

#include <unordered_set>

// What an FBX load gave over to an owner (skins, clusters, deformers,
// channels, shapes): each is given once, and counts as given from then on
// unless giving it was refused before the owner held it.
class FBXHANDED
{
public:
  // Marks p given; false when it was given already.
  bool Mark(const void* p);
  bool Has(const void* p) const;
  void Clear();
  // Gives p to its owner by give() unless it was given already (false
  // then). A give() that throws leaves p unmarked unless held() says the
  // owner holds it.
  template <class GIVE, class HELD> bool Hand(const void* p, GIVE give, HELD held)
  {
    if (!Mark(p))
      return false;
    try
    {
      give();
    }
    catch (...)
    {
      if (!held())
        given.erase(p);
      throw;
    }
    return true;
  }
  template <class GIVE> bool Hand(const void* p, GIVE give)
  {
    return Hand(p, give, [] { return false; });
  }

private:
  std::unordered_set<const void*> given;
};

#endif
