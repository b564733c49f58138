#ifndef MOPRA_UI_GRPWIDGETSTYLELIST_H
#define MOPRA_UI_GRPWIDGETSTYLELIST_H

#include <string>

#include "foundation/kvector.h"

class GRPWIDGETSTYLECLASS;

// A named list of style classes in rule order; owns its classes.
class GRPWIDGETSTYLELIST
{
public:
  explicit GRPWIDGETSTYLELIST(const std::string& name = std::string()) : name(name) {}
  ~GRPWIDGETSTYLELIST();
  GRPWIDGETSTYLELIST(const GRPWIDGETSTYLELIST&) = delete;
  GRPWIDGETSTYLELIST& operator=(const GRPWIDGETSTYLELIST&) = delete;

  bool AddClass(GRPWIDGETSTYLECLASS* styleClass) { return styleClass && classes.Add(styleClass); }
  // The first class bearing the name, or null.
  GRPWIDGETSTYLECLASS* FindClass(const char16_t* name);
  KVECTOR<GRPWIDGETSTYLECLASS*>* GetClasses() { return &classes; }
  // Deletes the classes past the first count, asking for no memory.
  void TakeBackFrom(uint32_t count);
  const std::string& GetName() const { return name; }

private:
  std::string name;
  KVECTOR<GRPWIDGETSTYLECLASS*> classes;
};

#endif
