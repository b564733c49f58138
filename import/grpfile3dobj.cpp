// The OBJ reader. Sections: the OBJ file's lines (OBJSTATE); material
// libraries; entries.
#include "import/grpfile3dobj.h"

#include <cstdint>
#include <memory>
#include <new> // std::nothrow, std::bad_alloc
#include <vector>

#include "foundation/grpcolor.h"
#include "foundation/klogsink.h"
#include "foundation/knomemory.h"
#include "graphics/grpelement.h"
#include "graphics/grpface.h"
#include "graphics/grpmaterial.h"
#include "graphics/grpmateriallibrary.h"
#include "graphics/grpmesh.h"
#include "graphics/grpnode.h"
#include "graphics/grpobject.h"
#include "graphics/grpshaderlibrary.h"
#include "graphics/grptexture.h"
#include "images/grpimagemanager.h"
#include "import/grpfile3dobjpolygon.h"
#include "import/grpfile3dtext.h"
#include "platform/grpfactory.h"
#include "platform/moprafactory.h"
#include "platform/pathmanager.h"

namespace
{
const char* const SOURCE = "GRPFILE3DOBJ::Load";
const char* const MTLSOURCE = "GRPFILE3DOBJ::LoadMaterials";

// One corner of a face: indices as written.
struct OBJCORNER
{
  int32_t v = 0;
  int32_t t = 0;
  int32_t n = 0;
  bool hasT = false;
  bool hasN = false;
};

// A point of one of the file's lists. Faces of an element borrow one copy
// of it from their mesh's blocks, made when a face of that element first
// names it.
struct OBJPOINT
{
  float x;
  float y;
  float z;
  uint32_t element; // the element the copy was made for (0 none)
  GRPPOINT* made;
};

// A corner resolved into its lists; NONE where the form had no index.
struct OBJINDEX
{
  static constexpr size_t NONE = (size_t)-1;
  size_t v = NONE;
  size_t t = NONE;
  size_t n = NONE;
};

// One load's working state: the three point lists of the whole file and
// the element being filled.
//
// A file with a "# object" line keeps that form: only those lines start
// elements. Any other file starts them at "o" lines, at the first face or
// group line before any object (an element named after the file), and at
// a "usemtl" that changes the material of an element that already has
// faces (an element of the same name). In both forms the material named
// last goes on in every new element, so that each face keeps it.
class OBJSTATE
{
public:
  OBJSTATE(GRPFILE3DOBJ* reader, GRPOBJECT* target, GRPFILE3DTEXT& text, const GRPSTRING& objPath)
    : reader(reader), target(target), text(text), objPath(objPath),
      commentObjects(text.HasLine("#", "object"))
  {
    ReserveLists();
  }

  void ReadLine(KTEXTCURSOR& line);
  // Builds the vertex arrays of the element being filled (std::bad_alloc
  // when refused).
  void Finish();
  // Frees the point lists (after the last line).
  void ReleaseLists()
  {
    std::vector<OBJPOINT>().swap(positions);
    std::vector<OBJPOINT>().swap(normals);
    std::vector<OBJPOINT>().swap(texcoords);
  }

private:
  // Room for the points of the v, vt and vn lines the text holds.
  void ReserveLists();
  void AddPoint(std::vector<OBJPOINT>& list, KTEXTCURSOR& line);
  void StartCommentObject(KTEXTCURSOR& line);
  void StartObject(const GRPSTRING& name);
  // A "g NAME" line names the faces after it: an element without faces
  // takes the name; after faces, outside the "# object" form, the next face
  // starts an element of that name. A bare "g" names nothing.
  void StartGroup(KTEXTCURSOR& line);
  // True when there is a current element; outside the "# object" form one
  // is made for lines before any object. False skips the line.
  bool HaveElement(const char* skipReason);
  void UseMaterial(KTEXTCURSOR& line);
  GRPMATERIAL* FindMaterial(const GRPSTRING& name) const;
  // Every library a "mtllib" line names, in order.
  void ReadLibraries(KTEXTCURSOR& line);
  void AddFace(KTEXTCURSOR& line);
  // The triangles of the face's polygon.
  void AddPolygon();
  static bool ReadCorner(KTEXTCURSOR& line, OBJCORNER& corner);
  static bool Resolve(int32_t index, size_t count, size_t& out);
  bool Resolve(const OBJCORNER& corner, OBJINDEX& out) const;
  // The face of three corners; memory refused throws std::bad_alloc.
  void AddTriangle(const OBJINDEX (&corner)[3]);
  // The element's copy of a list's point (its list index in the data word).
  GRPPOINT* PointOf(std::vector<OBJPOINT>& list, size_t index);
  // The element's (0,0,0) texture point, for corners without one.
  GRPPOINT* ZeroPoint();

