#ifndef MOPRA_GRAPHICS_GRPGL_H
#define MOPRA_GRAPHICS_GRPGL_H

// The one place where the engine talks to OpenGL, over one state cache.
// Every setter of cached state compares with the cache and calls GL only on
// a change; binds, state changes and draws are counted for GRPPROFILER.
//
// Sections:
//   start-up and diagnostics
//   textures
//   buffers and vertex arrays
//   uniform buffers
//   framebuffers and renderbuffers
//   shaders and programs, uniform setters
//   cached render state
//   viewport and scissor stacks
//   draw calls, internal formats

#include <cstdint>
#include <string>

#include <GL/glew.h>

#include "foundation/grpmatrix.h"
#include "graphics/grpglstate.h"

// Blend modes sent by passes, materials, the entity layer and particles.
enum
{
  GRPGL_BLEND_ZERO = 1,
  GRPGL_BLEND_ADD = 2,
  GRPGL_BLEND_MODULATE = 3,
  GRPGL_BLEND_SUBTRACT = 4,
  GRPGL_BLEND_ALPHA = 5
};

// View matrices for rendering the six faces of a cube map from the origin,
// in the order +X, -X, +Y, -Y, +Z, -Z; built by GRPGL::Init.
extern GRPMATRIX GRPGL_CUBE_FACE_VIEWS[6];

// Result of GRPGL::CreateVertexArray.
struct GRPGLVERTEXARRAY
{
  uint32_t vertexArray = 0;
  uint32_t vertexBuffer = 0;
  uint32_t indexBuffer = 0;
};

