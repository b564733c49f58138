#ifndef MOPRA_GRAPHICS_GRPSHADERLIBRARY_H
#define MOPRA_GRAPHICS_GRPSHADERLIBRARY_H

#include <cstdint>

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
  GRPSHADERPROGRAM* FindProgram(const char16_t* name);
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

  KVECTOR<GRPSHADERPROGRAM*>* programs = nullptr;
  bool holdingLights = false;
  static GRPSHADERLIBRARY* instance;
};

#endif