  GRPFILE3DOBJ* reader;
  GRPOBJECT* target;
  GRPFILE3DTEXT& text;
  const GRPSTRING& objPath;
  const bool commentObjects;
  std::vector<OBJPOINT> positions;
  std::vector<OBJPOINT> normals;
  std::vector<OBJPOINT> texcoords;
  // The library files this file named, each at its first place.
  GRPMATERIALLIBRARY::FILEPLACES libraries;
  // The corners of the face being read.
  std::vector<OBJINDEX> corners;
  // Their positions and the triangles of their polygon.
  GRPFILE3DOBJPOLYGON polygon;
  std::vector<GRPFILE3DOBJPOLYGON::CORNER> polygonCorners;
  std::vector<uint32_t> triangles;
  GRPELEMENT* element = nullptr;
  KVECTOR<GRPFACE*>* faces = nullptr;
  GRPFACEBLOCKS* blocks = nullptr; // the faces' and points' home
  uint32_t elementNumber = 0;      // counts the elements started
  GRPPOINT* zeroPoint = nullptr;
  // The name on the last "usemtl" line, when the file had one.
  GRPSTRING materialName;
  bool hasMaterialName = false;
  // The name of a group line after faces, for the element its next face
  // starts.
  GRPSTRING groupName;
  bool hasGroupName = false;
};

//----------------------------------------------------------------------------
// The OBJ file's lines
//----------------------------------------------------------------------------

void OBJSTATE::ReadLine(KTEXTCURSOR& line)
{
  std::string_view word = GRPFILE3DTEXT::NextWord(line);
  if (word.empty())
    return;
  if (word == "v")
    return AddPoint(positions, line);
  if (word == "vt")
    return AddPoint(texcoords, line);
  if (word == "vn")
    return AddPoint(normals, line);
  if (word == "f")
    return AddFace(line);
  if (word == "#")
  {
    if (commentObjects && line.Find("object") != KTEXTCURSOR::NONE)
      StartCommentObject(line);
    return;
  }
  if (word == "o")
  {
    if (!commentObjects)
      StartObject(GRPFILE3DTEXT::NextWordText(line));
    return;
  }
  if (word == "mtllib")
    return ReadLibraries(line);
  if (word == "usemtl")
    return UseMaterial(line);
  if (word == "g")
    return StartGroup(line);
}

void OBJSTATE::ReserveLists()
{
  // Lines that start with "v", "vt", "vn" (indented ones are left to the
  // lists' growth): one hop per line over bytes already in memory.
  KTEXTCURSOR rest(text.GetBytes());
  size_t counts[3] = {};
  do
  {
    if (rest.IsAt('v'))
      counts[rest.PeekAt(1) == 't' ? 1 : rest.PeekAt(1) == 'n' ? 2 : 0]++;
  } while (rest.SkipPast('\n'));
  positions.reserve(counts[0]);
  texcoords.reserve(counts[1]);
  normals.reserve(counts[2]);
}

void OBJSTATE::AddPoint(std::vector<OBJPOINT>& list, KTEXTCURSOR& line)
{
  float xyz[3];
  text.ReadFloats(line, xyz, 3);
  list.push_back(OBJPOINT{xyz[0], xyz[1], xyz[2], 0, nullptr});
}

void OBJSTATE::StartCommentObject(KTEXTCURSOR& line)
{
  // "# object NAME"; another line that holds "object" starts an unnamed one.
  GRPSTRING name;
  if (GRPFILE3DTEXT::NextWord(line) == "object")
    name = GRPFILE3DTEXT::NextWordText(line);
  StartObject(name);
}

void OBJSTATE::StartObject(const GRPSTRING& name)
{
  Finish();
  GRPFACTORY* factory = MOPRA::FACTORY::GetInstance()->GetGraphicsFactory();
  if (!factory)
    return text.Skip("no element can be made");
  GRPELEMENT* made = factory->CreateElement();
  GRPMESH* mesh = made ? factory->CreateMesh() : nullptr;
  if (!mesh)
  {
    delete made;
    throw std::bad_alloc();
  }
  made->SetMesh(mesh);
  hasGroupName = false;
  target->AddElement(made);
  made->SetName(name.Get());
  made->SetNode(target->CreateNode());
  element = made;
  faces = mesh->GetFaces();
  blocks = mesh->GetFaceBlocks();
  elementNumber++;
  zeroPoint = nullptr;
  // The material named last goes on in an element that names none.
  if (hasMaterialName && made->GetNode())
    made->GetNode()->SetMaterial(FindMaterial(materialName));
}

bool OBJSTATE::HaveElement(const char* skipReason)
{
  if (element)
    return true;
  if (commentObjects)
  {
    text.Skip(skipReason);
    return false;
  }
  if (hasGroupName)
  {
    hasGroupName = false;
    StartObject(groupName);
    return element != nullptr;
  }
  // Named after the file, without its folder and extension.
  GRPSTRING name = PATHMANAGER::GetFileName(objPath.Get());
  int dot = name.FindCharacterFromEnd(u'.');
  if (dot > 0)
    name.DeleteCharacters((uint32_t)dot, name.GetSize());
  StartObject(name);
  return element != nullptr;
}

void OBJSTATE::StartGroup(KTEXTCURSOR& line)
{
  GRPSTRING name = GRPFILE3DTEXT::NextWordText(line);
  if (name.IsEmpty())
    return;
  if (element && faces && faces->size)
  {
    if (commentObjects)
      return;
    Finish();
    groupName = name;
    hasGroupName = true;
    return;
  }
  if (hasGroupName)
    groupName = name;
  else if (HaveElement("before the first object line"))
    element->SetName(name.Get());
}

void OBJSTATE::UseMaterial(KTEXTCURSOR& line)
{
  if (!element && commentObjects)
    return text.Skip("before the first object line");
  GRPSTRING name = GRPFILE3DTEXT::RestText(line);
  bool another = !hasMaterialName || !(materialName == name);
  bool starts = !commentObjects && another && faces && faces->size;
  materialName = name;
  hasMaterialName = true;
  if (starts)
  {
    // The new element takes the material named last; one that cannot be
    // made now is made, of the same name, at the next face.
    GRPSTRING same(*element->GetName());
    StartObject(same);
    if (!element)
    {
      groupName = same;
      hasGroupName = true;
    }
    return;
  }
  // Before any object the name waits for the first element.
  if (element && element->GetNode())
    element->GetNode()->SetMaterial(FindMaterial(name));
}

GRPMATERIAL* OBJSTATE::FindMaterial(const GRPSTRING& name) const
{
  // This file's libraries first: another file may use the same name.
  return GRPMATERIALLIBRARY::GetInstance()->FindMaterial(name.Get(), libraries);
}

void OBJSTATE::ReadLibraries(KTEXTCURSOR& line)
{
  for (GRPSTRING name = GRPFILE3DTEXT::NextWordText(line); !name.IsEmpty();
       name = GRPFILE3DTEXT::NextWordText(line))
  {
    reader->LoadMaterials(name.Get(), objPath);
    GRPSTRING file = GRPFILE3DOBJ::Beside(objPath, name);
    libraries.emplace(std::u16string(file.Get() ? file.Get() : u""), (uint32_t)libraries.size());
  }
}

bool OBJSTATE::ReadCorner(KTEXTCURSOR& line, OBJCORNER& corner)
{
  // v, v/t, v//n or v/t/n.
  corner = OBJCORNER();
  if (!GRPFILE3DTEXT::ReadInt(line, corner.v))
    return false;
  if (line.Skip('/'))
  {
    corner.hasT = !line.IsAt('/');
    if (corner.hasT && !GRPFILE3DTEXT::ReadInt(line, corner.t))
      return false;
    corner.hasN = line.Skip('/');
    if (corner.hasN && !GRPFILE3DTEXT::ReadInt(line, corner.n))
      return false;
    if (!corner.hasT && !corner.hasN)
      return false;
  }
  return line.IsEnd() || GRPFILE3DTEXT::IsBlank(line.Peek());
}

bool OBJSTATE::Resolve(int32_t index, size_t count, size_t& out)
{
  // 1-based; negative counts back from the current end (-1 the last).
  int64_t at = index > 0 ? (int64_t)index - 1 : (int64_t)count + index;
  if (index == 0 || at < 0 || at >= (int64_t)count)
    return false;
  out = (size_t)at;
  return true;
}

bool OBJSTATE::Resolve(const OBJCORNER& corner, OBJINDEX& out) const
{
  out = OBJINDEX();
  return Resolve(corner.v, positions.size(), out.v) &&
         (!corner.hasT || Resolve(corner.t, texcoords.size(), out.t)) &&
         (!corner.hasN || Resolve(corner.n, normals.size(), out.n));
}

void OBJSTATE::AddFace(KTEXTCURSOR& line)
{
  if (!HaveElement("a face before the first object line"))
    return;
  corners.clear();
  line.SkipWhile(GRPFILE3DTEXT::IsBlank);
  while (!line.IsEnd())
  {
    OBJCORNER corner;
    if (!ReadCorner(line, corner))
      return text.Skip("a face corner not of the form v, v/t, v//n or v/t/n");
    corners.emplace_back();
    if (!Resolve(corner, corners.back()))
      return text.Skip("a face index outside its list");
    line.SkipWhile(GRPFILE3DTEXT::IsBlank);
  }
  if (corners.size() < 3)
    return text.Skip("a face with fewer than three corners");
  if (corners.size() == 3)
    return AddTriangle({corners[0], corners[1], corners[2]});
  AddPolygon();
}

void OBJSTATE::AddPolygon()
{
  polygonCorners.clear();
  for (const OBJINDEX& c : corners)
  {
    const OBJPOINT& p = positions[c.v];
    polygonCorners.push_back(GRPFILE3DOBJPOLYGON::CORNER{p.x, p.y, p.z, c.v});
  }
  triangles.clear();
  GRPFILE3DOBJPOLYGON::RESULT result = polygon.Split(polygonCorners, triangles);
  if (result == GRPFILE3DOBJPOLYGON::WINDING)
    return text.Skip("a polygon that winds round more than once");
  for (size_t k = 0; k + 2 < triangles.size(); k += 3)
    AddTriangle({corners[triangles[k]], corners[triangles[k + 1]], corners[triangles[k + 2]]});
  if (result == GRPFILE3DOBJPOLYGON::FANNED)
    text.Skip("a concave polygon of too many corners to clip, split as a fan");
}

void OBJSTATE::AddTriangle(const OBJINDEX (&corner)[3])
{
  // Every point the face borrows is had first: a face is made whole or not
  // at all.
  GRPPOINT* position[3];
  GRPPOINT* texcoord[3];
  GRPPOINT* normal[3];
  bool needsOwn = false;
  for (int k = 0; k < 3; k++)
  {
    const OBJINDEX& c = corner[k];
    position[k] = PointOf(positions, c.v);
    texcoord[k] = c.t != OBJINDEX::NONE ? PointOf(texcoords, c.t) : ZeroPoint();
    normal[k] = c.n != OBJINDEX::NONE ? PointOf(normals, c.n) : nullptr;
    needsOwn |= c.n == OBJINDEX::NONE;
    if (!position[k] || !texcoord[k] || (c.n != OBJINDEX::NONE && !normal[k]))
      throw std::bad_alloc();
  }
  GRPFACE* face = blocks->NewFace();
  if (!face)
    throw std::bad_alloc();
  face->BorrowCorners(position[0], position[1], position[2]);
  // Corners without a normal share the face's own, from its positions.
  GRPPOINT* own = nullptr;
  if (needsOwn)
  {
    face->ComputeNormal();
    own = blocks->NewPoint(face->GetNormal().x, face->GetNormal().y, face->GetNormal().z);
    if (!own)
      throw std::bad_alloc();
  }
  for (int k = 0; k < 3; k++)
  {
    face->BorrowPoint(GRPFACE_KIND_TEXCOORD, k, texcoord[k]);
    face->BorrowPoint(GRPFACE_KIND_NORMAL, k, normal[k] ? normal[k] : own);
  }
  const GRPPOINT* first = face->GetVertexNormal(0);
  face->SetNormal(GRPVECTOR(first->x, first->y, first->z));
  faces->Add(face);
}

GRPPOINT* OBJSTATE::PointOf(std::vector<OBJPOINT>& list, size_t index)
{
  OBJPOINT& point = list[index];
  if (point.element != elementNumber || !point.made)
  {
    point.made = blocks->NewPoint(point.x, point.y, point.z, (void*)(intptr_t)index);
    point.element = elementNumber;
  }
  return point.made;
}

GRPPOINT* OBJSTATE::ZeroPoint()
{
  if (!zeroPoint)
    zeroPoint = blocks->NewPoint(0, 0, 0);
  return zeroPoint;
}

void OBJSTATE::Finish()
{
  if (element && element->GetMesh() && !element->GetMesh()->BuildVertexArrays() && faces && faces->size)
    throw std::bad_alloc();
  element = nullptr;
  faces = nullptr;
  blocks = nullptr;
}

//----------------------------------------------------------------------------
// Material libraries
//----------------------------------------------------------------------------

// A texture option of a "map_" line and the words that follow it: count, or
// one to count numbers ("-o", "-s", "-t": u [v [w]]).
struct MAPOPTION
{
  const char* name;
  int count;
  bool upToCount;
};
const MAPOPTION MAPOPTIONS[] = {
  {"-blendu", 1, false}, {"-blendv", 1, false}, {"-boost", 1, false},  {"-bm", 1, false},
  {"-cc", 1, false},     {"-clamp", 1, false},  {"-colorspace", 1, false}, {"-imfchan", 1, false},
  {"-mm", 2, false},     {"-texres", 1, false}, {"-type", 1, false},   {"-o", 3, true},
  {"-s", 3, true},       {"-t", 3, true}};

bool IsNumber(std::string_view word)
{
  KTEXTCURSOR number(word);
  float value = 0;
  number.Skip('+');
  return number.ReadFloat(value) && number.IsEnd();
}

// Moves past the options before a texture's file name.
void SkipMapOptions(KTEXTCURSOR& line)
{
  for (;;)
  {
    KTEXTCURSOR at = line;
    std::string_view word = GRPFILE3DTEXT::NextWord(at);
    const MAPOPTION* option = nullptr;
    for (const MAPOPTION& each : MAPOPTIONS)
      if (word == each.name)
        option = &each;
    if (!option)
      return;
    line = at;
    GRPFILE3DTEXT::NextWord(line);
    for (int k = 1; k < option->count; k++)
    {
      at = line;
      if (option->upToCount && !IsNumber(GRPFILE3DTEXT::NextWord(at)))
        break;
      GRPFILE3DTEXT::NextWord(line);
    }
  }
}

// One material of a library; lines after "newmtl" until the next.
void ReadMaterialLine(GRPMATERIAL* material, std::string_view word, KTEXTCURSOR& line, const GRPSTRING& objPath,
                      GRPFILE3DTEXT& text, GRPLOADUNDO& undo)
{
  GRPMATERIALATTRIBUTES* attributes = material->GetAttributes();
  float values[3];
  if (word == "Kd" || word == "Ka" || word == "Ks" || word == "Ke")
  {
    text.ReadFloats(line, values, 3);
    GRPCOLOR color(values[0], values[1], values[2], 1.0f);
    if (word == "Kd")
      attributes->SetDiffuseColor(color);
    else if (word == "Ka")
      attributes->SetAmbientColor(color);
    else if (word == "Ks")
      attributes->SetSpecularColor(color);
    else
      attributes->SetEmissiveColor(color);
  }
  else if (word == "d")
  {
    text.ReadFloats(line, values, 1);
    attributes->SetDissolve(values[0]);
  }
  else if (word == "illum")
  {
    int32_t lit = 0;
    line.SkipWhile(GRPFILE3DTEXT::IsBlank);
    GRPFILE3DTEXT::ReadInt(line, lit);
    attributes->SetIllumination(lit != 0 ? 1 : 0);
  }
  else if (word == "map_Kd")
  {
    SkipMapOptions(line);
    GRPSTRING file = GRPFILE3DOBJ::Beside(objPath, GRPFILE3DTEXT::RestText(line));
    bool refused = false;
    std::unique_ptr<GRPIMAGE> image(GRPIMAGEMANAGER::GetInstance()->CreateImage(file.Get(), refused));
    if (refused)
      throw std::bad_alloc();
    // The picture's reader has said why it gave none.
    if (!image)
      return;
    std::unique_ptr<GRPTEXTURE> made(new (std::nothrow) GRPTEXTURE());
    if (!made || !made->CreateFromImage(image.get(), 0))
    {
      if (!made || made->IsRefused())
        throw std::bad_alloc();
      return;
    }
    made->SetName(file.Get());
    // The library's, taken back with a refused load; the material borrows it.
    if (!GRPMATERIALLIBRARY::GetInstance()->AddTexture(made.get()))
      throw std::bad_alloc();
    GRPTEXTURE* texture = made.release();
    undo.Made(texture);
    material->AddTexture(texture);
  }
}
} // namespace

