/*
 * Keeps the programs in a map by name and creates them from texts, from files or from the built-in
 * registrations. The create and load paths fill a local PROGRAM and copy it into the map before
 * anything is compiled, so GL objects appear only when the stored record is first used. Map
 * entries don't move, so a returned pointer stays valid while other names are added, and replacing
 * a name changes the record behind it.
 */
#include "graphics/mopraprogramlibrary.h"

#include "graphics/moprabuiltinprograms.h"
#include "platform/grpfile.h"
#include "platform/moprafactory.h"

namespace MOPRA
{
std::string RESOURCEPATH;
std::map<std::string, PROGRAM> PROGRAMLIBRARY::library;
bool PROGRAMLIBRARY::registered = false;

// Never null: an unknown name inserts a default record without texts or a name.
PROGRAM* PROGRAMLIBRARY::GetProgram(const std::string& name)
{
  return &library[name];
}

PROGRAM* PROGRAMLIBRARY::CreateProgram(const std::string& name, const char* vertex, const char* fragment)
{
  return CreateProgramWithGeometry(name, vertex, fragment, nullptr);
}

PROGRAM* PROGRAMLIBRARY::CreateProgramWithGeometry(const std::string& name, const char* vertex,
                                                   const char* fragment, const char* geometry)
{
  ReleaseStored(name);
  PROGRAM program;
  program.SetName(name);
  program.SetSources(vertex, fragment, geometry);
  library[name] = program;
  return &library[name];
}

// Needed before an entry is overwritten, since the new record's ids replace the old ones and
// nothing could delete those objects afterwards. The built flag isn't reset here because the
// callers overwrite the whole record.
void PROGRAMLIBRARY::ReleaseStored(const std::string& name)
{
  auto found = library.find(name);
  if (found != library.end())
    found->second.DeleteGLObjects();
}

PROGRAM* PROGRAMLIBRARY::CreateEmptyProgram(const std::string& name)
{
  PROGRAM program;
  program.SetName(name);
  library[name] = program;
  return &library[name];
}

// The copy takes over the GL ids too, so both records refer to the same GL objects.
PROGRAM* PROGRAMLIBRARY::AddProgram(const std::string& name, const PROGRAM& program)
{
  PROGRAM& stored = library[name];
  stored = program;
  stored.SetName(name);
  return &stored;
}

PROGRAM* PROGRAMLIBRARY::LoadProgram(const std::string& name, const std::string& vertexFile,
                                     const std::string& fragmentFile)
{
  ReleaseStored(name);
  PROGRAM program;
  program.SetName(name);
  program.SetSourceFile(PROGRAM::STAGE_VERTEX, vertexFile);
  program.SetSourceFile(PROGRAM::STAGE_FRAGMENT, fragmentFile);
  // Path and file name are joined as they are, so RESOURCEPATH must bring its own trailing
  // separator.
  std::string vertex = ReadTextFile(RESOURCEPATH + vertexFile);
  std::string fragment = ReadTextFile(RESOURCEPATH + fragmentFile);
  program.SetSources(vertex.c_str(), fragment.c_str(), nullptr);
  library[name] = program;
  return &library[name];
}

// Gives an empty text when the file can't be created, opened or read; callers can't tell that from
// an empty file.
std::string PROGRAMLIBRARY::ReadTextFile(const std::string& fileName)
{
  std::string text;
  GRPFILE* file = MOPRA::FACTORY::GetInstance()->CreateFile();
  if (!file)
    return text;
  if (file->Open(fileName.c_str(), 0) == 0)
  {
    if (file->ReadAll())
      text.assign((const char*)file->GetBuffer(), file->GetBufferSize());
    file->Close();
  }
  delete file;
  return text;
}

void PROGRAMLIBRARY::RegisterBuiltInPrograms()
{
  if (registered)
    return;
  registered = true;
  // A name that comes twice ends up as one entry holding the later texts.
  for (const BUILTINPROGRAMS::REGISTRATION& entry : BUILTINPROGRAMS::GetRegistrations())
    CreateProgram(entry.name, entry.vertex.c_str(), entry.fragment.c_str());
}

void PROGRAMLIBRARY::ReleaseGLObjects()
{
  for (auto& entry : library)
    entry.second.ReleaseGLObjects();
}

// Destroying a PROGRAM makes no GL call, so ReleaseGLObjects has to run first if the GL objects
// are to be freed. Pointers handed out earlier are invalid afterwards.
void PROGRAMLIBRARY::DeleteAll()
{
  library.clear();
}
} // namespace MOPRA
