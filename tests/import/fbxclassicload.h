#ifndef MOPRA_TESTS_IMPORT_FBXCLASSICLOAD_H
#define MOPRA_TESTS_IMPORT_FBXCLASSICLOAD_H

// FBX text through one of the classic readers, by name, into the object,
// and the loaded object posed at a time.
#include <cstdint>
#include <string>
#include <string_view>

#include "geometry/grpanimationcontrol.h"
#include "geometry/grpanimationlayer.h"
#include "geometry/grpanimationstack.h"
#include "graphics/grpcamera.h"
#include "graphics/grplight.h"
#include "graphics/grpmateriallibrary.h"
#include "graphics/grpnode.h"
#include "graphics/grpobject.h"
#include "import/grpfile3dfbx.h"
#include "import/grpmodelfbx.h"
#include "tests/support/fbxcurverule.h"

inline GRPOBJECT* LoadClassic(const std::string& reader, std::string_view text, const char16_t* path,
                              GRPOBJECT* object)
{
  if (reader == "GRPMODELFBX")
  {
    GRPMODELFBX model;
    model.SetObject(object);
    return model.LoadText(text, path);
  }
  GRPFILE3DFBX file;
  file.SetObject(object);
  return file.LoadText(text, path);
}

// The text through the reader into a new object, the material library let
// go; null (and nothing left) when refused.
inline GRPOBJECT* LoadClassicNew(const std::string& reader, std::string_view text, const char16_t* path)
{
  auto* object = new GRPOBJECT();
  GRPOBJECT* loaded = LoadClassic(reader, text, path, object);
  GRPMATERIALLIBRARY::DelInstance();
  if (!loaded)
    delete object;
  return loaded;
}

// Every node's, camera's and light's local and world matrices brought up to
// date.
inline void UpdateClassicNodes(GRPOBJECT* object)
{
  KVECTOR<GRPNODE*>* nodes = object->GetNodes();
  KVECTOR<GRPCAMERA*>* cameras = object->GetCameras();
  KVECTOR<GRPLIGHT*>* lights = object->GetLights();
  for (uint32_t i = 0; i < nodes->size; i++)
    nodes->data[i]->Update();
  for (uint32_t i = 0; i < cameras->size; i++)
    cameras->data[i]->Update();
  for (uint32_t i = 0; i < lights->size; i++)
    lights->data[i]->Update();
  if (object->GetRootNode())
    object->GetRootNode()->Update();
  for (uint32_t i = 0; i < nodes->size; i++)
    nodes->data[i]->UpdateWorldMatrix();
  for (uint32_t i = 0; i < cameras->size; i++)
    cameras->data[i]->UpdateWorldMatrix();
  for (uint32_t i = 0; i < lights->size; i++)
    lights->data[i]->UpdateWorldMatrix();
}

// Every layer of every take at that time, then every node's matrices.
inline void PoseClassic(GRPOBJECT* object, double seconds)
{
  auto* control = dynamic_cast<GRPANIMATION::CONTROL*>(object->GetAnimationControl());
  for (uint32_t s = 0; control && s < control->GetStacks()->values.size; s++)
  {
    GRPANIMATION::STACK* stack = control->GetStacks()->values.data[s];
    for (uint32_t l = 0; l < stack->GetLayers()->size; l++)
    {
      stack->GetLayers()->data[l]->SetTime((int64_t)(seconds * FBXCURVERULE::TICKS_PER_SECOND));
      stack->GetLayers()->data[l]->Update(0);
    }
  }
  UpdateClassicNodes(object);
}

// The FBX scene's frame: the object's root node places the model.
inline GRPMATRIX ClassicSceneInverse(GRPOBJECT* object)
{
  GRPMATRIX inverse;
  inverse.SetIdentity();
  if (object->GetRootNode())
    inverse = *object->GetRootNode()->GetWorldMatrix();
  inverse.Inverse();
  return inverse;
}

#endif
