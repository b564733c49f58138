// Index: construction; Build; debug objects; curve plots; line elements.
#include "geometry/grpdebugger.h"

#include "foundation/grpbb.h"
#include "foundation/grpstring.h"
#include "geometry/grpanimationcontrol.h"
#include "geometry/grpanimationcurve.h"
#include "geometry/grpanimationstack.h"
#include "geometry/grpskin.h"
#include "geometry/grpskincluster.h"
#include "geometry/grpskinlimb.h"
#include "graphics/grpcamera.h"
#include "graphics/grpdebuglines.h"
#include "graphics/grpelement.h"
#include "graphics/grplight.h"
#include "graphics/grpnode.h"
#include "graphics/grpobject.h"
#include "graphics/grpscene.h"
#include "graphics/grpshaderlibrary.h"

namespace
{
// Samples of one curve plot at most: a range of hours would otherwise make
// millions of points.
const int64_t MAXIMUM_PLOT_SAMPLES = 100000;
// Time mode of 25 frames a second (every other mode plots at 30).
const int32_t TIME_MODE_PAL = 10;

const GRPCOLOR LINE_WHITE(1.0f, 1.0f, 1.0f, 1.0f);

// The program a curve is plotted in, by the component its name ends in.
const char16_t* CurveProgram(const GRPSTRING& name)
{
  const struct
  {
    const char16_t* part;
    const char16_t* program;
  } table[] = {{u"d|X", u"Red"}, {u"d|Y", u"Green"}, {u"d|Z", u"Blue"}, {u"d|Visibility", u"Basic"}};
  std::u16string text = name.Get();
  // The component is searched for anywhere in the name and the first table entry found wins, so a
  // name holding both d|X and d|Y gives Red.
  for (const auto& entry : table)
    if (text.find(entry.part) != std::u16string::npos)
      return entry.program;
  return u"Gray";
}
} // namespace

//---------------------------------------------------------------- construction

GRPDEBUGGER::GRPDEBUGGER(GRPSCENE* owner) : scene(owner)
{
  objects.step = 10;
}

void GRPDEBUGGER::Register()
{
  GRPSCENEDEBUGGER::SetMaker(Make);
}

//---------------------------------------------------------------- Build

uint32_t GRPDEBUGGER::Build(uint32_t flags)
{
  if (!scene)
    return 0;
  // What the scene holds now: the objects made here are not visited.
  KVECTOR<GRPOBJECT*> ordinary;
  // Each call closes the scene's gaps and reads its list again: once here.
  const KVECTOR<GRPOBJECT*>& held = *scene->GetObjects();
  for (uint32_t i = 0; i < held.size; i++)
  {
    GRPOBJECT* object = held.data[i];
    // A negative index means the object is not in the debug list, so boxes and bones from an
    // earlier Build do not get boxes of their own.
    if (object && scene->GetDebugObjects()->Find(object) < 0)
      ordinary.Add(object);
  }
  // Nodes, lights and cameras are copied before anything is created, because the Create calls
  // below add objects to the scene while these lists are being walked.
  KVECTOR<GRPNODE*> nodes(*scene->GetNodes());
  KVECTOR<GRPLIGHT*> lights;
  for (uint32_t i = 0; i < scene->GetLights()->size; i++)
    lights.Add(scene->GetLights()->data[i]);
  KVECTOR<GRPCAMERA*> cameras;
  for (uint32_t i = 0; i < scene->GetCameras()->size; i++)
    cameras.Add(scene->GetCameras()->data[i]);

  // The result is the growth of the debug list and not the number of calls: shapes that came out
  // empty add nothing, and a camera with a target can add two objects.
  const uint32_t before = scene->GetDebugObjects()->size;
  for (uint32_t i = 0; i < ordinary.size; i++)
  {
    GRPOBJECT* object = ordinary.data[i];
    // The bits choose the kinds independently: 0x02 boxes, 0x04 cameras, 0x08 lights, 0x10 skin
    // bones, 0x20 normals, 0x80 node locators. Flags of 0x0A, for example, give boxes and light
    // markers.
    if (flags & 0x02)
      CreateBoundingBoxes(object);
    // The flag sits in the loop condition, so without it the element list is not walked at all.
    for (uint32_t e = 0; (flags & 0x10) && e < object->GetElements()->size; e++)
      CreateSkinBones(object, object->GetElements()->data[e]);
    if (flags & 0x20)
      CreateNormalViewer(object);
  }
  for (uint32_t i = 0; (flags & 0x08) && i < lights.size; i++)
    CreateLightMarker(lights.data[i]);
  for (uint32_t i = 0; (flags & 0x04) && i < cameras.size; i++)
    CreateCameraMarker(cameras.data[i]);
  for (uint32_t i = 0; (flags & 0x80) && i < nodes.size; i++)
    CreateLocator(nodes.data[i]);
  scene->SetVisibility(1);
  return scene->GetDebugObjects()->size - before;
}

