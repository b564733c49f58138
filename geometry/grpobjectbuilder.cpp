// Sections:
//   singleton and life
//   meshing: BuildElement, CreateSolidFromShape
//   fixed geometry: plane, cube, quad, rectangle
// The outline algorithms stand in their own files: grpobjectbuilderpredicates,
// grpobjectbuilderflattening, grpobjectbuilderholes, grpobjectbuilderroundedrectangles
// and grpobjectbuilderoutlines.
#include "geometry/grpobjectbuilder.h"

#include <atomic>
#include <memory> // unique_ptr
#include <mutex> // the instance is made once, whichever thread asks first
#include <new>   // std::nothrow

#include "foundation/klogsink.h"
#include "foundation/knomemory.h"
#include "geometry/grpfontmanager.h"
#include "geometry/grpmappingprojectioncubic.h"
#include "geometry/grpobjectbuilderalgorithmextrude.h"
#include "geometry/grpobjectbuilderalgorithmtriangulizationear.h"
#include "geometry/grpshape.h"
#include "graphics/grpelement.h"
#include "graphics/grpobjectlibrary.h"
#include "platform/grpfactory.h"
#include "platform/kmutex.h"
#include "platform/moprafactory.h"

namespace
{
std::atomic<GRPOBJECTBUILDER*> instance{nullptr};
std::mutex instanceMutex;

GRPFACTORY* Factory()
{
  return MOPRA::FACTORY::GetInstance()->GetGraphicsFactory();
}

// One corner of a fixed face: position, texture point.
struct CORNER
{
  float x, y, z, u, v;
};

struct FIXEDFACE
{
  CORNER corners[3];
  float normal[3];
};

// A face of the fixed tables, every normal point the face normal; null
// (nothing kept) when a point is refused.
GRPFACE* MakeFixedFace(const FIXEDFACE& source)
{
  std::unique_ptr<GRPFACE> face(new (std::nothrow) GRPFACE());
  if (!face)
    return nullptr;
  const float* n = source.normal;
  for (int k = 0; k < 3; k++)
  {
    const CORNER& c = source.corners[k];
    GRPPOINT* position = new (std::nothrow) GRPPOINT(c.x, c.y, c.z);
    face->AddVertex(position);
    GRPPOINT* texture = new (std::nothrow) GRPPOINT(c.u, c.v, 0.0f);
    face->SetTextureCoordinate(k, texture);
    GRPPOINT* normal = new (std::nothrow) GRPPOINT(n[0], n[1], n[2]);
    face->SetVertexNormal(k, normal);
    if (!position || !texture || !normal)
      return nullptr;
  }
  face->SetNormal(GRPVECTOR(n[0], n[1], n[2]));
  return face.release();
}

// Hands the table's faces to the mesh (which keeps copies): every one, or
// false (std::bad_alloc passes on) and the mesh as it was.
bool SetFixedFaces(GRPMESH* mesh, const FIXEDFACE* table, int count)
{
  KVECTOR<GRPFACE*> faces;
  faces.Reserve((uint32_t)count);
  bool done = true;
  try
  {
    for (int i = 0; i < count && done; i++)
    {
      GRPFACE* face = MakeFixedFace(table[i]);
      done = face != nullptr;
      if (face)
        faces.Add(face);
    }
    done = done && mesh->SetFaces(faces) && mesh->GetVertexCount() > 0;
  }
  catch (...)
  {
    faces.DeleteContents();
    throw;
  }
  faces.DeleteContents();
  return done;
}

// The table's faces on the mesh, or false with one line.
bool FixFaces(GRPMESH* mesh, const FIXEDFACE* table, int count, const char* shape)
{
  if (mesh && KNOMEMORY::Run([&] { return SetFixedFaces(mesh, table, count); }, [] { return false; }))
    return true;
  KLOGSINK::Log("GRPOBJECTBUILDER", 4, "no memory for the faces of a %s", shape);
  return false;
}

const FIXEDFACE CUBE[12] = {
  {{{-0.5f, 0.5f, 0.5f, 0, 0}, {0.5f, 0.5f, 0.5f, 1, 0}, {-0.5f, 0.5f, -0.5f, 0, 1}}, {0, 1, 0}},
  {{{0.5f, 0.5f, 0.5f, 1, 0}, {0.5f, 0.5f, -0.5f, 1, 1}, {-0.5f, 0.5f, -0.5f, 0, 1}}, {0, 1, 0}},
  {{{-0.5f, 0.5f, -0.5f, 1, 1}, {0.5f, 0.5f, -0.5f, 0, 1}, {-0.5f, -0.5f, -0.5f, 1, 0}}, {0, 0, -1}},
  {{{0.5f, 0.5f, -0.5f, 0, 1}, {0.5f, -0.5f, -0.5f, 0, 0}, {-0.5f, -0.5f, -0.5f, 1, 0}}, {0, 0, -1}},
  {{{-0.5f, 0.5f, 0.5f, 0, 1}, {-0.5f, -0.5f, 0.5f, 0, 0}, {0.5f, 0.5f, 0.5f, 1, 1}}, {0, 0, 1}},
  {{{0.5f, 0.5f, 0.5f, 1, 1}, {-0.5f, -0.5f, 0.5f, 0, 0}, {0.5f, -0.5f, 0.5f, 1, 0}}, {0, 0, 1}},
  {{{0.5f, 0.5f, 0.5f, 0, 1}, {0.5f, -0.5f, -0.5f, 1, 0}, {0.5f, 0.5f, -0.5f, 1, 1}}, {1, 0, 0}},
  {{{0.5f, 0.5f, 0.5f, 0, 1}, {0.5f, -0.5f, 0.5f, 0, 0}, {0.5f, -0.5f, -0.5f, 1, 0}}, {1, 0, 0}},
  {{{-0.5f, 0.5f, 0.5f, 0, 1}, {-0.5f, 0.5f, -0.5f, 1, 1}, {-0.5f, -0.5f, -0.5f, 1, 0}}, {-1, 0, 0}},
  {{{-0.5f, 0.5f, 0.5f, 0, 1}, {-0.5f, -0.5f, -0.5f, 1, 0}, {-0.5f, -0.5f, 0.5f, 0, 0}}, {-1, 0, 0}},
  {{{-0.5f, -0.5f, -0.5f, 1, 1}, {0.5f, -0.5f, -0.5f, 0, 1}, {-0.5f, -0.5f, 0.5f, 1, 0}}, {0, -1, 0}},
  {{{0.5f, -0.5f, 0.5f, 0, 0}, {-0.5f, -0.5f, 0.5f, 1, 0}, {0.5f, -0.5f, -0.5f, 0, 1}}, {0, -1, 0}},
};

// The library's cube, made and handed to it the first time; refused,
// std::bad_alloc and the library as it was.
GRPMESH* LibraryCube()
{
  GRPOBJECTLIBRARY* library = GRPOBJECTLIBRARY::GetInstance();
  GRPMESH* cube = library->GetMesh(GRPOBJECTBUILDER_CUBE);
  if (cube)
    return cube;
  GRPFACTORY* factory = Factory();
  if (!factory)
    return nullptr;
  std::unique_ptr<GRPMESH> made(factory->CreateMesh());
  if (!made || !SetFixedFaces(made.get(), CUBE, 12) || !library->AddMesh(GRPOBJECTBUILDER_CUBE, made.get()))
    throw std::bad_alloc();
  return made.release();
}
} // namespace

