#ifndef MOPRA_GRAPHICS_MOPRAPROGRAMLIBRARY_H
#define MOPRA_GRAPHICS_MOPRAPROGRAMLIBRARY_H

#include <map>
#include <string>

#include "graphics/mopraprogram.h"

namespace MOPRA
{
// The entity layer's folder put in front of program file names; empty, so
// names are used as given.
extern std::string RESOURCEPATH;

// The entity layer's shader programs by name (one process-wide library).
// Programs are built on first use, on the thread that owns the GL context.
class PROGRAMLIBRARY
{
public:
  // The stored program; an absent name gets a new empty record.
  static PROGRAM* GetProgram(const std::string& name);
  // A new record with the two sources stored under the name; the GL objects
  // of a record stored before under the name are released.
  static PROGRAM* CreateProgram(const std::string& name, const char* vertex, const char* fragment);
  static PROGRAM* CreateProgramWithGeometry(const std::string& name, const char* vertex,
                                            const char* fragment, const char* geometry);
  static PROGRAM* CreateEmptyProgram(const std::string& name);
  // Names the program and stores a copy of it.
  static PROGRAM* AddProgram(const std::string& name, const PROGRAM& program);
  // The program read from two files (each behind RESOURCEPATH); the GL
  // objects of a program stored before under the name are released.
  static PROGRAM* LoadProgram(const std::string& name, const std::string& vertexFile,
                              const std::string& fragmentFile);
  // The whole file; empty when it cannot be read.
  static std::string ReadTextFile(const std::string& fileName);
  // The built-in programs, once per process.
  static void RegisterBuiltInPrograms();
  // Releases the GL objects of every program (the context must be current);
  // a program used after it is built again.
  static void ReleaseGLObjects();
  // Empties the library (GL objects are not released).
  static void DeleteAll();
  static size_t GetCount() { return library.size(); }

private:
  // Releases the GL objects of the record stored under the name, if any.
  static void ReleaseStored(const std::string& name);

  static std::map<std::string, PROGRAM> library;
  static bool registered;
};
} // namespace MOPRA

#endif