//----------------------------------------------------------------------------
// Entries
//----------------------------------------------------------------------------

GRPFILE3DOBJ::~GRPFILE3DOBJ() = default;

GRPSTRING GRPFILE3DOBJ::Beside(const GRPSTRING& objPath, const GRPSTRING& name)
{
  GRPSTRING folder(objPath);
  folder.ReplaceCharacter(u'\\', u'/');
  int slash = folder.FindCharacterFromEnd(u'/');
  if (slash >= 0)
    folder.DeleteCharacters((uint32_t)slash + 1, folder.GetSize());
  else
    folder.Set(u"");
  GRPSTRING result(folder);
  GRPSTRING file(name);
  file.ReplaceCharacter(u'\\', u'/');
  result.Add(file);
  return result;
}

template <class WORK, class REFUSED>
auto GRPFILE3DOBJ::Whole(GRPOBJECT* marked, WORK work, REFUSED refused) -> decltype(work())
{
  if (loading)
    return work();
  struct LOADING
  {
    bool& flag;
    explicit LOADING(bool& flag) : flag(flag) { flag = true; }
    ~LOADING() { flag = false; }
  } level(loading);
  GRPOBJECT* given = target;
  auto result = KNOMEMORY::Run([&] {
    undo.Mark(marked);
    return work();
  }, [&] {
    undo.Undo();
    // A target this load made goes with it.
    if (target != given)
      delete target;
    target = given;
    return refused();
  });
  undo.Clear();
  return result;
}

