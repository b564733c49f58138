#include "entity/mopramesh.h"

namespace MOPRA
{
std::map<std::string, MESH*>* MESH::cache = nullptr;

std::map<std::string, MESH*>& MESH::Cache()
{
  if (!cache)
    cache = new std::map<std::string, MESH*>();
  return *cache;
}

MESH* MESH::Create()
{
  return new MESH();
}

MESH* MESH::FindMesh(const std::string& name)
{
  auto found = Cache().find(name);
  return found == Cache().end() ? nullptr : found->second;
}

MESH* MESH::GetMesh(const std::string& name)
{
  if (MESH* mesh = FindMesh(name))
    return mesh;
  MESH* mesh = new MESH();
  mesh->name = name;
  RegisterMesh(mesh);
  return mesh;
}

void MESH::RegisterMesh(MESH* mesh)
{
  if (mesh)
    Cache()[mesh->name] = mesh;
}

void MESH::DeleteAll()
{
  if (!cache)
    return;
  for (auto& entry : *cache)
    delete entry.second;
  delete cache;
  cache = nullptr;
}
} // namespace MOPRA
