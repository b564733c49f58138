// The FBX text reader. Sections: registration and load; the line grammar
// and the tree; number grammar and searches; the scene (header, links,
// settings, progress, finishing, release). The objects pass is in
// grpfile3dfbxobjects.cpp, the linking pass in grpfile3dfbxlinks.cpp.
#include "import/grpfile3dfbx.h"

#include <cmath>
#include <memory>
#include <new> // std::bad_alloc
#include <set>

#include "foundation/kfbxnumbers.h"
#include "foundation/klogsink.h"
#include "foundation/kreaderlimits.h"
#include "foundation/ktextcursor.h"
#include "foundation/knomemory.h"
#include "geometry/grpanimationcontrol.h"
#include "geometry/grpanimationcurve.h"
#include "geometry/grpanimationlayer.h"
#include "geometry/grpanimationnode.h"
#include "geometry/grpanimationstack.h"
#include "geometry/grpdeformer.h"
#include "geometry/grpskincluster.h"
#include "geometry/grpskinlimb.h"
#include "graphics/grpcamera.h"
#include "graphics/grpelement.h"
#include "graphics/grpface.h"
#include "graphics/grplight.h"
#include "graphics/grpmaterial.h"
#include "graphics/grpmateriallibrary.h"
#include "graphics/grpmesh.h"
#include "graphics/grpnode.h"
#include "graphics/grpobject.h"
#include "import/fbxfields.h"
#include "import/fbxfreed.h"
#include "import/fbxtakerange.h"
#include "import/grpfile3dtext.h"
#include "import/grploader.h"
#include "platform/grpfactory.h"
#include "platform/moprafactory.h"

namespace
{
const char* const SOURCE = "GRPFILE3DFBX::Load";
using namespace FBXFIELDS;

// The fields from index on, joined again by commas.
std::string_view Rest(std::string_view text, const std::vector<std::string_view>& fields, size_t index)
{
  if (index >= fields.size())
    return std::string_view();
  const char* begin = fields[index].data();
  // A quoted field starts at its quote.
  if (begin > text.data() && begin[-1] == '"')
    begin--;
  return Trim(std::string_view(begin, (size_t)(text.data() + text.size() - begin)));
}

enum ARRAYREAD
{
  ARRAY_SKIP,
  ARRAY_INTEGERS,
  ARRAY_NUMBERS,
};

// Arrays of the points of a geometry and its layers.
bool IsPoints(const FBXTEXT& key)
{
  static const char* const points[] = {"Normals", "Vertices", "NormalsW", "UV", "Binormals", "Tangents"};
  for (const char* name : points)
    if (key == name)
      return true;
  return false;
}

// Arrays of indices into the points of a geometry and its layers.
bool IsIndices(const FBXTEXT& key)
{
  static const char* const indices[] = {"PolygonVertexIndex", "UVIndex", "NormalsIndex", "BinormalsIndex",
                                        "TangentsIndex"};
  for (const char* name : indices)
    if (key == name)
      return true;
  return false;
}

// What an array is read as, by its key and the load flags: geometry (1|2),
// skins (256); keys of animation curves and matrices always.
ARRAYREAD ArrayRead(const FBXTEXT& key, int32_t loadFlags)
{
  bool geometry = (loadFlags & (1 | 2)) != 0;
  bool skins = (loadFlags & 256) != 0;
  static const char* const integers[] = {"KeyTime", "KeyAttrFlags", "KeyAttrRefCount"};
  static const char* const bindings[] = {"Weights", "Transform", "TransformLink"};
  for (const char* name : integers)
    if (key == name)
      return ARRAY_INTEGERS;
  // Key attribute data: decimal floats before FBX 7.2, bits after.
  if (key == "KeyValueFloat" || key == "KeyAttrDataFloat" || key == "Matrix")
    return ARRAY_NUMBERS;
  if (key == "Indexes")
    return geometry || skins ? ARRAY_INTEGERS : ARRAY_SKIP;
  if (key == "FullWeights")
    return geometry || skins ? ARRAY_NUMBERS : ARRAY_SKIP;
  if (IsIndices(key))
    return geometry ? ARRAY_INTEGERS : ARRAY_SKIP;
  if (IsPoints(key))
    return geometry ? ARRAY_NUMBERS : ARRAY_SKIP;
  for (const char* name : bindings)
    if (key == name)
      return skins ? ARRAY_NUMBERS : ARRAY_SKIP;
  return ARRAY_SKIP;
}

uint64_t ToId(const FBXTEXT& text)
{
  return (uint64_t)GRPFILE3DFBX::ParseInteger(Narrow(text));
}
} // namespace

// ---------------------------------------------------------------------------
// Registration and load

GRPFILE3DFBX::GRPFILE3DFBX()
{
  for (const char* key :
       {"Documents", "Definitions", "LayerElementVisibility", "LayerElementMaterial", "Takes", "Edges", "Layer"})
    skipList.emplace_back(key);
}

