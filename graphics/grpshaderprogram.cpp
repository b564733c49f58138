/*
 * Joins a vertex and a fragment shader into a GL program, records where its attributes and
 * uniforms are, and tracks which program is current. Linking is lazy: the first GetID or Use calls
 * Link, which calls LocateUniforms, and a failed link is final. The current id and program are
 * shared by all instances, while the GL layer's cache decides whether a switch is really needed.
 * UseOverride puts a raw id into GL without touching the current one, so that RestoreCurrent can
 * return to it.
 */
#include "graphics/grpshaderprogram.h"

#include <cstdio> // snprintf

#include "foundation/klogsink.h"
#include "graphics/grpgl.h"
#include "graphics/grpprofiler.h"
#include "graphics/grpshaderlibrary.h"

namespace
{
// The program GRPSHADERPROGRAM last made current, and the last raw id given
// to UseOverride.
int32_t currentID = -1;
// Null while a raw id set through UseID is current, and after the current program was deleted.
GRPSHADERPROGRAM* currentProgram = nullptr;
int32_t overrideID = -1;

// The position in this array is the attribute slot Link binds: a_position is 0, a_boneWeights 6.
// Vertex data set up by slot depends on this order.
const char* const ATTRIBUTES[7] = {"a_position", "a_normal",      "a_binormal",   "a_tangent",
                                   "a_texCoord", "a_boneIndices", "a_boneWeights"};
// Texture unit of "textureChannel1".."textureChannel12": the material layer
// type whose texture is bound there.
const int32_t CHANNEL_UNITS[12] = {0, 1, 2, 3, 8, 4, 7, 10, 5, 6, 9, 12};

// True when GL does not hold this program: the GL layer's cache mirrors
// what GL holds, whoever switched last.
bool IsOtherInGL(int32_t id)
{
  return GRPGL::GetState().program != (int64_t)id;
}

void SwitchInGL(int32_t id)
{
  GRPGL::UseProgramForced((uint32_t)id);
}

// GL's info log as one line: its lines joined by spaces, the end trimmed.
std::string OneLine(std::string text)
{
  for (char& c : text)
    if (c == '\n' || c == '\r')
      c = ' ';
  size_t end = text.find_last_not_of(' ');
  text.erase(end == std::string::npos ? 0 : end + 1);
  return text;
}
} // namespace

GRPSHADERPROGRAM::GRPSHADERPROGRAM()
{
  name.Set(u"unnasigned");
}

GRPSHADERPROGRAM::~GRPSHADERPROGRAM()
{
  // The shared state must not outlive the program: GetCurrent would return a deleted object, and
  // GL may give the freed id to a new program, which UseID would then take for the current one.
  if (currentProgram == this)
    currentProgram = nullptr;
  if (id > 0)
  {
    if (currentID == id)
      currentID = -1;
    GRPGL::DeleteProgram((uint32_t)id);
  }
  for (uint32_t i = 0; i < shaders.size; i++)
    delete shaders.data[i];
}

bool GRPSHADERPROGRAM::AddShader(GRPSHADER* shader)
{
  if (!shader)
    return false;
  stages.Add(shader->GetStage());
  // When the list refuses the shader its stage is taken out again, so that stages and shaders stay
  // in step. The shader is not deleted then.
  if (!shaders.Add(shader))
  {
    stages.Delete(shader->GetStage());
    return false;
  }
  return true;
}

// Takes both shaders or neither. The result of Link is not passed on: true tells only that both
// were given.
bool GRPSHADERPROGRAM::Create(GRPSHADER* vertex, GRPSHADER* fragment, const char* description)
{
  if (!vertex || !fragment)
    return false;
  vertexShader = vertex;
  fragmentShader = fragment;
  SetDescription(description);
  AddShader(vertex);
  AddShader(fragment);
  Link();
  return true;
}

// Compiles both stages before anything is kept, so a source that fails leaves the program as it
// was. Until AddShader lists them the shaders are deleted here; afterwards the destructor does it.
// Unlike Create, this returns the result of the link.
bool GRPSHADERPROGRAM::CreateFromSources(const char* vertexSource, const char* fragmentSource)
{
  GRPSHADER* vertex = new GRPSHADER(0, vertexSource);
  if (!vertex->Compile())
  {
    delete vertex;
    return false;
  }
  GRPSHADER* fragment = new GRPSHADER(1, fragmentSource);
  if (!fragment->Compile())
  {
    delete vertex;
    delete fragment;
    return false;
  }
  vertexShader = vertex;
  fragmentShader = fragment;
  SetDescription("");
  AddShader(vertex);
  AddShader(fragment);
  return Link();
}

