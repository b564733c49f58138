// GL call layer, first half. The cached render state, the stacks and the
// draws are in grpglstate.cpp.
//
// Sections:
//   start-up (the cache record, Init, debug messages)
//   textures
//   buffers and vertex arrays
//   uniform buffers
//   framebuffers and renderbuffers
//   shaders and programs
#include "graphics/grpgl.h"

#include <atomic>
#include <cstring> // strlen
#include <set>
#include <thread>

#include "foundation/klogsink.h"
#include "graphics/grpprofiler.h"

// The one mirror of GL's state. Calls that match it are skipped, so GL state changed behind this
// layer's back must be forgotten or forced here, or a needed call may never reach GL.
GRPGLSTATE grpglState;
// Views from the origin in the order of GL's face targets: +X, -X, +Y, -Y, +Z, -Z. Init fills
// them.
GRPMATRIX GRPGL_CUBE_FACE_VIEWS[6];

namespace
{
GRPGLSTATE& S = grpglState;

// Off by default, which lets calls from any thread through; atomic because any thread may read it.
std::atomic<bool> threadCheck{false};
// A default id matches no running thread, so with the check on, calls are refused until Init has
// recorded a thread.
std::atomic<std::thread::id> contextThread{std::thread::id()};
std::atomic<uint32_t> offThreadCalls{0};

// A unit beyond the table is refused once per unit number with a log line.
bool IsUnitValid(uint32_t unit, const char* source)
{
  if (unit < S.units.size())
    return true;
  static std::set<uint32_t> reported;
  // insert reports true only for a number not seen before, which limits the log to one line per
  // unit.
  if (reported.insert(unit).second)
    KLOGSINK::Log(source, 4, "Texture unit %u refused: the context has %u units", unit, (unsigned)S.units.size());
  return false;
}

const char* ReadString(GLenum name)
{
  // glGetString returns null on an error, and a std::string cannot be made from null.
  const GLubyte* text = glGetString(name);
  return text ? (const char*)text : "";
}

void TrackNewTexture(uint32_t id)
{
  // The highest name seen, not a count; deleting textures does not lower it.
  if (id > S.highestTexture)
    S.highestTexture = id;
}

void TrackNewBuffer(uint32_t id)
{
  // The count and the map change together; DeleteBuffer takes both back.
  S.liveBufferCount++;
  if (id > S.highestBuffer)
    S.highestBuffer = id;
  S.liveBuffers[id] = true;
}

// Parameters of a float texture bound to GL_TEXTURE_2D.
void SetFloatTextureParameters()
{
  // GL's default minifying filter wants mipmaps. These textures get only level 0, so without
  // GL_LINEAR here they would be incomplete for sampling.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

bool IsCubeTarget(uint32_t target)
{
  // The six face targets are consecutive values, so a range test covers them.
  return target == GL_TEXTURE_CUBE_MAP || (target >= GL_TEXTURE_CUBE_MAP_POSITIVE_X && target <= GL_TEXTURE_CUBE_MAP_NEGATIVE_Z);
}

void BuildCubeFaceViews()
{
  // Each row is a view direction followed by its up vector. The two Y faces take Z as up, since an
  // up vector parallel to the view gives no usable matrix; the others use -Y to suit the row order
  // of GL's cube faces.
  static const float faces[6][6] = {
    {1, 0, 0, 0, -1, 0}, {-1, 0, 0, 0, -1, 0}, {0, 1, 0, 0, 0, 1},
    {0, -1, 0, 0, 0, -1}, {0, 0, 1, 0, -1, 0}, {0, 0, -1, 0, -1, 0},
  };
  GRPVECTOR eye(0, 0, 0);
  for (int i = 0; i < 6; i++)
  {
    GRPVECTOR target(faces[i][0], faces[i][1], faces[i][2]);
    GRPVECTOR up(faces[i][3], faces[i][4], faces[i][5]);
    GRPGL_CUBE_FACE_VIEWS[i].BuildLookAtMatrix(eye, target, up);
  }
}

// A new context starts from GL's defaults: the cache forgets what it
// mirrored of the previous one. Statistics and settings are kept.
void ResetMirror()
{
  // What is not carried over below falls back to the defaults of a new record.
  GRPGLSTATE fresh;
  fresh.highestTexture = S.highestTexture;
  fresh.textureFilter = S.textureFilter;
  // Swapping hands the map over without copying it; the old record is overwritten at the end
  // anyway.
  fresh.liveBuffers.swap(S.liveBuffers);
  fresh.liveBufferCount = S.liveBufferCount;
  fresh.highestBuffer = S.highestBuffer;
  fresh.liveRenderbuffers = S.liveRenderbuffers;
  fresh.framebuffersMade = S.framebuffersMade;
  fresh.internalFormats.swap(S.internalFormats);
  S = fresh;
}
} // namespace

// ============================================================ start-up
void GRPGL::Init()
{
  // Init must run on the thread that has the context current. The thread is recorded first so that
  // the checked calls further on accept it.
  contextThread = std::this_thread::get_id();
  ResetMirror();
  S.vendor = ReadString(GL_VENDOR);
  S.renderer = ReadString(GL_RENDERER);
  S.version = ReadString(GL_VERSION);
  S.shadingLanguage = ReadString(GL_SHADING_LANGUAGE_VERSION);
  glGetIntegerv(GL_MAJOR_VERSION, &S.major);
  glGetIntegerv(GL_MINOR_VERSION, &S.minor);
  KLOGSINK::Log("GRPGL::Init", 0, "GPU %s %s", S.vendor.c_str(), S.renderer.c_str());
  KLOGSINK::Log("GRPGL::Init", 0, "Opengl %s  Shader Language %s", S.version.c_str(), S.shadingLanguage.c_str());

  // Goes straight to GL because the table of units is not sized until the end of Init.
  glActiveTexture(GL_TEXTURE0);
  // Forced steps flip the cached flag first so that the call reaches GL.
  S.stencilTest = true;
  SetStencilTest(false);
  S.dither = true;
  SetDither(false);
  S.polygonOffsetFill = true;
  SetPolygonOffsetFill(false);
  SetAlphaToCoverage(false);
  S.scissorTest = true;
  PushScissor(false, 0, 0, 0, 0);
  // For state that is to end up on, the cached flag is set to off first; the same trick runs the
  // other way for state that is to end up off.
  S.depthTest = false;
  SetDepthTest(true);
  S.depthMask = false;
  SetDepthMask(true);
  SetClearDepth(1.0f);
  SetDepthFunc(GL_LESS);
  S.culling = false;
  // The opposite winding is recorded so that the wanted GL_CCW differs from the cache too.
  S.frontFace = GL_CW;
  SetCulling(true, GL_BACK, GL_CCW);
  S.colorMask = false;
  SetColorMask(true, true, true, true, true);
  S.blend = true;
  SetBlendMode(false, S.blendMode);
  S.alphaToCoverage = true;
  SetAlphaToCoverage(false);
  // Only recorded, with no GL call: multisampling is enabled by default in a new context.
  S.multisample = true;

  QueryMaxTextureUnits();
  QueryMaxVertexAttribs();
  SetSeamlessCubeMap(true);

  for (int i = 0; i < GRPGLSTATE::ATTRIBUTES; i++)
    S.attributes[i].enabled = 0;
  // The unit table covers every unit the context can bind.
  GLint combined = 0;
  glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &combined);
  // The combined limit counts the units of all shader stages, the other one those of the fragment
  // stage. If the first query leaves 0, the fragment count still gives a table.
  if (combined < S.maxTextureUnits)
    combined = S.maxTextureUnits;
  S.units.assign(combined > 0 ? (size_t)combined : 0, GRPGLSTATE::UNIT());

