#ifndef MOPRA_FOUNDATION_GRPCOLORTABLE_H
#define MOPRA_FOUNDATION_GRPCOLORTABLE_H

#include <cstddef>
#include <map>
#include <string>

#include "foundation/grpcolor.h"

// The named colours of CSS by lower-case name, plus "none" (transparent).
// One process-wide table, made on first use; the style sheets may destroy
// it, and the next use makes it again.
class GRPCOLORTABLE
{
public:
  GRPCOLORTABLE();

  static GRPCOLORTABLE* GetInstance();
  static void DestroyInstance();

  // The colour of a name; a name the table lacks is added as opaque white.
  GRPCOLOR& Get(const std::string& name);
  // The colour of a name, or null; adds nothing.
  const GRPCOLOR* Find(const std::string& name) const;
  size_t GetSize() const { return colors.size(); }
  const std::map<std::string, GRPCOLOR>& GetColors() const { return colors; }

private:
  std::map<std::string, GRPCOLOR> colors;
  static GRPCOLORTABLE* instance;
};

#endif
