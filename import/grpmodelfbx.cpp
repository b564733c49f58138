// The FBX model reader: registration, load, the node tree and its array
// readers, and the small helpers the object readers share. Scene assembly
// is in grpmodelfbxscene.cpp, models in grpmodelfbxmodels.cpp, geometry in
// grpmodelfbxgeometry.cpp.
#include "import/grpmodelfbx.h"

#include <algorithm>
#include <cmath>
#include <cstring> // memchr
#include <new>     // placement new, std::bad_alloc
#include <type_traits>

#include "foundation/kfbxcut.h"
#include "foundation/kfbxnumbers.h"
#include "foundation/klogsink.h"
#include "foundation/kreaderlimits.h"
#include "foundation/ktextcursor.h"
#include "geometry/grpanimationcontrol.h"
#include "graphics/grpmesh.h"
#include "graphics/grpnode.h"
#include "graphics/grpobject.h"
#include "import/fbxfields.h"
#include "import/grploader.h"
#include "platform/pathmanager.h"

namespace
{
const char* const SOURCE = "GRPMODELFBX::Load";

inline bool IsSpace(char c)
{
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0';
}

// Ends of a name or an unquoted value.
inline bool EndsField(char c)
{
  return c == ',' || c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == '\0' || c == '{';
}

// The position of the brace that closes a body starting at at (depth 1),
// or end when the text ends first. Braces inside quotes do not count; a
// line feed ends an unclosed quote. Runs without braces or quotes (the
// numbers of arrays) are skipped with memchr.
// The first c at or after from, or end; found is kept while it lies ahead.
void FindNext(const char* from, const char* end, char c, const char*& found)
{
  if (found && found >= from)
    return;
  found = (const char*)memchr(from, c, (size_t)(end - from));
  if (!found)
    found = end;
}

const char* FindClosingBrace(const char* at, const char* end)
{
  // Each kind of mark is searched for again only once passed, so that a
  // long block is scanned about once.
  int64_t depth = 1;
  const char *close = nullptr, *open = nullptr, *quote = nullptr;
  while (at < end)
  {
    FindNext(at, end, '}', close);
    FindNext(at, end, '{', open);
    FindNext(at, end, '"', quote);
    const char* stop = std::min(close, std::min(open, quote));
    if (stop == end)
      return end;
    at = stop + 1;
    if (*stop == '"')
    {
      while (at < end && *at != '"' && *at != '\n')
        at++;
      if (at < end)
        at++;
    }
    else if (*stop == '{')
      depth++;
    else if (--depth == 0)
      return stop;
  }
  return end;
}
} // namespace

static_assert(std::is_trivially_destructible<FBXNODE>::value, "nodes go with their arena, never destroyed");

// ---------------------------------------------------------------------------
// Registration and load

GRPMODELFBX::GRPMODELFBX() {}

GRPMODELFBX::~GRPMODELFBX()
{
  Release();
}

GRPMODEL* GRPMODELFBX::Make()
{
  return new GRPMODELFBX();
}

void GRPMODELFBX::Register()
{
  GRPMODEL::RegisterReader("fbx", Make);
}

GRPOBJECT* GRPMODELFBX::Load(const char16_t* name, int32_t stack)
{
  try
  {
    Release();
    GRPSTRING full;
    if (!file.ReadGraphics(PATHMANAGER::GetFileName(name ? name : u"").Get(), SOURCE, full))
      return nullptr;
    filePath = full;
  }
  catch (const std::bad_alloc&)
  {
    lacking.Note("the file's text");
    return Refused(false);
  }
  return Read(file.GetBytes(), stack);
}

GRPOBJECT* GRPMODELFBX::LoadText(std::string_view bytes, const char16_t* name, int32_t stack)
{
  try
  {
    Release();
    file.SetText(bytes);
    filePath.Set(name ? name : u"");
  }
  catch (const std::bad_alloc&)
  {
    lacking.Note("the file's text");
    return Refused(false);
  }
  return Read(file.GetBytes(), stack);
}

