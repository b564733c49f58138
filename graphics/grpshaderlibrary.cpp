/*
 * Holds shader programs in a list and finds them by name through a hash index. Adding or renaming
 * a program only marks the index stale; the next FindProgram rebuilds it, or walks the list when
 * memory for it is refused. Programs come from the built-in table, from source strings or from two
 * files, and are listed unlinked. The one instance is made by the first GetInstance and owns all
 * it lists.
 */
#include "graphics/grpshaderlibrary.h"

#include <string>

#include "foundation/grpstring.h"
#include "foundation/klogsink.h"
#include "foundation/knomemory.h"
#include "graphics/grpshaderprogram.h"
#include "graphics/grpshadersources.h"
#include "platform/grpfactory.h"
#include "platform/grpfile.h"
#include "platform/moprafactory.h"

GRPSHADERLIBRARY* GRPSHADERLIBRARY::instance = nullptr;

namespace
{
// The whole text of a file, or false when it cannot be read.
bool ReadText(const char16_t* path, std::string* text)
{
  GRPFACTORY* factory = MOPRA::FACTORY::GetInstance()->GetGraphicsFactory();
  GRPFILE* file = (factory && path) ? factory->CreateFile() : nullptr;
  if (!file)
    return false;
  // Open reports success as 0. The text gets its full size before the read fills it, and a short
  // read counts as a failure.
  bool ok = file->Open(path, 0) == 0;
  if (ok)
  {
    uint32_t size = file->QuerySize();
    text->assign(size, '\0');
    ok = file->Read(&(*text)[0], size) == size;
    file->Close();
  }
  delete file;
  return ok;
}
} // namespace

GRPSHADERLIBRARY::GRPSHADERLIBRARY()
{
  GRPFACTORY* factory = MOPRA::FACTORY::GetInstance()->GetGraphicsFactory();
  if (factory)
    programs = factory->CreateProgramList();
  // A list is made here when the factory gives none, so the other methods use programs without a
  // null test. The destructor deletes it whoever made it.
  if (!programs)
    programs = new KVECTOR<GRPSHADERPROGRAM*>();
}

GRPSHADERLIBRARY::~GRPSHADERLIBRARY()
{
  for (uint32_t i = 0; i < programs->size; i++)
    delete programs->data[i];
  delete programs;
}

GRPSHADERLIBRARY* GRPSHADERLIBRARY::GetInstance()
{
  if (!instance)
    instance = new GRPSHADERLIBRARY();
  return instance;
}

void GRPSHADERLIBRARY::DeleteInstance()
{
  // Deletes every listed program too, so pointers got from the library end here. A later
  // GetInstance starts with an empty library.
  delete instance;
  instance = nullptr;
}

GRPSHADERPROGRAM* GRPSHADERLIBRARY::GetProgram(const char16_t* name)
{
  return GetInstance()->FindProgram(name);
}

GRPSHADERPROGRAM* GRPSHADERLIBRARY::Get(uint32_t index) const
{
  return index < GetSize() ? programs->data[index] : nullptr;
}

GRPSHADERPROGRAM* GRPSHADERLIBRARY::FindProgram(const char16_t* name)
{
  if (!name)
    return nullptr;
  // Without memory for the index, compared along the list.
  if (!indexed && !KNOMEMORY::Run([this] { return Index(); }, [] { return false; }))
    return Scan(name);
  // Different names can share a hash, so the names are compared as well. Of equal names the lowest
  // slot wins, whatever order the entries come in: matches in slots 9 and 3 give 3, the same
  // answer as Scan.
  uint32_t first = UINT32_MAX;
  byName.Each(HashName(name), [&](uint32_t slot) {
    GRPSHADERPROGRAM* program = slot < programs->size ? programs->data[slot] : nullptr;
    if (slot < first && program && GRPSTRING::Compare(program->GetName()->Get(), name) == 0)
      first = slot;
  });
  return first == UINT32_MAX ? nullptr : programs->data[first];
}

GRPSHADERPROGRAM* GRPSHADERLIBRARY::Scan(const char16_t* name) const
{
  for (uint32_t i = 0; i < programs->size; i++)
  {
    GRPSHADERPROGRAM* program = programs->data[i];
    if (program && GRPSTRING::Compare(program->GetName()->Get(), name) == 0)
      return program;
  }
  return nullptr;
}