//---------------------------------------------------------------- debug objects

GRPOBJECT* GRPDEBUGGER::NewObject(const char16_t* format, const char16_t* text)
{
  // The caller holds this object until it passes it to Finish, which either gives it to the scene
  // or deletes it.
  GRPOBJECT* object = new GRPOBJECT();
  GRPSTRING name;
  name.Format(format, text ? text : u"");
  object->SetName(name);
  return object;
}

// Last step for each debug object, to be called once its lines are in place. An object that got no
// elements is deleted here, so callers need not check whether their shapes produced anything.
// After a null result the pointer passed in is dead.
GRPOBJECT* GRPDEBUGGER::Finish(GRPOBJECT* object, const char16_t* program)
{
  if (!object->GetElements()->size || !scene)
  {
    delete object;
    return nullptr;
  }
  // A null program keeps the programs that were set on the single elements, as the boxes and the
  // grid need.
  if (program)
    object->SetProgram(GRPSHADERLIBRARY::GetProgram(program));
  // Refused (the scene said so), the object is not the scene's.
  if (!scene->AddObject(object))
  {
    delete object;
    return nullptr;
  }
  // This entry is what lets a later Build tell the object from the scene's ordinary ones.
  scene->GetDebugObjects()->Add(object);
  return object;
}

GRPOBJECT* GRPDEBUGGER::CreateBoundingBoxes(GRPOBJECT* object)
{
  if (!object)
    return nullptr;
  GRPNODE* root = object->GetRootNode();
  GRPOBJECT* boxes = NewObject(u"Debug Object::BoundingBox::%ls", root ? root->GetName()->Get() : nullptr);
  // One line element for each element with a mesh; the others yield null and are passed over.
  for (uint32_t i = 0; i < object->GetElements()->size; i++)
  {
    GRPELEMENT* element = object->GetElements()->data[i];
    GRPELEMENT* lines = CreateBoxLines(boxes, element);
    // An element drawing another element's mesh is told apart.
    if (lines)
      lines->SetProgram(GRPSHADERLIBRARY::GetProgram(element->IsMeshShared() ? u"Yellow" : u"Basic"));
  }
  return Finish(boxes, nullptr);
}

GRPOBJECT* GRPDEBUGGER::CreateSkinBones(GRPOBJECT* object, GRPELEMENT* element)
{
  // A skin of another class fails the cast and is treated like no skin.
  GRPSKIN* skin = element ? dynamic_cast<GRPSKIN*>(element->GetSkin()) : nullptr;
  if (!skin)
    return nullptr;
  GRPOBJECT* bones = NewObject(u"Debug Object::Skin::%ls", skin->GetName()->Get());
  KVECTOR<GRPSKIN::CLUSTER*>* clusters = skin->GetClusters();
  for (uint32_t i = 0; i < clusters->size; i++)
  {
    GRPSKIN::CLUSTER* cluster = clusters->data[i];
    if (!cluster)
      continue;
    // Only the first limb of a cluster is marked. A cluster without limbs falls back to the
    // object's root node, and without an object the line is attached to nothing.
    GRPNODE* bone = cluster->GetLimbs()->size ? cluster->GetLimbs()->data[0] : nullptr;
    CreateLine(bones, bone ? bone : (object ? object->GetRootNode() : nullptr), GRPPOINT(0, 0, 0),
               GRPPOINT(15, 0, 0));
  }
  return Finish(bones, u"Pink");
}

GRPOBJECT* GRPDEBUGGER::CreateNormalViewer(GRPOBJECT* object)
{
  if (!object)
    return nullptr;
  GRPNODE* root = object->GetRootNode();
  GRPOBJECT* viewer = NewObject(u"Debug Object::NormalViewer::%ls", root ? root->GetName()->Get() : nullptr);
  // The debugger's size serves as the length of the normals here, and as the scale of light
  // markers and locators below.
  for (uint32_t i = 0; i < object->GetElements()->size; i++)
    CreateNormalLines(viewer, object->GetElements()->data[i], (float)size);
  return Finish(viewer, u"Basic");
}

GRPOBJECT* GRPDEBUGGER::CreateLightMarker(GRPLIGHT* light)
{
  if (!light)
    return nullptr;
  GRPOBJECT* marker = NewObject(u"Debug Object::LightLocator::%ls", light->GetName()->Get());
  CreateLightShape(marker, light, (float)size);
  return Finish(marker, u"Yellow");
}

