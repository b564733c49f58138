// Sections: registration and load; the line grammar and the tree; number
// grammar and searches; the scene (header, settings, objects, links).
#include "import/grpfile3dfbx.h"

#include <cmath>

#include "foundation/klogsink.h"
#include "foundation/kreaderlimits.h"
#include "foundation/ktextcursor.h"
#include "graphics/grpelement.h"
#include "graphics/grpface.h"
#include "graphics/grpmaterial.h"
#include "graphics/grpmateriallibrary.h"
#include "graphics/grpmesh.h"
#include "graphics/grpnode.h"
#include "graphics/grpobject.h"
#include "platform/grpfactory.h"
#include "platform/moprafactory.h"
#include "platform/pathmanager.h"
#include "import/grpfile3dtext.h"

namespace
{
const char* const SOURCE = "GRPFILE3DFBX::Load";

bool IsBlank(char c)
{
  return c == ' ' || c == '\t' || c == '\r';
}

std::string_view Trim(std::string_view text)
{
  while (!text.empty() && IsBlank(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back()))
    text.remove_suffix(1);
  return text;
}

GRPSTRING Text(std::string_view text)
{
  GRPSTRING result;
  result.ConvertFromUTF8((const uint8_t*)text.data(), (int)text.size());
  return result;
}

std::string Narrow(const GRPSTRING& text)
{
  std::string result;
  for (const char16_t* c = text.Get(); c && *c; c++)
    result.push_back(*c < 128 ? (char)*c : '?');
  return result;
}

// The comma-separated values after a colon; quotes removed, commas inside
// quotes kept.
std::vector<std::string_view> SplitFields(std::string_view text)
{
  std::vector<std::string_view> fields;
  size_t start = 0;
  bool quoted = false;
  for (size_t i = 0; i <= text.size(); i++)
  {
    if (i < text.size() && text[i] == '"')
      quoted = !quoted;
    if (i < text.size() && (quoted || text[i] != ','))
      continue;
    std::string_view field = Trim(text.substr(start, i - start));
    if (field.size() >= 2 && field.front() == '"' && field.back() == '"')
      field = field.substr(1, field.size() - 2);
    else if (!field.empty() && field.front() == '"')
      field.remove_prefix(1);
    fields.push_back(field);
    start = i + 1;
  }
  return fields;
}

std::string_view Field(const std::vector<std::string_view>& fields, size_t index)
{
  return index < fields.size() ? fields[index] : std::string_view();
}

// The fields from index on, joined again by commas.
std::string_view Rest(std::string_view text, const std::vector<std::string_view>& fields, size_t index)
{
  if (index >= fields.size())
    return std::string_view();
  const char* begin = fields[index].data();
  return Trim(std::string_view(begin, (size_t)(text.data() + text.size() - begin)));
}

// Arrays of indices, ids and times are read as integers, the others as
// floating-point numbers.
bool IsIntegerArray(const GRPSTRING& key)
{
  static const char* const names[] = {"PolygonVertexIndex", "UVIndex", "NormalsIndex", "BinormalsIndex",
                                      "TangentsIndex", "Indexes", "KeyTime", "Materials", "Edges",
                                      "KeyAttrFlags", "KeyAttrRefCount"};
  for (const char* name : names)
    if (key == name)
      return true;
  return false;
}

uint64_t ToId(const GRPSTRING& text)
{
  return (uint64_t)GRPFILE3DFBX::ParseInteger(Narrow(text));
}
} // namespace

// ---------------------------------------------------------------------------
// Registration and load

GRPFILE3DFBX::GRPFILE3DFBX()
{
  for (const char* key : {"Documents", "Definitions", "LayerElementVisibility", "LayerElementMaterial", "Takes",
                          "Edges", "Layer"})
    skipList.emplace_back(key);
}

GRPFILE3DFBX::~GRPFILE3DFBX() = default;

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
  GRPSTRING full(PATHMANAGER::GetInstance()->GetPath(u"graphics"));
  full.Add(file ? file : u"");
  GRPFILE3DTEXT text;
  if (!text.Read(full.Get(), SOURCE))
    return nullptr;
  return Read(text, full.Get());
}

