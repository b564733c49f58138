/*
 * Loads models from FBX and description files, keeps one original per name and hands out clones of
 * it. LoadModel picks the reader by extension and caches the result; the Instantiate functions
 * look in the cache first and load on a miss. Loads run inside Refusable, which undoes a load that
 * runs out of memory and turns it into a null result with a log line. For that, the entity and
 * node counts have to be taken before the work starts. The cache owns its objects until
 * ClearCache.
 */
#include "entity/mopramodel.h"

#include <algorithm>
#include <new> // std::nothrow, std::bad_alloc
#include <set>

#include "entity/mopraanimationplayer.h"
#include "entity/mopraanimationset.h"
#include "entity/mopraentity.h"
#include "entity/mopraobject.h"
#include "entity/mopratexturecache.h"
#include "foundation/klogsink.h"
#include "foundation/knomemory.h"
#include "foundation/kopenreason.h"
#include "foundation/kreaderlimits.h"
#include "platform/grpfactory.h"
#include "platform/grpfile.h"
#include "platform/moprafactory.h"

namespace MOPRA
{
std::map<std::string, OBJECT*> MODEL::cache;

namespace
{
// The part of the name from its last "." on, lower case.
std::string ExtensionOf(const std::string& name)
{
  // A dot in a folder name counts too: "a.b/c" gives ".b/c", which matches no known extension.
  size_t dot = name.rfind('.');
  std::string extension = dot == std::string::npos ? std::string() : name.substr(dot);
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return (char)(c >= 'A' && c <= 'Z' ? c + 32 : c); });
  return extension;
}

// The name without folders ('/' or '\').
std::string BaseName(const std::string& path)
{
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// UTF-8 of a wide name (code points; surrogates and values past U+10FFFF
// become U+FFFD).
std::string WideToUTF8(const wchar_t* name)
{
  // A null name gives an empty string. U+00E9 takes the two-byte branch: 0xC0 | 3 and 0x80 | 0x29
  // make C3 A9.
  std::string out;
  for (; name && *name; name++)
  {
    uint32_t c = (uint32_t)*name;
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
      c = 0xFFFD;
    if (c < 0x80)
      out += (char)c;
    else if (c < 0x800)
      out += {(char)(0xC0 | (c >> 6)), (char)(0x80 | (c & 0x3F))};
    else if (c < 0x10000)
      out += {(char)(0xE0 | (c >> 12)), (char)(0x80 | ((c >> 6) & 0x3F)), (char)(0x80 | (c & 0x3F))};
    else
      out += {(char)(0xF0 | (c >> 18)), (char)(0x80 | ((c >> 12) & 0x3F)), (char)(0x80 | ((c >> 6) & 0x3F)),
              (char)(0x80 | (c & 0x3F))};
  }
  return out;
}
} // namespace

bool MODEL::ReadFileText(const std::string& path, FILETEXT& out, const char* source)
{
  GRPFACTORY* factory = FACTORY::GetInstance()->GetGraphicsFactory();
  std::unique_ptr<GRPFILE> file(factory ? factory->CreateFile() : nullptr);
  int code = file ? file->Open(path.c_str(), GRPFILE::MODE_READ) : -1;
  if (code != 0)
  {
    // Without a factory the file cannot be read; a file object is made
    // without throwing, so none is memory refused.
    std::string why = file      ? KOPENREASON::Of(code, file->GetErrorText()->ConvertToStdString())
                      : factory ? "no memory for its file object; not loaded"
                                : "cannot be read";
    KLOGSINK::Log(source, 4, "\"%s\": %s", path.c_str(), why.c_str());
    return false;
  }
  int64_t size = file->Seek(0, GRPFILE::ORIGIN_END);
  file->Seek(0, GRPFILE::ORIGIN_BEGIN);
  // Read takes a 32-bit size, so this limit also has to stay within uint32_t for the cast below to
  // keep the value.
  if (size < 0 || (uint64_t)size > KREADERLIMITS::FBX_MAX_FILE_BYTES)
  {
    KLOGSINK::Log(source, 4, "\"%s\": larger than %zu bytes", path.c_str(), KREADERLIMITS::FBX_MAX_FILE_BYTES);
    file->Close();
    return false;
  }
  // Without nothrow a refusal would leave as std::bad_alloc; this way the file is closed and the
  // log names the size.
  out.bytes.reset(new (std::nothrow) char[(size_t)size + 1]);
  if (!out.bytes)
  {
    KLOGSINK::Log(source, 4, "\"%s\": no memory for %lld bytes", path.c_str(), (long long)size);
    file->Close();
    return false;
  }
  // The size kept is what Read returns, not the size asked for; an empty file is not read at all.
  out.size = size ? file->Read(out.bytes.get(), (uint32_t)size) : 0;
  file->Close();
  return true;
}