  BuildCubeFaceViews();
}

void GRPGL::SetThreadCheck(bool on)
{
  threadCheck = on;
}

uint32_t GRPGL::GetOffThreadCalls()
{
  return offThreadCalls;
}

bool GRPGL::IsOnContextThread(const char* source)
{
  if (!threadCheck || std::this_thread::get_id() == contextThread.load())
    return true;
  // Each refused call is counted, but only the one that finds the count at 0 writes a log line.
  if (offThreadCalls++ == 0)
    KLOGSINK::Log(source, 4, "GL called off the context's thread: refused");
  return false;
}

bool GRPGL::IsContextThreadNow()
{
  return std::this_thread::get_id() == contextThread.load();
}

// Each glGetError call takes one recorded error away, so the loop empties what earlier calls left
// behind.
void GRPGL::ClearErrors()
{
  // A lost context can report errors forever; stop after a fair number.
  for (int i = 0; i < 64 && glGetError() != GL_NO_ERROR; i++)
  {
  }
}

void GRPGL::QueryMaxVertexAttribs()
{
  glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &S.maxVertexAttribs);
}

void GRPGL::QueryMaxTextureUnits()
{
  glGetIntegerv(GL_MAX_TEXTURE_IMAGE_UNITS, &S.maxTextureUnits);
}

// A reference to the live record, so values read through it change with later calls.
const GRPGLSTATE& GRPGL::GetState()
{
  return S;
}

uint32_t GRPGL::GetUnitCount()
{
  return (uint32_t)S.units.size();
}

// Builds one log line, or an empty string for notifications, which MessageCallback takes as
// nothing to log. Id 7 with text "x" from the API, type error, severity high gives "OpenGL Debug
// Message (7): x    Source: API    Type: Error    Severity: High". An unlisted value leaves its
// label without a word.
std::string GRPGL::FormatDebugMessage(GLenum source, GLenum type, GLuint id, GLenum severity, const char* message)
{
  if (severity == GL_DEBUG_SEVERITY_NOTIFICATION)
    return std::string();
  std::string line = "OpenGL Debug Message (" + std::to_string(id) + "): " + (message ? message : "");
  line += "    Source: ";
  switch (source)
  {
  case GL_DEBUG_SOURCE_API: line += "API"; break;
  case GL_DEBUG_SOURCE_WINDOW_SYSTEM: line += "Window System"; break;
  case GL_DEBUG_SOURCE_SHADER_COMPILER: line += "Shader Compiler"; break;
  case GL_DEBUG_SOURCE_THIRD_PARTY: line += "Third Party"; break;
  case GL_DEBUG_SOURCE_APPLICATION: line += "Application"; break;
  case GL_DEBUG_SOURCE_OTHER: line += "Other"; break;
  default: break;
  }
  line += "    Type: ";
  switch (type)
  {
  case GL_DEBUG_TYPE_ERROR: line += "Error"; break;
  case GL_DEBUG_TYPE_DEPRECATED_BEHAVIOR: line += "Deprecated Behavior"; break;
  case GL_DEBUG_TYPE_UNDEFINED_BEHAVIOR: line += "Undefined Behavior"; break;
  case GL_DEBUG_TYPE_PORTABILITY: line += "Portability"; break;
  case GL_DEBUG_TYPE_PERFORMANCE: line += "Performance"; break;
  case GL_DEBUG_TYPE_OTHER: line += "Other"; break;
  case GL_DEBUG_TYPE_MARKER: line += "Marker"; break;
  default: break;
  }
  line += "    Severity: ";
  switch (severity)
  {
  case GL_DEBUG_SEVERITY_HIGH: line += "High"; break;
  case GL_DEBUG_SEVERITY_MEDIUM: line += "Medium"; break;
  case GL_DEBUG_SEVERITY_LOW: line += "Low"; break;
  default: break;
  }
  return line;
}