GRPSHADER* GRPSHADERPROGRAM::FindStage(int32_t stage)
{
  // The first shader of a stage is the one linked; a second one added for the same stage is owned
  // but not used.
  for (uint32_t i = 0; i < shaders.size; i++)
    if (shaders.data[i] && shaders.data[i]->GetStage() == stage)
      return shaders.data[i];
  return nullptr;
}

bool GRPSHADERPROGRAM::Link()
{
  if (linkFailed)
    return false;
  // A program lacking a stage is never made in GL (no program per attempt).
  GRPSHADER* vertex = FindStage(0);
  GRPSHADER* fragment = FindStage(1);
  // Neither a missing stage nor a zero id from GL sets linkFailed, so a later GetID or Use tries
  // again, for instance once AddShader has supplied the stage.
  if (!vertex || !fragment)
    return false;
  uint32_t made = GRPGL::CreateProgram();
  if (!made)
    return false;
  // Kept before the link is known to succeed, so that the destructor also deletes a program that
  // failed to link.
  id = (int32_t)made;
  // GL applies attribute bindings when it links, so they must be made before LinkProgram. Fixed
  // slots let the same vertex layout serve different programs.
  for (uint32_t i = 0; i < 7; i++)
    glBindAttribLocation(made, i, ATTRIBUTES[i]);
  // GetID compiles the shader if that has not happened yet. A compile error is not tested here; it
  // shows as a failed link.
  GRPGL::AttachShader(made, vertex->GetID());
  GRPGL::AttachShader(made, fragment->GetID());
  if (!GRPGL::LinkProgram(made))
  {
    // Tried once: GetID and Use keep the id and never link again.
    linkFailed = true;
    KLOGSINK::Log("GRPSHADERPROGRAM::Link", 4, "Program \"%s\" does not link: %s",
                  GetName()->ConvertToStdString().c_str(), OneLine(GRPGL::GetProgramInfoLog(made)).c_str());
    return false;
  }
  LocateUniforms();
  return linked;
}

uint32_t GRPSHADERPROGRAM::GetMaterialUnits() const
{
  // One bit per texture unit the program samples for its material; the shadow map's unit is left
  // out. With s_texture and textureChannel5 (unit 8) the result is 1 + 256 = 257, provided unit 8
  // is not the shadow map's. textureChannel1 shares bit 0 with s_texture. This does not link, so
  // the locations must have been filled before.
  uint32_t units = locations.sTexture != -1 ? 1u : 0u;
  for (int i = 0; i < 12; i++)
    if (locations.textureChannel[i] != -1 && (uint32_t)CHANNEL_UNITS[i] != GRPSHADERPROGRAM_SHADOW_MAP_UNIT)
      units |= 1u << CHANNEL_UNITS[i];
  return units;
}

namespace
{
// Whether the program's sampler of that name reads a cube map.
bool IsCubeSampler(uint32_t program, const char* name)
{
  // GL answers with this same value for a name that is not an active uniform, so such a name
  // counts as no cube sampler.
  GLuint index = GL_INVALID_INDEX;
  glGetUniformIndices(program, 1, &name, &index);
  if (index == GL_INVALID_INDEX)
    return false;
  GLint type = 0;
  glGetActiveUniformsiv(program, 1, &index, GL_UNIFORM_TYPE, &type);
  return type == GL_SAMPLER_CUBE;
}
} // namespace

