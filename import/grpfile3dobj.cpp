#include "import/grpfile3dobj.h"

#include <cstdint>
#include <memory>
#include <new> // std::nothrow
#include <vector>

#include "foundation/grpcolor.h"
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
#include "import/grpfile3dtext.h"
#include "platform/grpfactory.h"
#include "platform/moprafactory.h"
#include "platform/pathmanager.h"

namespace
{
const char* const SOURCE = "GRPFILE3DOBJ::Load";
const char* const MTLSOURCE = "GRPFILE3DOBJ::LoadMaterials";

// One load's working state: the three point lists of the whole file and
// the element being filled.
class OBJSTATE
{
public:
  OBJSTATE(GRPFILE3DOBJ* reader, GRPOBJECT* target, GRPFILE3DTEXT& text, const GRPSTRING& objPath)
    : reader(reader), target(target), text(text), objPath(objPath)
  {
  }
  ~OBJSTATE() { Finish(); }

  void ReadLine(KTEXTCURSOR& line);
  // Builds the vertex arrays of the element being filled.
  void Finish();
  // Frees the point lists (after the last line).
  void ReleaseLists()
  {
    std::vector<GRPPOINT>().swap(positions);
    std::vector<GRPPOINT>().swap(normals);
    std::vector<GRPPOINT>().swap(texcoords);
  }

private:
  void AddPoint(std::vector<GRPPOINT>& list, KTEXTCURSOR& line);
  void StartObject(KTEXTCURSOR& line);
  void AddFace(KTEXTCURSOR& line);
  bool ReadCorner(KTEXTCURSOR& line, int32_t (&corner)[3]);
  static bool Resolve(int32_t index, const std::vector<GRPPOINT>& list, size_t& out);
  void AppendFace(GRPFACE* face);

  GRPFILE3DOBJ* reader;
  GRPOBJECT* target;
  GRPFILE3DTEXT& text;
  const GRPSTRING& objPath;
  std::vector<GRPPOINT> positions;
  std::vector<GRPPOINT> normals;
  std::vector<GRPPOINT> texcoords;
  GRPELEMENT* element = nullptr;
  KVECTOR<GRPFACE*>* faces = nullptr;
  GRPFACEBLOCKS* blocks = nullptr; // the faces' and points' home
};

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
    if (line.Find("object") != KTEXTCURSOR::NONE)
      StartObject(line);
    return;
  }
  if (word == "mtllib")
  {
    reader->LoadMaterials(GRPFILE3DTEXT::NextWordText(line).Get(), objPath);
    return;
  }
  if (word != "g" && word != "usemtl")
    return;
  if (!element)
    return text.Skip("before the first object line");
  GRPSTRING name = GRPFILE3DTEXT::NextWordText(line);
  if (word == "g")
    element->SetName(name.Get());
  else if (element->GetNode())
    element->GetNode()->SetMaterial(GRPMATERIALLIBRARY::GetInstance()->FindMaterial(name.Get()));
}

void OBJSTATE::AddPoint(std::vector<GRPPOINT>& list, KTEXTCURSOR& line)
{
  float xyz[3];
  GRPFILE3DTEXT::ReadFloats(line, xyz, 3);
  list.emplace_back(xyz[0], xyz[1], xyz[2], (void*)(intptr_t)list.size());
}

void OBJSTATE::StartObject(KTEXTCURSOR& line)
{
  // "# object NAME"; another line that holds "object" starts an unnamed one.
  GRPSTRING name;
  if (GRPFILE3DTEXT::NextWord(line) == "object")
    name = GRPFILE3DTEXT::NextWordText(line);
  Finish();
  element = nullptr;
  faces = nullptr;
  GRPFACTORY* factory = MOPRA::FACTORY::GetInstance()->GetGraphicsFactory();
  GRPELEMENT* made = factory ? factory->CreateElement() : nullptr;
  GRPMESH* mesh = made ? factory->CreateMesh() : nullptr;
  if (!mesh)
  {
    delete made;
    return text.Skip("no element can be made");
  }
  made->SetMesh(mesh);
  target->AddElement(made);
  made->SetName(name.Get());
  made->SetNode(target->CreateNode());
  element = made;
  faces = mesh->GetFaces();
  blocks = mesh->GetFaceBlocks();
}

bool OBJSTATE::ReadCorner(KTEXTCURSOR& line, int32_t (&corner)[3])
{
  line.SkipWhile(GRPFILE3DTEXT::IsBlank);
  return GRPFILE3DTEXT::ReadInt(line, corner[0]) && line.Skip('/') && GRPFILE3DTEXT::ReadInt(line, corner[1]) &&
         line.Skip('/') && GRPFILE3DTEXT::ReadInt(line, corner[2]) &&
         (line.IsEnd() || GRPFILE3DTEXT::IsBlank(line.Peek()));
}

bool OBJSTATE::Resolve(int32_t index, const std::vector<GRPPOINT>& list, size_t& out)
{
  // 1-based; negative counts back from the current end (-1 the last).
  int64_t at = index > 0 ? (int64_t)index - 1 : (int64_t)list.size() + index;
  if (index == 0 || at < 0 || at >= (int64_t)list.size())
    return false;
  out = (size_t)at;
  return true;
}