void GLAPIENTRY GRPGL::MessageCallback(GLenum source, GLenum type, GLuint id, GLenum severity, GLsizei length,
                                       const GLchar* message, const void* user)
{
  std::string line = FormatDebugMessage(source, type, id, severity, message);
  if (line.empty())
    return;
  // Severity high, medium and low become log levels 4, 3 and 1.
  int level = 0;
  if (severity == GL_DEBUG_SEVERITY_HIGH)
    level = 4;
  else if (severity == GL_DEBUG_SEVERITY_MEDIUM)
    level = 3;
  else if (severity == GL_DEBUG_SEVERITY_LOW)
    level = 1;
  // Passed through "%s" so that a percent sign in the driver's text is not read as a format.
  KLOGSINK::Log("MessageCallback", level, "%s", line.c_str());
}

// ============================================================ textures
void GRPGL::BindTexture(uint32_t unit, uint32_t target, uint32_t texture)
{
  if (!IsOnContextThread("GRPGL::BindTexture"))
    return;
  // Texture 0 is ignored here; clearing a unit is the job of UnbindTexture. It also stops a
  // texture whose creation was refused, as GenTexture then returns 0.
  if (texture == 0 || !IsUnitValid(unit, "GRPGL::BindTexture"))
    return;
  GRPGLSTATE::UNIT& slot = S.units[unit];
  // GL keeps a separate binding per target on each unit, so cube maps have their own cache entry;
  // any other target shares the 2D one.
  bool cube = target == GL_TEXTURE_CUBE_MAP;
  uint32_t& id = cube ? slot.textureCube : slot.texture2D;
  bool& valid = cube ? slot.validCube : slot.valid2D;
  // A cached bind still makes its unit active: callers upload or set
  // parameters on the texture they just bound.
  if (valid && id == texture)
  {
    SetActiveTexture(unit);
    return;
  }
  id = texture;
  valid = true;
  // glBindTexture works on the active unit, so the switch has to come first.
  if (unit != S.activeUnit)
  {
    glActiveTexture(GL_TEXTURE0 + unit);
    S.activeUnit = unit;
  }
  glBindTexture(target, texture);
  GRPPROFILER::frame.textureBinds++;
}

void GRPGL::UnbindTexture(uint32_t unit, uint32_t target)
{
  if (!IsOnContextThread("GRPGL::UnbindTexture") || !IsUnitValid(unit, "GRPGL::UnbindTexture"))
    return;
  GRPGLSTATE::UNIT& slot = S.units[unit];
  bool cube = target == GL_TEXTURE_CUBE_MAP;
  uint32_t& id = cube ? slot.textureCube : slot.texture2D;
  bool& valid = cube ? slot.validCube : slot.valid2D;
  // An entry not marked valid is unknown even when its id is 0, and then the call must reach GL. A
  // skipped unbind leaves the active unit as it was, unlike a skipped bind.
  if (valid && id == 0)
    return;
  id = 0;
  valid = true;
  SetActiveTexture(unit);
  glBindTexture(target, 0);
}

void GRPGL::SetActiveTexture(uint32_t unit)
{
  if (unit == S.activeUnit || !IsUnitValid(unit, "GRPGL::SetActiveTexture"))
    return;
  glActiveTexture(GL_TEXTURE0 + unit);
  S.activeUnit = unit;
}

uint32_t GRPGL::GenTexture()
{
  // 0 tells the caller that no texture was made.
  if (!IsOnContextThread("GRPGL::GenTexture"))
    return 0;
  GLuint id = 0;
  glGenTextures(1, &id);
  TrackNewTexture(id);
  return id;
}

void GRPGL::GenTextures(int32_t count, uint32_t* ids)
{
  glGenTextures(count, ids);
}

uint32_t GRPGL::CreateTexture(uint32_t target, int32_t width, int32_t height, int32_t bitsPerPixel, const void* pixels)
{
  uint32_t id = GenTexture();
  // glTexImage2D fills whatever is bound, so the bind comes before the upload. The new texture
  // stays bound on unit 0 in place of the earlier one.
  BindTexture(0, target, id);
  UploadTexture(target, width, height, bitsPerPixel, pixels);
  return id;
}

void GRPGL::UploadTexture(uint32_t target, int32_t width, int32_t height, int32_t bitsPerPixel, const void* pixels)
{
  // Bits per pixel pick the channel count at 8 bits each: 24 gives GL_RGB. Any value not listed
  // leaves 0, which GL rejects as a format.
  GLenum format = 0;
  switch (bitsPerPixel)
  {
  case 8: format = GL_RED; break;
  case 16: format = GL_RG; break;
  case 24: format = GL_RGB; break;
  case 32: format = GL_RGBA; break;
  default: break;
  }
  glTexImage2D(target, 0, format, width, height, 0, format, GL_UNSIGNED_BYTE, pixels);
  // A cube face is no target of its own for mipmaps.
  if (!IsCubeTarget(target))
    glGenerateMipmap(target);
  // The filter setting is read at upload time, so SetTextureFilter affects later uploads and not
  // textures already filled.
  GLint filter = S.textureFilter ? GL_LINEAR : GL_NEAREST;
  // GL takes sampling parameters for a cube map as a whole, so a face target is turned into
  // GL_TEXTURE_CUBE_MAP. For other targets the parameters are left alone.
  GLenum parameterTarget = 0;
  if (target == GL_TEXTURE_2D)
    parameterTarget = GL_TEXTURE_2D;
  else if (IsCubeTarget(target))
    parameterTarget = GL_TEXTURE_CUBE_MAP;
  if (!parameterTarget)
    return;
  glTexParameteri(parameterTarget, GL_TEXTURE_MIN_FILTER, filter);
  glTexParameteri(parameterTarget, GL_TEXTURE_MAG_FILTER, filter);
  glTexParameteri(parameterTarget, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(parameterTarget, GL_TEXTURE_WRAP_T, GL_REPEAT);
}

uint32_t GRPGL::CreateTextureRGB16F(int32_t width, int32_t height, const float* pixels)
{
  uint32_t id = GenTexture();
  BindTexture(0, GL_TEXTURE_2D, id);
  UploadTextureRGB16F(width, height, pixels);
  return id;
}

uint32_t GRPGL::CreateTextureRG16F(int32_t width, int32_t height, const float* pixels)
{
  uint32_t id = GenTexture();
  BindTexture(0, GL_TEXTURE_2D, id);
  UploadTextureRG16F(width, height, pixels);
  return id;
}

void GRPGL::UploadTextureRGB16F(int32_t width, int32_t height, const float* pixels)
{
  // Fills the texture currently bound to GL_TEXTURE_2D; null pixels reserve the storage without
  // setting its content.
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB16F, width, height, 0, GL_RGB, GL_FLOAT, pixels);
  SetFloatTextureParameters();
}