GRPFILE3DFBX::~GRPFILE3DFBX()
{
  ReleaseUnheld();
}

GRPFILE3D* GRPFILE3DFBX::Make()
{
  return new GRPFILE3DFBX();
}

void GRPFILE3DFBX::Register()
{
  GRPFILE3D::RegisterReader("fbx", Make);
}

GRPOBJECT* GRPFILE3DFBX::Load(const char16_t* file)
{
  return Settle(KNOMEMORY::Run([&]() -> GRPOBJECT* {
    GRPSTRING full;
    GRPFILE3DTEXT text;
    return text.ReadGraphics(file, SOURCE, full) ? Read(text, full.Get()) : nullptr;
  }, [&] { return Unread(file); }));
}

GRPOBJECT* GRPFILE3DFBX::LoadText(std::string_view bytes, const char16_t* path)
{
  return Settle(KNOMEMORY::Run([&] {
    GRPFILE3DTEXT text;
    text.SetText(bytes);
    return Read(text, path ? path : u"");
  }, [&] { return Unread(path); }));
}

GRPOBJECT* GRPFILE3DFBX::Settle(GRPOBJECT* result)
{
  // A failed load leaves the target and the library as they were.
  if (result)
    undo.Clear();
  else
    undo.Undo();
  return result;
}

GRPOBJECT* GRPFILE3DFBX::Unread(const char16_t* file)
{
  // What this load made goes; what reached the target is the target's.
  ReleaseUnheld();
  lacking.Clear();
  KLOGSINK::Log(SOURCE, 4, "\"%ls\": no memory for the file's objects; not loaded", file ? file : u"");
  return nullptr;
}

void GRPFILE3DFBX::Reset()
{
  ReleaseUnheld();
  lacking.Clear();
  nodePool.clear();
  textUnits.reset();
  kinds.clear();
  names.clear();
  objectNames.clear();
  skippedIds.clear();
  objectIds.clear();
  objectLinks.clear();
  propertyLinks.clear();
  attributeLinks.clear();
  root = connections = objects = nullptr;
  pivots = KFBXPIVOTS();
  rotationOrders = KFBXROTATIONORDER();
  notApplied = KFBXNOTAPPLIED();
  tooDeep = false;
  cutInside.Set(u"");
  phase = 0;
  exporter = 0;
  unitScaleFactor = originalUnitScaleFactor = 1.0f;
  upAxis = 1;
  upVector[0] = upVector[1] = upVector[2] = 0;
  timeMode = timeProtocol = 0;
  customFrameRate = 0.0;
  currentTake.clear();
  defaultCamera.Set(u"");
  shortMatrices = 0;
  SetProgressBase(0.0f);
  skipList.resize(7);
  // Blocks of the kinds the load flags leave out are not read.
  if (!Geometry())
    skipList.emplace_back("Geometry");
  if (!(loadFlags & 4))
    for (const char* key : {"Material", "Texture", "Video"})
      skipList.emplace_back(key);
  if (!(loadFlags & 8))
    for (const char* key : {"AnimationStack", "AnimationCurveNode", "AnimationCurve", "AnimationLayer"})
      skipList.emplace_back(key);
}

void GRPFILE3DFBX::Clear()
{
  // What reached the target is the target's; the rest and the tree go.
  Reset();
}

GRPOBJECT* GRPFILE3DFBX::Read(GRPFILE3DTEXT& text, const char16_t* path)
{
  Reset();
  undo.Mark(target);
  textUnits.reset(new FBXUNITS());
  // Exporters write whole arrays on one line: no limit but the file's.
  text.SetLineLimit(KREADERLIMITS::FBX_MAX_FILE_BYTES);
  // The stack is named after the file.
  const char16_t* base = path;
  for (const char16_t* c = path; *c; c++)
    if (*c == u'/' || *c == u'\\')
      base = c + 1;
  stackName.Set(base);
  root = NewNode();
  KTEXTCURSOR first;
  // The first line (the "; FBX ..." comment) is not read.
  phase = 1;
  text.NextLine(first);
  ParseBlock(text, root, 0);
  StepProgress();
  if (!tooDeep && !cutInside.IsEmpty())
  {
    KLOGSINK::Log(SOURCE, 4, "\"%ls\": the file ends inside \"%ls\" (cut short)", path, cutInside.Get());
    return nullptr;
  }
  const char* fault = tooDeep ? "blocks nested too deeply" : CheckScene();
  if (fault || !target)
  {
    KLOGSINK::Log(SOURCE, 4, "\"%ls\": %s", path, fault ? fault : "no target");
    return nullptr;
  }
  if (Geometry())
  {
    if (!target->GetRootNode())
      target->SetRootNode(target->CreateNode());
    target->GetRootNode()->SetName(u"RootObject");
  }
  held.Take(target);
  listedNodes.Watch(target->GetNodes());
  listedLights.Watch(target->GetLights());
  listedCameras.Watch(target->GetCameras());
  ReadConnections();
  ReadObjects();
  phase = 3;
  progressStep = 50.0f / (float)(objectLinks.size() + propertyLinks.size());
  LinkObjects();
  LinkProperties();
  RegisterStack();
  for (uint32_t k = 0; k < target->GetNodes()->size; k++)
    target->GetNodes()->data[k]->UpdateGeometricTransform();
  for (uint32_t k = target->GetNodes()->size; k-- > 0;)
    target->GetNodes()->data[k]->MarkDirty();
  FinishObject();
  if (lacking.Any())
  {
    lacking.Report(SOURCE, path);
    ReleaseUnheld();
    return nullptr;
  }
  if (shortMatrices)
    KLOGSINK::Log(SOURCE, 3, "\"%ls\": %u matrices with fewer than 16 numbers left identity", path, shortMatrices);
  pivots.Report(SOURCE, path);
  rotationOrders.Report(SOURCE, path);
  notApplied.Report(SOURCE, path);
  ancestry.Report(SOURCE, path);
  ReleaseUnheld();
  return target;
}

