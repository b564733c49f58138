/*
 * Builds line drawings that mark parts of a scene, then draws them in two iterations with opposite
 * depth tests. Init walks the scene and calls one Create method per kind of mark; each fills a
 * GRPDEBUGLINES, turns it into an element and hands that to Place. Place ties the lines to the
 * marked member through marks and members, so that a deletion notice from the member reaches
 * DropMarks. Finish must follow the iterations, since the second leaves the depth test reversed.
 */
#include "graphics/grpdebuggerpass.h"

#include <GL/glew.h>

#include "foundation/grpbb.h"
#include "foundation/grpcolor.h"
#include "graphics/grpdebuglines.h"
#include "graphics/grpelement.h"
#include "graphics/grpgl.h"
#include "graphics/grplight.h"
#include "graphics/grpmesh.h"
#include "graphics/grpnode.h"
#include "graphics/grpobserving.h"
#include "graphics/grpscene.h"

GRPDEBUGGERPASS::GRPDEBUGGERPASS() : GRPPASS(u"DebuggerPass") {}

GRPDEBUGGERPASS::~GRPDEBUGGERPASS()
{
  // The pointers are copied first, because the draw list is emptied before the elements are
  // deleted: their destructors still notify whoever observes them.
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
  // Replaces the whole set: 0x82 leaves boxes and axes only. Init reads it, so a later change
  // builds nothing by itself.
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
  return GRPDEBUGLINES::CreateElement(points, scale, u"Diffuse", GRPCOLOR(1.0f, 1.0f, 1.0f, 0.1f));
}

bool GRPDEBUGGERPASS::Place(GRPELEMENT* lines, GRPNODE* marked, const GRPSTRING& nodeName, const GRPCOLOR& diffuse,
                            GRPSUBJECT* member)
{
  // Place owns the lines from here on: a failure deletes them, so callers must not touch them
  // after the call.
  GRPNODE* node = scene ? scene->CreateNode() : nullptr;
  // Lines that could not leave with their member are not drawn.
  if (!node || !GRPOBSERVING::WatchListed(&members, member, [&] {
        // One member can have several entries: an element with both a box and normals is listed
        // twice.
        marks.emplace(member, lines);
        return true;
      }))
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
  // Measures the mesh only while the box's tag is 0; otherwise the box is taken as it stands.
  element->UpdateBoundingBox();
  GRPBB* box = element->GetBoundingBox();
  box->Update();
  // Must live until CreateLines returns, as List hands out pointers into it; the element keeps its
  // own copy of the positions.
  GRPDEBUGLINES points;
  points.AddBoxEdges(box->min, box->max);
  GRPNODE* marked = element->GetNode();
  GRPSTRING name;
  name.Format(u"Debug::Dummy::BoundingBox::%ls", marked ? marked->GetName()->Get() : u"");
  return Place(CreateLines(points.List(), scale), marked, name, GRPCOLOR_WHITE, element);
}

bool GRPDEBUGGERPASS::CreateLightMarker(GRPLIGHT* light, float markerSize)
{
  if (!light)
    return false;
  GRPDEBUGLINES points;
  points.AddLightShape();
  // The shape has a fixed size, so markerSize goes in as the scale: 2 puts the apexes at y = 3 and
  // -3.
  GRPELEMENT* lines = CreateLines(points.List(), markerSize);
  lines->SetColor(GRPCOLOR_YELLOW);
  return Place(lines, light, GRPSTRING(), GRPCOLOR(1.0f, 1.0f, 1.0f, 1.0f), light);
}

bool GRPDEBUGGERPASS::CreateNodeLocator(GRPNODE* node, float axisSize)
{
  if (!node)
    return false;
  GRPDEBUGLINES points;
  points.AddAxes(axisSize);
  GRPELEMENT* lines = CreateLines(points.List(), 1.0f);
  lines->SetColor(GRPCOLOR_BLUE);
  GRPSTRING name;
  name.Format(u"Debug::Locator::%ls", node->GetName()->Get());
  return Place(lines, node, name, GRPCOLOR_BLUE, node);
}

bool GRPDEBUGGERPASS::CreateNormals(GRPELEMENT* element, float length)
{
  GRPMESH* mesh = element ? element->GetMesh() : nullptr;
  if (!mesh)
    return false;
  GRPDEBUGLINES points;
  // Without vertex data no points are added, yet an element with no segments is still placed.
  points.AddNormals(mesh, length);
  GRPELEMENT* lines = CreateLines(points.List(), 1.0f);
  lines->SetColor(GRPCOLOR_WHITE);
  GRPSTRING name;
  name.Format(u"Debug::Normals::%ls", element->GetName()->Get());
  return Place(lines, element->GetNode(), name, GRPCOLOR_WHITE, element);
}

bool GRPDEBUGGERPASS::Init()
{
  iterations = 2;
  if (scene)
  {
    // The nodes there are now: those made for the markers get no axes.
    KVECTOR<GRPNODE*> nodes(*scene->GetNodes());
    KVECTOR<GRPDRAWABLE*> drawn;
    if (scene->GetMainPass())
      scene->GetMainPass()->GetDrawables(drawn);
    // A clear flag ends the loop before its first pass. Drawables that are not elements become
    // null in the cast and are refused by the Create method.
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
  // Reached without a scene too: nothing is built then, but the pass still turns off and reports
  // success.
  enabled = false;
  return true;
}

void GRPDEBUGGERPASS::DropMarks(GRPSUBJECT* member)
{
  auto found = marks.equal_range(member);
  for (auto at = found.first; at != found.second; ++at)
  {
    // Out of the draw list before the delete, so that the list never holds a freed element; the
    // entries are erased after the loop that walks them.
    Remove(at->second);
    delete at->second;
  }
  marks.erase(found.first, found.second);
}

bool GRPDEBUGGERPASS::MEMBERS::Notify(int event, GRPSUBJECT* subject)
{
  // The subject is being destroyed, so its pointer serves only as the key into marks.
  if (event == GRPSUBJECT_EVENT_DELETED)
    pass->DropMarks(subject);
  return true;
}

//---------------------------------------------------------------- drawing

void GRPDEBUGGERPASS::BeginIteration()
{
  // With 0.4 in the depth buffer, a line at 0.3 passes in iteration 0 and one at 0.6 in iteration
  // 1; at exactly 0.4 neither test passes.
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
  // GL state outlasts the pass: GL_GREATER left set would affect whatever is drawn next.
  GRPGL::SetBlendMode(false, GRPGL_BLEND_ALPHA);
  GRPGL::SetDepthFunc(GL_LESS);
}