GRPOBJECT* GRPMODELFBX::Read(std::string_view bytes, int32_t stack)
{
  // A target made here goes again when memory is refused.
  const bool ownTarget = !target;
  GRPOBJECT* result = nullptr;
  // A throwing request refused anywhere in the load fails it as a refused
  // nothrow one does: what was made is owned by the target or the reader.
  try
  {
    undo.Mark(target);
    result = Assemble(bytes, stack);
    if (!lacking.Any())
      Report();
  }
  catch (const std::bad_alloc&)
  {
    lacking.Note("the scene's objects");
  }
  if (lacking.Any())
    return Refused(ownTarget);
  Release();
  // A load that failed leaves the target and the library as they were.
  if (result)
    undo.Clear();
  else
    undo.Undo();
  return result;
}

void GRPMODELFBX::Report()
{
  if (shortMatrices)
    KLOGSINK::Log(SOURCE, 3, "\"%ls\": %u matrices with fewer than 16 numbers left identity", filePath.Get(),
                  shortMatrices);
  if (skippedEntries)
    KLOGSINK::Log(SOURCE, 3, "\"%ls\": %u entries naming no record skipped", filePath.Get(), skippedEntries);
  rotationOrders.Report(SOURCE, filePath.Get());
  notApplied.Report(SOURCE, filePath.Get());
  ancestry.Report(SOURCE, filePath.Get());
}

GRPOBJECT* GRPMODELFBX::Assemble(std::string_view bytes, int32_t stack)
{
  static const std::string_view ROOT_VALUES[] = {"0", "Model::RootNode", "Null"};
  text = bytes;
  root = NewNode();
  root->name = "Model:";
  root->values = FBXLIST<std::string_view>(ROOT_VALUES, 3);
  root->parsed = true;
  ParseBody(text.data(), text.data() + text.size(), root);
  Progress(10.0f);
  const std::string refusal = Refusal();
  if (!refusal.empty())
  {
    KLOGSINK::Log(SOURCE, 4, "\"%ls\": %s", filePath.Get(), refusal.c_str());
    return nullptr;
  }
  if (!target)
    target = new GRPOBJECT();
  PrepareTarget();
  // The animation goes under the given number, or after the stacks held.
  stackNumber = stack;
  auto* control = dynamic_cast<GRPANIMATION::CONTROL*>(target->GetAnimationControl());
  if (stack < 1)
    stackNumber = control ? (int32_t)control->GetStacks()->keys.size : 0;
  GRPOBJECT* result = Build();
  Progress(100.0f);
  return result;
}

GRPOBJECT* GRPMODELFBX::Refused(bool ownTarget)
{
  lacking.Report(SOURCE, filePath.Get());
  Release();
  if (ownTarget)
  {
    delete target;
    target = nullptr;
  }
  // What the load added to a target it was given, and to the library, goes.
  undo.Undo();
  return nullptr;
}

std::string GRPMODELFBX::Refusal()
{
  if (text.substr(0, 18) == "Kaydara FBX Binary")
    return "binary FBX files are not read";
  if (root->children.empty())
    return "empty file";
  if (const FBXNODE* cut = CutSection())
    return "the file ends inside \"" + std::string(cut->name) + "\" (cut short)";
  if (FBXNODE* header = GetSection("FBXHeaderExtension:"))
    if (FBXNODE* version = FindChild(header, "FBXVersion:"))
      if (ToId(version->GetValue(0)) < 7000)
        return "not an FBX 7 file (\"FBXVersion\" below 7000)";
  if (!GetSection("Objects:"))
    return "no \"Objects\" section";
  if (!GetSection("Connections:"))
    return "no \"Connections\" section";
  return "";
}

const FBXNODE* GRPMODELFBX::CutSection() const
{
  // A file cut short leaves its last block without a closing brace, or
  // ends on a block's name.
  const char* end = text.data() + text.size();
  for (FBXNODE* section : root->children)
    if (section->body && section->body + section->bodyLength >= end)
      return section;
  const FBXNODE* last = root->children[root->children.size() - 1];
  const char* after = last->name.data() + last->name.size();
  if (!last->body && last->values.empty() && KFBXCUT::EndsOnName(last->name, std::string_view(after, end - after)))
    return last;
  return nullptr;
}

void GRPMODELFBX::PrepareTarget()
{
  held.Take(target);
  GRPNODE* top = held.Node(u"Model::RootNode");
  if (!top)
  {
    top = target->GetRootNode();
    if (!top)
    {
      top = target->CreateNode();
      target->SetRootNode(top);
    }
    top->SetName(u"Model::RootNode");
    // Held from here, under its new name.
    held.Take(target);
  }
  sceneNodes.Insert(0, top);
  objects.Insert(0, INDEXED{root, FBX::CONNECTION_MODEL});
  root->kind = FBX::CONNECTION_MODEL;
}