// ---------------------------------------------------------------------------
// The line grammar and the tree

FBXNode* GRPFILE3DFBX::NewNode()
{
  nodePool.emplace_back();
  return &nodePool.back().node;
}

bool GRPFILE3DFBX::IsSkipped(const FBXTEXT& key) const
{
  for (const GRPSTRING& entry : skipList)
    if (key == entry)
      return true;
  return false;
}

void GRPFILE3DFBX::SkipMaterial(FBXData* data)
{
  // A material left out by the load flags still links to the library's
  // material of its name.
  if (!(data->key == "Material"))
    return;
  GRPMATERIAL* known = GRPMATERIALLIBRARY::GetInstance()->FindMaterial(data->text3.Get());
  if (!known)
    return;
  uint64_t id = ToId(data->value);
  materials[id] = known;
  SetKind(id, FBXKIND_MATERIAL);
}

bool GRPFILE3DFBX::ParseBlock(GRPFILE3DTEXT& text, FBXNode* node, int depth)
{
  if (depth > KREADERLIMITS::FBX_MAX_DEPTH)
  {
    tooDeep = true;
    return false;
  }
  KTEXTCURSOR line;
  // A name with neither values nor brace that ends the text: the file was
  // cut right after a block's name.
  FBXNode* bare = nullptr;
  while (text.NextLine(line))
  {
    std::string_view whole = Trim(line.GetRest());
    if (whole.empty() || whole.front() == ';')
      continue;
    bare = nullptr;
    if (whole.front() == '}')
      return true;
    size_t colon = whole.find(':');
    if (colon == std::string_view::npos)
      continue;
    std::string_view key = whole.substr(0, colon);
    std::string_view after = Trim(whole.substr(colon + 1));
    bool opens = !after.empty() && after.back() == '{';
    if (opens)
      after = Trim(after.substr(0, after.size() - 1));
    FBXNode* child = NewNode();
    FBXData* data = child->data;
    data->Keep(&FBXData::key, key, *textUnits);
    if (opens && !after.empty() && after.front() == '*')
    {
      const bool closed = ParseArray(text, data, KTEXTCURSOR(after.substr(1)));
      node->children.push_back(child);
      if (!closed)
        return Cut(depth, data->key);
      continue;
    }
    std::vector<std::string_view> fields = Split(after);
    if (opens)
    {
      data->Keep(&FBXData::value, Field(fields, 0), *textUnits);
      data->Keep(&FBXData::text3, Field(fields, 1), *textUnits);
      data->Keep(&FBXData::text2, Field(fields, 2), *textUnits);
      if (IsSkipped(data->key))
      {
        SkipMaterial(data);
        skippedIds.insert(ToId(data->value));
        if (!SkipBlock(text, data->key == "Takes" ? &currentTake : nullptr))
          return Cut(depth, data->key);
        continue;
      }
      names[ToId(data->value)] = data->text3;
      if (!ParseBlock(text, child, depth + 1))
        return Cut(depth, data->key);
    }
    else if (key == "P")
    {
      data->Keep(&FBXData::key, Field(fields, 0), *textUnits);
      data->Keep(&FBXData::text1, Field(fields, 1), *textUnits);
      data->Keep(&FBXData::text2, Field(fields, 2), *textUnits);
      data->Keep(&FBXData::text3, Field(fields, 3), *textUnits);
      data->Keep(&FBXData::value, fields.size() == 5 ? fields[4] : Rest(after, fields, 4), *textUnits);
    }
    else if (key == "C")
    {
      data->Keep(&FBXData::key, Field(fields, 0), *textUnits);
      data->Keep(&FBXData::value, Field(fields, 1), *textUnits);
      data->Keep(&FBXData::text3, Field(fields, 2), *textUnits);
      data->Keep(&FBXData::text1, Field(fields, 3), *textUnits);
    }
    else
    {
      data->Keep(&FBXData::value, fields.size() == 1 ? fields[0] : after, *textUnits);
      if (after.empty())
        bare = child;
    }
    node->children.push_back(child);
  }
  if (bare)
    return Cut(depth, bare->data->key);
  // Only the whole text ends without a closing brace.
  return depth == 0;
}

