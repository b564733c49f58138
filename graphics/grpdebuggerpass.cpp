#include "graphics/grpdebuggerpass.h"

#include <GL/glew.h>

#include <vector>

#include "foundation/grpbb.h"
#include "foundation/grpcolor.h"
#include "graphics/grpelement.h"
#include "graphics/grpgl.h"
#include "graphics/grplight.h"
#include "graphics/grpmesh.h"
#include "graphics/grpnode.h"
#include "graphics/grpscene.h"
#include "graphics/grpshaderlibrary.h"
#include "platform/grpfactory.h"
#include "platform/moprafactory.h"

namespace
{
// Keeps the points of one marker and hands them out as a point list.
class POINTS
{
public:
  void Add(float x, float y, float z) { points.push_back(GRPPOINT(x, y, z)); }
  void Segment(const GRPPOINT& a, const GRPPOINT& b)
  {
    points.push_back(a);
    points.push_back(b);
  }
  const KVECTOR<GRPPOINT*>& List()
  {
    list.size = 0;
    for (GRPPOINT& point : points)
      list.Add(&point);
    return list;
  }

private:
  std::vector<GRPPOINT> points;
  KVECTOR<GRPPOINT*> list;
};

GRPELEMENT* NewElement()
{
  GRPFACTORY* factory = MOPRA::FACTORY::GetInstance()->GetGraphicsFactory();
  GRPELEMENT* element = factory ? factory->CreateElement() : nullptr;
  return element ? element : new GRPELEMENT();
}

GRPMESH* NewMesh()
{
  GRPFACTORY* factory = MOPRA::FACTORY::GetInstance()->GetGraphicsFactory();
  GRPMESH* mesh = factory ? factory->CreateMesh() : nullptr;
  return mesh ? mesh : new GRPMESH();
}
} // namespace

GRPDEBUGGERPASS::GRPDEBUGGERPASS() : GRPPASS(u"DebuggerPass") {}

GRPDEBUGGERPASS::~GRPDEBUGGERPASS()
{
  KVECTOR<GRPDRAWABLE*> lines;
  GetDrawables(lines);
  LeaveSubjects();
  ClearDrawList();
  for (uint32_t i = 0; i < lines.size; i++)
    delete lines.data[i];
}

bool GRPDEBUGGERPASS::SetIntParameter(int32_t key, int32_t value)
{
  if (key != 0)
    return GRPPASS::SetIntParameter(key, value);
  flags = (uint32_t)value;
  return true;
}

bool GRPDEBUGGERPASS::SetFloatParameter(int32_t key, float value)
{
  if (key != 1)
    return GRPPASS::SetFloatParameter(key, value);
  size = value;
  return true;
}

//---------------------------------------------------------------- building

GRPELEMENT* GRPDEBUGGERPASS::CreateLines(const KVECTOR<GRPPOINT*>& points, float scale)
{
  uint32_t count = points.size & ~1u;
  std::vector<float> vertices((size_t)count * GRPMESH_VERTEX_FLOATS, 0.0f);
  std::vector<int32_t> indices(count);
  for (uint32_t i = 0; i < count; i++)
  {
    float* v = vertices.data() + (size_t)i * GRPMESH_VERTEX_FLOATS + GRPMESH_VERTEX_POSITION;
    const GRPPOINT* p = points.data[i];
    v[0] = p ? p->x * scale : 0.0f;
    v[1] = p ? p->y * scale : 0.0f;
    v[2] = p ? p->z * scale : 0.0f;
    indices[i] = (int32_t)i;
  }
  GRPMESH* mesh = NewMesh();
  if (count)
    mesh->CopyArrays((int32_t)count, vertices.data(), (int32_t)count, indices.data());
  GRPELEMENT* element = NewElement();
  element->SetMesh(mesh);
  element->SetRenderMode(GL_LINES);
  element->SetProgram(GRPSHADERLIBRARY::GetProgram(u"Diffuse"));
  element->SetColor(GRPCOLOR(1.0f, 1.0f, 1.0f, 0.1f));
  return element;
}

bool GRPDEBUGGERPASS::Place(GRPELEMENT* lines, GRPNODE* marked, const GRPSTRING& nodeName, const GRPCOLOR& diffuse)
{
  GRPNODE* node = scene ? scene->CreateNode() : nullptr;
  if (!node)
  {
    delete lines;
    return false;
  }
  node->SetName(nodeName);
  node->GetAttributes()->SetDiffuseColor(diffuse);
  if (marked)
    node->AttachTo(marked);
  lines->SetNode(node);
  Add(lines);
  return true;
}

bool GRPDEBUGGERPASS::CreateBoundingBox(GRPELEMENT* element, float scale)
{
  if (!element || !element->GetMesh())
    return false;
  element->UpdateBoundingBox();
  GRPBB* box = element->GetBoundingBox();
  box->Update();
  const GRPPOINT& lo = box->min;
  const GRPPOINT& hi = box->max;
  // Corner c has x from bit 0, y from bit 1, z from bit 2; an edge joins two
  // corners that differ in one bit.
  POINTS points;
  for (int c = 0; c < 8; c++)
    for (int bit = 1; bit < 8; bit <<= 1)
    {
      if (c & bit)
        continue;
      int d = c | bit;
      points.Add(c & 1 ? hi.x : lo.x, c & 2 ? hi.y : lo.y, c & 4 ? hi.z : lo.z);
      points.Add(d & 1 ? hi.x : lo.x, d & 2 ? hi.y : lo.y, d & 4 ? hi.z : lo.z);
    }
  GRPNODE* marked = element->GetNode();
  GRPSTRING name;
  name.Format(u"Debug::Dummy::BoundingBox::%ls", marked ? marked->GetName()->Get() : u"");
  return Place(CreateLines(points.List(), scale), marked, name, GRPCOLOR_WHITE);
}

