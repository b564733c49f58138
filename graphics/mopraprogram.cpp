#include "graphics/mopraprogram.h"

#include <GL/glew.h>

#include "graphics/grpgl.h"

namespace MOPRA
{
PROGRAM* PROGRAM::current = nullptr;

namespace
{
struct MEMBER
{
  const char* name;
  int unit; // texture unit of material index 0; -1 when not a sampler
};

const MEMBER members[MATERIALUNIFORMS::SLOT_COUNT] = {
  {"diffuse", 0},   {"specular", 14},      {"normal", 1},         {"opacity", 6},
  {"displacement", 4}, {"environment", 9}, {"shininess", -1},     {"roughnessness", -1},
  {"metallicness", -1}, {"color", -1},     {"selectioncolor", -1}, {"emissivefactor", -1},
  {"albedo", 0},    {"metallic", 2},       {"roughness", 3},      {"ao", 7},
  {"emissive", 5},  {"reflectivity", -1},  {"lightmap", 8},       {"irradiance", 10},
  {"prefilter", 11}, {"brdf", 12},         {"selection", 21},     {"matrix", -1},
};

const char* const locationNames[PROGRAM::LOCATION_COUNT] = {
  "model", "view", "projection", "modelviewprojection", "ViewPosition", "transposeinversemodel",
  "texturematrix",
};

const uint32_t stageTypes[3] = {GL_VERTEX_SHADER, GL_FRAGMENT_SHADER, GL_GEOMETRY_SHADER};

const std::string empty;

const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
} // namespace

MATERIALUNIFORMS::MATERIALUNIFORMS()
{
  for (int32_t& location : locations)
    location = -1;
}

const char* MATERIALUNIFORMS::GetMemberName(int slot)
{
  return (slot >= 0 && slot < SLOT_COUNT) ? members[slot].name : nullptr;
}

int MATERIALUNIFORMS::GetSamplerUnit(int slot)
{
  return (slot >= 0 && slot < SLOT_COUNT) ? members[slot].unit : -1;
}

PROGRAM::PROGRAM()
{
  for (int32_t& location : locations)
    location = -1;
  for (int32_t& shader : shaders)
    shader = -1;
}

bool PROGRAM::SetSources(const char* vertex, const char* fragment, const char* geometry)
{
  sources[STAGE_VERTEX] = vertex ? vertex : "";
  sources[STAGE_FRAGMENT] = fragment ? fragment : "";
  if (geometry)
    sources[STAGE_GEOMETRY] = geometry;
  programID = -1;
  return true;
}

const std::string& PROGRAM::GetSource(int stage) const
{
  auto found = sources.find(stage);
  return found == sources.end() ? empty : found->second;
}

const std::string& PROGRAM::GetSourceFile(int stage) const
{
  auto found = sourceFiles.find(stage);
  return found == sourceFiles.end() ? empty : found->second;
}

int32_t PROGRAM::CompileShader(int stage, const char* text)
{
  built = false;
  uint32_t type = (stage >= 0 && stage < 3) ? stageTypes[stage] : 0;
  uint32_t shader = GRPGL::CreateShader(type);
  GRPGL::ShaderSource(shader, text ? text : "");
  if (GRPGL::CompileShader(shader))
    return (int32_t)shader;
  // A failed compile leaves a program that draws nothing; the info log is
  // its only trace.
  return 0;
}

void PROGRAM::LookUpMaterial(MATERIALUNIFORMS& target, const std::string& prefix, int index, bool single)
{
  for (int slot = 0; slot < MATERIALUNIFORMS::SLOT_COUNT; slot++)
  {
    if (single && slot == MATERIALUNIFORMS::MATRIX)
      continue;
    if (!single && slot == MATERIALUNIFORMS::AO)
      continue;
    std::string member = prefix + members[slot].name;
    int32_t location = GRPGL::GetUniformLocation((uint32_t)programID, member.c_str());
    target.locations[slot] = location;
    if (location == -1)
      continue;
    if (members[slot].unit >= 0)
      GRPGL::SetUniform1i(location, UNITS_PER_MATERIAL * index + members[slot].unit);
    else if (slot == MATERIALUNIFORMS::MATRIX)
      GRPGL::SetUniformMatrix4(location, identity);
  }
}

int32_t PROGRAM::Build()
{
  shaders[STAGE_VERTEX] = CompileShader(STAGE_VERTEX, GetSource(STAGE_VERTEX).c_str());
  shaders[STAGE_FRAGMENT] = CompileShader(STAGE_FRAGMENT, GetSource(STAGE_FRAGMENT).c_str());
  const std::string& geometry = GetSource(STAGE_GEOMETRY);
  shaders[STAGE_GEOMETRY] = geometry.empty() ? -1 : CompileShader(STAGE_GEOMETRY, geometry.c_str());

  programID = (int32_t)GRPGL::CreateProgram();
  GRPGL::AttachShader((uint32_t)programID, (uint32_t)shaders[STAGE_VERTEX]);
  GRPGL::AttachShader((uint32_t)programID, (uint32_t)shaders[STAGE_FRAGMENT]);
  if (shaders[STAGE_GEOMETRY] != -1)
    GRPGL::AttachShader((uint32_t)programID, (uint32_t)shaders[STAGE_GEOMETRY]);
  GRPGL::LinkProgram((uint32_t)programID);
  GRPGL::UseProgram((uint32_t)programID);
  built = true;

  for (int i = 0; i < LOCATION_COUNT; i++)
    locations[i] = GRPGL::GetUniformLocation((uint32_t)programID, locationNames[i]);
  LookUpMaterial(material, "material.", 0, true);
  for (int i = 0; i < MATERIAL_ELEMENTS_LOOKED_UP; i++)
  {
    std::string prefix = "material[" + std::to_string(i) + "].";
    if (GRPGL::GetUniformLocation((uint32_t)programID, (prefix + "diffuse").c_str()) == -1)
      break;
    LookUpMaterial(materials[i], prefix, i, false);
  }
  GRPGL::BindUniformBlock((uint32_t)programID, "camera", 0);
  GRPGL::BindUniformBlock((uint32_t)programID, "lightning", 1);
  built = true;
  return programID;
}

int32_t PROGRAM::GetID()
{
  if (!built)
    Build();
  return programID;
}

void PROGRAM::Use()
{
  if (!built)
    Build();
  current = this;
  GRPGL::UseProgram((uint32_t)programID);
}

void PROGRAM::UseProgram(PROGRAM* program)
{
  if (program)
    program->Use();
}

void PROGRAM::DeleteGLObjects()
{
  for (int32_t& shader : shaders)
  {
    if (shader == -1)
      continue;
    if (programID != -1)
      GRPGL::DetachShader((uint32_t)programID, (uint32_t)shader);
    GRPGL::DeleteShader((uint32_t)shader);
    shader = -1;
  }
  if (programID != -1)
  {
    GRPGL::DeleteProgram((uint32_t)programID);
    programID = -1;
  }
}

int32_t PROGRAM::GetUniformLocation(const char* uniform) const
{
  return GRPGL::GetUniformLocation((uint32_t)programID, uniform);
}
} // namespace MOPRA