uint64_t GRPSHADERLIBRARY::HashName(const char16_t* name)
{
  // 64-bit FNV-1a, taking a whole UTF-16 unit per step instead of a byte. The name must not be
  // null; Index files a null name as an empty one.
  uint64_t hash = 14695981039346656037ull;
  for (; *name; name++)
    hash = (hash ^ (uint64_t)*name) * 1099511628211ull;
  return hash;
}

bool GRPSHADERLIBRARY::Index()
{
  // Built aside and moved in when complete, so that a refusal halfway leaves indexed false and the
  // next look-up tries again.
  KFLATMAP<uint64_t, uint32_t> made;
  made.Reserve(programs->size);
  for (uint32_t i = 0; i < programs->size; i++)
    if (GRPSHADERPROGRAM* program = programs->data[i])
      made.Insert(HashName(program->GetName()->Get() ? program->GetName()->Get() : u""), i);
  byName = std::move(made);
  indexed = true;
  return true;
}

void GRPSHADERLIBRARY::Renamed()
{
  // Does not make the library: without an instance there is no index to mark.
  if (instance)
    instance->indexed = false;
}

void GRPSHADERLIBRARY::List(GRPSHADERPROGRAM* program)
{
  programs->Add(program);
  indexed = false;
}

GRPSHADERPROGRAM* GRPSHADERLIBRARY::MakeProgram(const char* vertexSource, const char* fragmentSource)
{
  GRPSHADERPROGRAM* program = new GRPSHADERPROGRAM();
  program->AddShader(new GRPSHADER(0, vertexSource));
  program->AddShader(new GRPSHADER(1, fragmentSource));
  return program;
}

bool GRPSHADERLIBRARY::RegisterBuiltInPrograms()
{
  // The table ends at the row with a null name. Running this again adds nothing for names already
  // held.
  for (int32_t i = 0; GRPSHADERSOURCES[i].name; i++)
  {
    const GRPSHADERSOURCE& row = GRPSHADERSOURCES[i];
    GRPSTRING name;
    name.ConvertFromUTF8(std::string(row.name));
    if (!FindProgram(name.Get()))
      AddProgram(i, row.name, row.vertex, row.fragment, row.description);
  }
  return true;
}

GRPSHADERPROGRAM* GRPSHADERLIBRARY::CreateProgram(const char16_t* name, const char* vertexSource,
                                                  const char* fragmentSource)
{
  GRPSHADERPROGRAM* program = MakeProgram(vertexSource, fragmentSource);
  program->SetName(name ? name : u"");
  // Taken before List adds the program, so that the index equals its slot: with 55 programs held,
  // the new one gets 55.
  program->SetIndex((int32_t)programs->size);
  List(program);
  return program;
}

bool GRPSHADERLIBRARY::AddProgram(int32_t index, const char* name, const char* vertexSource,
                                  const char* fragmentSource, const char* description)
{
  GRPSHADERPROGRAM* program = MakeProgram(vertexSource, fragmentSource);
  program->SetDescription(description);
  GRPSTRING wide;
  wide.ConvertFromUTF8(std::string(name ? name : ""));
  program->SetName(wide);
  // The caller's number, not the slot: with one program listed earlier, table row 0 has index 0
  // but stands in slot 1.
  program->SetIndex(index);
  List(program);
  return true;
}

bool GRPSHADERLIBRARY::LoadProgramFromFiles(const char16_t* vertexPath, const char16_t* fragmentPath)
{
  std::string vertex, fragment;
  const bool vertexRead = ReadText(vertexPath, &vertex);
  // The fragment file is not opened when the vertex file failed, so vertexRead alone tells which
  // path the log names.
  if (!vertexRead || !ReadText(fragmentPath, &fragment))
  {
    const char16_t* unread = vertexRead ? fragmentPath : vertexPath;
    GRPSTRING path(unread ? unread : u"");
    KLOGSINK::Log("GRPSHADERLIBRARY::LoadProgramFromFiles", 4, "Shader file \"%s\" cannot be read",
                  path.ConvertToStdString().c_str());
    return false;
  }
  GRPSHADERPROGRAM* program = MakeProgram(vertex.c_str(), fragment.c_str());
  program->SetName(vertexPath);
  List(program);
  return true;
}