GRPOBJECT* GRPFILE3DOBJ::Load(const char16_t* file)
{
  return Whole(target, [&]() -> GRPOBJECT* {
    GRPSTRING full;
    GRPFILE3DTEXT text;
    if (!text.ReadGraphics(file, SOURCE, full))
      return nullptr;
    return Parse(text, full);
  }, [&] { return Unread(file); });
}

GRPOBJECT* GRPFILE3DOBJ::LoadText(std::string_view bytes, const char16_t* objPath)
{
  return Whole(target, [&] {
    GRPFILE3DTEXT text;
    text.SetText(bytes);
    return Parse(text, GRPSTRING(objPath ? objPath : u""));
  }, [&] { return Unread(objPath); });
}

GRPOBJECT* GRPFILE3DOBJ::Unread(const char16_t* file)
{
  KLOGSINK::Log(SOURCE, 3, "\"%ls\": no memory to read the file; not loaded", file ? file : u"");
  return nullptr;
}

GRPOBJECT* GRPFILE3DOBJ::Parse(GRPFILE3DTEXT& text, const GRPSTRING& objPath)
{
  ReadLines(text, objPath);
  text.ReportSkipped(SOURCE, objPath.Get());
  if (!target)
    return nullptr;
  GivePrograms(target);
  return target;
}

