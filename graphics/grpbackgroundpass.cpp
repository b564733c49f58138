/*
 * Covers the pixels that no earlier pass has touched with one large plane. The constructor makes
 * the plane, SetupScreenPlane later hangs it on a scene node, and Begin and End bracket the
 * drawing with depth state. SetupScreenPlane needs the scene to be set and can run again, since it
 * keeps the node, camera and list entry it finds. The pass owns the plane and takes it apart
 * together with its node.
 */
#include "graphics/grpbackgroundpass.h"

#include <GL/glew.h>

#include "graphics/grpcamera.h"
#include "graphics/grpelement.h"
#include "graphics/grpmesh.h"
#include "graphics/grpmaterial.h"
#include "graphics/grpnode.h"
#include "graphics/grpscene.h"
#include "graphics/grpshaderlibrary.h"

GRPBACKGROUNDPASS::GRPBACKGROUNDPASS(const char16_t* name) : GRPPASS(name)
{
  plane = GRPELEMENT::CreatePlane(GRPOBJECTBUILDER_PLANE_XY, false);
  priority = 999;
  // Nothing is cleared, because the GL_EQUAL test relies on the depth that earlier passes left.
  clearMask = 0;
  useLights = false;
  program = GRPSHADERLIBRARY::GetProgram(u"PostProcessing");
}

GRPBACKGROUNDPASS::~GRPBACKGROUNDPASS()
{
  if (plane)
  {
    // The draw list and the node link go before the deletes, so neither is left pointing at a
    // freed object.
    Remove(plane);
    GRPNODE* node = plane->GetNode();
    plane->SetNode(nullptr);
    if (node)
    {
      // The node tells the scene (event 2), which drops it from its lists.
      if (scene)
        scene->RemoveNode(node);
      delete node;
    }
    delete plane;
    plane = nullptr;
  }
  DeleteOwnCamera();
  ClearDrawList();
}

bool GRPBACKGROUNDPASS::SetupScreenPlane(GRPMATERIAL* planeMaterial)
{
  if (!plane || !scene)
    return false;
  GRPNODE* node = plane->GetNode();
  if (!node)
  {
    node = scene->CreateNode();
    if (!node)
      return false;
    plane->SetNode(node);
  }
  plane->SetProgram(program);
  node->SetScale(100.0f, 100.0f, 100.0f);
  plane->SetName(u"LoaderScreenPlane");
  node->SetName(u"LoaderScreenPlaneNode");
  node->SetMaterial(planeMaterial);
  if (makesCamera && !cameraMadeByPass)
  {
    CreateCamera(0);
    if (camera)
      camera->SetName(u"BackgroundCamera");
  }
  // The Contains test keeps a second run from listing the plane twice.
  if (drawList && !drawList->Contains(plane))
    Add(plane);
  initialised = true;
  return true;
}

bool GRPBACKGROUNDPASS::Init()
{
  return SetupScreenPlane(material.Get());
}

void GRPBACKGROUNDPASS::Begin()
{
  SetDepthWrite(false);
  SetDepthTest(true);
  SetDepthFunc(GL_EQUAL);
  DisableStencilTest();
  SetBlending(false, state.blendMode);
  AddStateFlags(GRPPASS_STATE_DEPTHTEST | GRPPASS_STATE_DEPTHFUNC | GRPPASS_STATE_BLENDING);
  GRPPASS::Begin();
}

void GRPBACKGROUNDPASS::End()
{
  SetDepthWrite(true);
  SetDepthTest(true);
  SetDepthFunc(GL_LESS);
  GRPPASS::Begin();
}

void GRPBACKGROUNDPASS::SetProgram(GRPSHADERPROGRAM* value)
{
  // A null program is ignored, and the plane keeps the one it has.
  if (!plane || !value)
    return;
  program = value;
  plane->SetProgram(value);
}

void GRPBACKGROUNDPASS::SetMaterial(GRPMATERIAL* value)
{
  // The plane's node first: refused, nothing changed.
  if (plane && plane->GetNode())
    plane->GetNode()->SetMaterial(value);
  material.Set(value);
}
