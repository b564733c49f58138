/*
 * Groups nodes, drawable parts, cameras and lights under one root node and animates, draws, copies
 * and hit-tests them together. Update advances the player and then builds the matrices; Draw and
 * the tests work from what was last built, so Update comes first. Point and segment tests go into
 * the object's space through a cached inverse of the root's matrix. A process-wide list with an
 * index beside it tracks registered objects, and registering is a step separate from constructing.
 */
#include "entity/mopraobject.h"

#include <algorithm> // find
#include <cmath>
#include <cstring> // memcmp
#include <iterator> // prev
#include <list>
#include <memory> // unique_ptr
#include <new>    // bad_alloc
#include <unordered_map>

#include "entity/mopraanimationset.h"
#include "entity/mopracamera.h"
#include "entity/mopraentity.h"
#include "entity/mopralight.h"
#include "entity/mopramesh.h"
#include "entity/mopramodel.h"
#include "entity/mopranodenames.h"
#include "entity/mopraskin.h"
#include "graphics/mopraprogram.h"
#include "graphics/mopraprogramlibrary.h"

namespace MOPRA
{
namespace
{
// The registered objects in the order registered, and the first entry of
// each with its number of entries: an object leaves without a walk.
struct REGISTRATION
{
  std::list<OBJECT*>::iterator first;
  uint32_t entries;
};
using REGISTRATIONS = std::unordered_map<OBJECT*, REGISTRATION>;
std::list<OBJECT*> registry;
REGISTRATIONS registrations;

// Asks for no memory.
void DropFirstEntry(REGISTRATIONS::iterator found)
{
  // Further entries of the object lie behind its first, so the search starts at next. With A, B, A
  // listed, dropping A leaves B, A and moves first to the last place.
  REGISTRATION& registration = found->second;
  const auto next = registry.erase(registration.first);
  if (--registration.entries == 0)
    registrations.erase(found);
  else
    registration.first = std::find(next, registry.end(), found->first);
}

// A box starts with low and high for x, y and z in turn; from here on come three sizes, then three
// centre coordinates at 9 and three half sizes at 12.
const int SIZE = 6;
const int CENTRE = 9;
const int HALF = 12;

// Centre and half size of an oriented box, and its three unit axes.
struct ORIENTEDBOX
{
  float centre[3];
  float axis[3][3];
  float extent[3];

  ORIENTEDBOX(const float* box, const GRPMATRIX& m)
  {
    GRPVECTOR c = m.Transform(box[CENTRE], box[CENTRE + 1], box[CENTRE + 2], 1.0f);
    centre[0] = c.x;
    centre[1] = c.y;
    centre[2] = c.z;
    for (int i = 0; i < 3; i++)
    {
      GRPVECTOR a = m.Transform(i == 0 ? 1.0f : 0.0f, i == 1 ? 1.0f : 0.0f, i == 2 ? 1.0f : 0.0f, 0.0f);
      float length = std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z);
      if (length <= 1e-5f)
        length = 1.0f;
      axis[i][0] = a.x / length;
      axis[i][1] = a.y / length;
      axis[i][2] = a.z / length;
      extent[i] = box[HALF + i];
    }
  }
};
} // namespace

OBJECT::OBJECT()
{
  rootNode.SetName("root");
}

OBJECT::~OBJECT()
{
  // The scenes that hold the object let go of it and its cameras.
  subject.Notify(GRPSUBJECT_EVENT_DELETED);
  player.SetAnimations(nullptr);
  // Cameras read with a model belong to it; so do its lights until a scene
  // takes them.
  cameras.DeleteContents();
  lights.DeleteContents();
}

OBJECT* OBJECT::Create()
{
  // Refused its entry (std::bad_alloc), the object goes.
  std::unique_ptr<OBJECT> made(new OBJECT());
  Register(made.get());
  return made.release();
}

OBJECT* OBJECT::Register(OBJECT* object)
{
  // Listed and indexed, or neither (std::bad_alloc).
  registry.push_back(object);
  try
  {
    // A first registration inserts a record with 0 entries and raises it to 1. A repeated one
    // finds the old record, leaves its first iterator alone and only raises the count.
    registrations.emplace(object, REGISTRATION{std::prev(registry.end()), 0}).first->second.entries++;
  }
  catch (const std::bad_alloc&)
  {
    registry.pop_back();
    throw;
  }
  return object;
}

void OBJECT::Unregister(OBJECT* object)
{
  // Asks for no memory: an object refused its load goes this way.
  const auto found = registrations.find(object);
  if (found != registrations.end())
    DropFirstEntry(found);
}