namespace GRPGL
{
// ---- start-up and diagnostics
// Brings the cache in line with the current context (once per context).
void Init();
void ClearErrors();
void QueryMaxVertexAttribs();
void QueryMaxTextureUnits();
const GRPGLSTATE& GetState();
// Units the unit table holds (the context's combined unit count after Init).
uint32_t GetUnitCount();
void GLAPIENTRY MessageCallback(GLenum source, GLenum type, GLuint id, GLenum severity, GLsizei length,
                                const GLchar* message, const void* user);
// The line MessageCallback writes, or empty when it writes none.
std::string FormatDebugMessage(GLenum source, GLenum type, GLuint id, GLenum severity, const char* message);
// GL runs on the context's thread (the one that ran Init). With the check
// on (tests), a bind, creation, program switch or draw from another thread
// is refused (no GL call; creators give 0), counted and logged once.
void SetThreadCheck(bool on);
uint32_t GetOffThreadCalls();
bool IsOnContextThread(const char* source);
// The same without logging or counting, whatever the check setting.
bool IsContextThreadNow();

// ---- textures
void BindTexture(uint32_t unit, uint32_t target, uint32_t texture);
// No texture on the unit's target; GL reached only when the cache holds one.
void UnbindTexture(uint32_t unit, uint32_t target);
void SetActiveTexture(uint32_t unit);
uint32_t GenTexture();
void GenTextures(int32_t count, uint32_t* ids);
uint32_t CreateTexture(uint32_t target, int32_t width, int32_t height, int32_t bitsPerPixel, const void* pixels);
void UploadTexture(uint32_t target, int32_t width, int32_t height, int32_t bitsPerPixel, const void* pixels);
uint32_t CreateTextureRGB16F(int32_t width, int32_t height, const float* pixels);
uint32_t CreateTextureRG16F(int32_t width, int32_t height, const float* pixels);
void UploadTextureRGB16F(int32_t width, int32_t height, const float* pixels);
void UploadTextureRG16F(int32_t width, int32_t height, const float* pixels);
uint32_t CreateCubeMapRGB16F(int32_t width, int32_t height, bool withMipmaps);
uint32_t CreateDepthCubeMap(int32_t width, int32_t height);
void UploadDepthTexture(int32_t width, int32_t height);
void DeleteTexture(uint32_t texture);
void SetTexParameter(uint32_t target, uint32_t name, int32_t value);
void GenerateMipmap(uint32_t target);
void SetUnpackAlignment(int32_t alignment);
void SetTextureFilter(bool linear);
bool GetTextureFilter();
void ReadPixels(int32_t x, int32_t y, int32_t width, int32_t height, uint32_t format, uint32_t type, void* destination);

// ---- buffers and vertex arrays
void GenBuffer(uint32_t* id);
uint32_t GenUniformBuffer();
void BindBuffer(uint32_t target, uint32_t buffer);
void BufferData(uint32_t target, intptr_t size, const void* data, uint32_t usage);
void BufferSubData(uint32_t target, intptr_t offset, const void* data, intptr_t size);
void* MapBuffer(uint32_t target, uint32_t access);
void UnmapBuffer(uint32_t target);
void DeleteBuffer(uint32_t* id);
// Empties the binding map (the context that held the bindings is gone).
void ForgetBufferBindings();
uint32_t GenVertexArray();
void BindVertexArray(uint32_t id);
void UnbindVertexArray();
void DeleteVertexArray(uint32_t id);
GRPGLVERTEXARRAY* CreateVertexArray(GRPGLVERTEXARRAY* result, const void* vertices, intptr_t vertexBytes,
                                    const void* indices, intptr_t indexBytes);
void EnableVertexAttrib(uint32_t index);
void EnableVertexAttribCached(uint32_t index);
void DisableVertexAttrib(uint32_t index);
void SetMeshVertexAttrib(uint32_t index, int32_t size, int32_t offset);
void SetElementVertexAttrib(uint32_t index, int32_t size, int32_t offset);
void SetVertexAttribPointer(uint32_t index, int32_t size, uint32_t type, bool normalized, int32_t stride,
                            uintptr_t offset);
void SetVertexAttribDivisor(uint32_t index, uint32_t divisor);

// ---- uniform buffers
uint32_t InitUniformBuffer(uint32_t buffer, intptr_t size, uint32_t bindingPoint);
void BindUniformBuffer(uint32_t buffer);
void UnbindUniformBuffer();
void AppendUniformFloat(float value);
void AppendUniformMatrix(const float* matrix);
void AppendUniformVec3(float x, float y, float z);
void AppendUniformVec4(float x, float y, float z, float w);
void SetUniformBufferFloat(uint32_t offset, float value);
void SetUniformBufferMatrix(uint32_t offset, const float* matrix);
void SetUniformBufferVec3(uint32_t offset, float x, float y, float z);
void SetUniformBufferVec4(uint32_t offset, float x, float y, float z, float w);
void BindUniformBlock(uint32_t program, const char* name, uint32_t bindingPoint);
void BindUniformBlockIndex(uint32_t program, uint32_t blockIndex);
uint32_t GetUniformBlockIndex(uint32_t program, const char* name);

// ---- framebuffers and renderbuffers
uint32_t GenFramebuffer();
uint32_t GenFramebufferRaw();
void BindFramebuffer(uint32_t id);
// The framebuffer GL draws into now (asks GL).
uint32_t GetFramebufferBinding();
void UnbindFramebuffer();
void DeleteFramebuffer(uint32_t id);
uint32_t GenRenderbuffer();
void BindRenderbuffer(uint32_t id);
void UnbindRenderbuffer();
void DeleteRenderbuffer(uint32_t id);
uint32_t CreateDepthStencilBuffer(int32_t width, int32_t height);
void SetRenderbufferStorage(int32_t width, int32_t height);
void AttachColorTexture(uint32_t texture, uint32_t target, int32_t level);
void AttachTexture(uint32_t attachment, uint32_t texture, uint32_t target, int32_t level);
void AttachDepthTexture(uint32_t texture);
uint32_t CheckFramebufferStatus();
bool IsFramebufferComplete();
void SetDrawBuffer(uint32_t buffer);
void SetReadBuffer(uint32_t buffer);

// ---- shaders and programs
uint32_t CreateShader(uint32_t type);
uint32_t CreateProgram();
void ShaderSource(uint32_t shader, const char* text);
bool CompileShader(uint32_t shader);
std::string GetShaderInfoLog(uint32_t shader);
std::string GetProgramInfoLog(uint32_t program);
void AttachShader(uint32_t program, uint32_t shader);
void DetachShader(uint32_t program, uint32_t shader);
void DeleteShader(uint32_t shader);
// A program in use is let go first, so GL deletes it at once.
void DeleteProgram(uint32_t program);
// True when GL reports the program linked.
bool LinkProgram(uint32_t program);
int32_t GetUniformLocation(uint32_t program, const char* name);
bool UseProgram(uint32_t id);
void UseProgramForced(uint32_t id);
// Forgets the cached program id, so the next UseProgram reaches GL.
void ForgetProgram();
void SetUniform1i(int32_t location, int32_t x);
void SetUniform2i(int32_t location, int32_t x, int32_t y);
void SetUniform3i(int32_t location, int32_t x, int32_t y, int32_t z);
void SetUniform4i(int32_t location, int32_t x, int32_t y, int32_t z, int32_t w);
void SetUniform1f(int32_t location, float x);
void SetUniform2f(int32_t location, float x, float y);
void SetUniform3f(int32_t location, float x, float y, float z);
void SetUniform4f(int32_t location, float x, float y, float z, float w);
void SetUniform4fv(int32_t location, const float* values);
void SetUniformMatrix4(int32_t location, const float* matrix);
void SetUniformMatrix4Array(int32_t location, int32_t count, const float* matrices);

// ---- cached render state
void SetDepthTest(bool on);
void SetDepthMask(bool on);
void SetDepthFunc(uint32_t function);
void SetClearDepth(float depth);
void SetClearColor(float r, float g, float b, float a);
// The clear colour last set (r, g, b, a).
void GetClearColor(float* rgba);
void SetCulling(bool on, uint32_t face, uint32_t frontFace);
void SetBlendMode(bool on, int32_t mode);
void SetBlendFunction(int32_t mode);
void SetBlendFunc(uint32_t source, uint32_t destination);
void SetBlendEquation(uint32_t equation);
// Blending on with separate colour and alpha factors; the next blend mode or
// function set reaches GL again.
void SetBlendFuncSeparate(uint32_t source, uint32_t destination, uint32_t sourceAlpha, uint32_t destinationAlpha);
bool IsBlendEnabled();
void SetColorMask(bool on, bool red, bool green, bool blue, bool alpha);
void SetStencilTest(bool on);
void SetStencilFunc(uint32_t function, int32_t reference);
void SetStencilMask(uint32_t mask);
void SetStencilOp(uint32_t face, uint32_t stencilFail, uint32_t depthFail, uint32_t pass);
void SetCapability(bool on, uint32_t capability);
void SetAlphaToCoverage(bool on);
void SetMultisample(bool on);
void SetDither(bool on);
void SetPolygonOffsetFill(bool on);
// glPolygonOffset: depth moved by factor x slope + units x the smallest step.
void SetPolygonOffset(float factor, float units);
void SetSeamlessCubeMap(bool on);
void SetWireframe(bool on);
void EnablePointSprites();
void DisablePointSprites();
void SetLineWidth(float width);
void SetPointSize(float size);
void Clear(uint32_t mask);

// ---- viewport and scissor stacks
void PushViewport(int32_t x, int32_t y, uint32_t width, uint32_t height);
void PushViewportEx(int32_t x, int32_t y, uint32_t width, uint32_t height, uint32_t referenceWidth,
                    uint32_t referenceHeight);
void SetViewport(int32_t x, int32_t y, uint32_t width, uint32_t height, uint32_t referenceWidth,
                 uint32_t referenceHeight);
void SetViewportRect(int32_t x, int32_t y, uint32_t width, uint32_t height);
void PopViewport();
// Width and height of the top viewport; false when the stack is empty.
bool GetViewportSize(float* width, float* height);
bool PushScissor(bool push, int32_t left, int32_t bottom, int32_t right, int32_t top);
void ResetScissor();

// ---- draw calls, internal formats
// firstByte: where the indices start in the bound index buffer.
void DrawElements(uint32_t mode, int32_t count, uint32_t indexType, intptr_t firstByte = 0);
void DrawArrays(uint32_t mode, int32_t count);
void DrawArraysInstanced(uint32_t mode, int32_t first, int32_t count, int32_t instances);
void SetInternalFormat(int32_t number, uint32_t format);
uint32_t GetInternalFormat(int32_t number);
uint32_t GetInternalFormatCount();
} // namespace GRPGL

#endif
