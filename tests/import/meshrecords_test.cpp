// The meshes the three FBX readers and the OBJ reader make of the game's
// models, the fixtures, the fuzz seeds and the benchmarks' generated grids,
// compared byte for byte with a committed table: one hash per reader and
// file over the records, indices, faces with all their points, element
// order and log lines. Set MOPRA_MESHRECORDS_WRITE to a path to write the
// table anew.
#include <gtest/gtest.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstdlib> // getenv
#include <cstring> // memcpy, memchr
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench/fbxbenchmesh.h"
#include "entity/mopratexturecache.h"
#include "graphics/grpelement.h"
#include "graphics/grpface.h"
#include "graphics/grpmateriallibrary.h"
#include "graphics/grpmesh.h"
#include "graphics/grpobject.h"
#include "images/mopraimagecache.h"
#include "import/grpfile3dfbx.h"
#include "import/grpfile3dobj.h"
#include "import/grpmodelfbx.h"
#include "platform/pathmanager.h"
#include "tests/entity/modelfiles.h"
#include "tests/import/fnvhash.h"
#include "tests/import/objgenerator.h"
#include "tests/support/logcapture.h"
#include "tests/support/testfolder.h"

namespace
{
// Each reader's output is folded into one running FNVHASH, so a change in any hashed value, or in
// the order of values, should show as a different number. Compute gathers name-to-bytes maps
// through Files, adds the generated models, and passes each entry to HashFbx, HashObj or
// HashEntity. The first two share HashClassic, while the entity reader builds its own kind of
// object and is hashed apart. The readers share singletons, so each run drops them before the next
// file is loaded. The test fixes the paths before it calls Compute, then compares the result with
// what ReadTable parsed.
const char* const TABLE = MOPRA_TEST_DATA "/meshrecords.txt";
const std::filesystem::path ROOT = std::filesystem::path(MOPRA_TEST_DATA) / ".." / ".." / "..";

void HashLog(FNVHASH& hash, const LOGCAPTURE& log)
{
  // The count goes in ahead of the lines, so a log with no lines still leaves its mark in the
  // hash.
  hash.Value((uint64_t)log.GetLines().size());
  for (const LOGCAPTURE::LINE& line : log.GetLines())
  {
    hash.Text(line.source);
    hash.Value(line.level);
    hash.Text(line.message);
  }
}

void HashPoint(FNVHASH& hash, const GRPPOINT* point)
{
  // The null flag is hashed before the early return, so a missing point differs from a point of
  // zeros.
  hash.Value(point != nullptr);
  if (!point)
    return;
  // The member is taken as a number and widened to 64 bits whatever the pointer width. Hashes
  // repeat between runs only while it holds a number and not an address.
  hash.Value((int64_t)(intptr_t)point->data);
  hash.Value(point->x);
  hash.Value(point->y);
  hash.Value(point->z);
  hash.Value(point->tail);
}

void HashMesh(FNVHASH& hash, GRPMESH* mesh)
{
  hash.Value(mesh != nullptr);
  if (!mesh)
    return;
  hash.Text(mesh->GetName()->ConvertToStdString());
  int32_t records = mesh->GetVertexCount();
  int32_t count = mesh->GetIndexCount();
  hash.Value(records);
  hash.Value(count);
  hash.Value(mesh->GetVerticesPerFace());
  hash.Value(mesh->GetBuiltVertexCount());
  // The counts are already in the hash, so a mesh without arrays is still told apart. The guard
  // also keeps a negative count from becoming a huge size in the cast.
  if (mesh->GetVertexData() && records > 0)
    hash.Bytes(mesh->GetVertexData(), (size_t)records * GRPMESH_VERTEX_BYTES);
  if (mesh->GetIndexData() && count > 0)
    hash.Bytes(mesh->GetIndexData(), (size_t)count * sizeof(int32_t));
  KVECTOR<GRPFACE*>* faces = mesh->GetFaces();
  hash.Value(faces->size);
  for (uint32_t f = 0; f < faces->size; f++)
  {
    const GRPFACE* face = faces->data[f];
    // A null entry in the list is recorded and passed over, so the faces after it keep their place
    // in the hash.
    hash.Value(face != nullptr);
    if (!face)
      continue;
    for (int kind = 0; kind < GRPFACE_KINDS; kind++)
      for (int k = 0; k < GRPFACE::CORNERS; k++)
        HashPoint(hash, face->GetPoint(kind, k));
    const GRPVECTOR& normal = face->GetNormal();
    hash.Value(normal.x);
    hash.Value(normal.y);
    hash.Value(normal.z);
    hash.Value(normal.w);
    for (int k = 0; k < GRPFACE::CORNERS; k++)
      hash.Value(face->GetCornerIndex(k));
    hash.Value(face->GetCornerCount());
  }
}

// Only whether the reader returned an object is taken from result. The elements are read from the
// object the caller supplied, so a load that returns null still shows what it left there.
void HashObject(FNVHASH& hash, GRPOBJECT* result, GRPOBJECT* object)
{
  hash.Value(result != nullptr);
  KVECTOR<GRPELEMENT*>* elements = object->GetElements();
  hash.Value(elements->size);
  for (uint32_t e = 0; e < elements->size; e++)
  {
    GRPELEMENT* element = elements->data[e];
    hash.Text(element->GetName()->ConvertToStdString());
    HashMesh(hash, element->GetMesh());
  }
}

std::string ReadFile(const std::filesystem::path& path)
{
  // Binary mode keeps line ends and zero bytes as they are on disk. A file that cannot be opened
  // gives an empty string.
  std::ifstream file(path, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// One classic reader over the bytes into an object of its own; before(log)
// runs first inside the same log capture.
template <class READER, class BEFORE>
uint64_t HashClassic(std::string_view bytes, const char16_t* path, BEFORE before)
{
  FNVHASH hash;
  GRPOBJECT* object = new GRPOBJECT();
  {
    LOGCAPTURE log;
    // Lines logged by this step are captured too, and come before those of the load.
    before();
    READER reader;
    reader.SetObject(object);
    GRPOBJECT* result = reader.LoadText(bytes, path);
    HashObject(hash, result, object);
    // The log is hashed inside the scope, before the reader and the capture end. The reader is
    // then gone before the object it points to is deleted.
    HashLog(hash, log);
  }
  delete object;
  // Materials one file leaves in the library must not be there for the next, or a hash would
  // depend on the order of the files.
  GRPMATERIALLIBRARY::DelInstance();
  return hash.Get();
}

template <class READER>
uint64_t HashFbx(const std::string& bytes)
{
  return HashClassic<READER>(bytes, u"records.fbx", [] {});
}

uint64_t HashObj(const std::string& bytes)
{
  // As the fuzz target: the text up to a zero byte, the material library after.
  const char* zero = (const char*)memchr(bytes.data(), 0, bytes.size());
  // For "v 0 0 0", a zero byte and "newmtl A", 16 bytes in all, obj gets 7 bytes and mtl 16 - 7 -
  // 1 = 8. Without a zero byte obj is everything and mtl is empty. Both views point into bytes,
  // which outlives the call.
  std::string_view obj(bytes.data(), zero ? (size_t)(zero - bytes.data()) : bytes.size());
  std::string_view mtl = zero ? std::string_view(zero + 1, bytes.size() - obj.size() - 1) : std::string_view();
  return HashClassic<GRPFILE3DOBJ>(obj, u"records.obj",
                                   [mtl] { GRPFILE3DOBJ().LoadMaterialsText(mtl, GRPSTRING(u"records.obj")); });
}

uint64_t HashEntity(const std::string& bytes)
{
  FNVHASH hash;
  {
    LOGCAPTURE log;
    MOPRA::MODEL reader;
    reader.SetFileName("records.fbx");
    reader.SetReadMode(3);
    reader.CreateRootNode(0);
    MOPRA::OBJECT* object = reader.ParseDocument(bytes, "records");
    hash.Value(object != nullptr);
    KVECTOR<MOPRA::ENTITY*>* parts = object ? object->GetParts() : nullptr;
    // A null object counts as 0 parts, but the flag hashed before it keeps it apart from an object
    // that has none.
    hash.Value(parts ? parts->size : 0u);
    for (uint32_t p = 0; parts && p < parts->size; p++)
    {
      // A null part and a part without a mesh hash alike.
      MOPRA::MESH* mesh = parts->data[p] ? parts->data[p]->GetMesh() : nullptr;
      hash.Value(mesh != nullptr);
      if (!mesh)
        continue;
      hash.Text(mesh->GetName());
      hash.Value(mesh->GetDrawMode());
      hash.Value(mesh->GetFlags());
      hash.Value(mesh->GetVertexCount());
      hash.Value(mesh->GetIndexCount());
      if (mesh->GetVertices() && mesh->GetVertexCount() > 0)
        hash.Bytes(mesh->GetVertices(), (size_t)mesh->GetVertexCount() * MOPRA::MESH::VERTEX_BYTES);
      if (mesh->GetIndices() && mesh->GetIndexCount() > 0)
        hash.Bytes(mesh->GetIndices(), (size_t)mesh->GetIndexCount() * sizeof(uint32_t));
      hash.Bytes(mesh->GetColor(), 4 * sizeof(float));
      hash.Bytes(mesh->GetBoundingBox(), 9 * sizeof(float));
    }
    HashLog(hash, log);
  }
  // The model and both caches are dropped after each file, so that no texture or image carries
  // over to the next.
  MODELFILES::DeleteLoaded();
  MOPRA::TEXTURECACHE::DelInstance();
  MOPRA::IMAGECACHE::DelInstance();
  return hash.Get();
}

// Name -> bytes of every file the table covers.
std::map<std::string, std::string> Files(const std::vector<std::string>& folders,
                                         const std::vector<std::string>& extensions)
{
  std::map<std::string, std::string> files;
  // Subfolders are not entered, and a missing folder throws and so fails the test. The order in
  // which entries arrive does not matter, since the map sorts them by name.
  for (const std::string& folder : folders)
    for (const auto& entry : std::filesystem::directory_iterator(ROOT / folder))
    {
      std::string extension = entry.path().extension().string();
      std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
      // An empty string in the list accepts names without an extension, as seeds may have:
      // {".fbx", ""} takes "a.FBX" and "seed" but not "a.obj". An empty list takes every regular
      // file.
      bool wanted = extensions.empty() ||
                    std::find(extensions.begin(), extensions.end(), extension) != extensions.end();
      if (entry.is_regular_file() && wanted)
        files[folder + "/" + entry.path().filename().string()] = ReadFile(entry.path());
    }
  return files;
}

// "reader file" -> hash, in a stable order.
std::map<std::string, uint64_t> Compute()
{
  std::map<std::string, uint64_t> table;
  std::map<std::string, std::string> fbx =
      Files({"resources/graphics", "tests/import/data", "tests/entity/data/fbx", "fuzz/corpus/entity_fbx",
             "fuzz/corpus/fbx_file3d", "fuzz/corpus/fbx_model"},
            {".fbx", ""});
  // Generated models get a folder name that is not among those read, so their keys cannot replace
  // a file's.
  fbx["generated/grid40.fbx"] = FBXBENCHMESH::Generate(40);
  for (const auto& [name, bytes] : fbx)
  {
    table["file3dfbx " + name] = HashFbx<GRPFILE3DFBX>(bytes);
    table["modelfbx " + name] = HashFbx<GRPMODELFBX>(bytes);
    table["entity " + name] = HashEntity(bytes);
  }
  // tests/import/data is read for both maps, so a file there without an extension goes through all
  // four readers.
  std::map<std::string, std::string> obj = Files({"tests/import/data", "fuzz/corpus/obj"}, {".obj", ""});
  obj["generated/bench.obj"] = GenerateObj(1, 2000, 4000, 1, false);
  obj["generated/negative.obj"] = GenerateObj(3, 300, 600, 7, true);
  for (const auto& [name, bytes] : obj)
    table["obj " + name] = HashObj(bytes);
  return table;
}

// Texture names resolve under one fixed folder that does not exist, so that
// log lines do not depend on the folders earlier tests set; the earlier
// folders come back after.
class FIXEDPATHS
{
public:
  FIXEDPATHS()
  {
    PATHMANAGER* paths = PATHMANAGER::GetInstance();
    // An own copy, taken before the path is replaced. It stays empty when no base path was set,
    // which the destructor reads as "drop the manager".
    if (paths->GetBasePath())
      previous = paths->GetBasePath();
    paths->SetBasePath(u"records-missing");
    paths->AddPath(u"graphics");
  }
  ~FIXEDPATHS()
  {
    if (previous.empty())
    {
      PATHMANAGER::DelInstance();
      return;
    }
    PATHMANAGER::GetInstance()->SetBasePath(previous.c_str());
    PATHMANAGER::GetInstance()->AddPath(u"graphics");
  }

private:
  std::u16string previous;
};

std::map<std::string, uint64_t> ReadTable()
{
  std::map<std::string, uint64_t> table;
  std::ifstream file(TABLE);
  std::string line;
  while (std::getline(file, line))
  {
    // The last space splits the line, because the name holds a space after the reader and may hold
    // more in the file name.
    size_t space = line.rfind(' ');
    if (line.empty() || line[0] == '#' || space == std::string::npos)
      continue;
    table[line.substr(0, space)] = strtoull(line.c_str() + space + 1, nullptr, 16);
  }
  return table;
}
} // namespace

TEST(MeshRecords, EveryReaderMakesTheRecordedMeshes)
{
  // Filled in an inner scope, so the temporary folder and paths are undone before any table is
  // written or read.
  std::map<std::string, uint64_t> computed;
  {
    // Names a model gives relative to the working folder find nothing,
    // wherever the program runs.
    TESTFOLDER folder;
    FIXEDPATHS paths;
    computed = Compute();
  }
  // Writing does not skip the comparison below. With the committed table's own path, the new
  // values are read back and compared with themselves; with another path, the committed ones still
  // decide.
  if (const char* out = getenv("MOPRA_MESHRECORDS_WRITE"))
  {
    std::ofstream file(out);
    file << "# reader file hash (tests/import/meshrecords_test.cpp)\n";
    for (const auto& [name, value] : computed)
    {
      char hex[20];
      // Padded to 16 digits, so 0xab becomes 00000000000000ab; with the terminator that is 17 of
      // the 20 bytes.
      snprintf(hex, sizeof hex, "%016" PRIx64, value);
      file << name << " " << hex << "\n";
    }
  }
  std::map<std::string, uint64_t> expected = ReadTable();
  ASSERT_FALSE(expected.empty()) << TABLE;
  // The table drives the comparison: a listed file that is gone fails, and an added file is
  // compared once a table written anew lists it.
  for (const auto& [name, value] : expected)
  {
    auto found = computed.find(name);
    if (found == computed.end())
      ADD_FAILURE() << name << ": no such file";
    else
      EXPECT_EQ(found->second, value) << name;
  }
}
