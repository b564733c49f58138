#ifndef MOPRA_ENTITY_MOPRAMESH_H
#define MOPRA_ENTITY_MOPRAMESH_H

#include <map>
#include <string>

namespace MOPRA
{
// Geometry of the entity layer. Named meshes live in the process-wide mesh
// cache, which owns them until DeleteAll.
class MESH
{
public:
  MESH() = default;
  virtual ~MESH() = default;

  // A new empty mesh, not cached.
  static MESH* Create();
  // The cached mesh of that name, or null.
  static MESH* FindMesh(const std::string& name);
  // The cached mesh of that name; a new empty one registered under it when
  // the name is not cached.
  static MESH* GetMesh(const std::string& name);
  // Maps the mesh's name to it; a mesh mapped before under that name is no
  // longer owned by the cache.
  static void RegisterMesh(MESH* mesh);
  // Deletes every cached mesh and the cache itself (application end).
  static void DeleteAll();

  const std::string& GetName() const { return name; }
  void SetName(const std::string& text) { name = text; }

private:
  static std::map<std::string, MESH*>* cache;
  static std::map<std::string, MESH*>& Cache();

  std::string name;
};
} // namespace MOPRA

#endif