bool GRPSHADERPROGRAM::LocateUniforms()
{
  // Sampler units are written to the program in use, so it has to be current first. This leaves
  // the new id current with no program object behind it; Use sets the object afterwards, GetID
  // does not.
  UseID(id);
  GRPSHADERLOCATIONS& l = locations;
  uint32_t program = (uint32_t)id;
  l.aPosition = glGetAttribLocation(program, "a_position");
  l.aNormal = glGetAttribLocation(program, "a_normal");
  l.aBinormal = glGetAttribLocation(program, "a_binormal");
  l.aTangent = glGetAttribLocation(program, "a_tangent");
  l.aTexCoord = glGetAttribLocation(program, "a_texCoord");
  l.aBoneIndices = glGetAttribLocation(program, "a_boneIndices");
  l.aBoneWeights = glGetAttribLocation(program, "a_boneWeights");

  l.sTexture = GRPGL::GetUniformLocation(program, "s_texture");
  // GL ignores a write to location -1, so an absent sampler needs no test.
  GRPGL::SetUniform1i(l.sTexture, 0);
  // Starts the mask afresh; the loop below adds its bits. A cube sampler in textureChannel8 (unit
  // 10) adds 1024.
  cubeUnits = l.sTexture != -1 && IsCubeSampler(program, "s_texture") ? 1u : 0u;
  // Room for the longest name made here, "a_positionMorph12", which takes 18 bytes with its end.
  char name[32];
  for (int i = 0; i < 12; i++)
  {
    snprintf(name, sizeof(name), "textureChannel%d", i + 1);
    l.textureChannel[i] = GRPGL::GetUniformLocation(program, name);
    if (l.textureChannel[i] != -1)
      GRPGL::SetUniform1i(l.textureChannel[i], CHANNEL_UNITS[i]);
    if (l.textureChannel[i] != -1 && IsCubeSampler(program, name))
      cubeUnits |= 1u << CHANNEL_UNITS[i];
  }
  // A point light's depth cube, on a unit no other sampler takes.
  GRPGL::SetUniform1i(GRPGL::GetUniformLocation(program, "shadowCube"), GRPSHADERPROGRAM_SHADOW_CUBE_UNIT);
  for (int i = 0; i < 12; i++)
  {
    snprintf(name, sizeof(name), "a_positionMorph%d", i + 1);
    l.aPositionMorph[i] = glGetAttribLocation(program, name);
  }
  for (int i = 0; i < 13; i++)
  {
    // These names count from 0 (textureSize0 to textureSize12), whereas the channels and morph
    // attributes above count from 1.
    snprintf(name, sizeof(name), "textureSize%d", i);
    l.textureSize[i] = GRPGL::GetUniformLocation(program, name);
  }
  // Pairs a field of the locations with its GLSL name. A further plain uniform needs a row here,
  // and one the program does not use gets -1.
  struct NAMED
  {
    int32_t* location;
    const char* name;
  };
  const NAMED named[] = {
    {&l.boneMatrices, "boneMatrices"},
    {&l.bonePoseMatrices, "bonePoseMatrices"},
    {&l.boneRootMatrix, "boneRootMatrix"},
    {&l.iResolution, "iResolution"},
    {&l.materialDataMat, "materialDataMat"},
    {&l.modelMat, "modelMat"},
    {&l.viewMat, "viewMat"},
    {&l.invViewMat, "invViewMat"},
    {&l.projectionMat, "projectionMat"},
    {&l.invProjectionMat, "invProjectionMat"},
    {&l.normalMat, "normalMat"},
    {&l.textureMat, "textureMat"},
    {&l.modelviewMat, "modelviewMat"},
    {&l.modelviewprojectionMat, "modelviewprojectionMat"},
    {&l.viewprojectionMat, "viewprojectionMat"},
    {&l.lightDataMatrix, "lightDataMatrix"},
    {&l.lightColorMatrix, "lightColorMatrix"},
    {&l.lightSpaceMatrix, "lightSpaceMatrix"},
    {&l.iGlobalTime, "iGlobalTime"},
  };
  for (const NAMED& n : named)
    *n.location = GRPGL::GetUniformLocation(program, n.name);
  linked = true;
  return true;
}

int32_t GRPSHADERPROGRAM::GetID()
{
  // The first call may link, which also changes the current program. After a failed link the id is
  // still returned, whereas Use answers 0.
  if (!linked)
    Link();
  return id;
}

int32_t GRPSHADERPROGRAM::GetUniformLocation(const char* name)
{
  return GRPGL::GetUniformLocation((uint32_t)GetID(), name);
}

// The setters by name look the location up at each call and return false when the program lacks
// the uniform. They do not switch programs, and the value goes to the one in use, so call Use
// first.
bool GRPSHADERPROGRAM::SetUniformMatrix(const char* name, const float* m)
{
  int32_t location = GetUniformLocation(name);
  if (location == -1)
    return false;
  GRPGL::SetUniformMatrix4(location, m);
  return true;
}

bool GRPSHADERPROGRAM::SetUniformColor(const char* name, const GRPCOLOR& color)
{
  int32_t location = GetUniformLocation(name);
  if (location == -1)
    return false;
  GRPGL::SetUniform4f(location, color.GetRed(), color.GetGreen(), color.GetBlue(), color.GetAlpha());
  return true;
}

bool GRPSHADERPROGRAM::SetUniformVector4(const char* name, const float* v)
{
  int32_t location = GetUniformLocation(name);
  if (location == -1)
    return false;
  GRPGL::SetUniform4fv(location, v);
  return true;
}

bool GRPSHADERPROGRAM::SetUniformFloat4(const char* name, float x, float y, float z, float w)
{
  int32_t location = GetUniformLocation(name);
  if (location == -1)
    return false;
  GRPGL::SetUniform4f(location, x, y, z, w);
  return true;
}

bool GRPSHADERPROGRAM::SetUniformVector3(const char* name, float x, float y, float z)
{
  int32_t location = GetUniformLocation(name);
  if (location == -1)
    return false;
  GRPGL::SetUniform3f(location, x, y, z);
  return true;
}