GRPOBJECT* GRPFILE3DFBX::LoadText(std::string_view bytes, const char16_t* path)
{
  GRPFILE3DTEXT text;
  text.SetText(bytes);
  return Read(text, path ? path : u"");
}

void GRPFILE3DFBX::Reset()
{
  nodePool.clear();
  dataPool.clear();
  elements.clear();
  nodes.clear();
  materials.clear();
  root = connections = objects = nullptr;
  tooDeep = false;
  exporter = 0;
  unitScaleFactor = originalUnitScaleFactor = 1.0f;
}

void GRPFILE3DFBX::Clear()
{
  // The tree only: what reached the target is the target's.
  Reset();
}

GRPOBJECT* GRPFILE3DFBX::Read(GRPFILE3DTEXT& text, const char16_t* path)
{
  Reset();
  root = NewNode();
  KTEXTCURSOR first;
  // The first line (the "; FBX ..." comment) is not read.
  text.NextLine(first);
  ParseBlock(text, root, 0);
  const char* fault = tooDeep ? "blocks nested too deeply" : CheckScene();
  if (fault || !target)
  {
    KLOGSINK::Log(SOURCE, 4, "\"%ls\": %s", path, fault ? fault : "no target");
    return nullptr;
  }
  if (loadFlags & (1 | 2))
  {
    if (!target->GetRootNode())
      target->SetRootNode(target->CreateNode());
    target->GetRootNode()->SetName(u"RootObject");
  }
  ReadGlobalSettings();
  ReadObjects();
  LinkObjects();
  FinishObject();
  return target;
}

// ---------------------------------------------------------------------------
// The line grammar and the tree

FBXNode* GRPFILE3DFBX::NewNode()
{
  nodePool.emplace_back();
  dataPool.emplace_back();
  nodePool.back().data = &dataPool.back();
  return &nodePool.back();
}

bool GRPFILE3DFBX::IsSkipped(const GRPSTRING& key) const
{
  for (const GRPSTRING& entry : skipList)
    if (entry == key)
      return true;
  return false;
}

bool GRPFILE3DFBX::ParseBlock(GRPFILE3DTEXT& text, FBXNode* node, int depth)
{
  if (depth > KREADERLIMITS::FBX_MAX_DEPTH)
  {
    tooDeep = true;
    return false;
  }
  KTEXTCURSOR line;
  while (text.NextLine(line))
  {
    std::string_view whole = Trim(line.GetRest());
    if (whole.empty() || whole.front() == ';')
      continue;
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
    data->key = Text(key);
    if (opens && !after.empty() && after.front() == '*')
    {
      ParseArray(text, data, KTEXTCURSOR(after.substr(1)));
      node->children.push_back(child);
      continue;
    }
    std::vector<std::string_view> fields = SplitFields(after);
    if (opens)
    {
      data->value = Text(Field(fields, 0));
      data->text3 = Text(Field(fields, 1));
      data->text2 = Text(Field(fields, 2));
      if (IsSkipped(data->key))
      {
        SkipBlock(text);
        continue;
      }
      if (!ParseBlock(text, child, depth + 1))
        return false;
    }
    else if (key == "P")
    {
      data->key = Text(Field(fields, 0));
      data->text1 = Text(Field(fields, 1));
      data->text2 = Text(Field(fields, 2));
      data->text3 = Text(Field(fields, 3));
      data->value = Text(fields.size() == 5 ? fields[4] : Rest(after, fields, 4));
    }
    else if (key == "C")
    {
      data->key = Text(Field(fields, 0));
      data->value = Text(Field(fields, 1));
      data->text3 = Text(Field(fields, 2));
      data->text1 = Text(Field(fields, 3));
    }
    else
      data->value = Text(fields.size() == 1 ? fields[0] : after);
    node->children.push_back(child);
  }
  return true;
}