void OBJECT::DeleteEach(KVECTOR<OBJECT*>& objects)
{
  // The lookup is repeated after each drop, because dropping the last entry erases the record the
  // iterator pointed to.
  for (uint32_t i = 0; i < objects.size; i++)
    for (auto found = registrations.find(objects.data[i]); found != registrations.end();
         found = registrations.find(objects.data[i]))
      DropFirstEntry(found);
  objects.DeleteContents();
}

void OBJECT::DeleteAll()
{
  std::list<OBJECT*> held;
  // The registry is emptied before the first delete, so an Unregister call during destruction
  // finds nothing and leaves the walked list alone.
  held.swap(registry);
  registrations.clear();
  for (OBJECT* object : held)
  {
    if (!object)
      continue;
    if (!object->fileName.empty())
      MODEL::RemoveFromCache(object->fileName);
    delete object;
  }
}

uint32_t OBJECT::GetRegisteredCount()
{
  return (uint32_t)registry.size();
}

//--- shape factories

OBJECT* OBJECT::CreateShape(const std::string& shape, MESH* mesh, PROGRAM* program, MATERIAL* material,
                            bool attached)
{
  // The result is not registered; of the shapes below, only CreateCube passes it to Register. An
  // unattached part gets a node without a parent, so moving the root does not move it.
  OBJECT* object = new OBJECT();
  object->name = shape;
  ENTITY* part = ENTITY::Create();
  part->SetName(shape);
  part->SetMesh(mesh);
  part->SetProgram(program);
  part->SetMaterial(material);
  part->CreateNode();
  if (attached)
    part->GetNode()->SetParent(&object->rootNode);
  object->parts.Add(part);
  return object;
}

OBJECT* OBJECT::CreateBoundingBox(const float* box)
{
  return CreateShape("boundingbox", MESH::RegisterUnnamed(MESH::CreateBoundingBox(box)),
                     PROGRAMLIBRARY::GetProgram("basic"), nullptr, false);
}

OBJECT* OBJECT::CreateCube(MATERIAL* material)
{
  return Register(CreateShape("cube", MESH::CreateBox(false), ENTITY::GetDefaultProgram(), material, true));
}

OBJECT* OBJECT::CreateCylinder(uint32_t slices, uint32_t stacks, MATERIAL* material)
{
  return CreateShape("cylinder", MESH::CreateCylinder(slices, stacks, 0.0f), ENTITY::GetDefaultProgram(),
                     material, false);
}

OBJECT* OBJECT::CreateLine(GRPVECTOR end)
{
  return CreateShape("line", MESH::RegisterUnnamed(MESH::CreateLine(end.x, end.y, end.z)),
                     PROGRAMLIBRARY::GetProgram("basic"), nullptr, true);
}

OBJECT* OBJECT::CreatePlane(float uRepeat, float vRepeat, MATERIAL* material)
{
  return CreateShape("plane", MESH::GetPlane(uRepeat, vRepeat), ENTITY::GetDefaultProgram(), material, false);
}

OBJECT* OBJECT::CreateScreenPlane(MATERIAL* material)
{
  return CreateShape("screenplane", MESH::GetScreenPlane(), ENTITY::GetDefaultProgram(), material, false);
}

OBJECT* OBJECT::CreateSphere(uint32_t sectors, uint32_t rings, float radius, MATERIAL* material)
{
  return CreateShape("sphere", MESH::GetSphere(sectors, rings, radius), ENTITY::GetDefaultProgram(), material,
                     false);
}

OBJECT* OBJECT::CreateText(const std::string& text, int32_t style)
{
  const std::string key = "text::" + text;
  MESH* mesh = MESH::FindMesh(key);
  // Text "Hi" is looked up as "text::Hi", whatever the style. When no mesh is found, a style other
  // than 0 or 1 leaves the part with a null mesh.
  if (!mesh && (style == 0 || style == 1))
  {
    mesh = MESH::CreateTextMesh(text);
    mesh->SetName(key);
    MESH::RegisterMesh(mesh);
  }
  return CreateShape("text", mesh, PROGRAMLIBRARY::GetProgram("basic"), nullptr, false);
}

OBJECT* OBJECT::CreateTextFromChars(const char* text, int32_t style)
{
  return CreateText(text ? text : "", style);
}

//--- parts and nodes