bool GRPDEBUGGERPASS::CreateLightMarker(GRPLIGHT* light, float markerSize)
{
  if (!light)
    return false;
  const GRPPOINT corners[4] = {GRPPOINT(-1, 0, 1), GRPPOINT(1, 0, 1), GRPPOINT(1, 0, -1), GRPPOINT(-1, 0, -1)};
  const GRPPOINT top(0, 1.5f, 0), bottom(0, -1.5f, 0);
  POINTS points;
  for (int i = 0; i < 4; i++)
    points.Segment(top, corners[i]);
  for (int i = 0; i < 4; i++)
    points.Segment(corners[i], corners[(i + 1) % 4]);
  for (int i = 0; i < 4; i++)
    points.Segment(bottom, corners[i]);
  GRPELEMENT* lines = CreateLines(points.List(), markerSize);
  lines->SetColor(GRPCOLOR_YELLOW);
  return Place(lines, light, GRPSTRING(), GRPCOLOR(1.0f, 1.0f, 1.0f, 1.0f));
}

bool GRPDEBUGGERPASS::CreateNodeLocator(GRPNODE* node, float axisSize)
{
  if (!node)
    return false;
  POINTS points;
  points.Segment(GRPPOINT(-axisSize, 0, 0), GRPPOINT(axisSize, 0, 0));
  points.Segment(GRPPOINT(0, -axisSize, 0), GRPPOINT(0, axisSize, 0));
  points.Segment(GRPPOINT(0, 0, -axisSize), GRPPOINT(0, 0, axisSize));
  GRPELEMENT* lines = CreateLines(points.List(), 1.0f);
  lines->SetColor(GRPCOLOR_BLUE);
  GRPSTRING name;
  name.Format(u"Debug::Locator::%ls", node->GetName()->Get());
  return Place(lines, node, name, GRPCOLOR_BLUE);
}

bool GRPDEBUGGERPASS::CreateNormals(GRPELEMENT* element, float length)
{
  GRPMESH* mesh = element ? element->GetMesh() : nullptr;
  if (!mesh)
    return false;
  POINTS points;
  const float* data = mesh->GetVertexData();
  for (int32_t i = 0; data && i < mesh->GetVertexCount(); i++)
  {
    const float* v = data + (size_t)i * GRPMESH_VERTEX_FLOATS;
    const float* p = v + GRPMESH_VERTEX_POSITION;
    const float* n = v + GRPMESH_VERTEX_NORMAL;
    points.Segment(GRPPOINT(p[0], p[1], p[2]),
                   GRPPOINT(p[0] + length * n[0], p[1] + length * n[1], p[2] + length * n[2]));
  }
  GRPELEMENT* lines = CreateLines(points.List(), 1.0f);
  lines->SetColor(GRPCOLOR_WHITE);
  GRPSTRING name;
  name.Format(u"Debug::Normals::%ls", element->GetName()->Get());
  return Place(lines, element->GetNode(), name, GRPCOLOR_WHITE);
}

bool GRPDEBUGGERPASS::Init()
{
  iterations = 2;
  if (scene)
  {
    // The nodes there are now: those made for the markers get no axes.
    KVECTOR<GRPNODE*> nodes;
    for (uint32_t i = 0; i < scene->GetNodes()->size; i++)
      nodes.Add(scene->GetNodes()->data[i]);
    KVECTOR<GRPDRAWABLE*> drawn;
    if (scene->GetMainPass())
      scene->GetMainPass()->GetDrawables(drawn);
    for (uint32_t i = 0; i < drawn.size && (flags & GRPDEBUGGERPASS_BOXES); i++)
      CreateBoundingBox(dynamic_cast<GRPELEMENT*>(drawn.data[i]), 1.0f);
    for (uint32_t i = 0; i < drawn.size && (flags & GRPDEBUGGERPASS_NORMALS); i++)
      CreateNormals(dynamic_cast<GRPELEMENT*>(drawn.data[i]), size);
    KVECTOR<GRPLIGHT*>* lights = scene->GetLights();
    for (uint32_t i = 0; i < lights->size && (flags & GRPDEBUGGERPASS_LIGHTS); i++)
      CreateLightMarker(lights->data[i], size);
    for (uint32_t i = 0; i < nodes.size && (flags & GRPDEBUGGERPASS_AXES); i++)
      CreateNodeLocator(nodes.data[i], size);
  }
  enabled = false;
  return true;
}

//---------------------------------------------------------------- drawing

void GRPDEBUGGERPASS::BeginIteration()
{
  switch (currentIteration)
  {
  case 0:
    GRPGL::SetBlendMode(false, GRPGL_BLEND_ALPHA);
    GRPGL::SetDepthFunc(GL_LESS);
    break;
  case 1:
    // Hidden parts only, the line colour times what is there added.
    GRPGL::SetBlendMode(true, GRPGL_BLEND_MODULATE);
    GRPGL::SetDepthFunc(GL_GREATER);
    break;
  default:
    break;
  }
}

void GRPDEBUGGERPASS::Finish()
{
  GRPGL::SetBlendMode(false, GRPGL_BLEND_ALPHA);
  GRPGL::SetDepthFunc(GL_LESS);
}
