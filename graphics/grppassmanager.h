#ifndef MOPRA_GRAPHICS_GRPPASSMANAGER_H
#define MOPRA_GRAPHICS_GRPPASSMANAGER_H

#include <cstdint>
#include <map>
#include <string>

#include "foundation/grpobserver.h"
#include "foundation/kvector.h"
#include "graphics/grplistplaces.h"

class GRPPASS;
class KMUTEX;

// The one factory of render passes: turns a type name into a pass of the
// right class and remembers every pass it made (without owning them; a
// pass that goes away leaves the list).
//
// The graphics core's own types are known from the start. Subsystems above
// it (the user interface, video, the loading screen, off-screen and shadow
// passes) register a maker for their type name; until one is registered,
// such a name gives no pass and one log line. Any other name gives a plain
// pass named "pass". The list is locked: the loader thread makes passes too.
class GRPPASSMANAGER : public GRPOBSERVER
{
public:
  typedef GRPPASS* (*MAKER)();

  static GRPPASSMANAGER* GetInstance();
  // The passes stay; only the manager goes.
  static void DelInstance();

  // Registers (or, with null, withdraws) the maker of a type name.
  static void RegisterType(const char* type, MAKER maker);

  // Null with one line when the type is not available here or memory is
  // refused.
  GRPPASS* CreatePass(const char* type, int32_t priority);
  GRPPASS* CreatePass(const char16_t* type, int32_t priority);
  // The oldest made pass with the name; null when none.
  GRPPASS* FindPass(const char16_t* name);
  uint32_t GetCount();

  using GRPOBSERVER::Notify;
  bool Notify(int event, GRPSUBJECT* subject) override;

private:
  GRPPASSMANAGER();
  ~GRPPASSMANAGER() override;

  // Type names made by subsystems that register them.
  static bool IsRegisteredElsewhere(const std::string& type);
  static std::map<std::string, MAKER>& Makers();
  // CreatePass's steps; std::bad_alloc when memory is refused.
  GRPPASS* MakePass(const char* type, int32_t priority);
  // Lists and watches the pass, or neither (false) when memory is refused.
  bool Remember(GRPPASS* pass);

  // In the order made; a pass that goes leaves a gap that FindPass skips.
  KVECTOR<GRPPASS*> passes;
  GRPLISTPLACES passPlaces{true};
  KMUTEX* lock = nullptr;
};

#endif