void GRPFILE3DOBJ::GivePrograms(GRPOBJECT* object)
{
  // Each element "Texture", then a plain one "Diffuse": given at once, so
  // that an element told is told once.
  GRPSHADERLIBRARY* library = GRPSHADERLIBRARY::GetInstance();
  GRPSHADERPROGRAM* texture = library->FindProgram(u"Texture");
  GRPSHADERPROGRAM* diffuse = library->FindProgram(u"Diffuse");
  object->SetProgram(texture, [texture, diffuse](GRPELEMENT* element) {
    GRPNODE* node = element->GetNode();
    GRPMATERIAL* material = node ? node->GetMaterial() : nullptr;
    const bool plain = !(material && material->GetLayer(GRPMATERIAL_LAYER_DIFFUSE));
    return plain && diffuse ? diffuse : texture;
  });
}

void GRPFILE3DOBJ::ReadLines(GRPFILE3DTEXT& text, const GRPSTRING& objPath)
{
  if (!target)
    target = new GRPOBJECT();
  if (!target->GetRootNode())
    target->SetRootNode(target->CreateNode());
  element = nullptr;
  OBJSTATE state(this, target, text, objPath);
  KTEXTCURSOR line;
  while (text.NextLine(line))
    state.ReadLine(line);
  // The last element's records are built without the file's bytes and
  // point lists (the load's peak memory).
  text.ReleaseBytes();
  state.ReleaseLists();
  state.Finish();
}

