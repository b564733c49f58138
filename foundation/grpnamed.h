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
  GRPNAMED(const GRPNAMED& other) : id(other.id), type(other.type) { name.Set(other.name); }
  GRPNAMED& operator=(const GRPNAMED& other)
  {
    id = other.id;
    name.Set(other.name);
    type = other.type;
    return *this;
  }
  virtual ~GRPNAMED() = default;

  virtual int64_t GetID() const { return id; }
  virtual int64_t SetID(int64_t value) { return id = value; }
  virtual GRPSTRING* GetName() { return &name; }
  virtual void SetName(const char16_t* value) { name.Set(value); }
  void SetName(const GRPSTRING& value) { name.Set(value); }
  int32_t GetType() const { return type; }

protected:
  // Called after every change of the name: SetName, or a change in place
  // through GetName; for an owner that files objects by name.
  virtual void Renamed() {}

  // The name, which tells its object of each change.
  class NAME : public GRPSTRING
  {
  public:
    explicit NAME(GRPNAMED* named) : owner(named) { WatchChanges(true); }
    NAME(const NAME&) = delete;
    // The text only: the name stays its own object's.
    NAME& operator=(const NAME& other)
    {
      GRPSTRING::operator=(other);
      return *this;
    }
    using GRPSTRING::operator=;

  private:
    void Changed() override { owner->Renamed(); }

    GRPNAMED* owner;
  };

  int64_t id = 0;
  NAME name{this};
  int32_t type = 0;
};

#endif