ENTITY* OBJECT::AddEntity(ENTITY* part)
{
  if (!part)
    return nullptr;
  // A part that brings its own node keeps that node's parent; only a node made here is hung under
  // the root.
  if (!part->GetNode())
  {
    part->CreateNode();
    part->GetNode()->SetParent(&rootNode);
  }
  parts.Add(part);
  return part;
}

NODE* OBJECT::FindNode(const std::string& text)
{
  // Index 0 means either a match at 0 or no match, so the name is compared again; the size test
  // covers an empty list.
  int32_t index = FindNodeIndex(text);
  if (index < (int32_t)nodes.size && nodes.data[index] && nodes.data[index]->GetName() == text)
    return nodes.data[index];
  return nullptr;
}

int32_t OBJECT::FindNodeIndex(const std::string& text)
{
  for (uint32_t i = 0; i < nodes.size; i++)
    if (nodes.data[i] && nodes.data[i]->GetName() == text)
      return (int32_t)i;
  return 0;
}

ENTITY* OBJECT::FindEntity(const std::string& text)
{
  for (uint32_t i = 0; i < parts.size; i++)
    if (parts.data[i] && parts.data[i]->GetName() == text)
      return parts.data[i];
  return nullptr;
}

void OBJECT::SetProgram(PROGRAM* program)
{
  for (uint32_t i = 0; i < parts.size; i++)
    if (parts.data[i])
      parts.data[i]->SetProgram(program);
}

//--- frame

void OBJECT::Update()
{
  // The player goes first, so what it changes in the nodes enters this frame's matrices. The
  // root's local matrix follows, because children read it as the world matrix of a parentless
  // root.
  player.Advance(this);
  rootNode.UpdateLocalMatrix();
  // Each node's world matrix once, after its parent's; the parts' nodes
  // join the same round. With no camera to place between the two, the
  // nodes listed after their parents take both matrices in one visit, and
  // the parts listed in the same order their update right after their node
  // (which opens no new round: the node has not moved since).
  uint32_t worldPass = NODE::BeginWorldPass();
  uint32_t updated = 0;
  auto made = [this, &updated, &worldPass](const NODE* node)
  { ENTITY::UpdatePlacedBy(node, parts, updated, worldPass); };
  // If node 6 of ten has its parent at 8, the visit stops and returns 6; nodes 6 to 9 then get
  // local matrices first and world ones after. With cameras the whole list goes that way.
  const uint32_t visited = cameras.size ? 0 : NODE::UpdateParentsFirst(nodes, worldPass, &rootNode, made);
  NODE::UpdateLocalMatrices(nodes, visited);
  for (uint32_t i = 0; i < cameras.size; i++)
    if (cameras.data[i])
      cameras.data[i]->Update();
  NODE::UpdateWorldMatrices(nodes, visited, worldPass);
  ENTITY::UpdateAllInFrame(parts, worldPass, updated);
  rootNode.UpdateWorldMatrix();
}

void OBJECT::Draw()
{
  if (!visible)
    return;
  for (uint32_t i = 0; i < parts.size; i++)
  {
    ENTITY* part = parts.data[i];
    if (!part)
      continue;
    // The program is put in use ahead of the camera uniforms, skin and draw. The uniforms are set
    // again for each part, since the parts' programs can differ.
    if (part->GetProgram())
      part->GetProgram()->Use();
    PROGRAM::SetCameraUniforms(CAMERA::GetCurrent());
    if (part->GetSkin())
      part->GetSkin()->Upload();
    part->Draw();
  }
}

void OBJECT::UpdateBoundingBox()
{
  bool first = true;
  for (uint32_t i = 0; i < parts.size; i++)
  {
    ENTITY* part = parts.data[i];
    if (!part || !part->GetMesh())
      continue;
    part->GetMesh()->UpdateBoundingBox();
    const float* mesh = part->GetMesh()->GetBoundingBox();
    // The first part with a mesh seeds the box with its own bounds; later ones widen it, shifted
    // by their node's position without rotation or scale. A range of -1 to 1, then another at x =
    // 3, give -1 to 4.
    GRPVECTOR shift = (first || !part->GetNode()) ? GRPVECTOR(0, 0, 0) : part->GetNode()->GetPosition();
    const float offset[3] = {shift.x, shift.y, shift.z};
    for (int axis = 0; axis < 3; axis++)
    {
      float low = mesh[2 * axis] + offset[axis];
      float high = mesh[2 * axis + 1] + offset[axis];
      boundingBox[2 * axis] = first ? low : std::fmin(boundingBox[2 * axis], low);
      boundingBox[2 * axis + 1] = first ? high : std::fmax(boundingBox[2 * axis + 1], high);
    }
    first = false;
  }
  if (first)
    return;
  for (int axis = 0; axis < 3; axis++)
  {
    boundingBox[SIZE + axis] = boundingBox[2 * axis + 1] - boundingBox[2 * axis];
    boundingBox[CENTRE + axis] = (boundingBox[2 * axis] + boundingBox[2 * axis + 1]) * 0.5f;
    boundingBox[HALF + axis] = boundingBox[SIZE + axis] * 0.5f;
  }
}