void GRPGL::UploadTextureRG16F(int32_t width, int32_t height, const float* pixels)
{
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB16F, width, height, 0, GL_RG, GL_FLOAT, pixels);
  SetFloatTextureParameters();
}

uint32_t GRPGL::CreateCubeMapRGB16F(int32_t width, int32_t height, bool withMipmaps)
{
  uint32_t id = GenTexture();
  BindTexture(0, GL_TEXTURE_CUBE_MAP, id);
  // All six faces must exist with the same size and format, or the cube map is incomplete. Their
  // targets follow one another, so adding the face number selects them.
  for (int face = 0; face < 6; face++)
    glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GL_RGB16F, width, height, 0, GL_RGB, GL_FLOAT, nullptr);
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  // The mipmapped filter is chosen only when the smaller levels are made below; without them the
  // cube would be incomplete.
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, withMipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
  // This gives the smaller levels their storage. The faces have no defined content yet, so
  // GenerateMipmap has to run again once they are drawn.
  if (withMipmaps)
    glGenerateMipmap(GL_TEXTURE_CUBE_MAP);
  return id;
}

uint32_t GRPGL::CreateDepthCubeMap(int32_t width, int32_t height)
{
  uint32_t id = GenTexture();
  BindTexture(0, GL_TEXTURE_CUBE_MAP, id);
  for (int face = 0; face < 6; face++)
    glTexImage2D(GL_TEXTURE_CUBE_MAP_POSITIVE_X + face, 0, GL_DEPTH_COMPONENT, width, height, 0, GL_DEPTH_COMPONENT,
                 GL_FLOAT, nullptr);
  // Nearest sampling returns a stored depth instead of a blend of neighbours.
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_CUBE_MAP, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
  return id;
}

void GRPGL::UploadDepthTexture(int32_t width, int32_t height)
{
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT, width, height, 0, GL_DEPTH_COMPONENT, GL_FLOAT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_BORDER);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_BORDER);
  // Reads beyond the edge return the border, 1.0, which is the farthest depth.
  const float border[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  glTexParameterfv(GL_TEXTURE_2D, GL_TEXTURE_BORDER_COLOR, border);
}

void GRPGL::DeleteTexture(uint32_t texture)
{
  GLuint id = texture;
  glDeleteTextures(1, &id);
  // GL drops a deleted texture from the units of the current context and may give its name to a
  // new one. Marking the entries invalid makes the next bind of that name reach GL.
  for (GRPGLSTATE::UNIT& unit : S.units)
  {
    if (unit.texture2D == texture)
    {
      unit.texture2D = 0;
      unit.valid2D = false;
    }
    if (unit.textureCube == texture)
    {
      unit.textureCube = 0;
      unit.validCube = false;
    }
  }
}

void GRPGL::SetTexParameter(uint32_t target, uint32_t name, int32_t value)
{
  glTexParameteri(target, name, value);
}

void GRPGL::GenerateMipmap(uint32_t target)
{
  glGenerateMipmap(target);
}

// The alignment sets how far apart GL expects pixel rows in memory. A row of 3 pixels at 24 bits
// has 9 bytes: alignment 4 steps 12 bytes per row, alignment 1 steps 9.
void GRPGL::SetUnpackAlignment(int32_t alignment)
{
  if (alignment == S.unpackAlignment)
    return;
  glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
  S.unpackAlignment = alignment;
}

void GRPGL::SetTextureFilter(bool linear)
{
  S.textureFilter = linear;
}

bool GRPGL::GetTextureFilter()
{
  return S.textureFilter;
}

void GRPGL::ReadPixels(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t format, uint32_t type,
                       void* destination)
{
  glReadPixels(x, y, width, height, format, type, destination);
}

// ============================================================ buffers and vertex arrays
void GRPGL::GenBuffer(uint32_t* id)
{
  // When refused, the caller's variable keeps the value it had.
  if (!IsOnContextThread("GRPGL::GenBuffer"))
    return;
  GLuint made = 0;
  glGenBuffers(1, &made);
  *id = made;
  TrackNewBuffer(made);
}

// These buffers are not entered in the live count; DeleteBuffer allows for that by counting down
// only names it finds in the map.
uint32_t GRPGL::GenUniformBuffer()
{
  GLuint made = 0;
  glGenBuffers(1, &made);
  return made;
}

void GRPGL::BindBuffer(uint32_t target, uint32_t buffer)
{
  if (!IsOnContextThread("GRPGL::BindBuffer"))
    return;
  // A target not in the map counts as having buffer 0, as in a new context.
  auto found = S.bindings.find(target);
  uint32_t bound = found == S.bindings.end() ? 0 : found->second;
  if (bound == buffer)
    return;
  glBindBuffer(target, buffer);
  S.bindings[target] = buffer;
  GRPPROFILER::frame.bufferBinds++;
}

void GRPGL::BufferData(uint32_t target, intptr_t size, const void* data, uint32_t usage)
{
  // Works on the buffer bound to the target, so BindBuffer has to come first; null data reserves
  // the size without filling it.
  glBufferData(target, size, data, usage);
  GRPPROFILER::frame.stateChanges++;
}