GRPOBJECT* GRPDEBUGGER::CreateCameraMarker(GRPCAMERA* camera)
{
  if (!camera)
    return nullptr;
  GRPOBJECT* marker = NewObject(u"Debug Object::Camera::%ls", camera->GetName()->Get());
  CreateCube(marker, camera, 1.0f);
  GRPNODE* target = camera->GetTarget();
  // The target's cube is an object of its own, named after the camera. Only the camera's marker is
  // returned; the other is reached through the scene's debug list.
  if (target)
  {
    GRPOBJECT* aim = NewObject(u"Debug Object::Camera::Target::%ls", camera->GetName()->Get());
    CreateCube(aim, target, 1.0f);
    // The viewing direction: from the camera to its target, on the camera.
    GRPVECTOR to = target->GetWorldPosition() - camera->GetWorldPosition();
    CreateLine(marker, camera, GRPPOINT(0, 0, 0), GRPPOINT(to.x, to.y, to.z));
    Finish(aim, u"Blue");
  }
  return Finish(marker, u"Blue");
}

GRPOBJECT* GRPDEBUGGER::CreateLocator(GRPNODE* node)
{
  if (!node)
    return nullptr;
  GRPOBJECT* locator = NewObject(u"DebugObject::Locator::%ls", node->GetName()->Get());
  CreateAxes(locator, node, (float)size);
  return Finish(locator, u"Green");
}

//---------------------------------------------------------------- curve plots

GRPOBJECT* GRPDEBUGGER::CreateGrid(GRPANIMATION::CONTROL* control)
{
  // Without an animation stack there is nothing to plot, so no grid is made.
  if (!control || !control->GetStacks()->GetSize())
    return nullptr;
  GRPOBJECT* grid = NewObject(u"Debug Object::Grid%ls", nullptr);
  GRPDEBUGLINES axes;
  // The axes form an element of their own so that they can have another program than the grid
  // lines. The grid covers 0 to 100 in x and -100 to 100 in y.
  axes.Segment(GRPPOINT(0, -100, 0), GRPPOINT(0, 100, 0));
  axes.Segment(GRPPOINT(0, 0, 0), GRPPOINT(100, 0, 0));
  GRPELEMENT* axisLines = Put(grid, nullptr, axes);
  axisLines->SetProgram(GRPSHADERLIBRARY::GetProgram(u"Basic"));
  GRPDEBUGLINES lines;
  // Zero is left out because the axes already run there, and x has no negative half. That makes 20
  // horizontal lines and 10 vertical ones.
  for (int t = -100; t <= 100; t += 10)
  {
    if (t != 0)
      lines.Segment(GRPPOINT(0, (float)t, 0), GRPPOINT(100, (float)t, 0));
    if (t > 0)
      lines.Segment(GRPPOINT((float)t, -100, 0), GRPPOINT((float)t, 100, 0));
  }
  Put(grid, nullptr, lines)->SetProgram(GRPSHADERLIBRARY::GetProgram(u"Gray"));
  return Finish(grid, nullptr);
}

GRPOBJECT* GRPDEBUGGER::CreateCurvePlot(GRPANIMATION::CONTROL* control, GRPANIMATION::STACK* stack,
                                        GRPANIMATION::CURVE* curve)
{
  if (!control || !stack || !curve)
    return nullptr;
  double framesPerSecond = control->GetTimeMode() == TIME_MODE_PAL ? 25.0 : 30.0;
  double ticksPerFrame = (double)GRPANIMATION::TICKS_PER_SECOND / framesPerSecond;
  // Half a frame, so a curve is sampled about twice per frame: one second at 30 frames gives
  // roughly 60 points.
  int64_t step = (int64_t)(ticksPerFrame / 2);
  int64_t start = stack->GetLocalStart(), stop = stack->GetLocalStop();
  // The loop takes one sample more than this quotient, so a quotient of 99999 still passes and
  // gives exactly the maximum of 100000. A reversed range is refused before the division.
  if (stop < start || (stop - start) / step >= MAXIMUM_PLOT_SAMPLES)
    return nullptr;
  KVECTOR<GRPPOINT*> points;
  for (int64_t t = start; t <= stop; t += step)
  {
    // Evaluate has to come first: GetValue takes no time and is read for the t just evaluated.
    curve->Evaluate(t);
    double value = curve->GetValue();
    // The extremes are members and are not reset here, so they widen over all the curves plotted
    // in turn.
    if (value > largestValue)
      largestValue = value;
    if (value < smallestValue)
      smallestValue = value;
    // The x coordinate is the absolute time in frames, not the distance from start: a stack that
    // begins at frame 10 is plotted from x = 10.
    points.Add(new GRPPOINT((float)(t / ticksPerFrame), (float)value, 0));
  }
  GRPOBJECT* plot = NewObject(u"Debug Object::Curve::%ls", curve->GetName()->Get());
  CreatePolyline(plot, nullptr, points);
  // The points were allocated in the loop above and are needed only until the line element has
  // been built from them.
  points.DeleteContents();
  return Finish(plot, CurveProgram(*curve->GetName()));
}