void GRPFILE3DFBX::ParseArray(GRPFILE3DTEXT& text, FBXData* data, KTEXTCURSOR count)
{
  int64_t announced = ParseInteger(Trim(count.GetRest()));
  data->value = Text(Trim(count.GetRest()));
  // A negative count reads nothing; a huge one reserves no more than a
  // first step and reads no more than the limit.
  size_t wanted = announced > 0 ? (size_t)announced : 0;
  if (wanted > KREADERLIMITS::FBX_MAX_ARRAY_VALUES)
    wanted = KREADERLIMITS::FBX_MAX_ARRAY_VALUES;
  bool integers = IsIntegerArray(data->key) && (loadFlags & (1 | 2));
  bool numbers = !integers && (loadFlags & (1 | 2 | 8));
  if (integers)
    data->integers.reserve(wanted < 65536 ? wanted : 65536);
  else if (numbers)
    data->numbers.reserve(wanted < 65536 ? wanted : 65536);
  size_t read = 0;
  KTEXTCURSOR line;
  while (text.NextLine(line))
  {
    std::string_view values = Trim(line.GetRest());
    if (!values.empty() && values.front() == '}')
      return;
    // The first value line starts with "a:".
    size_t colon = values.find(':');
    if (colon != std::string_view::npos)
      values = values.substr(colon + 1);
    while (!values.empty())
    {
      size_t comma = values.find(',');
      std::string_view value = Trim(values.substr(0, comma));
      values = comma == std::string_view::npos ? std::string_view() : values.substr(comma + 1);
      if (value.empty() || read >= wanted)
        continue;
      read++;
      if (integers)
        data->integers.push_back(ParseInteger(value));
      else if (numbers)
        data->numbers.push_back(ParseNumber(value));
    }
  }
}

void GRPFILE3DFBX::SkipBlock(GRPFILE3DTEXT& text)
{
  // Braces counted line by line; no recursion.
  size_t open = 1;
  KTEXTCURSOR line;
  while (open && text.NextLine(line))
  {
    bool quoted = false;
    for (char c : line.GetRest())
    {
      if (c == '"')
        quoted = !quoted;
      else if (!quoted && c == '{')
        open++;
      else if (!quoted && c == '}' && !--open)
        return;
    }
  }
}

// ---------------------------------------------------------------------------
// Number grammar and searches

double GRPFILE3DFBX::ParseNumber(std::string_view text)
{
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
    i++;
  bool negative = i < text.size() && text[i] == '-';
  if (i < text.size() && (text[i] == '-' || text[i] == '+'))
    i++;
  double mantissa = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; i++)
    mantissa = mantissa * 10 + (text[i] - '0');
  if (i < text.size() && text[i] == '.')
  {
    double scale = 0.1;
    for (i++; i < text.size() && text[i] >= '0' && text[i] <= '9'; i++, scale /= 10)
      mantissa += (text[i] - '0') * scale;
  }
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E'))
  {
    i++;
    bool down = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
      i++;
    int exponent = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; i++)
      exponent = exponent < 308 ? exponent * 10 + (text[i] - '0') : 308;
    if (exponent > 308)
      exponent = 308;
    double power = std::pow(10.0, exponent);
    mantissa = down ? mantissa / power : mantissa * power;
  }
  return negative ? -mantissa : mantissa;
}