// Data comes before size here, the reverse of glBufferSubData's order.
void GRPGL::BufferSubData(uint32_t target, intptr_t offset, const void* data, intptr_t size)
{
  glBufferSubData(target, offset, size, data);
  GRPPROFILER::frame.stateChanges++;
}

void* GRPGL::MapBuffer(uint32_t target, uint32_t access)
{
  // Returns null when GL cannot map the buffer; the pointer may be used only until UnmapBuffer.
  return glMapBuffer(target, access);
}

void GRPGL::UnmapBuffer(uint32_t target)
{
  glUnmapBuffer(target);
}

void GRPGL::DeleteBuffer(uint32_t* id)
{
  if (!id || *id == 0)
    return;
  // One buffer can be bound to several targets, so the whole map is searched and each match is
  // unbound in GL and cache alike.
  for (auto& binding : S.bindings)
  {
    if (binding.second != *id)
      continue;
    glBindBuffer(binding.first, 0);
    binding.second = 0;
    GRPPROFILER::frame.bufferBinds++;
  }
  // -1 equals no buffer name, so the next BindUniformBuffer reaches GL even if a new buffer gets
  // the same name.
  if (S.uniformBuffer == (int64_t)*id)
    S.uniformBuffer = -1;
  // Only buffers this layer made count as live.
  if (S.liveBuffers.erase(*id))
    S.liveBufferCount--;
  GLuint name = *id;
  glDeleteBuffers(1, &name);
}

void GRPGL::ForgetBufferBindings()
{
  // With the map empty, the next bind of a nonzero buffer goes to GL whatever was bound before.
  S.bindings.clear();
}

namespace
{
// The vertex array GL has bound (the cache's -1 means none was bound
// through this layer since the last unbind: GL then has array 0).
uint32_t BoundArray()
{
  return S.vertexArray > 0 ? (uint32_t)S.vertexArray : 0;
}

void SaveAttributes()
{
  // One bit per attribute: with 0, 1 and 4 enabled the mask is 1 + 2 + 16 = 19. It must be saved
  // after each change, because the next array switch overwrites the flags.
  uint32_t mask = 0;
  for (int i = 0; i < GRPGLSTATE::ATTRIBUTES; i++)
    if (S.attributes[i].enabled)
      mask |= 1u << i;
  S.arrayAttributes[BoundArray()] = mask;
}

// The enabled flags of the array now bound; a new array has none.
void LoadAttributes()
{
  auto found = S.arrayAttributes.find(BoundArray());
  uint32_t mask = found == S.arrayAttributes.end() ? 0 : found->second;
  for (int i = 0; i < GRPGLSTATE::ATTRIBUTES; i++)
    S.attributes[i].enabled = (mask >> i) & 1;
}
} // namespace

uint32_t GRPGL::GenVertexArray()
{
  if (!IsOnContextThread("GRPGL::GenVertexArray"))
    return 0;
  GLuint made = 0;
  glGenVertexArrays(1, &made);
  return made;
}

void GRPGL::BindVertexArray(uint32_t id)
{
  if (!IsOnContextThread("GRPGL::BindVertexArray"))
    return;
  // The cache is wider than an id, so its -1 can never equal one and the next bind then always
  // reaches GL.
  if (S.vertexArray == (int64_t)id)
    return;
  glBindVertexArray(id);
  S.vertexArray = id;
  // The index-buffer binding and the enabled attributes belong to the array.
  S.bindings.erase(GL_ELEMENT_ARRAY_BUFFER);
  LoadAttributes();
}

void GRPGL::UnbindVertexArray()
{
  // An unknown binding (-1) also takes this path, so the unbind reaches GL unless array 0 is
  // recorded as bound.
  if (S.vertexArray != 0)
  {
    glBindVertexArray(0);
    S.bindings.erase(GL_ELEMENT_ARRAY_BUFFER);
  }
  S.vertexArray = -1;
  // Loads the flags of array 0, since BoundArray answers 0 for -1.
  LoadAttributes();
}

void GRPGL::DeleteVertexArray(uint32_t id)
{
  GLuint name = id;
  glDeleteVertexArrays(1, &name);
  // Left behind, the mask would make a new array of the same name seem to have attributes enabled,
  // and the cached enable would skip them.
  if (id)
    S.arrayAttributes.erase(id);
  // GL falls back to no vertex array; a new array may reuse the name.
  if (S.vertexArray == (int64_t)id)
  {
    S.vertexArray = -1;
    S.bindings.erase(GL_ELEMENT_ARRAY_BUFFER);
    LoadAttributes();
  }
}

// Makes a vertex array with one vertex and one index buffer and copies the data in. The result
// record must exist; it is filled and returned. The array and both buffers stay bound, so the
// caller can set the attributes next.
GRPGLVERTEXARRAY* GRPGL::CreateVertexArray(GRPGLVERTEXARRAY* result, const void* vertices, intptr_t vertexBytes,
                                           const void* indices, intptr_t indexBytes)
{
  GLuint vertexArray = 0;
  glGenVertexArrays(1, &vertexArray);
  result->vertexArray = vertexArray;
  GLuint buffers[2] = {0, 0};
  glGenBuffers(1, &buffers[0]);
  TrackNewBuffer(buffers[0]);
  glGenBuffers(1, &buffers[1]);
  TrackNewBuffer(buffers[1]);
  result->vertexBuffer = buffers[0];
  result->indexBuffer = buffers[1];
  // The array must be bound before the index buffer, because GL stores that binding in the array.
  BindVertexArray(vertexArray);
  BindBuffer(GL_ARRAY_BUFFER, buffers[0]);
  BufferData(GL_ARRAY_BUFFER, vertexBytes, vertices, GL_STATIC_DRAW);
  BindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
  BufferData(GL_ELEMENT_ARRAY_BUFFER, indexBytes, indices, GL_STATIC_DRAW);
  return result;
}

