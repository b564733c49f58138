/*
 * Turns GLSL texts into a linked GL program on first use and hands uniform values to it.
 * SetSources stores the texts and drops any earlier GL objects; Use or GetID then runs Build,
 * which compiles, links, caches the uniform locations and points the samplers at fixed texture
 * units. The setters by name resolve a location and pass it to the setters by location, which
 * write into whichever program GL has in use. The static current pointer is set by Use and read by
 * SetCameraUniforms, so the camera goes to the program last made current.
 */
#include "graphics/mopraprogram.h"

#include <GL/glew.h>

#include "foundation/klogsink.h"
#include "graphics/grpgl.h"
#include "graphics/mopraprogramlibrary.h"
#include "graphics/mopraview.h"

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

// Rows are indexed by MATERIALUNIFORMS::SLOT, so their order must follow that enum: slot 2 is
// NORMAL and row 2 is "normal" on unit 1. The highest unit here is 21, which is why 22 units per
// material keep neighbouring materials apart.
const MEMBER members[MATERIALUNIFORMS::SLOT_COUNT] = {
  {"diffuse", 0},   {"specular", 14},      {"normal", 1},         {"opacity", 6},
  {"displacement", 4}, {"environment", 9}, {"shininess", -1},     {"roughnessness", -1},
  {"metallicness", -1}, {"color", -1},     {"selectioncolor", -1}, {"emissivefactor", -1},
  {"albedo", 0},    {"metallic", 2},       {"roughness", 3},      {"ao", 7},
  {"emissive", 5},  {"reflectivity", -1},  {"lightmap", 8},       {"irradiance", 10},
  {"prefilter", 11}, {"brdf", 12},         {"selection", 21},     {"matrix", -1},
};

// Same order as the LOCATION enum; Build stores the location of name i in locations[i].
const char* const locationNames[PROGRAM::LOCATION_COUNT] = {
  "model", "view", "projection", "modelviewprojection", "ViewPosition", "transposeinversemodel",
  "texturematrix",
};

const uint32_t stageTypes[3] = {GL_VERTEX_SHADER, GL_FRAGMENT_SHADER, GL_GEOMETRY_SHADER};
const char* const stageNames[3] = {"vertex", "fragment", "geometry"};

// Keeps a log entry to one line: "a\nb" gives "a", and a text without a newline comes back whole.
std::string FirstLine(const std::string& text)
{
  size_t end = text.find('\n');
  return end == std::string::npos ? text : text.substr(0, end);
}

// GetSource and GetSourceFile return references, so a stage that isn't stored needs an object that
// outlives the call.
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

bool MATERIALUNIFORMS::IsCubeSampler(int slot)
{
  return slot == ENVIRONMENT || slot == IRRADIANCE || slot == PREFILTER;
}

PROGRAM::PROGRAM()
{
  for (int32_t& location : locations)
    location = -1;
  for (int32_t& shader : shaders)
    shader = -1;
}

// A null geometry leaves a stored geometry text in place, whereas a null vertex or fragment text
// is replaced by an empty one. Nothing is compiled here.
bool PROGRAM::SetSources(const char* vertex, const char* fragment, const char* geometry)
{
  sources[STAGE_VERTEX] = vertex ? vertex : "";
  sources[STAGE_FRAGMENT] = fragment ? fragment : "";
  if (geometry)
    sources[STAGE_GEOMETRY] = geometry;
  // New texts need new GL objects: the old ones go, the next use builds.
  DeleteGLObjects();
  built = false;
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
  // The program is still linked and draws nothing; the log says why.
  std::string log = GRPGL::GetShaderInfoLog(shader);
  KLOGSINK::Log("MOPRA::PROGRAM::CompileShader", 4, "program \"%s\", %s stage: %s", name.c_str(),
                (stage >= 0 && stage < 3) ? stageNames[stage] : "unknown", FirstLine(log).c_str());
  GRPGL::DeleteShader(shader);
  return 0;
}

