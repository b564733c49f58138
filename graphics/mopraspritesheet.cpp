/*
 * Turns one image and a grid into an animated quad. Create checks the description, loads the image
 * through the material library, files the sheet by image name and then applies the asked grid and
 * frame count over the defaults LoadImage set. UpdateFrame maps an animation time to a cell and
 * leaves a texture matrix, which the sprites made by CreateSprite copy when they draw. Texture and
 * material are borrowed from the library, and Notify drops either pointer when its object is
 * deleted.
 */
#include "graphics/mopraspritesheet.h"

#include <memory>

#include <new> // std::nothrow

#include "foundation/grpstring.h"
#include "foundation/klogsink.h"
#include "graphics/grpface.h"
#include "graphics/grpmaterial.h"
#include "graphics/grpmateriallibrary.h"
#include "graphics/grpmesh.h"
#include "graphics/grpnode.h"
#include "graphics/grpobserving.h"
#include "graphics/grpshaderlibrary.h"
#include "images/grpimage.h"
#include "images/grpimagemanager.h"
#include "platform/grpfactory.h"
#include "platform/moprafactory.h"

namespace MOPRA
{
//---------------------------------------------------------------- making

std::map<std::string, SPRITE::SHEET*>* SPRITE::SHEET::GetRegistry()
{
  // Allocated once and never deleted, so that a sheet destroyed during process exit still finds
  // the registry.
  static std::map<std::string, SHEET*>* registry = new std::map<std::string, SHEET*>();
  return registry;
}

void SPRITE::SHEET::DeleteRegistered()
{
  // Taken out first: each sheet's end then finds itself filed no more.
  std::map<std::string, SHEET*> going;
  going.swap(*GetRegistry());
  for (auto& entry : going)
    delete entry.second;
}

SPRITE::SHEET::~SHEET()
{
  if (!registered)
    return;
  std::map<std::string, SHEET*>* registry = GetRegistry();
  auto at = registry->find(registeredAs);
  // The name may by now stand for another sheet, so only an entry that points to this one is
  // removed.
  if (at != registry->end() && at->second == this)
    registry->erase(at);
}

SPRITE::SHEET* SPRITE::SHEET::Create(DESCRIPTION description)
{
  // The grid and frame arithmetic divides by all three.
  if (description.columns < 1 || description.rows < 1 || description.frames < 1)
  {
    KLOGSINK::Log("MOPRA::SPRITE::SHEET::Create", 4, "Sheet \"%s\" refused: %d columns, %d rows, %d frames",
                  description.image.c_str(), description.columns, description.rows, description.frames);
    return nullptr;
  }
  SHEET* sheet = new (std::nothrow) SHEET();
  if (!sheet)
    return nullptr;
  GRPSTRING file(description.image.c_str());
  if (!sheet->LoadImage(file.Get()))
  {
    // Nothing half-made is kept: no image, no sheet.
    KLOGSINK::Log("MOPRA::SPRITE::SHEET::Create", 4, "Sheet image \"%s\" could not be loaded",
                  description.image.c_str());
    // The sheet is not marked registered yet, so its destructor leaves alone an older sheet filed
    // under the same name.
    delete sheet;
    return nullptr;
  }
  sheet->registeredAs = description.image;
  sheet->registered = true;
  (*GetRegistry())[description.image] = sheet;
  // SetGrid resets the frame count to the whole grid, so the asked count must follow it: 4
  // columns, 2 rows and 6 frames give 8 first, then 6.
  sheet->SetGrid(description.columns, description.rows);
  sheet->SetFrameCount(description.frames);
  return sheet;
}

void SPRITE::SHEET::SetFrameCount(int32_t value)
{
  // On a 4 x 2 grid a count of 10 becomes 8. Before any grid is set there are 0 cells and the
  // value is stored uncut; a value below 1 is stored too, and UpdateFrame plays it as 1.
  int32_t cells = columns * rows;
  if (cells >= 1 && value > cells)
  {
    KLOGSINK::Log("MOPRA::SPRITE::SHEET::SetFrameCount", 4, "%d frames cut to the %d x %d grid", value, columns,
                  rows);
    value = cells;
  }
  frameCount = value;
}

bool SPRITE::SHEET::LoadImage(const char16_t* file)
{
  GRPMATERIALLIBRARY* library = GRPMATERIALLIBRARY::GetInstance();
  GRPSTRING path(*library->GetPath());
  path.Add(file ? file : u"");
  GRPIMAGE* image = GRPIMAGEMANAGER::GetInstance()->CreateImage(path.Get());
  if (!image)
    return false;
  imageTexture = Watched(library->TextureFromImage(image, file, file));
  if (imageTexture)
  {
    material = Watched(library->CreateMaterial(imageTexture->GetName()->Get()));
    if (material)
      material->AddLayer(0, this);
  }
  // By default a vertical strip of square frames, at least one.
  int32_t width = image->GetWidth(), height = image->GetHeight();
  // An image 64 wide and 256 high gives 4 rows; one 256 wide and 64 high gives 0, which SetGrid
  // raises to 1.
  int32_t strip = width > 0 ? height / width : 1;
  SetGrid(1, strip);
  delete image;
  program = GRPSHADERLIBRARY::GetProgram(u"TextureOperation");
  // Success depends on the texture alone: the material can be null in a loaded sheet.
  return imageTexture != nullptr;
}

void SPRITE::SHEET::EnsureImage(const char* file)
{
  // A texture already held is kept, whatever file name is passed.
  if (imageTexture)
    return;
  GRPSTRING name(file ? file : "");
  LoadImage(name.Get());
}

void SPRITE::SHEET::SetGrid(int32_t columnCount, int32_t rowCount)
{
  columns = columnCount >= 1 ? columnCount : 1;
  rows = rowCount >= 1 ? rowCount : 1;
  int32_t width = imageTexture ? (int32_t)imageTexture->GetWidth() : 0;
  int32_t height = imageTexture ? (int32_t)imageTexture->GetHeight() : 0;
  // Whole pixels only: an image 100 wide in 3 columns has frames 33 wide. Without an image texture
  // both sizes are 0.
  frameWidth = width / columns;
  frameHeight = height / rows;
  columnStep = 1.0f / (float)columns;
  rowStep = 1.0f / (float)rows;
  frameCount = columns * rows;
}

//---------------------------------------------------------------- frames

void SPRITE::SHEET::UpdateFrame(float time)
{
  // At least 1, so that the remainders below never divide by zero.
  int32_t n = frameCount >= 1 ? frameCount : 1;
  if (IsLooping())
  {
    SetRequestedTime(time);
    // The whole part of the time picks the frame: with 6 frames, time 7.9 shows frame 1.
    SetCurrentFrame((float)((int32_t)time % n));
  }
  else
  {
    float last = (float)(n - 1);
    // The update that reaches the last frame sets the finished flag; the next one, with the time
    // still at or past the end, clears it and keeps the matrix. The flag thus lasts for one
    // update.
    if (GetCurrentFrame() >= last && time >= last)
    {
      SetFinished(false);
      return;
    }
    SetRequestedTime(time);
    SetCurrentFrame((float)(int32_t)time);
    if (GetCurrentFrame() >= last)
    {
      SetCurrentFrame(last);
      if (n > 1 && !IsFinished())
        SetFinished(true);
    }
  }
  int32_t f = (int32_t)GetCurrentFrame() % n;
  // Cells count along the rows, and rows count down from v = 1. In a 4 x 2 grid frame 6 is column
  // 2, row 1: offset (0.5, 0.5), scale (0.25, 0.5).
  int32_t column = f % columns, row = f / columns;
  GRPMATRIX translation, scale;
  translation.BuildTranslationMatrix((float)column * columnStep, 1.0f - (float)row * rowStep, 1.0f);
  float sx = 1.0f / (float)columns, sy = 1.0f / (float)rows;
  scale.BuildScaleMatrix(mirrorX ? -sx : sx, mirrorY ? -sy : sy, 1.0f);
  textureMatrix.GetMultiplicationMatrix(translation, scale);
}

// Makes this sheet an observer of a library object, so that Notify can clear the pointer to it.
// Passes null through, so a failed creation needs no check of its own.
template <class T>
T* SPRITE::SHEET::Watched(T* made)
{
  // Not watched (memory refused): not used; the library keeps it.
  return made && GRPOBSERVING::Watch(this, made) ? made : nullptr;
}

bool SPRITE::SHEET::Notify(int event, GRPSUBJECT* subject)
{
  if (event != GRPSUBJECT_EVENT_DELETED)
    return true;
  // Once this is null, Bind returns false and EnsureImage loads again.
  if (subject == static_cast<GRPSUBJECT*>(imageTexture))
    imageTexture = nullptr;
  if (subject == static_cast<GRPSUBJECT*>(material))
    material = nullptr;
  return true;
}

bool SPRITE::SHEET::Bind(unsigned unit)
{
  return imageTexture ? imageTexture->Bind(unit) : false;
}

//---------------------------------------------------------------- the drawable

GRPMESH* SPRITE::SHEET::CreateQuadMesh(float w, float h)
{
  GRPFACTORY* factory = MOPRA::FACTORY::GetInstance()->GetGraphicsFactory();
  GRPMESH* mesh = factory ? factory->CreateMesh() : nullptr;
  if (!mesh)
    return nullptr;
  // Each corner is x, y, u, v. The triangles share the diagonal from (0, h) to (w, 0), and u and v
  // span 0 to 1 so that the texture matrix can narrow them to one cell.
  const float corners[2][3][4] = {{{0, h, 0, 1}, {w, 0, 1, 0}, {w, h, 1, 1}},
                                  {{0, h, 0, 1}, {0, 0, 0, 0}, {w, 0, 1, 0}}};
  KVECTOR<GRPFACE*> faces;
  // A refused face or point takes the mesh and the faces made along.
  try
  {
    for (int t = 0; t < 2; t++)
    {
      std::unique_ptr<GRPFACE> face(new GRPFACE());
      for (int k = 0; k < 3; k++)
      {
        const float* c = corners[t][k];
        face->AddVertex(new GRPPOINT(c[0], c[1], 0.0f));
        face->SetTextureCoordinate(k, new GRPPOINT(c[2], c[3], 0.0f));
        face->SetVertexNormal(k, new GRPPOINT(0.0f, 0.0f, 1.0f));
      }
      // The list takes the face over only when Add succeeds; otherwise the unique_ptr deletes it.
      if (faces.Add(face.get()))
        face.release();
    }
    mesh->SetFaces(faces);
  }
  catch (...)
  {
    faces.DeleteContents();
    delete mesh;
    throw;
  }
  faces.DeleteContents();
  // A quad whose arrays were refused draws nothing: none.
  if (mesh->GetIndexCount() == 0)
  {
    delete mesh;
    return nullptr;
  }
  return mesh;
}

SPRITE* SPRITE::SHEET::CreateSprite(float width, float height)
{
  // Null comes back only when the sprite itself is refused. Without memory for a node it is still
  // returned, with neither node nor material.
  SPRITE* sprite = new (std::nothrow) SPRITE(this);
  if (!sprite)
    return nullptr;
  sprite->SetMesh(CreateQuadMesh(width, height));
  GRPNODE* node = new (std::nothrow) GRPNODE();
  if (node)
  {
    node->UpdateGeometricTransform();
    node->SetPosition(0.0f, 0.0f, 0.0f);
    sprite->SetNode(node);
    node->SetMaterial(material);
    // One frame per 20 node updates.
    node->SetTextureAnimationStep(0.05f);
  }
  sprite->SetProgram(program);
  return sprite;
}
} // namespace MOPRA