//---------------------------------------------------------------- line elements

GRPELEMENT* GRPDEBUGGER::Put(GRPOBJECT* object, GRPNODE* on, GRPDEBUGLINES& lines, float scale)
{
  // Common end of the shape helpers below: whatever was gathered in lines becomes a single element
  // of the object.
  return CreateLines(object, on, lines.List(), scale);
}

// Each call gives the element a new node created by the object. With a node in on, the new one is
// attached to it, which ties the lines to the thing they mark; otherwise it stays unattached, as
// for grids and plots. The Basic program set here is a default that callers or Finish may replace.
GRPELEMENT* GRPDEBUGGER::CreateLines(GRPOBJECT* object, GRPNODE* on, const KVECTOR<GRPPOINT*>& points, float scale)
{
  if (!object)
    return nullptr;
  GRPELEMENT* element = GRPDEBUGLINES::CreateElement(points, scale, u"Basic", LINE_WHITE);
  GRPNODE* node = object->CreateNode();
  if (on)
    node->AttachTo(on);
  element->SetNode(node);
  object->AddElement(element);
  return element;
}

GRPELEMENT* GRPDEBUGGER::CreatePolyline(GRPOBJECT* object, GRPNODE* on, const KVECTOR<GRPPOINT*>& points)
{
  GRPDEBUGLINES lines;
  lines.AddPolyline(points);
  return Put(object, on, lines);
}

GRPELEMENT* GRPDEBUGGER::CreateLine(GRPOBJECT* object, GRPNODE* on, const GRPPOINT& from, const GRPPOINT& to)
{
  GRPDEBUGLINES lines;
  lines.Segment(from, to);
  return Put(object, on, lines);
}

GRPELEMENT* GRPDEBUGGER::CreateParentLine(GRPOBJECT* object, GRPNODE* node)
{
  GRPNODE* parent = node ? node->GetAttachedTo() : nullptr;
  if (!parent)
    return nullptr;
  const GRPVECTOR* at = parent->GetPosition();
  return CreateLine(object, node, GRPPOINT(0, 0, 0), GRPPOINT(at->x, at->y, at->z));
}

// The argument is half the edge, so the camera markers' 1.0 gives cubes 2 units wide, centred on
// the node.
GRPELEMENT* GRPDEBUGGER::CreateCube(GRPOBJECT* object, GRPNODE* on, float half)
{
  GRPDEBUGLINES lines;
  lines.AddBoxEdges(GRPPOINT(-half, -half, -half), GRPPOINT(half, half, half));
  return Put(object, on, lines);
}

GRPELEMENT* GRPDEBUGGER::CreateAxes(GRPOBJECT* object, GRPNODE* on, float half)
{
  GRPDEBUGLINES lines;
  lines.AddAxes(half);
  return Put(object, on, lines);
}

GRPELEMENT* GRPDEBUGGER::CreateBoxLines(GRPOBJECT* object, GRPELEMENT* element)
{
  if (!element || !element->GetMesh())
    return nullptr;
  // The element's box is brought up to date first and then the box itself, since min and max are
  // read straight from it below.
  element->UpdateBoundingBox();
  GRPBB* box = element->GetBoundingBox();
  box->Update();
  GRPDEBUGLINES lines;
  lines.AddBoxEdges(box->min, box->max);
  // Drawn on the element's own node, so the box needs no transformation here.
  return Put(object, element->GetNode(), lines);
}

// The shape takes no size of its own; scale is passed on and applied when the element is created.
GRPELEMENT* GRPDEBUGGER::CreateLightShape(GRPOBJECT* object, GRPNODE* on, float scale)
{
  GRPDEBUGLINES lines;
  lines.AddLightShape();
  return Put(object, on, lines, scale);
}

// Here the length goes into the line points themselves, unlike the light shape's scale. An element
// without a mesh yields null and leaves the object unchanged.
GRPELEMENT* GRPDEBUGGER::CreateNormalLines(GRPOBJECT* object, GRPELEMENT* element, float length)
{
  if (!element || !element->GetMesh())
    return nullptr;
  GRPDEBUGLINES lines;
  lines.AddNormals(element->GetMesh(), length);
  return Put(object, element->GetNode(), lines);
}