int64_t GRPFILE3DFBX::ParseInteger(std::string_view text)
{
  size_t i = 0;
  bool negative = i < text.size() && text[i] == '-';
  if (negative)
    i++;
  uint64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; i++)
    value = value * 10 + (uint64_t)(text[i] - '0');
  return negative ? (int64_t)(0 - value) : (int64_t)value;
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
  if (start->data && Narrow(start->data->key) == key)
    return start;
  size_t count = start->children.size();
  size_t from = (size_t)start->searchPosition < count ? (size_t)start->searchPosition : 0;
  for (size_t k = 0; k < count; k++)
  {
    size_t at = (from + k) % count;
    FBXNode* child = start->children[at];
    FBXNode* hit = deep ? Search(key, child, true) : child->data && Narrow(child->data->key) == key ? child : nullptr;
    if (hit)
    {
      start->searchPosition = (int32_t)(at + 1);
      return hit;
    }
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// The scene: header, settings, objects, links

namespace
{
// One layer element of a geometry ("LayerElementNormal", "LayerElementUV"):
// where its values sit and how a corner finds its entry.
struct FBXLAYER
{
  const std::vector<double>* values = nullptr;
  const std::vector<int64_t>* index = nullptr;
  bool byVertex = false;
  bool byPolygon = false;
  bool allSame = false;
  int stride = 3;

  // The corner's values, or false when the file names no entry for it.
  bool Get(size_t corner, int64_t vertex, size_t triangle, float* out) const
  {
    int64_t entry = allSame ? 0 : byVertex ? vertex : byPolygon ? (int64_t)triangle : (int64_t)corner;
    if (index)
    {
      if (entry < 0 || (size_t)entry >= index->size())
        return false;
      entry = (*index)[(size_t)entry];
    }
    if (entry < 0 || (size_t)entry >= values->size() / (size_t)stride)
      return false;
    for (int k = 0; k < stride; k++)
      out[k] = (float)(*values)[(size_t)entry * (size_t)stride + (size_t)k];
    return true;
  }
};

void DeleteFaces(KVECTOR<GRPFACE*>& faces)
{
  for (uint32_t k = 0; k < faces.GetSize(); k++)
    delete faces.Get(k);
}
} // namespace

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
  std::string text = Narrow(property->data->value);
  std::vector<std::string_view> fields = SplitFields(text);
  for (size_t k = 0; k < 3; k++)
    out[k] = (float)ParseNumber(Field(fields, k));
  return true;
}

const char* GRPFILE3DFBX::CheckScene()
{
  FBXNode* header = FindChild("FBXHeaderExtension", root);
  FBXNode* application = header && header != root ? FindNode("Original|ApplicationName", header) : nullptr;
  if (!application)
    return "no FBX 7 text header (\"Original|ApplicationName\")";
  exporter = application->data->value == "Maya" ? 1 : application->data->value == "3ds Max" ? 2 : 0;
  connections = FindChild("Connections", root);
  if (!connections || connections == root || connections->children.empty())
    return "no \"Connections\" block with links";
  objects = FindChild("Objects", root);
  if (!objects || objects == root)
    return "no \"Objects\" block";
  return nullptr;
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
  {
    FBXNode* property = FindProperty(settings, required[k]);
    if (!property)
      return;
    values[k] = ParseNumber(Narrow(property->data->value));
  }
  unitScaleFactor = (float)values[6];
  if (FBXNode* original = FindProperty(settings, "OriginalUnitScaleFactor"))
    originalUnitScaleFactor = (float)ParseNumber(Narrow(original->data->value));
  if (values[0] >= 0 && values[0] <= 2)
    target->SetUpAxis((int32_t)values[0]);
}

void GRPFILE3DFBX::ReadObjects()
{
  for (FBXNode* object : objects->children)
  {
    FBXData* data = object->data;
    uint64_t id = ToId(data->value);
    if (data->key == "Geometry" && data->text2 == "Mesh" && (loadFlags & (1 | 2)))
      ReadGeometry(object, id);
    else if (data->key == "Model")
      ReadModel(object, id);
    else if (data->key == "Material" && (loadFlags & 4))
      ReadMaterial(object, id);
  }
}

namespace
{
FBXLAYER ReadLayer(GRPFILE3DFBX& reader, FBXNode* geometry, std::string_view block, std::string_view values,
                   std::string_view index, int stride)
{
  FBXLAYER layer;
  FBXNode* element = reader.FindChild(block, geometry);
  if (!element || element == geometry)
    return layer;
  FBXNode* data = reader.FindChild(values, element);
  if (!data || data == element)
    return layer;
  FBXNode* mapping = reader.FindChild("MappingInformationType", element);
  FBXNode* reference = reader.FindChild("ReferenceInformationType", element);
  GRPSTRING map = mapping && mapping != element ? mapping->data->value : GRPSTRING("ByPolygonVertex");
  layer.values = &data->data->numbers;
  layer.stride = stride;
  layer.byVertex = map == "ByVertice" || map == "ByVertex" || map == "ByControlPoint";
  layer.byPolygon = map == "ByPolygon";
  layer.allSame = map == "AllSame";
  if (reference && reference != element &&
      (reference->data->value == "IndexToDirect" || reference->data->value == "Index"))
  {
    FBXNode* indices = reader.FindChild(index, element);
    // Without its index array no corner has an entry.
    static const std::vector<int64_t> none;
    layer.index = indices && indices != element ? &indices->data->integers : &none;
  }
  return layer;
}
} // namespace