OBJECT* OBJECT::Clone()
{
  OBJECT* copy = new OBJECT();
  copy->rootNode.CopyTransform(&rootNode);
  copy->rootNode.SetName(rootNode.GetName());
  for (int i = 0; i < BOX_FLOATS; i++)
    copy->hitBox[i] = hitBox[i];
  for (uint32_t i = 0; i < nodes.size; i++)
  {
    // A node is made even for a null entry, so that index i means the same place in both lists,
    // which the parent loop below relies on.
    NODE* node = NODE::Create();
    if (nodes.data[i])
    {
      node->CopyTransform(nodes.data[i]);
      node->SetName(nodes.data[i]->GetName());
    }
    copy->nodes.Add(node);
  }
  // Parents are found by name among the copy's nodes.
  const NODENAMES named(copy->nodes);
  for (uint32_t i = 0; i < nodes.size; i++)
  {
    NODE* parent = nodes.data[i] ? nodes.data[i]->GetParent() : nullptr;
    if (!parent)
      continue;
    NODE* target = copy->nodes.data[i];
    // A parent missing from the list leaves the node without one, whereas the parts below fall
    // back to the copy's root. With equal names the first node is taken.
    target->SetParent(parent == &rootNode ? &copy->rootNode : named.Find(parent->GetName()));
  }
  for (uint32_t i = 0; i < parts.size; i++)
  {
    if (!parts.data[i])
      continue;
    ENTITY* part = parts.data[i]->Clone();
    NODE* parent = parts.data[i]->GetNode() ? parts.data[i]->GetNode()->GetParent() : nullptr;
    if (part->GetNode() && parent)
    {
      NODE* found = parent == &rootNode ? &copy->rootNode : named.Find(parent->GetName());
      part->GetNode()->SetParent(found ? found : &copy->rootNode);
    }
    copy->parts.Add(part);
  }
  // Skins follow the copy's nodes.
  for (uint32_t i = 0; i < copy->parts.size; i++)
    if (copy->parts.data[i]->GetSkin())
      copy->parts.data[i]->GetSkin()->Bind(copy);
  copy->player = player;
  if (ANIMATION::SET* set = player.GetAnimations())
    set->SelectAnimation(player.GetStartID());
  copy->name = name;
  return copy;
}

//--- tests