//--- registry

template <class WORK, class UNDO>
OBJECT* MODEL::Refusable(const char* source, const std::string& name, WORK work, UNDO undo)
{
  // Model loads nest: the outermost one of this thread says so once.
  return KNOMEMORY::Outermost<MODEL>(
      [&]() -> OBJECT* {
        try
        {
          return work();
        }
        catch (const std::bad_alloc&)
        {
          // Each nesting level undoes its own work before passing the exception on, so the
          // outermost one only has to log and return null.
          undo();
          throw;
        }
      },
      [&]() -> OBJECT* {
        KLOGSINK::Log(source, 4, "\"%s\": no memory for the model; not loaded", name.c_str());
        return nullptr;
      });
}

OBJECT* MODEL::LoadDescription(const std::string& path)
{
  // Declared outside the lambdas so that the undo step can reach an object made before the
  // exception.
  OBJECT* object = nullptr;
  const REGISTERED registered;
  return Refusable("MOPRA::MODEL::LoadDescription", path, [&] { return Describe(path, object); },
                   [&] { DiscardSince(object, registered); });
}

MODEL::REGISTERED::REGISTERED() : entities(ENTITY::GetRegisteredCount()), nodes(NODE::GetRegisteredCount()) {}

void MODEL::DiscardSince(OBJECT*& object, const REGISTERED& registered)
{
  // The object goes first, then the entities and nodes registered since the counts were taken.
  // Nulling the caller's pointer keeps it from being used again.
  Discard(object);
  object = nullptr;
  ENTITY::DeleteFrom(registered.entities);
  NODE::DeleteFrom(registered.nodes);
}

void MODEL::Discard(OBJECT* object)
{
  if (!object)
    return;
  // Taken out of the registry before deletion, so the registry does not keep a pointer to a freed
  // object.
  OBJECT::Unregister(object);
  delete object;
}

OBJECT* MODEL::LoadModel(const std::string& name, int32_t animationId)
{
  OBJECT* object = nullptr;
  const REGISTERED registered;
  // An object made, then refused its name or entry, goes with the parts
  // and nodes made for it.
  return Refusable("MOPRA::MODEL::LoadModel", name, [&]() -> OBJECT* {
    // The comparison is in lower case, so "A.FBX" loads as well. Any other extension leaves object
    // null, and nothing is cached.
    std::string extension = ExtensionOf(name);
    TEXTURECACHE::GetInstance();
    std::string path = TEXTURECACHE::GetGraphicsRoot() + name;
    if (extension == ".fbx")
      object = CreateFromFBX(path, animationId, 3);
    else if (extension == ".mopra")
      object = LoadDescription(path);
    if (!object)
      return nullptr;
    object->SetFileName(name);
    // Loads afresh without looking in the cache, so an earlier object under this name loses its
    // entry but is not deleted.
    cache[name] = object;
    return object;
  }, [&] { DiscardSince(object, registered); });
}

OBJECT* MODEL::LoadModel(const wchar_t* name, int32_t animationId)
{
  return LoadModel(WideToUTF8(name), animationId);
}

OBJECT* MODEL::ReadFBX(const std::string& path, const char* source)
{
  // Holds the file's bytes only until this function returns, so they have to last just for the
  // parse.
  FILETEXT text;
  if (!ReadFileText(path, text, source))
    return nullptr;
  SetFileName(BaseName(path));
  return ParseDocument(text.View(), source);
}