void GRPMODELFBX::Release()
{
  ReleaseOthers();
  // The geometries and their layers are in the arena.
  geometries.ForAll([](int64_t, FBXGEOMETRY* geometry) { geometry->~FBXGEOMETRY(); });
  geometries = KFLATMAP<int64_t, FBXGEOMETRY*>();
  root = nullptr;
  tree.reset();
  cutValues = std::vector<std::string_view>();
  cutChildren = std::vector<FBXNODE*>();
  text = std::string_view();
  file.SetText(std::string_view());
  objects = KFLATMAP<int64_t, INDEXED>();
  sceneNodes = KFLATMAP<int64_t, GRPNODE*>();
  heldModels = KFLATMAP<int64_t, GRPNODE*>();
  blendShapes.clear();
  channels.clear();
  fullWeights.clear();
  linkedShapes.clear();
  clusters.clear();
  skins.clear();
  limbs.clear();
  poseNodes.clear();
  animatables.clear();
  filled = KFLATMAP<const GRPNODE*, bool>();
  geometryList.clear();
  elementList.clear();
  elementNodes = KFLATMAP<const GRPNODE*, bool>();
  userValues = false;
  shortMatrices = 0;
  skippedEntries = 0;
  lacking.Clear();
  rotationOrders = KFBXROTATIONORDER();
  notApplied = KFBXNOTAPPLIED();
}

void GRPMODELFBX::Progress(float percent)
{
  SetProgressBase(percent);
  NotifyObservers(GRPSUBJECT_EVENT_LOADPROGRESS, this);
}

// ---------------------------------------------------------------------------
// Node tree

KARENA& GRPMODELFBX::Tree()
{
  if (!tree)
    tree = std::make_unique<KARENA>();
  return *tree;
}

FBXNODE* GRPMODELFBX::NewNode()
{
  return new (Tree().Allocate(sizeof(FBXNODE))) FBXNODE();
}

FBXELEMENTLAYER* GRPMODELFBX::NewLayer(FBXGEOMETRY* geometry)
{
  std::vector<FBXELEMENTLAYER*>& layers = geometry->layers;
  if (layers.size() == layers.capacity())
    layers.reserve(std::max<size_t>(4, 2 * layers.size()));
  FBXELEMENTLAYER* layer = new (Tree().Allocate(sizeof(FBXELEMENTLAYER))) FBXELEMENTLAYER();
  layers.push_back(layer);
  return layer;
}

FBXNODE* GRPMODELFBX::ParseBody(const char* at, const char* end, FBXNODE* parent)
{
  cutChildren.assign(parent->children.begin(), parent->children.end());
  while (at < end)
  {
    while (at < end && IsSpace(*at))
      at++;
    if (at >= end)
      break;
    if (*at == ';' || *at == '}')
    {
      // A comment, or a brace closing nothing: the rest of the line.
      const char* feed = (const char*)memchr(at, '\n', (size_t)(end - at));
      at = feed ? feed + 1 : end;
      continue;
    }
    FBXNODE* node = NewNode();
    cutValues.clear();
    const char* name = at;
    while (at < end && !EndsField(*at))
      at++;
    node->name = std::string_view(name, (size_t)(at - name));
    // Values up to the end of the line or a brace.
    while (at < end && *at != '\n' && *at != '{')
    {
      while (at < end && (*at == ' ' || *at == '\t' || *at == '\r' || *at == ','))
        at++;
      if (at >= end || *at == '\n' || *at == '{')
        break;
      if (*at == '"')
      {
        const char* value = ++at;
        while (at < end && *at != '"' && *at != '\n')
          at++;
        cutValues.emplace_back(value, (size_t)(at - value));
        if (at < end && *at == '"')
          at++;
        continue;
      }
      const char* value = at;
      while (at < end && *at != ',' && *at != '\n' && *at != '{')
        at++;
      std::string_view field = FBXFIELDS::Trim(std::string_view(value, (size_t)(at - value)));
      if (!field.empty())
        cutValues.push_back(field);
    }
    if (at < end && *at == '{')
    {
      at++;
      while (at < end && IsSpace(*at))
        at++;
      const char* closing = FindClosingBrace(at, end);
      node->body = at;
      int64_t length = closing - at;
      node->bodyLength = (int32_t)std::min<int64_t>(length, INT32_MAX);
      at = closing < end ? closing + 1 : end;
      // The rest of the closing brace's line.
      const char* feed = at < end ? (const char*)memchr(at, '\n', (size_t)(end - at)) : nullptr;
      at = feed ? feed + 1 : end;
    }
    node->values = FBXLIST<std::string_view>::Copy(cutValues.data(), cutValues.size(), Tree());
    cutChildren.push_back(node);
  }
  parent->children = FBXLIST<FBXNODE*>::Copy(cutChildren.data(), cutChildren.size(), Tree());
  return parent;
}