float OBJECT::Dot(const float* a, const float* b)
{
  return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

const GRPMATRIX& OBJECT::GetInverseWorld()
{
  const GRPMATRIX& world = rootNode.GetWorldMatrix();
  // The matrix bytes serve as the cache key, so an unchanged root costs one comparison and no
  // inversion. GetWorldMatrix itself updates nothing.
  if (inverseKnown && std::memcmp(world.m, inverseOf.m, sizeof world.m) == 0)
    return inverseWorld;
  inverseOf.CopyFrom(world);
  inverseWorld.CopyFrom(world);
  if (!inverseWorld.Inverse())
    inverseWorld.CopyFrom(world);
  inverseKnown = true;
  return inverseWorld;
}

GRPVECTOR OBJECT::ToObjectSpace(const GRPVECTOR& point)
{
  return GetInverseWorld().Transform(point.x, point.y, point.z, 1.0f);
}

bool OBJECT::IntersectsSegment(GRPVECTOR start, GRPVECTOR end)
{
  GRPVECTOR a = ToObjectSpace(start);
  GRPVECTOR b = ToObjectSpace(end);
  // Points on the segment are b + t * d: t = 0 is the end, t = 1 the start. Each axis narrows the
  // range t0 to t1 that lies inside the box.
  const float d[3] = {a.x - b.x, a.y - b.y, a.z - b.z};
  const float e[3] = {b.x, b.y, b.z};
  float t0 = 0.0f;
  float t1 = 1.0f;
  for (int axis = 0; axis < 3; axis++)
  {
    float low = boundingBox[2 * axis];
    float high = boundingBox[2 * axis + 1];
    if (std::fabs(d[axis]) < 1e-6f)
    {
      if (e[axis] < low || e[axis] > high)
        return false;
      continue;
    }
    // Start 3 and end -3 against faces at -1 and 1: d = 6, ta = 1/3, tb = 2/3. A negative d yields
    // them in reverse, hence the swap.
    float ta = (low - e[axis]) / d[axis];
    float tb = (high - e[axis]) / d[axis];
    if (ta > tb)
      std::swap(ta, tb);
    t0 = std::fmax(t0, ta);
    t1 = std::fmin(t1, tb);
    if (t0 > t1)
      return false;
  }
  return true;
}

bool OBJECT::BoxContainsPoint(const float* box, const GRPVECTOR& point)
{
  GRPVECTOR p = ToObjectSpace(point);
  const float v[3] = {p.x, p.y, p.z};
  // Both comparisons are strict, so a point on a face is outside, and NaN coordinates fail too.
  for (int axis = 0; axis < 3; axis++)
    if (!(box[2 * axis] < v[axis] && v[axis] < box[2 * axis + 1]))
      return false;
  return true;
}

bool OBJECT::ContainsPoint(const GRPVECTOR& point)
{
  return BoxContainsPoint(boundingBox, point);
}

bool OBJECT::HitboxContainsPoint(const GRPVECTOR& point)
{
  return BoxContainsPoint(hitBox, point);
}

int32_t OBJECT::IntersectsBox(const float* box, const GRPMATRIX& matrix)
{
  return IntersectsOrientedBoxes(boundingBox, rootNode.GetWorldMatrix(), box, matrix) ? 2 : 0;
}

bool OBJECT::IntersectsOrientedBoxes(const float* boxA, const GRPMATRIX& matrixA, const float* boxB,
                                     const GRPMATRIX& matrixB)
{
  // Separating axis test: two boxes are apart exactly when their projections leave a gap on one of
  // 15 directions, namely three axes of each box and nine cross products. The first gap found ends
  // the test; touching boxes count as intersecting.
  const ORIENTEDBOX a(boxA, matrixA);
  const ORIENTEDBOX b(boxB, matrixB);
  // R[i][j]: cosine of a's axis i and b's axis j; t: centre offset in a's frame.
  float r[3][3];
  float absR[3][3];
  for (int i = 0; i < 3; i++)
    for (int j = 0; j < 3; j++)
    {
      r[i][j] = Dot(a.axis[i], b.axis[j]);
      // For parallel axes the cross product is zero and so is the left side of its test; the small
      // addition keeps the reach on the right from vanishing as well.
      absR[i][j] = std::fabs(r[i][j]) + 1e-11f;
    }
  const float offset[3] = {b.centre[0] - a.centre[0], b.centre[1] - a.centre[1], b.centre[2] - a.centre[2]};
  const float t[3] = {Dot(offset, a.axis[0]), Dot(offset, a.axis[1]), Dot(offset, a.axis[2])};
  for (int i = 0; i < 3; i++)
  {
    // Reach of b along a's axis i. For aligned boxes of half size 1 with centres 3 apart, 3 > 1 +
    // 1 shows a gap.
    float rb = b.extent[0] * absR[i][0] + b.extent[1] * absR[i][1] + b.extent[2] * absR[i][2];
    if (std::fabs(t[i]) > a.extent[i] + rb)
      return false;
  }
  for (int j = 0; j < 3; j++)
  {
    float ra = a.extent[0] * absR[0][j] + a.extent[1] * absR[1][j] + a.extent[2] * absR[2][j];
    if (std::fabs(t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j]) > ra + b.extent[j])
      return false;
  }
  // Cross products of a's axis i with b's axis j.
  for (int i = 0; i < 3; i++)
  {
    const int i1 = (i + 1) % 3;
    const int i2 = (i + 2) % 3;
    for (int j = 0; j < 3; j++)
    {
      const int j1 = (j + 1) % 3;
      const int j2 = (j + 2) % 3;
      // Axis i of a is perpendicular to the cross product, so just its two other extents add
      // reach; the same holds for b and j.
      float ra = a.extent[i1] * absR[i2][j] + a.extent[i2] * absR[i1][j];
      float rb = b.extent[j1] * absR[i][j2] + b.extent[j2] * absR[i][j1];
      if (std::fabs(t[i2] * r[i1][j] - t[i1] * r[i2][j]) > ra + rb)
        return false;
    }
  }
  return true;
}
} // namespace MOPRA
