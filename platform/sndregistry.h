#ifndef MOPRA_PLATFORM_SNDREGISTRY_H
#define MOPRA_PLATFORM_SNDREGISTRY_H

#include "foundation/grpstring.h"
#include "foundation/kvector.h"
#include "platform/sndelement.h"

class KMUTEX;

// Named groups of loaded sound elements for the scene descriptions. The
// registry owns the group names and lists, not the elements: the sound
// manager that made them does.
class SNDREGISTRY
{
public:
  static SNDREGISTRY* GetInstance();
  static void DelInstance();

  // Loads the file into the group (made when missing) unless the group holds
  // an element of that name already.
  void Add(const GRPSTRING& file, const GRPSTRING& group);
  KVECTOR<SNDELEMENT*>* GetGroup(const char16_t* group);
  // The first element of the group with that exact name, or null.
  SNDELEMENT* Find(const char16_t* element, const char16_t* group);
  void Play(const char16_t* element, const char16_t* group, float volume);
  void Stop(const char16_t* element, const char16_t* group);

private:
  // Parallel lists: the elements at index i belong to the name at index i.
  KVECTOR<GRPSTRING*> names;
  KVECTOR<KVECTOR<SNDELEMENT*>*> lists;

  KMUTEX* lock = nullptr; // owned

  SNDREGISTRY();
  ~SNDREGISTRY();
  static SNDELEMENT* FindIn(KVECTOR<SNDELEMENT*>* list, const char16_t* element);
};

#endif