void GRPFILE3DFBX::ReadGeometry(FBXNode* geometry, uint64_t id)
{
  FBXNode* vertices = FindChild("Vertices", geometry);
  FBXNode* polygons = FindChild("PolygonVertexIndex", geometry);
  if (!vertices || vertices == geometry || !polygons || polygons == geometry)
    return;
  const std::vector<double>& points = vertices->data->numbers;
  const std::vector<int64_t>& index = polygons->data->integers;
  FBXLAYER normals = ReadLayer(*this, geometry, "LayerElementNormal", "Normals", "NormalsIndex", 3);
  FBXLAYER uvs = ReadLayer(*this, geometry, "LayerElementUV", "UV", "UVIndex", 2);
  size_t pointCount = points.size() / 3;
  KVECTOR<GRPFACE*> faces;
  size_t dropped = 0;
  const char* fault = nullptr;
  for (size_t i = 0, triangle = 0; i < index.size(); triangle++)
  {
    // A triangle is two indices and a third written as -(index + 1).
    if (i + 2 >= index.size() || index[i] < 0 || index[i + 1] < 0 || index[i + 2] >= 0)
    {
      fault = "a polygon that is not a triangle";
      break;
    }
    int64_t v[3] = {index[i], index[i + 1], -index[i + 2] - 1};
    size_t corner = i;
    i += 3;
    float position[3][3], normal[3][3] = {}, uv[3][2] = {};
    bool usable = true;
    for (int k = 0; k < 3 && usable; k++)
    {
      usable = v[k] >= 0 && (size_t)v[k] < pointCount;
      for (int c = 0; c < 3 && usable; c++)
        position[k][c] = (float)points[(size_t)v[k] * 3 + (size_t)c];
      if (usable && normals.values)
        usable = normals.Get(corner + (size_t)k, v[k], triangle, normal[k]);
      if (usable && uvs.values)
        usable = uvs.Get(corner + (size_t)k, v[k], triangle, uv[k]);
    }
    if (!usable)
    {
      dropped++;
      continue;
    }
    float e1[3], e2[3];
    for (int c = 0; c < 3; c++)
    {
      e1[c] = position[1][c] - position[0][c];
      e2[c] = position[2][c] - position[0][c];
    }
    GRPVECTOR n(e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]);
    float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
    if (length > 0)
      n = GRPVECTOR(n.x / length, n.y / length, n.z / length);
    GRPPOINT* corners[3];
    for (int k = 0; k < 3; k++)
      corners[k] = new GRPPOINT(position[k][0], position[k][1], position[k][2], (void*)(intptr_t)v[k]);
    GRPFACE* face = new GRPFACE(corners[0], corners[1], corners[2]);
    for (int k = 0; k < 3; k++)
    {
      face->SetTextureCoordinate(k, new GRPPOINT(uv[k][0], uv[k][1], 0));
      face->SetVertexNormal(k, normals.values ? new GRPPOINT(normal[k][0], normal[k][1], normal[k][2])
                                              : new GRPPOINT(n.x, n.y, n.z));
    }
    face->SetNormal(n);
    faces.Add(face);
  }
  std::string name = Narrow(geometry->data->text3);
  if (fault)
  {
    KLOGSINK::Log(SOURCE, 3, "geometry \"%s\" skipped: %s", name.c_str(), fault);
    return DeleteFaces(faces);
  }
  if (dropped)
    KLOGSINK::Log(SOURCE, 3, "geometry \"%s\": %zu triangles naming missing entries dropped", name.c_str(),
                  dropped);
  GRPFACTORY* factory = MOPRA::FACTORY::GetInstance()->GetGraphicsFactory();
  GRPELEMENT* made = factory ? factory->CreateElement() : nullptr;
  GRPMESH* mesh = made ? factory->CreateMesh() : nullptr;
  if (!mesh)
  {
    delete made;
    return DeleteFaces(faces);
  }
  KVECTOR<GRPFACE*>* list = mesh->GetFaces();
  for (uint32_t k = 0; k < faces.GetSize(); k++)
    list->Add(faces.Get(k));
  mesh->BuildVertexArrays();
  made->SetMesh(mesh);
  made->SetName(geometry->data->text3);
  target->AddElement(made);
  elements[id] = made;
}