bool GRPFILE3DFBX::Cut(int depth, const FBXTEXT& key)
{
  if (depth == 0 && !tooDeep)
    cutInside = key.String();
  return false;
}

bool GRPFILE3DFBX::ParseArray(GRPFILE3DTEXT& text, FBXData* data, KTEXTCURSOR count)
{
  int64_t announced = ParseInteger(Trim(count.GetRest()));
  data->Keep(&FBXData::value, Trim(count.GetRest()), *textUnits);
  // Every value is read, whatever the count says, up to the limit; the
  // count only reserves, no more than the file could hold (a value and its
  // comma take two bytes at least).
  size_t wanted = announced > 0 && KFBXNUMBERS::IsWhole(Trim(count.GetRest())) ? (size_t)announced : 0;
  if (wanted > KREADERLIMITS::FBX_MAX_ARRAY_VALUES)
    wanted = KREADERLIMITS::FBX_MAX_ARRAY_VALUES;
  size_t room = text.GetBytes().size() / 2 + 1;
  ARRAYREAD kind = ArrayRead(data->key, loadFlags);
  bool integers = kind == ARRAY_INTEGERS;
  // An index no 32-bit integer holds names no point.
  const bool indices = integers && IsIndices(data->key);
  bool numbers = kind == ARRAY_NUMBERS;
  // A key value or point not written as a number reads as one no float
  // holds.
  // Key attribute data holds bits; every other number is checked.
  const bool checked = numbers && !(data->key == "KeyAttrDataFloat");
  if (integers)
    data->FillIntegers().reserve(wanted < room ? wanted : room);
  else if (numbers)
    data->FillNumbers().reserve(wanted < room ? wanted : room);
  size_t read = 0;
  KTEXTCURSOR line;
  while (text.NextLine(line))
  {
    // Every line of an array is a progress event (the base moves in the
    // later phases only).
    StepProgress();
    // A ';' comment runs to the end of its line.
    std::string_view values = line.GetRest();
    values = Trim(values.substr(0, values.find(';')));
    if (!values.empty() && values.front() == '}')
      return true;
    // The first value line starts with "a:".
    size_t colon = values.find(':');
    if (colon != std::string_view::npos)
      values = values.substr(colon + 1);
    while (!values.empty())
    {
      size_t comma = values.find(',');
      std::string_view value = Trim(values.substr(0, comma));
      values = comma == std::string_view::npos ? std::string_view() : values.substr(comma + 1);
      if (value.empty() || read >= KREADERLIMITS::FBX_MAX_ARRAY_VALUES)
        continue;
      read++;
      if (integers)
      {
        if (!KFBXNUMBERS::IsWhole(value))
          data->NoteNotWhole();
        data->FillIntegers().push_back(indices ? KFBXNUMBERS::Index(value) : ParseInteger(value));
      }
      else if (numbers)
        data->FillNumbers().push_back(checked && !KFBXNUMBERS::IsWritten(value) ? std::nan("")
                                                                                   : ParseNumber(value));
    }
  }
  return false;
}

bool GRPFILE3DFBX::SkipBlock(GRPFILE3DTEXT& text, std::string* current)
{
  // Braces counted line by line; no recursion.
  size_t open = 1;
  KTEXTCURSOR line;
  while (open && text.NextLine(line))
  {
    std::string_view whole = Trim(line.GetRest());
    if (current && open == 1 && whole.substr(0, 8) == "Current:")
      *current = std::string(Field(Split(whole.substr(8)), 0));
    bool quoted = false;
    for (char c : line.GetRest())
    {
      if (c == '"')
        quoted = !quoted;
      else if (!quoted && c == '{')
        open++;
      else if (!quoted && c == '}' && !--open)
        return true;
    }
  }
  return false;
}

// ---------------------------------------------------------------------------
// Number grammar and searches

double GRPFILE3DFBX::ParseNumber(std::string_view text)
{
  const char* at = text.data();
  const char* end = at + text.size();
  while (at < end && (*at == ' ' || *at == '\t'))
    at++;
  return ReadNumber(at, end);
}

int64_t GRPFILE3DFBX::ParseInteger(std::string_view text)
{
  const char* at = text.data();
  return ReadInteger(at, at + text.size());
}

FBXNode* GRPFILE3DFBX::FindNode(std::string_view key, FBXNode* start)
{
  return Search(key, start, true);
}

FBXNode* GRPFILE3DFBX::FindChild(std::string_view key, FBXNode* start)
{
  return Search(key, start, false);
}