// Fills target with the locations of prefix + member name and gives each sampler its unit at once,
// so the program must already be linked and in use. A member the program lacks gets -1.
void PROGRAM::LookUpMaterial(MATERIALUNIFORMS& target, const std::string& prefix, int index, bool single)
{
  for (int slot = 0; slot < MATERIALUNIFORMS::SLOT_COUNT; slot++)
  {
    // The skipped slot keeps the -1 from the constructor: a single material has no "matrix", an
    // array element no "ao".
    if (single && slot == MATERIALUNIFORMS::MATRIX)
      continue;
    if (!single && slot == MATERIALUNIFORMS::AO)
      continue;
    std::string member = prefix + members[slot].name;
    int32_t location = GRPGL::GetUniformLocation((uint32_t)programID, member.c_str());
    target.locations[slot] = location;
    if (location == -1)
      continue;
    // Sampler units are spaced by material index: "normal" of material[2] gets 22 * 2 + 1 = 45.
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
  // -1 marks a stage that was never compiled, as opposed to 0 for one that failed; a program
  // without a geometry text simply links without that stage.
  shaders[STAGE_GEOMETRY] = geometry.empty() ? -1 : CompileShader(STAGE_GEOMETRY, geometry.c_str());

  programID = (int32_t)GRPGL::CreateProgram();
  // Id 0 (a failed compile) is no shader: GL refuses to attach it.
  for (int32_t shader : shaders)
    if (shader > 0)
      GRPGL::AttachShader((uint32_t)programID, (uint32_t)shader);
  if (!GRPGL::LinkProgram((uint32_t)programID))
    KLOGSINK::Log("MOPRA::PROGRAM::Build", 4, "program \"%s\" does not link: %s", name.c_str(),
                  FirstLine(GRPGL::GetProgramInfoLog((uint32_t)programID)).c_str());
  // The uniform writes in LookUpMaterial act on the program in use, so this must come before them.
  GRPGL::UseProgram((uint32_t)programID);
  // Set even when linking failed, so a broken program is logged once and not compiled again on
  // every use.
  built = true;

  for (int i = 0; i < LOCATION_COUNT; i++)
    locations[i] = GRPGL::GetUniformLocation((uint32_t)programID, locationNames[i]);
  LookUpMaterial(material, "material.", 0, true);
  for (int i = 0; i < MATERIAL_ELEMENTS_LOOKED_UP; i++)
  {
    std::string prefix = "material[" + std::to_string(i) + "].";
    // "diffuse" serves as the probe for an element: with three elements in the shader, indices 0
    // to 2 are looked up and index 3 ends the loop. GL reports no location for a uniform the
    // shader doesn't use, so an element whose diffuse is unused ends it too.
    if (GRPGL::GetUniformLocation((uint32_t)programID, (prefix + "diffuse").c_str()) == -1)
      break;
    LookUpMaterial(materials[i], prefix, i, false);
  }
  // Binding points 0 and 1 have to match the ones the camera and light buffers are bound to.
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

// Resets the ids of this record only; other copies of it still hold the deleted ids. Once they are
// -1, a second call does nothing.
void PROGRAM::DeleteGLObjects()
{
  for (int32_t& shader : shaders)
  {
    if (shader == -1)
      continue;
    // GL merely flags a shader for deletion while it is attached to a program, so it is detached
    // first.
    if (shader > 0 && programID != -1)
      GRPGL::DetachShader((uint32_t)programID, (uint32_t)shader);
    if (shader > 0)
      GRPGL::DeleteShader((uint32_t)shader);
    shader = -1;
  }
  if (programID != -1)
  {
    GRPGL::DeleteProgram((uint32_t)programID);
    programID = -1;
  }
}

void PROGRAM::ReleaseGLObjects()
{
  DeleteGLObjects();
  built = false;
}

void PROGRAM::UseID(int32_t id)
{
  GRPGL::UseProgram((uint32_t)id);
}

// A stage without a source file keeps its stored text, and the null geometry passed below
// preserves that stage as well. Unlike SetSources, this builds at once, so it needs a current GL
// context.
void PROGRAM::Reload()
{
  DeleteGLObjects();
  std::string texts[2];
  for (int stage = STAGE_VERTEX; stage <= STAGE_FRAGMENT; stage++)
  {
    const std::string& file = GetSourceFile(stage);
    if (!file.empty())
      texts[stage] = PROGRAMLIBRARY::ReadTextFile(RESOURCEPATH + file);
    else
      texts[stage] = GetSource(stage);
  }
  SetSources(texts[STAGE_VERTEX].c_str(), texts[STAGE_FRAGMENT].c_str(), nullptr);
  Build();
}

// Doesn't trigger a build: before the first one the answer is -1, and the setters by name then
// write nothing.
int32_t PROGRAM::GetUniformLocation(const char* uniform) const
{
  if (programID == -1)
    return -1;
  return GRPGL::GetUniformLocation((uint32_t)programID, uniform);
}

// The result is true even when the uniform doesn't exist, as with the other setters by name; it
// says nothing about whether a value was written.
bool PROGRAM::SetInt(const char* uniform, int32_t x) const
{
  SetIntAt(GetUniformLocation(uniform), x);
  return true;
}

bool PROGRAM::SetInt2(const char* uniform, int32_t x, int32_t y) const
{
  SetInt2At(GetUniformLocation(uniform), x, y);
  return true;
}

bool PROGRAM::SetFloat(const char* uniform, float x) const
{
  SetFloatAt(GetUniformLocation(uniform), x);
  return true;
}

bool PROGRAM::SetFloat2(const char* uniform, float x, float y) const
{
  SetFloat2At(GetUniformLocation(uniform), x, y);
  return true;
}

bool PROGRAM::SetVector3(const char* uniform, float x, float y, float z) const
{
  SetVector3At(GetUniformLocation(uniform), x, y, z);
  return true;
}

bool PROGRAM::SetVector4(const char* uniform, float x, float y, float z, float w) const
{
  SetVector4At(GetUniformLocation(uniform), x, y, z, w);
  return true;
}

void PROGRAM::SetIntAt(int32_t location, int32_t x)
{
  if (location != -1)
    GRPGL::SetUniform1i(location, x);
}

void PROGRAM::SetInt2At(int32_t location, int32_t x, int32_t y)
{
  if (location != -1)
    GRPGL::SetUniform2i(location, x, y);
}

void PROGRAM::SetFloatAt(int32_t location, float x)
{
  if (location != -1)
    GRPGL::SetUniform1f(location, x);
}

void PROGRAM::SetFloat2At(int32_t location, float x, float y)
{
  if (location != -1)
    GRPGL::SetUniform2f(location, x, y);
}

void PROGRAM::SetVector3At(int32_t location, float x, float y, float z)
{
  if (location != -1)
    GRPGL::SetUniform3f(location, x, y, z);
}

void PROGRAM::SetVector4At(int32_t location, float x, float y, float z, float w)
{
  if (location != -1)
    GRPGL::SetUniform4f(location, x, y, z, w);
}

void PROGRAM::SetVector4vAt(int32_t location, const float* values)
{
  if (location != -1)
    GRPGL::SetUniform4fv(location, values);
}

void PROGRAM::SetMatrixAt(int32_t location, const float* matrix)
{
  if (location != -1)
    GRPGL::SetUniformMatrix4(location, matrix);
}

void PROGRAM::SetMatrixArrayAt(int32_t location, int32_t count, const float* matrices)
{
  if (location != -1)
    GRPGL::SetUniformMatrix4Array(location, count, matrices);
}

// The locations come from current but GL writes to the program in use, so the two must be the same
// program when this is called.
void PROGRAM::SetCameraUniforms(VIEW* view)
{
  if (!current || !view)
    return;
  SetMatrixAt(current->locations[LOCATION_VIEW], view->GetViewMatrix().m);
  SetMatrixAt(current->locations[LOCATION_PROJECTION], view->GetProjectionMatrix().m);
  GRPVECTOR position = view->GetPosition();
  SetVector3At(current->locations[LOCATION_VIEWPOSITION], position.x, position.y, position.z);
}
} // namespace MOPRA