OBJECT* MODEL::CreateFromFBX(const std::string& path, int32_t animationId, int32_t readMode)
{
  static const char* const SOURCE = "MOPRA::MODEL::CreateFromFBX";
  OBJECT* object = nullptr;
  const REGISTERED registered;
  return Refusable(SOURCE, path, [&]() -> OBJECT* {
    MODEL reader;
    reader.SetReadMode(readMode);
    reader.CreateRootNode(animationId);
    // The reader is local and set up before reading: first the mode, then the root node. If
    // reading throws, object is still null and only the counts in registered tell what to undo.
    object = reader.ReadFBX(path, SOURCE);
    if (object)
      object->GetPlayer()->Play(0);
    return object;
  }, [&] { DiscardSince(object, registered); });
}

OBJECT* MODEL::LoadFBX(OBJECT* target, const std::string& name, int32_t readMode, int32_t animationId)
{
  if (!target)
    return nullptr;
  if (animationId == -1)
  {
    ANIMATION::SET* set = target->GetPlayer()->GetAnimations();
    // -1 asks for the next free id, one past the highest key: ids 0, 1 and 4 give 5, and a target
    // without animations gets 0.
    animationId = set && set->GetAnimationCount() ? set->GetAnimations().rbegin()->first + 1 : 0;
  }
  // What reached the target before a refusal is the target's.
  return Refusable("MOPRA::MODEL::LoadFBX", name, [&] {
    TEXTURECACHE::GetInstance();
    MODEL reader;
    // Set before reading, so the parse has the target as its result; the undo step is therefore
    // empty.
    reader.SetResult(target);
    reader.SetReadMode(readMode);
    reader.CreateRootNode(animationId);
    return reader.ReadFBX(TEXTURECACHE::GetGraphicsRoot() + name, "MOPRA::MODEL::LoadFBX");
  }, [] {});
}

OBJECT* MODEL::LoadFile(OBJECT* target, const std::string& name, int32_t animationId, int32_t readMode)
{
  // LoadFBX takes the read mode before the animation id, the reverse of this function. Both are
  // int32_t, so the compiler would not notice a swap.
  return ExtensionOf(name) == ".fbx" ? LoadFBX(target, name, readMode, animationId) : nullptr;
}

OBJECT* MODEL::Instantiate(const std::string& name)
{
  OBJECT* model = FindCached(name);
  if (!model)
  {
    model = LoadModel(name, 0);
    if (!model)
      return nullptr;
    cache[model->GetFileName()] = model;
  }
  // The caller gets a clone; the original stays in the cache for later calls.
  return model->Clone();
}

OBJECT* MODEL::InstantiateAt(const std::string& name, float x, float y, float z)
{
  OBJECT* copy = Instantiate(name);
  if (copy)
    copy->GetRootNode()->SetPosition(x, y, z);
  return copy;
}

ENTITY* MODEL::InstantiateEntity(const std::string& name)
{
  OBJECT* model = FindCached(name);
  if (!model)
    model = LoadModel(name, 0);
  // Only the first part is cloned. A model without one gives null but stays cached.
  if (!model || model->GetParts()->GetSize() == 0 || !model->GetParts()->Get(0))
    return nullptr;
  return model->GetParts()->Get(0)->Clone();
}

bool MODEL::AddToCache(const std::string& name, OBJECT* object)
{
  // Null is not stored, though the answer is still true. A stored object is deleted by ClearCache,
  // so the caller must not delete it while it is cached.
  if (object)
    cache[name] = object;
  return true;
}

OBJECT* MODEL::FindCached(const std::string& name)
{
  auto found = cache.find(name);
  return found == cache.end() ? nullptr : found->second;
}

bool MODEL::RemoveFromCache(const std::string& name)
{
  // Drops the entry without deleting the object; false means the name was not cached.
  return cache.erase(name) > 0;
}

bool MODEL::ClearCache()
{
  // Each object once, out of the registry first, so that the registry does
  // not free it again.
  std::map<std::string, OBJECT*> held;
  // Leaves the cache empty before any destructor runs, so lookups made meanwhile cannot find a
  // half-deleted object.
  held.swap(cache);
  // An object cached under two names appears twice in held; insert reports it as new only the
  // first time, so it is deleted once.
  std::set<OBJECT*> deleted;
  for (auto& entry : held)
    if (entry.second && deleted.insert(entry.second).second)
    {
      OBJECT::Unregister(entry.second);
      delete entry.second;
    }
  return true;
}
} // namespace MOPRA
