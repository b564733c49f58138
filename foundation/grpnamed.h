#ifndef MOPRA_FOUNDATION_GRPNAMED_H
#define MOPRA_FOUNDATION_GRPNAMED_H

#include <cstdint>

#include "foundation/grpstring.h"

// Identity of an engine object: a 64-bit id, a name and a class code.
// Derived classes reach it as a virtual base, so every object has one of each.
class GRPNAMED
{
public:
  GRPNAMED() = default;
  explicit GRPNAMED(const char16_t* name) { this->name.Set(name); }
  virtual ~GRPNAMED() = default;

  virtual int64_t GetID() const { return id; }
  virtual int64_t SetID(int64_t value) { return id = value; }
  virtual GRPSTRING* GetName() { return &name; }
  virtual void SetName(const char16_t* value)
  {
    name.Set(value);
    Renamed();
  }
  void SetName(const GRPSTRING& value)
  {
    name.Set(value);
    Renamed();
  }
  int32_t GetType() const { return type; }

protected:
  // Called after SetName, for an owner that files objects by name.
  virtual void Renamed() {}

  int64_t id = 0;
  GRPSTRING name;
  int32_t type = 0;
};

#endif