void GRPGL::EnableVertexAttrib(uint32_t index)
{
  // Always reaches GL, whatever the cache says. An index beyond the table is enabled too but not
  // mirrored.
  glEnableVertexAttribArray(index);
  if (index < (uint32_t)GRPGLSTATE::ATTRIBUTES)
  {
    S.attributes[index].enabled = 1;
    SaveAttributes();
  }
}

void GRPGL::EnableVertexAttribCached(uint32_t index)
{
  // An index beyond the table does nothing here, and neither does an attribute already enabled in
  // the bound array.
  if (index >= (uint32_t)GRPGLSTATE::ATTRIBUTES || S.attributes[index].enabled)
    return;
  glEnableVertexAttribArray(index);
  S.attributes[index].enabled = 1;
  SaveAttributes();
  GRPPROFILER::frame.stateChanges++;
}

void GRPGL::DisableVertexAttrib(uint32_t index)
{
  if (index >= (uint32_t)GRPGLSTATE::ATTRIBUTES || !S.attributes[index].enabled)
    return;
  glDisableVertexAttribArray(index);
  S.attributes[index].enabled = 0;
  // Saved at once so that returning to this array finds the attribute off.
  SaveAttributes();
  GRPPROFILER::frame.stateChanges++;
}

namespace
{
bool IsAttributeUsable(uint32_t index)
{
  // Two limits hold: what the context offers and what the cache table has room for.
  return (int64_t)index < (int64_t)S.maxVertexAttribs && index < (uint32_t)GRPGLSTATE::ATTRIBUTES;
}

void RecordAttribute(uint32_t index, int32_t size, uint32_t type, bool normalized, int32_t stride, uintptr_t offset)
{
  GRPGLSTATE::ATTRIBUTE& entry = S.attributes[index];
  entry.size = size;
  entry.type = type;
  entry.normalized = normalized ? 1 : 0;
  entry.stride = stride;
  entry.offset = offset;
}
} // namespace

void GRPGL::SetMeshVertexAttrib(uint32_t index, int32_t size, int32_t offset)
{
  if (!IsAttributeUsable(index))
    return;
  EnableVertexAttribCached(index);
  // Offset counts floats: 3 means byte 12. Each vertex takes 124 bytes, or 31 floats. GL also ties
  // the attribute to the buffer bound to GL_ARRAY_BUFFER at this moment, so that one must be bound
  // first.
  glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, 124, (const void*)((uintptr_t)offset * 4));
}

void GRPGL::SetElementVertexAttrib(uint32_t index, int32_t size, int32_t offset)
{
  if (!IsAttributeUsable(index))
    return;
  EnableVertexAttribCached(index);
  // The layout is recorded but not compared, so the pointer call below is made each time.
  RecordAttribute(index, size, GL_FLOAT, false, 232, (uintptr_t)offset * 4);
  // Here a vertex takes 232 bytes, or 58 floats; an offset of 10 means byte 40.
  glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, 232, (const void*)((uintptr_t)offset * 4));
  GRPPROFILER::frame.stateChanges++;
}

void GRPGL::SetVertexAttribPointer(uint32_t index, int32_t size, uint32_t type, bool normalized, int32_t stride,
                                   uintptr_t offset)
{
  if (!IsAttributeUsable(index))
    return;
  EnableVertexAttribCached(index);
  RecordAttribute(index, size, type, normalized, stride, offset);
  // This offset is in bytes, not in floats as in the two setters above.
  glVertexAttribPointer(index, size, type, normalized ? GL_TRUE : GL_FALSE, stride, (const void*)offset);
  GRPPROFILER::frame.stateChanges++;
}

void GRPGL::SetVertexAttribDivisor(uint32_t index, uint32_t divisor)
{
  // Divisor 0 steps the attribute per vertex, 1 once per instance.
  glVertexAttribDivisor(index, divisor);
}

// ============================================================ uniform buffers
uint32_t GRPGL::InitUniformBuffer(uint32_t buffer, intptr_t size, uint32_t bindingPoint)
{
  // Both calls below need the buffer bound. It stays bound with the write position at 0, so the
  // append calls can follow directly.
  BindUniformBuffer(buffer);
  glBufferData(GL_UNIFORM_BUFFER, size, nullptr, GL_STATIC_DRAW);
  // Attaches the whole buffer to the binding point; a program's block reads it once
  // BindUniformBlock gives it the same number.
  glBindBufferRange(GL_UNIFORM_BUFFER, bindingPoint, buffer, 0, size);
  return buffer;
}

void GRPGL::BindUniformBuffer(uint32_t buffer)
{
  if (S.uniformBuffer != (int64_t)buffer)
  {
    glBindBuffer(GL_UNIFORM_BUFFER, buffer);
    S.uniformBuffer = buffer;
    // Kept equal to the general map so that BindBuffer on this target knows of the change.
    S.bindings[GL_UNIFORM_BUFFER] = buffer;
  }
  // Rewinds even when the buffer was bound already, so each bind starts a new run of appends at
  // byte 0.
  S.uniformOffset = 0;
}

void GRPGL::UnbindUniformBuffer()
{
  if (S.uniformBuffer != 0)
  {
    glBindBuffer(GL_UNIFORM_BUFFER, 0);
    S.uniformBuffer = 0;
    S.bindings[GL_UNIFORM_BUFFER] = 0;
  }
  S.uniformOffset = 0;
}

void GRPGL::AppendUniformFloat(float value)
{
  // Moves on by exactly 4 bytes with no padding. A float at 0 leaves the next value at 4, so the
  // caller must order the values to fit the block's alignment.
  glBufferSubData(GL_UNIFORM_BUFFER, S.uniformOffset, 4, &value);
  S.uniformOffset += 4;
}

void GRPGL::AppendUniformMatrix(const float* matrix)
{
  // Writes 16 floats, 64 bytes, but advances by the stride kept in the state.
  glBufferSubData(GL_UNIFORM_BUFFER, S.uniformOffset, 64, matrix);
  S.uniformOffset += S.strideMat4;
}