void OBJSTATE::AddFace(KTEXTCURSOR& line)
{
  if (!faces)
    return text.Skip("a face before the first object line");
  int32_t corners[3][3];
  for (auto& corner : corners)
    if (!ReadCorner(line, corner))
      return text.Skip("a face not of the form v/t/n v/t/n v/t/n");
  if (!GRPFILE3DTEXT::IsBlankRest(line))
    return text.Skip("a face with more than three corners");
  size_t v[3], t[3], n[3];
  for (int k = 0; k < 3; k++)
    if (!Resolve(corners[k][0], positions, v[k]) || !Resolve(corners[k][1], texcoords, t[k]) ||
        !Resolve(corners[k][2], normals, n[k]))
      return text.Skip("a face index outside its list");
  GRPFACE* face = blocks->NewFace();
  if (!face)
    return text.Skip("no memory for a face");
  face->BorrowCorners(blocks->NewPoint(positions[v[0]]), blocks->NewPoint(positions[v[1]]),
                      blocks->NewPoint(positions[v[2]]));
  for (int k = 0; k < 3; k++)
  {
    face->BorrowPoint(GRPFACE_KIND_TEXCOORD, k, blocks->NewPoint(texcoords[t[k]]));
    face->BorrowPoint(GRPFACE_KIND_NORMAL, k, blocks->NewPoint(normals[n[k]]));
  }
  const GRPPOINT& normal = normals[n[0]];
  face->SetNormal(GRPVECTOR(normal.x, normal.y, normal.z));
  AppendFace(face);
}

void OBJSTATE::AppendFace(GRPFACE* face)
{
  // The list grows by doubling, not by its step.
  if (faces->size >= faces->capacity)
    faces->Resize(faces->capacity < 64 ? 64 : faces->capacity * 2);
  faces->Add(face);
}

void OBJSTATE::Finish()
{
  if (element && element->GetMesh())
    element->GetMesh()->BuildVertexArrays();
  element = nullptr;
  faces = nullptr;
  blocks = nullptr;
}

// One material of a library; lines after "newmtl" until the next.
void ReadMaterialLine(GRPMATERIAL* material, std::string_view word, KTEXTCURSOR& line, const GRPSTRING& objPath)
{
  GRPMATERIALATTRIBUTES* attributes = material->GetAttributes();
  float values[3];
  if (word == "Kd" || word == "Ka" || word == "Ks" || word == "Ke")
  {
    GRPFILE3DTEXT::ReadFloats(line, values, 3);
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
    GRPFILE3DTEXT::ReadFloats(line, values, 1);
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
    GRPSTRING file = GRPFILE3DOBJ::Beside(objPath, GRPFILE3DTEXT::NextWordText(line));
    std::unique_ptr<GRPIMAGE> image(GRPIMAGEMANAGER::GetInstance()->CreateImage(file.Get()));
    if (!image)
      return;
    GRPTEXTURE* texture = new (std::nothrow) GRPTEXTURE();
    if (!texture)
      return;
    if (!texture->CreateFromImage(image.get(), 0))
    {
      delete texture;
      return;
    }
    // The library owns it; the material borrows it.
    texture->SetName(file.Get());
    GRPMATERIALLIBRARY::GetInstance()->AddTexture(texture);
    material->AddTexture(texture);
  }
}
} // namespace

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

GRPOBJECT* GRPFILE3DOBJ::Load(const char16_t* file)
{
  GRPSTRING full(PATHMANAGER::GetInstance()->GetPath(u"graphics"));
  full.Add(file ? file : u"");
  GRPFILE3DTEXT text;
  if (!text.Read(full.Get(), SOURCE))
    return nullptr;
  return Parse(text, full);
}

GRPOBJECT* GRPFILE3DOBJ::LoadText(std::string_view bytes, const char16_t* objPath)
{
  GRPFILE3DTEXT text;
  text.SetText(bytes);
  return Parse(text, GRPSTRING(objPath ? objPath : u""));
}

GRPOBJECT* GRPFILE3DOBJ::Parse(GRPFILE3DTEXT& text, const GRPSTRING& objPath)
{
  if (!target)
    target = new GRPOBJECT();
  if (!target->GetRootNode())
    target->SetRootNode(target->CreateNode());
  element = nullptr;
  {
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
  text.ReportSkipped(SOURCE, objPath.Get());
  target->SetProgram(GRPSHADERLIBRARY::GetInstance()->FindProgram(u"Texture"));
  return target;
}

bool GRPFILE3DOBJ::LoadMaterials(const char16_t* library, const GRPSTRING& objPath)
{
  GRPSTRING file = Beside(objPath, GRPSTRING(library ? library : u""));
  GRPFILE3DTEXT text;
  if (!text.Read(file.Get(), MTLSOURCE))
    return false;
  ParseMaterials(text, objPath);
  return true;
}

bool GRPFILE3DOBJ::LoadMaterialsText(std::string_view bytes, const GRPSTRING& objPath)
{
  GRPFILE3DTEXT text;
  text.SetText(bytes);
  ParseMaterials(text, objPath);
  return true;
}

void GRPFILE3DOBJ::ParseMaterials(GRPFILE3DTEXT& text, const GRPSTRING& objPath)
{
  GRPMATERIAL* material = nullptr;
  KTEXTCURSOR line;
  while (text.NextLine(line))
  {
    std::string_view word = GRPFILE3DTEXT::NextWord(line);
    if (word == "newmtl")
    {
      material = new GRPMATERIAL();
      material->SetName(GRPFILE3DTEXT::NextWordText(line).Get());
      GRPMATERIALLIBRARY::GetInstance()->AddMaterial(material);
    }
    else if (material)
      ReadMaterialLine(material, word, line, objPath);
  }
  text.ReportSkipped(MTLSOURCE, objPath.Get());
}