void GRPFILE3DFBX::ReadModel(FBXNode* model, uint64_t id)
{
  GRPNODE* node = target->CreateNode();
  node->SetName(model->data->text3);
  float v[3];
  if (GetVector(model, "Lcl Translation", v))
    node->SetPosition(v[0], v[1], v[2]);
  if (GetVector(model, "Lcl Rotation", v))
    node->SetRotation(v[0], v[1], v[2]);
  if (GetVector(model, "Lcl Scaling", v))
    node->SetScale(v[0], v[1], v[2]);
  if (GetVector(model, "PreRotation", v))
  {
    node->SetPreRotation(v[0], v[1], v[2]);
    node->SetHasPreRotation(true);
  }
  if (GetVector(model, "PostRotation", v))
  {
    node->SetPostRotation(v[0], v[1], v[2]);
    node->SetHasPostRotation(true);
  }
  if (GetVector(model, "GeometricTranslation", v))
    node->SetGeometricTranslation(v[0], v[1], v[2]);
  if (GetVector(model, "GeometricRotation", v))
    node->SetGeometricRotation(v[0], v[1], v[2]);
  if (GetVector(model, "GeometricScaling", v))
    node->SetGeometricScaling(v[0], v[1], v[2]);
  node->UpdateGeometricTransform();
  nodes[id] = node;
}

void GRPFILE3DFBX::ReadMaterial(FBXNode* block, uint64_t id)
{
  GRPMATERIAL* material = new GRPMATERIAL();
  material->SetName(block->data->text3);
  float v[3];
  if (GetVector(block, "DiffuseColor", v))
    material->GetAttributes()->SetDiffuseColor(GRPCOLOR(v[0], v[1], v[2], 1.0f));
  if (!GRPMATERIALLIBRARY::GetInstance()->AddMaterial(material))
  {
    delete material;
    return;
  }
  materials[id] = material;
}

namespace
{
bool IsAncestor(GRPNODE* candidate, GRPNODE* node)
{
  // Bounded: a chain that loops is no ancestry.
  for (size_t steps = 0; node && steps < 1000000; steps++, node = node->GetAttachedTo())
    if (node == candidate)
      return true;
  return false;
}
} // namespace

void GRPFILE3DFBX::LinkObjects()
{
  GRPNODE* top = target->GetRootNode();
  for (FBXNode* link : connections->children)
  {
    if (!(link->data->key == "OO"))
      continue;
    uint64_t from = ToId(link->data->value), to = ToId(link->data->text3);
    auto child = nodes.find(from);
    auto parent = nodes.find(to);
    if (child != nodes.end())
    {
      GRPNODE* over = parent != nodes.end() ? parent->second : to == 0 ? top : nullptr;
      // A link that would make a node its own ancestor is skipped.
      if (over && !IsAncestor(child->second, over))
        child->second->SetParent(over);
      continue;
    }
    if (parent == nodes.end())
      continue;
    auto element = elements.find(from);
    if (element != elements.end())
      element->second->SetNode(parent->second);
    auto material = materials.find(from);
    if (material != materials.end())
      parent->second->SetMaterial(material->second);
  }
}

void GRPFILE3DFBX::FinishObject()
{
  // A factor of 0 or not finite counts as 1.
  auto sane = [](float factor) { return std::isfinite(factor) && factor != 0 ? factor : 1.0f; };
  float unit = sane(unitScaleFactor);
  float original = sane(originalUnitScaleFactor);
  target->SetUnitScaleFactor(unit);
  target->SetOriginalUnitScaleFactor(original);
  GRPNODE* top = target->GetRootNode();
  if (!top)
    return;
  top->SetUniformScale(original / unit);
  // Elements without a model hang under the root node.
  for (auto& entry : elements)
    if (!entry.second->GetNode())
      entry.second->SetNode(top);
}
