#ifndef MOPRA_GRAPHICS_GRPSHADERLIBRARY_H
#define MOPRA_GRAPHICS_GRPSHADERLIBRARY_H

#include <cstdint>

#include "foundation/kflatmap.h"
#include "foundation/kvector.h"

class GRPSHADERPROGRAM;

// The classic renderer's programs by name: the 55 built-ins and any added
// later. Owns its programs; programs link lazily on first use.
class GRPSHADERLIBRARY
{
public:
  static GRPSHADERLIBRARY* GetInstance();
  static void DeleteInstance();
  // GetInstance, then FindProgram.
  static GRPSHADERPROGRAM* GetProgram(const char16_t* name);

  // The first program, in library order, with exactly this name; or null.
  // Found through an index of the names, made again after a program is
  // added or renamed.
  GRPSHADERPROGRAM* FindProgram(const char16_t* name);
  // A program's name changed: the index is made again at the next look-up.
  static void Renamed();
  // Adds each built-in whose name the library does not hold yet, at its
  // table index; a program made earlier keeps its place and its name.
  bool RegisterBuiltInPrograms();
  GRPSHADERPROGRAM* CreateProgram(const char16_t* name, const char* vertexSource, const char* fragmentSource);
  bool AddProgram(int32_t index, const char* name, const char* vertexSource, const char* fragmentSource,
                  const char* description);
  // A program from two GLSL files, named after the vertex file; false (one
  // log line, nothing added) when a file cannot be read.
  bool LoadProgramFromFiles(const char16_t* vertexPath, const char16_t* fragmentPath);

  uint32_t GetSize() const { return programs ? programs->size : 0; }
  GRPSHADERPROGRAM* Get(uint32_t index) const;
  // Whether the lit programs were last given a scene's lights (a scene
  // without lights then takes them out).
  void SetHoldingLights(bool value) { holdingLights = value; }
  bool IsHoldingLights() const { return holdingLights; }

private:
  GRPSHADERLIBRARY();
  ~GRPSHADERLIBRARY();
  GRPSHADERPROGRAM* MakeProgram(const char* vertexSource, const char* fragmentSource);
  // Lists the program, whose name is set; the index is made again.
  void List(GRPSHADERPROGRAM* program);
  static uint64_t HashName(const char16_t* name);
  // Files every program's slot under its name's hash; false when memory
  // is refused.
  bool Index();
  GRPSHADERPROGRAM* Scan(const char16_t* name) const;

  KVECTOR<GRPSHADERPROGRAM*>* programs = nullptr;
  // Each program's slot by its name's hash (names compared on look-up).
  KFLATMAP<uint64_t, uint32_t> byName;
  bool indexed = false;
  bool holdingLights = false;
  static GRPSHADERLIBRARY* instance;
};

#endif
