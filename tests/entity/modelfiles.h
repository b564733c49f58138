#ifndef MOPRA_TESTS_ENTITY_MODELFILES_H
#define MOPRA_TESTS_ENTITY_MODELFILES_H

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "entity/mopraanimation.h"
#include "entity/mopraentity.h"
#include "entity/mopramesh.h"
#include "entity/mopramodel.h"
#include "entity/mopranode.h"
#include "entity/mopraobject.h"
#include "entity/mopratexturecache.h"
#include "images/mopraimagecache.h"

// Model files of the entity tests: fixtures of tests/entity/data/fbx,
// files under the graphics root, and the registries emptied after a load.
namespace MODELFILES
{
#ifdef MOPRA_TEST_DATA
inline std::string ReadFixture(const std::string& name)
{
  std::ifstream file(MOPRA_TEST_DATA "/fbx/" + name, std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}
#endif

// Writes "resources/graphics/<name>" under the current folder.
inline void WriteResource(const std::string& name, const std::string& text)
{
  std::filesystem::create_directories("resources/graphics");
  std::ofstream(std::string("resources/graphics/") + name, std::ios::binary) << text;
}

// Objects, cached models, animation sets, parts, nodes and meshes.
inline void DeleteLoaded()
{
  MOPRA::OBJECT::DeleteAll();
  MOPRA::MODEL::ClearCache();
  MOPRA::ANIMATION::DeleteAll();
  MOPRA::ENTITY::DeleteAll();
  MOPRA::NODE::DeleteAll();
  MOPRA::MESH::DeleteAll();
}
// DeleteLoaded, then the texture and image caches with what they hold.
inline void DeleteLoadedAndCaches()
{
  DeleteLoaded();
  MOPRA::TEXTURECACHE::DelInstance();
  MOPRA::IMAGECACHE::DelInstance();
}
} // namespace MODELFILES

#endif