bool GRPFILE3DOBJ::LoadMaterials(const char16_t* library, const GRPSTRING& objPath)
{
  return Whole(nullptr, [&] {
    GRPSTRING file = Beside(objPath, GRPSTRING(library ? library : u""));
    // A library read before keeps what it made.
    if (GRPMATERIALLIBRARY::GetInstance()->HasMaterialsFrom(file.Get()))
      return true;
    GRPFILE3DTEXT text;
    if (!text.Read(file.Get(), MTLSOURCE))
      return false;
    ParseMaterials(text, objPath, file.Get());
    return true;
  }, [&] { return UnreadMaterials(library); });
}

bool GRPFILE3DOBJ::LoadMaterialsText(std::string_view bytes, const GRPSTRING& objPath)
{
  return Whole(nullptr, [&] {
    GRPFILE3DTEXT text;
    text.SetText(bytes);
    ParseMaterials(text, objPath, nullptr);
    return true;
  }, [&] { return UnreadMaterials(objPath.Get()); });
}

bool GRPFILE3DOBJ::UnreadMaterials(const char16_t* file)
{
  KLOGSINK::Log(MTLSOURCE, 3, "\"%ls\": no memory to read the material library; not read", file ? file : u"");
  return false;
}

void GRPFILE3DOBJ::ParseMaterials(GRPFILE3DTEXT& text, const GRPSTRING& objPath, const char16_t* library)
{
  ReadMaterials(text, objPath, library);
  text.ReportSkipped(MTLSOURCE, objPath.Get());
}

void GRPFILE3DOBJ::ReadMaterials(GRPFILE3DTEXT& text, const GRPSTRING& objPath, const char16_t* library)
{
  GRPMATERIAL* material = nullptr;
  KTEXTCURSOR line;
  while (text.NextLine(line))
  {
    std::string_view word = GRPFILE3DTEXT::NextWord(line);
    if (word == "newmtl")
      material = NewMaterial(line, library);
    else if (material)
      ReadMaterialLine(material, word, line, objPath, text, undo);
  }
}

GRPMATERIAL* GRPFILE3DOBJ::NewMaterial(KTEXTCURSOR& line, const char16_t* library)
{
  std::unique_ptr<GRPMATERIAL> made(new GRPMATERIAL());
  made->SetName(GRPFILE3DTEXT::RestText(line).Get());
  GRPMATERIALLIBRARY* materials = GRPMATERIALLIBRARY::GetInstance();
  if (!(library ? materials->AddMaterial(made.get(), library) : materials->AddMaterial(made.get())))
    throw std::bad_alloc();
  // The library's, taken back with a refused load.
  GRPMATERIAL* material = made.release();
  undo.Made(material);
  return material;
}