FBXNODE* GRPMODELFBX::ParseNode(FBXNODE* node)
{
  if (!node || node->parsed)
    return node;
  node->parsed = true;
  if (node->body)
    ParseBody(node->body, node->body + node->bodyLength, node);
  return node;
}

FBXNODE* GRPMODELFBX::GetSection(std::string_view name) const
{
  if (!root)
    return nullptr;
  for (FBXNODE* child : root->children)
    if (child->name == name)
      return child;
  return nullptr;
}

FBXNODE* GRPMODELFBX::FindChild(FBXNODE* node, std::string_view name)
{
  if (!ParseNode(node))
    return nullptr;
  for (FBXNODE* child : node->children)
    if (child->name == name)
      return child;
  return nullptr;
}

FBXNODE* GRPMODELFBX::FindProperty(FBXNODE* block, std::string_view name)
{
  if (!ParseNode(block))
    return nullptr;
  for (FBXNODE* child : block->children)
    if (child->name == "P:" && child->GetValue(0) == name)
      return child;
  return nullptr;
}

// ---------------------------------------------------------------------------
// Array readers

namespace
{
// The numbers of an array body, at most most of them: after its "a:",
// separated by commas and blanks, whatever its count says (the count only
// sizes the room). read(at, end) reads one element and moves at past it.
// got counts the numbers found in the body.
template <class T, class READ>
std::vector<T> ReadArray(const FBXNODE* node, int64_t most, READ read, int64_t* got = nullptr)
{
  if (got)
    *got = 0;
  std::vector<T> result;
  const int64_t room = std::min<int64_t>(most, GRPMODELFBX::GetArrayCount(node));
  if (room <= 0)
    return result;
  result.reserve((size_t)room);
  const char* at = node->body;
  const char* end = at + node->bodyLength;
  const char* colon = (const char*)memchr(at, ':', (size_t)(end - at));
  at = colon ? colon + 1 : end;
  // Blanks and ';' comments (to the end of their line) between numbers.
  auto skip = [end](const char* from) {
    KTEXTCURSOR cursor(from, end);
    cursor.SkipWhitespaceAndComments(';');
    return cursor.GetPosition();
  };
  at = skip(at);
  for (int64_t k = 0; k < most && at < end; k++)
  {
    const char* before = at;
    result.push_back((T)read(at, end));
    if (at != before && got)
      ++*got;
    if (at == before)
    {
      // Not a number: 0, and on to the next comma.
      while (at < end && *at != ',' && *at != ';')
        at++;
    }
    at = skip(at);
    if (at < end && *at == ',')
      at = skip(at + 1);
  }
  return result;
}

const int64_t WHOLE = (int64_t)KREADERLIMITS::FBX_MAX_ARRAY_COUNT;

// One index as written (KFBXNUMBERS::Index), at moved past it.
int32_t ReadIndex(const char*& at, const char* end)
{
  const char* from = at;
  while (at < end && *at != ',' && *at != ';' && *at != ' ' && *at != '\t' && *at != '\r' && *at != '\n')
    at++;
  return KFBXNUMBERS::Index(std::string_view(from, (size_t)(at - from)));
}
} // namespace

int64_t GRPMODELFBX::GetArrayCount(const FBXNODE* node)
{
  if (!node || !node->body)
    return 0;
  std::string_view value = node->GetValue(0);
  if (value.empty() || value.front() != '*')
    return 0;
  // Every element takes at least one character and a comma.
  const int64_t room = std::min<int64_t>((int64_t)node->bodyLength / 2 + 1, WHOLE);
  const char* at = value.data() + 1;
  const int64_t count = KFBXNUMBERS::IsWhole(value.substr(1)) ? FBXFIELDS::ReadInteger(at, value.data() + value.size()) : 0;
  return count > 0 ? std::min<int64_t>(count, room) : room;
}