void GRPGL::AppendUniformVec3(float x, float y, float z)
{
  const float v[3] = {x, y, z};
  // Writes 12 bytes and moves on by the stride, so any padding after the vector is stepped over
  // and not written.
  glBufferSubData(GL_UNIFORM_BUFFER, S.uniformOffset, 12, v);
  S.uniformOffset += S.strideVec3;
}

void GRPGL::AppendUniformVec4(float x, float y, float z, float w)
{
  const float v[4] = {x, y, z, w};
  glBufferSubData(GL_UNIFORM_BUFFER, S.uniformOffset, 16, v);
  S.uniformOffset += S.strideVec4;
}

void GRPGL::SetUniformBufferFloat(uint32_t offset, float value)
{
  // This setter and the three after it write at a given byte of the bound uniform buffer and leave
  // the append position alone.
  glBufferSubData(GL_UNIFORM_BUFFER, offset, 4, &value);
}

void GRPGL::SetUniformBufferMatrix(uint32_t offset, const float* matrix)
{
  glBufferSubData(GL_UNIFORM_BUFFER, offset, 64, matrix);
}

void GRPGL::SetUniformBufferVec3(uint32_t offset, float x, float y, float z)
{
  const float v[3] = {x, y, z};
  glBufferSubData(GL_UNIFORM_BUFFER, offset, 12, v);
}

void GRPGL::SetUniformBufferVec4(uint32_t offset, float x, float y, float z, float w)
{
  const float v[4] = {x, y, z, w};
  glBufferSubData(GL_UNIFORM_BUFFER, offset, 16, v);
}

void GRPGL::BindUniformBlock(uint32_t program, const char* name, uint32_t bindingPoint)
{
  GLuint index = glGetUniformBlockIndex(program, name);
  // A program without an active block of this name gives GL_INVALID_INDEX and is left unchanged.
  if (index != GL_INVALID_INDEX)
    glUniformBlockBinding(program, index, bindingPoint);
}

void GRPGL::BindUniformBlockIndex(uint32_t program, uint32_t blockIndex)
{
  // Always connects the block to binding point 0.
  glUniformBlockBinding(program, blockIndex, 0);
}

uint32_t GRPGL::GetUniformBlockIndex(uint32_t program, const char* name)
{
  return glGetUniformBlockIndex(program, name);
}

// ============================================================ framebuffers and renderbuffers
uint32_t GRPGL::GenFramebuffer()
{
  GLuint id = 0;
  glGenFramebuffers(1, &id);
  // Counts framebuffers ever made; DeleteFramebuffer does not lower it, and GenFramebufferRaw does
  // not raise it.
  S.framebuffersMade++;
  return id;
}

uint32_t GRPGL::GenFramebufferRaw()
{
  GLuint id = 0;
  glGenFramebuffers(1, &id);
  return id;
}

void GRPGL::BindFramebuffer(uint32_t id)
{
  if (S.framebuffer == (int64_t)id)
    return;
  glBindFramebuffer(GL_FRAMEBUFFER, id);
  S.framebuffer = id;
}

uint32_t GRPGL::GetFramebufferBinding()
{
  GLint id = 0;
  // Asks GL and not the cache, so binds made outside this layer are seen too.
  glGetIntegerv(GL_FRAMEBUFFER_BINDING, &id);
  return (uint32_t)id;
}

void GRPGL::UnbindFramebuffer()
{
  BindFramebuffer(0);
}

void GRPGL::DeleteFramebuffer(uint32_t id)
{
  GLuint name = id;
  glDeleteFramebuffers(1, &name);
  // GL falls back to the window; a new framebuffer may reuse the name.
  if (S.framebuffer == (int64_t)id)
    S.framebuffer = -1;
}

uint32_t GRPGL::GenRenderbuffer()
{
  GLuint id = 0;
  glGenRenderbuffers(1, &id);
  // A live count, which DeleteRenderbuffer takes down again.
  S.liveRenderbuffers++;
  return id;
}

void GRPGL::BindRenderbuffer(uint32_t id)
{
  if (S.renderbuffer == (int64_t)id)
    return;
  glBindRenderbuffer(GL_RENDERBUFFER, id);
  S.renderbuffer = id;
}

void GRPGL::UnbindRenderbuffer()
{
  BindRenderbuffer(0);
}

void GRPGL::DeleteRenderbuffer(uint32_t id)
{
  GLuint name = id;
  glDeleteRenderbuffers(1, &name);
  S.liveRenderbuffers--;
  if (S.renderbuffer == (int64_t)id)
    S.renderbuffer = -1;
}

uint32_t GRPGL::CreateDepthStencilBuffer(int32_t width, int32_t height)
{
  uint32_t id = GenRenderbuffer();
  // Storage goes to the bound renderbuffer, so this comes first.
  BindRenderbuffer(id);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
  // Attaches to the framebuffer bound now, so the caller must bind the right one beforehand. The
  // new renderbuffer stays bound.
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, id);
  glCheckFramebufferStatus(GL_FRAMEBUFFER);
  return id;
}

void GRPGL::SetRenderbufferStorage(int32_t width, int32_t height)
{
  // Gives the bound renderbuffer new storage in the same format as CreateDepthStencilBuffer, which
  // makes it fit for resizing one made there; the old content is lost.
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
}

void GRPGL::AttachColorTexture(uint32_t texture, uint32_t target, int32_t level)
{
  // For a cube map the target names a single face, such as GL_TEXTURE_CUBE_MAP_POSITIVE_X plus the
  // face number.
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, target, texture, level);
}

void GRPGL::AttachTexture(uint32_t attachment, uint32_t texture, uint32_t target, int32_t level)
{
  glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, target, texture, level);
}

void GRPGL::AttachDepthTexture(uint32_t texture)
{
  // Attaches the whole level. For a cube map that means all six faces as layers, among which a
  // geometry shader chooses.
  glFramebufferTexture(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, texture, 0);
}