//---------------------------------------------------------------- singleton and life

GRPOBJECTBUILDER* GRPOBJECTBUILDER::GetInstance()
{
  GRPOBJECTBUILDER* made = instance.load(std::memory_order_acquire);
  if (made)
    return made;
  std::lock_guard<std::mutex> lock(instanceMutex);
  made = instance.load(std::memory_order_relaxed);
  if (made)
    return made;
  made = KNOMEMORY::Run([] { return new GRPOBJECTBUILDER(); }, [] { return (GRPOBJECTBUILDER*)nullptr; });
  if (!made)
    KLOGSINK::Log("GRPOBJECTBUILDER::GetInstance", 4, "no memory for the object builder");
  instance.store(made, std::memory_order_release);
  return made;
}

void GRPOBJECTBUILDER::DelInstance()
{
  // Deleted outside the instance lock: a font that goes tells its texts,
  // which take their own lock, and a text's rebuild asks for the instance
  // under that lock.
  GRPOBJECTBUILDER* going = nullptr;
  {
    std::lock_guard<std::mutex> lock(instanceMutex);
    going = instance.exchange(nullptr);
  }
  delete going;
}

GRPOBJECTBUILDER::GRPOBJECTBUILDER()
{
  // The mutex is made last: a font manager refused its memory
  // (std::bad_alloc) leaves none behind.
  std::unique_ptr<GRPFONTMANAGER> fonts(new (std::nothrow) GRPFONTMANAGER());
  mutex = MOPRA::FACTORY::GetInstance()->CreateMutex();
  if (!mutex)
    throw std::bad_alloc();
  fontManager = fonts.release();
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

//---------------------------------------------------------------- meshing

GRPELEMENT* GRPOBJECTBUILDER::CreateElementWithMesh()
{
  GRPFACTORY* factory = Factory();
  GRPELEMENT* element = factory ? factory->CreateElement() : nullptr;
  if (!element)
    return nullptr;
  GRPMESH* mesh = factory->CreateMesh();
  if (mesh)
    element->SetMesh(mesh);
  return element;
}

GRPELEMENT* GRPOBJECTBUILDER::BuildElement(GRPSHAPE* shape, ALGORITHM* algorithm)
{
  if (mutex)
    mutex->Lock();
  GRPELEMENT* element = CreateElementWithMesh();
  bool failed = !element;
  if (element && algorithm && shape && shape->size && shape->data[0]->GetCount())
  {
    for (uint32_t i = shape->size; i-- > 0 && !failed;)
    {
      // Each contour alone, as a copy with curve steps 1.
      GRPSHAPE single;
      GRPSPLINE* contour = new (std::nothrow) GRPSPLINE();
      failed = !contour;
      if (failed)
        break;
      contour->AppendPoints(shape->data[i]);
      single.AddSpline(contour);
      // The algorithms answer null only when a request was refused.
      GRPMESH* mesh = algorithm->Build(&single);
      failed = !mesh || algorithm->WasRefused() || (mesh->GetFaces()->size && !mesh->BuildVertexArrays()) ||
               !element->MergeMesh(mesh);
      delete mesh;
    }
  }
  if (failed)
  {
    KLOGSINK::Log("GRPOBJECTBUILDER::BuildElement", 4, "no memory for the mesh");
    delete element;
    element = nullptr;
  }
  if (mutex)
    mutex->Unlock();
  return element;
}

GRPELEMENT* GRPOBJECTBUILDER::CreateSolidFromShape(GRPSHAPE* shape, float depth)
{
  if (!shape)
    return nullptr;
  if (!shape->size)
    return CreateElementWithMesh();
  // Built with this builder's own algorithms: a second builder would release
  // the process-wide object library when it goes.
  GRPOBJECTBUILDERALGORITHMTRIANGULIZATIONEAR triangulator(this);
  GRPOBJECTBUILDERALGORITHMEXTRUDE extrusion(this);
  GRPELEMENT* result = CreateElementWithMesh();
  if (!result)
    return nullptr;
  GRPSHAPE* merged = MergeHoles(shape);
  shape->NormalizeOrientation();
  if (merged)
    merged->NormalizeOrientation();

  triangulator.normal = GRPVECTOR(0.0f, 0.0f, 1.0f);
  triangulator.depthOffset = 0.0f;
  GRPELEMENT* front = merged ? BuildElement(merged, &triangulator) : nullptr;
  GRPELEMENT* sides = nullptr;
  if (depth != 0.0f)
  {
    extrusion.depth = -depth;
    extrusion.layers = 1;
    sides = BuildElement(shape, &extrusion);
  }
  triangulator.normal = GRPVECTOR(0.0f, 0.0f, -1.0f);
  triangulator.depthOffset = -depth;
  GRPELEMENT* back = merged ? BuildElement(merged, &triangulator) : nullptr;

  GRPELEMENT* parts[3] = {front, back, sides};
  for (GRPELEMENT* part : parts)
    if (part)
      result->Merge(part);
  result->BuildMesh();
  result->SetRenderMode(4);
  GRPMAPPINGPROJECTIONCUBIC projection;
  projection.Apply(result);
  for (GRPELEMENT* part : parts)
    delete part;
  delete merged;
  return result;
}

//---------------------------------------------------------------- fixed geometry

GRPELEMENT* GRPOBJECTBUILDER::CreatePlane(int32_t type, bool backSide)
{
  return GRPELEMENT::CreatePlane(type, backSide);
}

GRPMESH* GRPOBJECTBUILDER::CreateCube()
{
  // Made once and kept by the library: whole, or null with one line.
  return KNOMEMORY::Logged([] { return LibraryCube(); }, (GRPMESH*)nullptr, "GRPOBJECTBUILDER", 4,
                           "no memory for the cube");
}

GRPELEMENT* GRPOBJECTBUILDER::CreateQuad()
{
  GRPELEMENT* element = CreateElementWithMesh();
  if (!element)
    return nullptr;
  element->SetPriority(400);
  GRPMESH* mesh = element->GetMesh();
  if (!mesh)
    return element;
  struct QUADFACE
  {
    CORNER corners[3];
    int32_t indices[3];
    float normalZ;
  };
  const QUADFACE quad[2] = {
    {{{-1, -1, 0, 0, 0}, {1, -1, 0, 1, 0}, {1, 1, 0, 1, 1}}, {0, 1, 2}, -1.0f},
    {{{-1, -1, 0, 0, 0}, {1, 1, 0, 1, 1}, {-1, 1, 0, 0, 1}}, {0, 2, 3}, 1.0f},
  };
  for (const QUADFACE& q : quad)
  {
    GRPFACE* face = new (std::nothrow) GRPFACE();
    if (!face)
      continue;
    for (int k = 0; k < 3; k++)
    {
      const CORNER& c = q.corners[k];
      face->AddVertex(new (std::nothrow) GRPPOINT(c.x, c.y, c.z));
      face->SetTextureCoordinate(k, new (std::nothrow) GRPPOINT(c.u, c.v, 0.0f));
      face->SetCornerIndex(k, q.indices[k]);
    }
    face->SetNormal(GRPVECTOR(0.0f, 0.0f, q.normalZ));
    mesh->GetFaces()->Add(face);
  }
  mesh->BuildVertexArrays();
  mesh->BuildWithIndexedTextureCoordinates();
  return element;
}

void GRPOBJECTBUILDER::CheckVertices(GRPELEMENT* element)
{
  GRPMESH* mesh = element ? element->GetMesh() : nullptr;
  if (!mesh || !mesh->GetVertexData())
    return;
  // Forms every pair of distinct vertex positions; keeps nothing.
  int32_t n = mesh->GetVertexCount();
  const float* v = mesh->GetVertexData();
  for (int32_t i = 0; i < n; i++)
    for (int32_t j = i + 1; j < n; j++)
    {
      GRPPOINT a(v[i * GRPMESH_VERTEX_FLOATS], v[i * GRPMESH_VERTEX_FLOATS + 1], v[i * GRPMESH_VERTEX_FLOATS + 2]);
      GRPPOINT b(v[j * GRPMESH_VERTEX_FLOATS], v[j * GRPMESH_VERTEX_FLOATS + 1], v[j * GRPMESH_VERTEX_FLOATS + 2]);
      (void)a;
      (void)b;
    }
}

GRPELEMENT* GRPOBJECTBUILDER::CreateEmpty(int32_t, int32_t)
{
  return nullptr;
}

GRPELEMENT* GRPOBJECTBUILDER::CreateRectangle(float w, float h, float su, float sv, float ou, float ov)
{
  // Whole, or null with one line.
  GRPELEMENT* element = CreateElementWithMesh();
  const FIXEDFACE faces[2] = {
    {{{0, h, 0, ou, sv + ov}, {w, 0, 0, su + ou, ov}, {w, h, 0, su + ou, sv + ov}}, {0, 0, 1}},
    {{{0, h, 0, ou, sv + ov}, {0, 0, 0, ou, ov}, {w, 0, 0, su + ou, ov}}, {0, 0, 1}},
  };
  if (!element || !FixFaces(element->GetMesh(), faces, 2, "rectangle"))
  {
    if (!element)
      KLOGSINK::Log("GRPOBJECTBUILDER", 4, "no memory for a rectangle");
    delete element;
    return nullptr;
  }
  return element;
}