FBXNode* GRPFILE3DFBX::Search(std::string_view key, FBXNode* start, bool deep)
{
  if (!start)
    return nullptr;
  if (start->data && NarrowEquals(start->data->key.Get(), key))
    return start;
  size_t count = start->children.size();
  size_t from = (size_t)start->searchPosition < count ? (size_t)start->searchPosition : 0;
  for (size_t k = 0; k < count; k++)
  {
    size_t at = (from + k) % count;
    FBXNode* child = start->children[at];
    FBXNode* hit =
        deep ? Search(key, child, true) : child->data && NarrowEquals(child->data->key.Get(), key) ? child : nullptr;
    if (hit)
    {
      start->searchPosition = (int32_t)(at + 1);
      return hit;
    }
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// The scene: header, links, settings, progress, finishing, release

FBXNode* GRPFILE3DFBX::FindProperty(FBXNode* block, std::string_view name)
{
  FBXNode* properties = FindChild("Properties70", block);
  return properties && properties != block ? FindChild(name, properties) : nullptr;
}

bool GRPFILE3DFBX::GetVector(FBXNode* block, std::string_view name, float (&out)[3])
{
  FBXNode* property = FindProperty(block, name);
  if (!property)
    return false;
  if (!Holds(block, property, 3))
    return false;
  std::string text = Narrow(property->data->value);
  std::vector<std::string_view> fields = Split(text);
  for (size_t k = 0; k < 3; k++)
    out[k] = (float)ParseNumber(Field(fields, k));
  return true;
}

bool GRPFILE3DFBX::GetNumber(FBXNode* block, std::string_view name, double& out)
{
  FBXNode* property = FindProperty(block, name);
  if (!property || !Holds(block, property, 1))
    return false;
  out = ParseNumber(Narrow(property->data->value));
  return true;
}

bool GRPFILE3DFBX::Holds(FBXNode* block, FBXNode* property, size_t count)
{
  const std::string type = Narrow(property->data->text1), text = Narrow(property->data->value);
  std::vector<std::string_view> fields = Split(text);
  for (size_t k = 0; k < count; k++)
    if (!KFBXNUMBERS::ValueHolds(type, 4 + k, Field(fields, k)))
      return LeftOutUnless(false, block, property->data->key);
  return true;
}

bool GRPFILE3DFBX::HoldsArray(FBXNode* block, FBXNode* array)
{
  const std::vector<double>& values = array->data->Numbers();
  return LeftOutUnless(KFBXNUMBERS::AreHeld(values.data(), values.size()), block, array->data->key);
}

bool GRPFILE3DFBX::LeftOutUnless(bool holds, FBXNode* block, const FBXTEXT& key)
{
  if (holds)
    return true;
  const std::string name = Narrow(block->data->text3), keyword = Narrow(block->data->key);
  KLOGSINK::Log(SOURCE, 3, "%s",
                KFBXNUMBERS::LeftOut(stackName.ConvertToStdString(), KFBXNUMBERS::Named(name, keyword), Narrow(key))
                    .c_str());
  return false;
}

bool GRPFILE3DFBX::GetWhole(FBXNode* block, std::string_view name, RANGE range, int64_t& out)
{
  FBXNode* property = FindProperty(block, name);
  return property && Holds(block, property, 1) && ReadKnown(Narrow(property->data->value), range, out);
}

GRPMATRIX GRPFILE3DFBX::GetMatrix(FBXNode* node)
{
  GRPMATRIX matrix;
  matrix.SetIdentity();
  const std::vector<double>* numbers = node && node->data ? &node->data->Numbers() : nullptr;
  if (!numbers || numbers->size() < 16)
  {
    shortMatrices++;
    return matrix;
  }
  for (int k = 0; k < 16; k++)
    matrix.m[k] = (float)(*numbers)[(size_t)k];
  return matrix;
}

int32_t GRPFILE3DFBX::GetKind(uint64_t id) const
{
  auto found = kinds.find(id);
  return found == kinds.end() ? FBXKIND_NONE : found->second;
}

GRPSTRING GRPFILE3DFBX::NameOf(uint64_t id) const
{
  auto found = names.find(id);
  return found == names.end() ? GRPSTRING(u"") : found->second.String();
}

void GRPFILE3DFBX::Skip(const char* what, const GRPSTRING& name, const char* reason)
{
  KLOGSINK::Log(SOURCE, 3, "%s \"%ls\" skipped: %s", what, name.Get(), reason);
}

const char* GRPFILE3DFBX::CheckScene()
{
  FBXNode* header = FindChild("FBXHeaderExtension", root);
  if (!header || header == root)
    return "no FBX 7 text header (\"FBXHeaderExtension\")";
  FBXNode* application = FindNode("Original|ApplicationName", header);
  FBXNode* version = FindChild("FBXVersion", header);
  fileVersion = version && version != header ? ParseInteger(Narrow(version->data->value)) : 0;
  // A header says FBX 7 by its version, or else by the application that
  // wrote it (FBX 6 writes neither there).
  if (fileVersion < 7000 && !(application && !version))
    return "no FBX 7 text header (\"FBXVersion\" 7000 or more, or \"Original|ApplicationName\")";
  if (!version)
    fileVersion = 7400;
  exporter = !application                         ? 0
             : application->data->value == "Maya"    ? 1
             : application->data->value == "3ds Max" ? 2
                                                     : 0;
  FBXNode* flags = FindChild("OtherFlags", header);
  FBXNode* definition = flags && flags != header ? FindChild("TCDefinition", flags) : nullptr;
  timeDefinition = definition && definition != flags ? ParseInteger(Narrow(definition->data->value)) : 1;
  connections = FindChild("Connections", root);
  if (!connections || connections == root || connections->children.empty())
    return "no \"Connections\" block with links";
  objects = FindChild("Objects", root);
  if (!objects || objects == root)
    return "no \"Objects\" block";
  return nullptr;
}

void GRPFILE3DFBX::ReadConnections()
{
  objectIds.reserve(objects->children.size());
  objectNames.reserve(objects->children.size());
  for (FBXNode* object : objects->children)
  {
    objectIds.push_back(ToId(object->data->value));
    if (HasWholeId(object))
      objectNames.emplace(objectIds.back(), object->data->text3);
  }
  size_t leftOut = 0;
  size_t toNoObject = 0;
  for (FBXNode* line : connections->children)
  {
    FBXData* data = line->data;
    // FBX 6 "Connect" lines name their objects.
    const bool ids = !(data->key == "Connect");
    if (ids && (!KFBXNUMBERS::IsWhole(Narrow(data->value)) || !KFBXNUMBERS::IsWhole(Narrow(data->text3))))
    {
      leftOut++;
      continue;
    }
    LINK link{ToId(data->value), ToId(data->text3), data->text1};
    toNoObject += ids && (!Declares(link.from) || !Declares(link.to));
    // "OO" joins objects; "OP" (and any other kind) an object to a property.
    if (data->key.GetSize() > 1 && data->key.Get()[1] == u'O')
      objectLinks.push_back(link);
    else
      propertyLinks.push_back(link);
  }
  if (leftOut)
    KLOGSINK::Log(SOURCE, 3, "%s", KFBXNUMBERS::LinksLeftOut(stackName.ConvertToStdString(), leftOut).c_str());
  if (toNoObject)
    KLOGSINK::Log(SOURCE, 3, "%s", KFBXNUMBERS::LinksToNoObject(stackName.ConvertToStdString(), toNoObject).c_str());
}

bool GRPFILE3DFBX::Declares(uint64_t id) const
{
  return !id || objectNames.count(id) || skippedIds.count(id);
}

bool GRPFILE3DFBX::HasWholeId(FBXNode* object)
{
  return !KFBXNUMBERS::IsBadId(Narrow(object->data->value));
}

void GRPFILE3DFBX::ReadGlobalSettings()
{
  FBXNode* settings = FindChild("GlobalSettings", root);
  if (!settings || settings == root)
    return;
  static const char* const required[] = {"UpAxis",    "UpAxisSign",    "FrontAxis",      "FrontAxisSign",
                                         "CoordAxis", "CoordAxisSign", "UnitScaleFactor"};
  double values[7];
  for (int k = 0; k < 7; k++)
    if (!GetNumber(settings, required[k], values[k]))
      return;
  unitScaleFactor = (float)values[6];
  double number = 0;
  if (GetNumber(settings, "OriginalUnitScaleFactor", number))
    originalUnitScaleFactor = (float)number;
  // Values the format does not know are left out.
  int64_t whole = 0;
  if (GetWhole(settings, "TimeMode", TIME_MODE, whole))
    timeMode = (uint64_t)whole;
  if (GetWhole(settings, "TimeProtocol", TIME_PROTOCOL, whole))
    timeProtocol = (uint64_t)whole;
  if (GetNumber(settings, "CustomFrameRate", number))
    customFrameRate = number;
  if (FBXNode* camera = FindProperty(settings, "DefaultCamera"))
    defaultCamera = camera->data->value.String();
  if (GetWhole(settings, "UpAxis", UP_AXIS, whole))
  {
    upAxis = (int32_t)whole;
    upVector[upAxis] = (float)values[1];
    target->SetUpAxis(upAxis);
  }
}

void GRPFILE3DFBX::StepProgress()
{
  // Objects bring the progress from 0 to 50, links from 50 to 100.
  if (phase >= 2)
    SetProgressBase(GetProgressBase() + progressStep);
  NotifyObservers(GRPSUBJECT_EVENT_LOADPROGRESS, this);
}

void GRPFILE3DFBX::FinishObject()
{
  auto* control = dynamic_cast<GRPANIMATION::CONTROL*>(target->GetAnimationControl());
  if (control)
  {
    for (auto& entry : curves)
      entry.second->BuildSegments();
    for (auto& entry : stacks)
      FBXTAKERANGE::SpanKeysWhenUntimed(entry.second);
    control->UpdateFrames();
    GRPANIMATION::STACK* shown = control->GetStack((uint32_t)animationId);
    if (int32_t automatic = shown && stacks.count(shown->GetID()) ? shown->GetAutomaticInstead() : 0)
      KLOGSINK::Log(SOURCE, 3, "%d cubic segments of a tangent mode not evaluated (TCB, or none) take automatic tangents",
                    automatic);
  }
  GiveBindPoses();
  ChooseCamera();
  // A factor of 0 or not finite counts as 1.
  auto sane = [](float factor) { return std::isfinite(factor) && factor != 0 ? factor : 1.0f; };
  float unit = sane(unitScaleFactor);
  float original = sane(originalUnitScaleFactor);
  for (uint32_t k = 0; k < target->GetLights()->size; k++)
  {
    GRPLIGHT* light = target->GetLights()->data[k];
    light->SetMultiplier(light->GetMultiplier());
  }
  target->CreateTextElements();
  target->SetUnitScaleFactor(unit);
  target->SetOriginalUnitScaleFactor(original);
  GRPNODE* top = target->GetRootNode();
  if (top)
  {
    top->SetUniformScale(original / unit);
    // Elements without a model hang under the root node.
    for (auto& entry : elements)
      if (!entry.second->GetNode())
        entry.second->SetNode(top);
  }
  // The blend shapes of this load write their offsets into the records.
  for (auto& entry : elements)
    if (auto* morph = dynamic_cast<GRPDEFORMER*>(entry.second->GetMorphDeformer()))
      morph->Setup();
  // Every element gets its default program.
  for (uint32_t k = 0; k < target->GetElements()->size; k++)
  {
    GRPELEMENT* element = target->GetElements()->data[k];
    if (element->GetNode())
      element->SetProgram(element->SelectProgram());
  }
}

void GRPFILE3DFBX::GiveBindPoses()
{
  // Every skin gets a pose of its own (owned by the target) holding a copy
  // of every bind-pose entry, in file order.
  for (uint32_t k = 0; k < target->GetElements()->size; k++)
  {
    GRPSKIN* skin = dynamic_cast<GRPSKIN*>(target->GetElements()->data[k]->GetSkin());
    if (!skin || skin->GetPose())
      continue;
    // Each held here until its owner lists it (memory refused included).
    std::unique_ptr<GRPSKIN::POSE> pose(new GRPSKIN::POSE());
    target->AddPose(pose.get());
    skin->SetPose(pose.release());
    for (auto& entry : bindPoses)
    {
      std::unique_ptr<GRPSKIN::POSE::NODE> copy(new GRPSKIN::POSE::NODE());
      copy->SetNode(entry.second->GetNode());
      *copy->GetMatrix() = *entry.second->GetMatrix();
      copy->SetKey((int64_t)entry.first);
      skin->AddPoseNode(copy.get());
      copy.release();
    }
    skin->Setup();
  }
}

void GRPFILE3DFBX::ChooseCamera()
{
  KVECTOR<GRPCAMERA*>* cameras = target->GetCameras();
  GRPSTRING wanted(u"Model::");
  wanted.Add(defaultCamera);
  target->SetCurrentCamera((uint32_t)-1);
  for (uint32_t k = 0; k < cameras->size; k++)
    if (*cameras->data[k]->GetName() == wanted)
    {
      target->SetCurrentCamera(k);
      return;
    }
  if (cameras->size)
    target->SetCurrentCamera(0);
}

namespace
{
// Leaves out of the table every object held() keeps.
template <class T, class HELD> void Unlist(std::map<uint64_t, T*>& table, HELD held)
{
  for (auto& entry : table)
    if (entry.second && held(entry.second))
      entry.second = nullptr;
}

// Deletes every object left in the table, each once, and empties it. The
// set only makes it faster: refused, each entry is compared with those
// before it instead (a release asks for nothing it cannot do without).
template <class T> void DeleteListed(std::map<uint64_t, T*>& table)
{
  std::set<T*> doomed;
  try
  {
    for (auto& entry : table)
      if (entry.second)
        doomed.insert(entry.second);
  }
  catch (const std::bad_alloc&)
  {
    doomed.clear();
    for (auto at = table.begin(); at != table.end(); ++at)
    {
      bool seen = false;
      for (auto before = table.begin(); before != at && !seen; ++before)
        seen = before->second == at->second;
      if (!seen)
        delete at->second;
    }
  }
  table.clear();
  for (T* object : doomed)
    delete object;
}

// Deletes every object of the table that held() refuses, each once.
template <class T, class HELD> void DeleteUnheld(std::map<uint64_t, T*>& table, HELD held)
{
  Unlist(table, held);
  DeleteListed(table);
}
} // namespace

void GRPFILE3DFBX::ReleaseUnheld()
{
  // Every load releases at its end; the target may be gone afterwards.
  geometryShapes.clear();
  untypedCurveNodes.clear();
  lightReads.clear();
  cameraReads.clear();
  lightLinksCounted = false;
  fullWeights.clear();
  bool empty = bindPoses.empty() && modelCameras.empty() && modelLights.empty() &&
               attributeLights.empty() && bones.empty() && attributeBones.empty() && skins.empty() &&
               clusters.empty() && shapes.empty() && channels.empty() && deformers.empty() && stacks.empty() &&
               layers.empty() && curveNodes.empty() && curves.empty() && replacedDeformers.empty();
  if (empty)
  {
    handed.Clear();
    return;
  }
  GRPOBJECT* object = target;
  listedNodes.Watch(object ? object->GetNodes() : nullptr);
  listedLights.Watch(object ? object->GetLights() : nullptr);
  listedCameras.Watch(object ? object->GetCameras() : nullptr);
  auto holdsCamera = [this](GRPCAMERA* c) { return listedCameras.Has(c); };
  auto holdsLight = [this](GRPLIGHT* l) { return listedLights.Has(l); };
  auto holdsNode = [this](GRPNODE* n) { return listedNodes.Has(n); };
  ReleaseAnimation();
  // Pose entries reach the skins as copies.
  for (auto& entry : bindPoses)
    delete entry.second;
  bindPoses.clear();
  DeleteUnheld(modelCameras, holdsCamera);
  DeleteUnheld(modelLights, holdsLight);
  DeleteUnheld(attributeLights, holdsLight);
  DeleteUnheld(bones, holdsNode);
  DeleteUnheld(attributeBones, holdsNode);
  // Deformers go to their owners' lists; what no owner took is deleted.
  auto given = [this](void* p) { return handed.Has(p); };
  // No animation keeps a channel freed here (of a mesh skipped, say).
  for (auto& entry : channels)
    if (!given(entry.second))
      FBXFREED::Forget(target, entry.second);
  for (auto& entry : deformers)
    if (!given(entry.second))
      FBXFREED::ForgetChannels(target, entry.second);
  for (GRPDEFORMER* deformer : replacedDeformers)
    FBXFREED::ForgetChannels(target, deformer);
  DeleteUnheld(skins, given);
  DeleteUnheld(clusters, given);
  DeleteUnheld(shapes, given);
  DeleteUnheld(channels, given);
  DeleteUnheld(deformers, given);
  for (GRPDEFORMER* deformer : replacedDeformers)
    delete deformer;
  replacedDeformers.clear();
  channelNames.Clear();
  handed.Clear();
  meshNodes.clear();
  otherNodes.clear();
  rootNodes.clear();
  elements.clear();
  geometryModels.Clear();
  materials.clear();
  textures.clear();
}

bool GRPFILE3DFBX::OwnedByAnimation(void* p) const
{
  auto lists = [p](const auto* list)
  {
    for (uint32_t k = 0; k < list->size; k++)
      if (static_cast<void*>(list->data[k]) == p)
        return true;
    return false;
  };
  for (auto& entry : stacks)
    if (lists(entry.second->GetLayers()))
      return true;
  for (auto& entry : layers)
    if (lists(entry.second->GetNodes()) || lists(entry.second->GetCurves()))
      return true;
  return false;
}

void GRPFILE3DFBX::ReleaseAnimation()
{
  auto* control = target ? dynamic_cast<GRPANIMATION::CONTROL*>(target->GetAnimationControl()) : nullptr;
  // What the stacks and layers own; refused, each is looked for in them.
  std::set<void*> owned;
  bool listed = true;
  try
  {
    for (auto& entry : stacks)
      for (uint32_t k = 0; k < entry.second->GetLayers()->size; k++)
        owned.insert(entry.second->GetLayers()->data[k]);
    for (auto& entry : layers)
    {
      GRPANIMATION::LAYER* layer = entry.second;
      for (uint32_t k = 0; k < layer->GetNodes()->size; k++)
        owned.insert(layer->GetNodes()->data[k]);
      for (uint32_t k = 0; k < layer->GetCurves()->size; k++)
        owned.insert(layer->GetCurves()->data[k]);
    }
  }
  catch (const std::bad_alloc&)
  {
    listed = false;
  }
  auto registered = [control](GRPANIMATION::STACK* stack)
  {
    if (!control)
      return false;
    for (uint32_t k = 0; k < control->GetStacks()->values.size; k++)
      if (control->GetStacks()->values.data[k] == stack)
        return true;
    return false;
  };
  auto isOwned = [&](void* p) { return listed ? owned.count(p) != 0 : OwnedByAnimation(p); };
  // What an owner keeps leaves the tables before anything is deleted (a
  // stack deletes its layers, a layer its nodes and curves).
  Unlist(curves, isOwned);
  Unlist(curveNodes, isOwned);
  Unlist(layers, isOwned);
  Unlist(stacks, registered);
  DeleteListed(stacks);
  DeleteListed(layers);
  DeleteListed(curveNodes);
  DeleteListed(curves);
  stackOrder.clear();
  layerWeights.clear();
}
