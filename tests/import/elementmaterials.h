/*
 * Flattens the materials of a loaded object into plain strings, one per element in element order,
 * so two loads can be compared as vectors.
 */
#ifndef MOPRA_TESTS_IMPORT_ELEMENTMATERIALS_H
#define MOPRA_TESTS_IMPORT_ELEMENTMATERIALS_H

#include <string>
#include <vector>

#include "graphics/grpelement.h"
#include "graphics/grpmaterial.h"
#include "graphics/grpnode.h"
#include "graphics/grpobject.h"
#include "graphics/grptexture.h"

// Each element's material: its name and layers (type, texture name and
// frame count), as a load left them.
inline std::vector<std::string> ElementMaterials(GRPOBJECT* object)
{
  std::vector<std::string> out;
  for (uint32_t e = 0; e < object->GetElements()->size; e++)
  {
    GRPMATERIAL* material = object->GetElements()->data[e]->GetNode()->GetMaterial();
    if (!material)
    {
      // Keeps the entry's index equal to the element's; a material named "none" would still
      // differ, as its line has a colon.
      out.push_back("none");
      continue;
    }
    std::string line = material->GetName()->ConvertToStdString() + ":";
    // Types and textures are parallel lists, so the type list must be at least as long as the
    // texture list. A material "M" with one layer of type 1 and a single-frame texture "a.png"
    // gives "M: layer 1 a.png of 1 frames"; without layers it gives "M:".
    for (uint32_t l = 0; l < material->GetLayerTextures()->size; l++)
    {
      GRPTEXTURE* texture = material->GetLayerTextures()->data[l];
      line += " layer " + std::to_string(material->GetLayerTypes()->data[l]) + " " +
              texture->GetName()->ConvertToStdString() + " of " + std::to_string(texture->GetFrameCount()) +
              " frames";
    }
    out.push_back(line);
  }
  return out;
}

#endif
