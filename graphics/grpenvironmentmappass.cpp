/*
 * Draws the surroundings of a node into the six faces of a colour cube and offers that cube as an
 * environment layer on a material. Init makes the camera and its cube, and Render reaches it
 * through InitOnce before handing over to the base pass. In each iteration BeginIteration turns
 * the camera and Begin selects the cube face; both go by currentIteration, so view and face match.
 * The watched node and material are cleared by Notify when they are deleted elsewhere.
 */
#include "graphics/grpenvironmentmappass.h"

#include <GL/glew.h>

#include "graphics/grpcamera.h"
#include "graphics/grpmaterial.h"
#include "graphics/grpmateriallibrary.h"
#include "graphics/grpnode.h"
#include "graphics/grprendertarget.h"
#include "graphics/grpscene.h"
#include "graphics/grpviewport.h"

GRPENVIRONMENTMAPPASS::GRPENVIRONMENTMAPPASS() : GRPPASS(u"EnvironmentMapping")
{
  priority = 1;
  // One iteration per cube face; BeginIteration leaves the camera alone for an index outside 0 to
  // 5.
  iterations = 6;
  stateMask = GRPPASS_STATE_DEPTHTEST | GRPPASS_STATE_DEPTHWRITE | GRPPASS_STATE_COLORWRITE | GRPPASS_STATE_CULLING;
  SetCulling(true, GL_BACK);
  SetDepthTest(true);
  SetDepthWrite(true);
  clearMask = GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT;
  usePassProgram = false;
  useLights = true;
  GRPMATERIALLIBRARY* library = GRPMATERIALLIBRARY::GetInstance();
  GRPMATERIAL* made = library->CreateMaterial(name.Get());
  // Kept only watched: the library may delete it first.
  if (made && !Follow(material, made))
  {
    // Unwatched, the material could be deleted without Notify hearing of it, so it is taken off
    // the library's list and then deleted. The pass goes on without one, and OfferCube then does
    // nothing.
    library->RemoveMaterial(made);
    delete made;
  }
}

GRPENVIRONMENTMAPPASS::~GRPENVIRONMENTMAPPASS()
{
  // The material goes with the pass: its name finds a live pass's, and
  // whoever shows it drops it.
  GRPMATERIAL* own = material;
  if (!own)
    return;
  // The watch ends before the delete; the local copy keeps the address for the two calls below.
  Follow(material, static_cast<GRPMATERIAL*>(nullptr));
  GRPMATERIALLIBRARY::GetInstance()->RemoveMaterial(own);
  delete own;
}

void GRPENVIRONMENTMAPPASS::SetTargetNode(GRPNODE* node)
{
  // Refused memory keeps the node it had.
  Follow(targetNode, node);
}

bool GRPENVIRONMENTMAPPASS::Notify(int event, GRPSUBJECT* subject)
{
  if (event == GRPSUBJECT_EVENT_DELETED && subject && subject == static_cast<GRPSUBJECT*>(targetNode))
    targetNode = nullptr;
  if (event == GRPSUBJECT_EVENT_DELETED && subject && subject == static_cast<GRPSUBJECT*>(material))
    material = nullptr;
  return GRPPASS::Notify(event, subject);
}

bool GRPENVIRONMENTMAPPASS::Init()
{
  if (!scene)
    return true;
  SetUpCubeFaceViewport(u"EnvView", (float)GRPENVIRONMENTMAPPASS_CUBE_SIZE, 0.01f);
  // An own camera that stood in for the target node goes with it.
  if (targetNode && targetNode == camera)
    SetTargetNode(nullptr);
  CreateCamera(GRPCAMERA_TARGETMODE_FREE);
  if (!camera || !viewport)
    return true;
  // With a target the camera becomes its child and, placed at local zero, moves with it. Without
  // one the camera is its own target; the check above undoes that on the next Init, or the new
  // camera would be hung under the old one.
  if (targetNode)
    camera->SetParentOrThrow(targetNode);
  else
    SetTargetNode(camera);
  camera->SetPosition(0.0f, 0.0f, 0.0f);
  // Half of 90 degrees has a tangent of 1, so on a square face each view ends exactly where its
  // neighbours begin.
  camera->SetFieldOfView(90.0f);
  camera->SetViewport(viewport);
  camera->CreateColorRenderTexture(GRPENVIRONMENTMAPPASS_CUBE_SIZE, GRPENVIRONMENTMAPPASS_CUBE_SIZE);
  OfferCube();
  return true;
}

GRPTEXTURE* GRPENVIRONMENTMAPPASS::GetTargetTexture()
{
  return camera ? camera->GetColorTexture() : nullptr;
}

void GRPENVIRONMENTMAPPASS::OfferCube()
{
  GRPTEXTURE* cubeTexture = GetTargetTexture();
  if (!material || !cubeTexture)
    return;
  // A second Init replaces the cube of the first instead of adding a layer.
  material->SetLayer(GRPMATERIAL_LAYER_ENVIRONMENT, cubeTexture);
}

bool GRPENVIRONMENTMAPPASS::Render()
{
  if (!InitOnce())
    return false;
  // Having no cube is not reported as a failure.
  if (!camera || !camera->GetRenderTarget())
    return true;
  return GRPPASS::Render();
}

void GRPENVIRONMENTMAPPASS::BeginIteration()
{
  if (!camera || currentIteration < 0 || currentIteration >= 6)
    return;
  if (viewport)
    viewport->Update();
  TurnCameraToCubeFace(currentIteration);
}

void GRPENVIRONMENTMAPPASS::Begin()
{
  GRPRENDERTARGET* target = camera ? camera->GetRenderTarget() : nullptr;
  // The face is chosen before the base class begins, and End unbinds only after the base class has
  // ended, so the base's own steps at both ends run in between.
  if (target)
    target->SelectCubeFace(currentIteration);
  GRPPASS::Begin();
}

void GRPENVIRONMENTMAPPASS::End()
{
  GRPPASS::End();
  GRPRENDERTARGET* target = camera ? camera->GetRenderTarget() : nullptr;
  if (target)
    target->Unbind();
}