std::vector<double> GRPMODELFBX::ReadDoubleArray(const FBXNODE* node)
{
  return ReadArray<double>(node, WHOLE, FBXFIELDS::ReadNumber);
}

std::vector<int32_t> GRPMODELFBX::ReadIntArray(const FBXNODE* node)
{
  return ReadArray<int32_t>(node, WHOLE, ReadIndex);
}

std::vector<int64_t> GRPMODELFBX::ReadInt64Array(const FBXNODE* node)
{
  return ReadArray<int64_t>(node, WHOLE, FBXFIELDS::ReadInteger);
}

std::vector<uint64_t> GRPMODELFBX::ReadUInt64Array(const FBXNODE* node)
{
  return ReadArray<uint64_t>(node, WHOLE, FBXFIELDS::ReadInteger);
}

double GRPMODELFBX::ParseNumber(const char* at, const char* limit, const char** end)
{
  double value = FBXFIELDS::ReadNumber(at, limit);
  if (end)
    *end = at;
  return value;
}

// ---------------------------------------------------------------------------
// Helpers the object readers share

int64_t GRPMODELFBX::ToId(std::string_view value)
{
  const char* at = value.data();
  return FBXFIELDS::ReadInteger(at, at + value.size());
}

double GRPMODELFBX::PropertyNumber(const FBXNODE* property, size_t index)
{
  std::string_view value = property ? property->GetValue(index) : std::string_view();
  const char* at = value.data();
  return FBXFIELDS::ReadNumber(at, at + value.size());
}

void GRPMODELFBX::LastThree(const FBXNODE* property, float (&out)[3])
{
  size_t count = property ? property->values.size() : 0;
  for (size_t k = 0; k < 3; k++)
    out[k] = count >= 3 ? (float)PropertyNumber(property, count - 3 + k) : 0.0f;
}

bool GRPMODELFBX::Holds(const FBXNODE* object, const FBXNODE* property)
{
  return LeftOutUnless(KFBXNUMBERS::LineHolds(*property), object, property->GetValue(0));
}

bool GRPMODELFBX::HoldsValue(const FBXNODE* object, const FBXNODE* line)
{
  return LeftOutUnless(KFBXNUMBERS::Holds(line->GetValue(0)), object, line->name);
}

bool GRPMODELFBX::LeftOutUnless(bool holds, const FBXNODE* object, std::string_view property)
{
  if (!holds)
    KLOGSINK::Log("GRPMODELFBX::Load", 3, "%s",
                  KFBXNUMBERS::LeftOut(filePath.ConvertToStdString(), KFBXNUMBERS::Named(object->GetValue(1), object->name),
                                       property).c_str());
  return holds;
}

bool GRPMODELFBX::IsHeldArray(const FBXNODE* array, const std::vector<double>& values)
{
  return KFBXNUMBERS::ArrayHolds(std::string_view(array->body, (size_t)array->bodyLength), values.data(),
                                 values.size());
}

bool GRPMODELFBX::HoldsArray(const FBXNODE* object, const FBXNODE* array, const std::vector<double>& values)
{
  return LeftOutUnless(IsHeldArray(array, values), object, array->name);
}

FBXNODE* GRPMODELFBX::GetObjectNode(int64_t id) const
{
  const INDEXED* found = objects.Find(id);
  return found ? found->node : nullptr;
}

int32_t GRPMODELFBX::GetKind(int64_t id) const
{
  const INDEXED* found = objects.Find(id);
  return found ? found->kind : FBX::CONNECTION_NONE;
}

GRPNODE* GRPMODELFBX::GetSceneNode(int64_t id) const
{
  GRPNODE* const* found = sceneNodes.Find(id);
  return found ? *found : nullptr;
}

bool GRPMODELFBX::ReadMatrix(const FBXNODE* object, const FBXNODE* node, GRPMATRIX& out)
{
  int64_t got = 0;
  std::vector<double> numbers = ReadArray<double>(node, 16, FBXFIELDS::ReadNumber, &got);
  if (!HoldsArray(object, node, numbers))
    return false;
  out.SetIdentity();
  if (got < 16)
  {
    shortMatrices++;
    return true;
  }
  for (int k = 0; k < 16; k++)
    out.m[k] = (float)numbers[(size_t)k];
  return true;
}