uint32_t GRPGL::CheckFramebufferStatus()
{
  return glCheckFramebufferStatus(GL_FRAMEBUFFER);
}

bool GRPGL::IsFramebufferComplete()
{
  return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

void GRPGL::SetDrawBuffer(uint32_t buffer)
{
  // GL_NONE suits a framebuffer that has only depth. The setting belongs to the bound framebuffer,
  // not to the context.
  glDrawBuffer(buffer);
}

void GRPGL::SetReadBuffer(uint32_t buffer)
{
  glReadBuffer(buffer);
}

// ============================================================ shaders and programs
uint32_t GRPGL::CreateShader(uint32_t type)
{
  return glCreateShader(type);
}

uint32_t GRPGL::CreateProgram()
{
  if (!IsOnContextThread("GRPGL::CreateProgram"))
    return 0;
  return glCreateProgram();
}

void GRPGL::ShaderSource(uint32_t shader, const char* text)
{
  // The null length makes GL read up to the terminating zero; GL keeps its own copy of the text.
  glShaderSource(shader, 1, &text, nullptr);
}

bool GRPGL::CompileShader(uint32_t shader)
{
  glCompileShader(shader);
  GLint status = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &status);
  // A failed compile shows only in this result; the reason is in GetShaderInfoLog.
  return status != 0;
}

std::string GRPGL::GetShaderInfoLog(uint32_t shader)
{
  char buffer[500];
  memset(buffer, 0, sizeof(buffer));
  // GL counts the ending zero within the size given, so at most 498 characters arrive and longer
  // logs are cut. The cleared buffer gives an empty string if GL writes nothing.
  glGetShaderInfoLog(shader, sizeof(buffer) - 1, nullptr, buffer);
  return buffer;
}

std::string GRPGL::GetProgramInfoLog(uint32_t program)
{
  GLint length = 0;
  glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
  if (length <= 0)
    return std::string();
  std::string text((size_t)length, '\0');
  glGetProgramInfoLog(program, length, nullptr, &text[0]);
  // The length from GL includes the ending zero: a log of "abc" reports 4, and the string is cut
  // back to 3.
  text.resize(strlen(text.c_str()));
  return text;
}

void GRPGL::AttachShader(uint32_t program, uint32_t shader)
{
  glAttachShader(program, shader);
}

void GRPGL::DetachShader(uint32_t program, uint32_t shader)
{
  glDetachShader(program, shader);
}

void GRPGL::DeleteShader(uint32_t shader)
{
  glDeleteShader(shader);
}

void GRPGL::DeleteProgram(uint32_t program)
{
  // GL is asked as well as the cache, since either may name this program. GL only marks a program
  // in use for deletion, so it is released first.
  GLint inUse = 0;
  glGetIntegerv(GL_CURRENT_PROGRAM, &inUse);
  // A later program may get the same name: its first use must reach GL.
  if (program && ((uint32_t)inUse == program || S.program == (int64_t)program))
  {
    glUseProgram(0);
    S.program = -1;
  }
  glDeleteProgram(program);
}

bool GRPGL::LinkProgram(uint32_t program)
{
  glLinkProgram(program);
  GLint status = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &status);
  // Uniform locations and block indexes can be asked for only after a successful link.
  return status != 0;
}

int32_t GRPGL::GetUniformLocation(uint32_t program, const char* name)
{
  // Returns -1 for a name that is no active uniform; the glUniform calls ignore that location, so
  // it may be passed on unchecked.
  return glGetUniformLocation(program, name);
}

bool GRPGL::UseProgram(uint32_t id)
{
  if (!IsOnContextThread("GRPGL::UseProgram"))
    return false;
  // False means that nothing changed: the program was already in use, or the call was refused as
  // above. It does not signal a GL error.
  if (S.program == (int64_t)id)
    return false;
  glUseProgram(id);
  S.program = id;
  return true;
}

void GRPGL::UseProgramForced(uint32_t id)
{
  // Skips the comparison, for when the program may have been changed without the cache knowing.
  glUseProgram(id);
  S.program = id;
}

void GRPGL::ForgetProgram()
{
  // No id equals -1, so the next UseProgram reaches GL.
  S.program = -1;
}

// The uniform setters write to the program in use and are not cached, so UseProgram must come
// first.
void GRPGL::SetUniform1i(int32_t location, int32_t x) { glUniform1i(location, x); }
void GRPGL::SetUniform2i(int32_t location, int32_t x, int32_t y) { glUniform2i(location, x, y); }
void GRPGL::SetUniform3i(int32_t location, int32_t x, int32_t y, int32_t z) { glUniform3i(location, x, y, z); }
void GRPGL::SetUniform4i(int32_t location, int32_t x, int32_t y, int32_t z, int32_t w) { glUniform4i(location, x, y, z, w); }
void GRPGL::SetUniform1f(int32_t location, float x) { glUniform1f(location, x); }
void GRPGL::SetUniform2f(int32_t location, float x, float y) { glUniform2f(location, x, y); }
void GRPGL::SetUniform3f(int32_t location, float x, float y, float z) { glUniform3f(location, x, y, z); }
void GRPGL::SetUniform4f(int32_t location, float x, float y, float z, float w) { glUniform4f(location, x, y, z, w); }
void GRPGL::SetUniform4fv(int32_t location, const float* values) { glUniform4fv(location, 1, values); }
// GL_FALSE means no transposing: the 16 floats are read column by column.
void GRPGL::SetUniformMatrix4(int32_t location, const float* matrix) { glUniformMatrix4fv(location, 1, GL_FALSE, matrix); }
void GRPGL::SetUniformMatrix4Array(int32_t location, int32_t count, const float* matrices)
{
  // The matrices lie one after another, 16 floats each, so a count of 3 reads 48 floats.
  glUniformMatrix4fv(location, count, GL_FALSE, matrices);
}