bool GRPSHADERPROGRAM::SetUniformVector2(const char* name, float x, float y)
{
  int32_t location = GetUniformLocation(name);
  if (location == -1)
    return false;
  GRPGL::SetUniform2f(location, x, y);
  return true;
}

bool GRPSHADERPROGRAM::SetUniformFloat(const char* name, float value)
{
  int32_t location = GetUniformLocation(name);
  if (location == -1)
    return false;
  GRPGL::SetUniform1f(location, value);
  return true;
}

bool GRPSHADERPROGRAM::SetUniformInt(const char* name, int32_t value)
{
  int32_t location = GetUniformLocation(name);
  if (location == -1)
    return false;
  GRPGL::SetUniform1i(location, value);
  return true;
}

// The setters by location take one already looked up, such as those LocateUniforms stored, and
// save the search by name. The location must belong to the program in use.
void GRPSHADERPROGRAM::SetUniformMatrixAt(int32_t location, const float* m)
{
  if (location != -1)
    GRPGL::SetUniformMatrix4(location, m);
}

// m holds count matrices one after another, 16 floats each: 3 matrices are 48 floats.
void GRPSHADERPROGRAM::SetUniformMatricesAt(int32_t location, int32_t count, const float* m)
{
  if (location != -1)
    GRPGL::SetUniformMatrix4Array(location, count, m);
}

void GRPSHADERPROGRAM::SetUniformFloatAt(int32_t location, float value)
{
  GRPGL::SetUniform1f(location, value);
}

void GRPSHADERPROGRAM::SetUniformVector2At(int32_t location, float x, float y)
{
  GRPGL::SetUniform2f(location, x, y);
}

void GRPSHADERPROGRAM::SetUniformVector3At(int32_t location, float x, float y, float z)
{
  GRPGL::SetUniform3f(location, x, y, z);
}

void GRPSHADERPROGRAM::SetUniformVector4At(int32_t location, const float* v)
{
  GRPGL::SetUniform4fv(location, v);
}

void GRPSHADERPROGRAM::SetUniformIntAt(int32_t location, int32_t value)
{
  GRPGL::SetUniform1i(location, value);
}

int32_t GRPSHADERPROGRAM::Use(GRPSHADERPROGRAM* program)
{
  // Null changes nothing and just asks for the current id.
  if (!program)
    return currentID;
  if (!program->linked)
    program->Link();
  int32_t id = program->id;
  // A failed program keeps its id, so the id alone does not show that it can be used. The program
  // that was current stays so.
  if (id < 0 || program->linkFailed)
    return 0;
  if (IsOtherInGL(id))
  {
    SwitchInGL(id);
    GRPPROFILER::frame.programSwitches++;
  }
  // Recorded even when no switch was needed, because GL may hold this program through UseOverride
  // while another is noted as current.
  currentID = id;
  currentProgram = program;
  return currentID;
}

void GRPSHADERPROGRAM::UseID(int32_t id)
{
  // Returning here keeps currentProgram when its own id is asked for again; past this point the id
  // is treated as raw and the object is forgotten.
  if (id == currentID && !IsOtherInGL(id))
    return;
  currentID = id;
  currentProgram = nullptr;
  if (IsOtherInGL(id))
  {
    SwitchInGL(id);
    GRPPROFILER::frame.programSwitches++;
  }
}

void GRPSHADERPROGRAM::UseOverride(int32_t id)
{
  // currentID and currentProgram stay as they are, so GetCurrent still names the program from
  // before until RestoreCurrent brings it back into GL.
  if (IsOtherInGL(id))
    SwitchInGL(id);
  GRPPROFILER::frame.programSwitches++;
  overrideID = id;
}

void GRPSHADERPROGRAM::RestoreCurrent()
{
  // With nothing current (-1) there is nothing to return to, and the override stays in GL.
  if (currentID >= 0 && IsOtherInGL(currentID))
    SwitchInGL(currentID);
  GRPPROFILER::frame.programSwitches++;
}

int32_t GRPSHADERPROGRAM::GetCurrentID()
{
  return currentID;
}

GRPSHADERPROGRAM* GRPSHADERPROGRAM::GetCurrent()
{
  return currentProgram;
}

void GRPSHADERPROGRAM::ForgetCurrent()
{
  // Clears the notes only; GL keeps its program. The next Use still compares with the GL layer's
  // cache, so it switches only if GL holds another.
  currentID = -1;
  currentProgram = nullptr;
}

void GRPSHADERPROGRAM::Renamed()
{
  // The library files programs by the hash of their name, so a changed name makes its index stale.
  GRPSHADERLIBRARY::Renamed();
}
