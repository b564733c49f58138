#include "geometry/grpobjectbuilder.h"

#include <new> // std::nothrow

#include "geometry/grpface.h"
#include "geometry/grpfontmanager.h"
#include "geometry/grpmesh.h"
#include "graphics/grpelement.h"
#include "graphics/grpobjectlibrary.h"
#include "platform/grpfactory.h"
#include "platform/moprafactory.h"

namespace
{
GRPOBJECTBUILDER* instance = nullptr;

// One face of a fixed shape: three corners (position, texture point) and
// the normal of all three.
struct FACEROW
{
  float corners[3][5];
  float normal[3];
};

// Front faces, then back faces, of the three plane orientations.
const FACEROW planeXY[4] = {
  {{{-1, 1, 0, 0, 1}, {-1, -1, 0, 0, 0}, {1, 1, 0, 1, 1}}, {0, 0, 1}},
  {{{1, 1, 0, 1, 1}, {-1, -1, 0, 0, 0}, {1, -1, 0, 1, 0}}, {0, 0, 1}},
  {{{-1, 1, 0, 1, 1}, {1, 1, 0, 0, 1}, {-1, -1, 0, 1, 0}}, {0, 0, -1}},
  {{{1, 1, 0, 0, 1}, {1, -1, 0, 0, 0}, {-1, -1, 0, 1, 0}}, {0, 0, -1}},
};
const FACEROW planeYZ[4] = {
  {{{0, 1, 1, 1, 1}, {0, 1, -1, 0, 1}, {0, -1, -1, 0, 0}}, {-1, 0, 0}},
  {{{0, 1, 1, 1, 1}, {0, -1, -1, 0, 0}, {0, -1, 1, 1, 0}}, {-1, 0, 0}},
  {{{0, 1, 1, 0, 1}, {0, -1, -1, 1, 0}, {0, 1, -1, 1, 1}}, {1, 0, 0}},
  {{{0, 1, 1, 0, 1}, {0, -1, 1, 0, 0}, {0, -1, -1, 1, 0}}, {1, 0, 0}},
};
const FACEROW planeXZ[4] = {
  {{{-1, 0, 1, 0, 0}, {1, 0, 1, 1, 0}, {-1, 0, -1, 0, 1}}, {0, 1, 0}},
  {{{1, 0, 1, 1, 0}, {1, 0, -1, 1, 1}, {-1, 0, -1, 0, 1}}, {0, 1, 0}},
  {{{-1, 0, -1, 1, 1}, {1, 0, -1, 0, 1}, {-1, 0, 1, 1, 0}}, {0, -1, 0}},
  {{{1, 0, 1, 0, 0}, {-1, 0, 1, 1, 0}, {1, 0, -1, 0, 1}}, {0, -1, 0}},
};

GRPFACE* MakeFace(const FACEROW& row)
{
  GRPFACE* face = new (std::nothrow) GRPFACE();
  if (!face)
    return nullptr;
  for (int c = 0; c < 3; c++)
  {
    const float* corner = row.corners[c];
    face->AddVertex(new (std::nothrow) GRPPOINT(corner[0], corner[1], corner[2]));
    face->SetTextureCoordinate(c, new (std::nothrow) GRPPOINT(corner[3], corner[4], 0.0f));
    face->SetVertexNormal(c, new (std::nothrow) GRPPOINT(row.normal[0], row.normal[1], row.normal[2]));
  }
  face->SetNormal(GRPVECTOR(row.normal[0], row.normal[1], row.normal[2]));
  return face;
}
} // namespace

GRPOBJECTBUILDER* GRPOBJECTBUILDER::GetInstance()
{
  if (!instance)
    instance = new (std::nothrow) GRPOBJECTBUILDER();
  return instance;
}

void GRPOBJECTBUILDER::DelInstance()
{
  delete instance;
  instance = nullptr;
}

GRPOBJECTBUILDER::GRPOBJECTBUILDER()
{
  mutex = MOPRA::FACTORY::GetInstance()->CreateMutex();
  fontManager = new (std::nothrow) GRPFONTMANAGER();
}

GRPOBJECTBUILDER::~GRPOBJECTBUILDER()
{
  delete fontManager;
  fontManager = nullptr;
  elements.DeleteContents();
  // The library caches the builder's meshes (the unit cube).
  GRPOBJECTLIBRARY::DelInstance();
  delete mutex;
  mutex = nullptr;
}

void GRPOBJECTBUILDER::Init()
{
  delete mutex;
  mutex = MOPRA::FACTORY::GetInstance()->CreateMutex();
  if (!fontManager)
    fontManager = new (std::nothrow) GRPFONTMANAGER();
}

GRPFONTMANAGER* GRPOBJECTBUILDER::GetFontManagerCreate()
{
  if (!fontManager)
    fontManager = new (std::nothrow) GRPFONTMANAGER();
  return fontManager;
}

GRPELEMENT* GRPOBJECTBUILDER::CreatePlane(int32_t type, bool backSide)
{
  GRPFACTORY* factory = MOPRA::FACTORY::GetInstance()->GetGraphicsFactory();
  GRPELEMENT* element = factory ? factory->CreateElement() : nullptr;
  if (!element)
    return nullptr;
  GRPMESH* mesh = factory->CreateMesh();
  if (!mesh)
    return element;
  element->SetMesh(mesh);
  const FACEROW* rows = type == GRPOBJECTBUILDER_PLANE_XY ? planeXY
                        : type == GRPOBJECTBUILDER_PLANE_YZ ? planeYZ
                                                            : planeXZ;
  KVECTOR<GRPFACE*> faces;
  int count = backSide ? 4 : 2;
  for (int i = 0; i < count; i++)
  {
    GRPFACE* face = MakeFace(rows[i]);
    if (face)
      faces.Add(face);
  }
  mesh->SetFaces(faces);
  faces.DeleteContents();
  return element;
}
