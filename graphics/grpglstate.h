#ifndef MOPRA_GRAPHICS_GRPGLSTATE_H
#define MOPRA_GRAPHICS_GRPGLSTATE_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <GL/glew.h>

// The GL state the engine changes, as GRPGL last set it. GRPGL compares a
// wanted value with this record and reaches GL only when they differ.
struct GRPGLSTATE
{
  struct UNIT
  {
    uint32_t texture2D = 0;
    bool valid2D = false;
    uint32_t textureCube = 0;
    bool validCube = false;
  };
  struct ATTRIBUTE
  {
    uint8_t enabled = 0;
    int32_t size = 0;
    uint32_t type = 0;
    uint8_t normalized = 0;
    int32_t stride = 0;
    uintptr_t offset = 0;
  };
  struct VIEWPORT
  {
    float x, y, width, height, referenceWidth, referenceHeight;
  };
  struct SCISSOR
  {
    int32_t left, bottom, right, top;
  };

  static constexpr int ATTRIBUTES = 32;
  // Units before the context reports its own count.
  static constexpr int DEFAULT_UNITS = 32;

  // context
  std::string vendor, renderer, version, shadingLanguage;
  int32_t major = 0, minor = 0;
  int32_t maxTextureUnits = 0;
  int32_t maxVertexAttribs = -1;
  // textures: one entry per unit the context can bind
  std::vector<UNIT> units = std::vector<UNIT>(DEFAULT_UNITS);
  uint32_t activeUnit = 0;
  uint32_t highestTexture = 0;
  bool textureFilter = true;
  int32_t unpackAlignment = 0;
  // buffers
  std::map<uint32_t, uint32_t> bindings;
  std::map<uint32_t, bool> liveBuffers;
  int32_t liveBufferCount = 0;
  uint32_t highestBuffer = 0;
  int64_t vertexArray = -1;
  int64_t uniformBuffer = -1;
  uint32_t uniformOffset = 0;
  uint32_t strideMat4 = 64, strideVec3 = 16, strideVec4 = 16;
  // framebuffers
  int64_t framebuffer = -1;
  int64_t renderbuffer = -1;
  int32_t liveRenderbuffers = 0;
  int32_t framebuffersMade = 0;
  // program
  int64_t program = -1;
  // attributes: the enabled flags belong to the bound vertex array; each
  // array's flags are kept as a bit mask while another one is bound
  ATTRIBUTE attributes[ATTRIBUTES];
  std::map<uint32_t, uint32_t> arrayAttributes;
  // depth
  bool depthTest = false, depthMask = false;
  uint32_t depthFunc = GL_LESS;
  float clearDepth = 1.0f;
  // culling
  bool culling = false;
  uint32_t cullFace = 0, frontFace = 0;
  // blending
  bool blend = false;
  int32_t blendMode = 5;
  uint32_t blendSource = 0, blendDestination = 0;
  uint32_t blendEquation = GL_FUNC_ADD;
  // colour
  bool colorMask = false;
  bool red = true, green = true, blue = true, alpha = true;
  float clearColor[4] = {0, 0, 0, 1};
  // stencil
  bool stencilTest = false;
  uint32_t stencilFunc = GL_ALWAYS;
  int32_t stencilReference = 0;
  uint32_t stencilMask = 255;
  uint32_t stencilFace = GL_FRONT_AND_BACK, stencilFail = 0, stencilDepthFail = 0, stencilPass = 0;
  // scissor and viewport stacks
  bool scissorTest = false;
  std::vector<SCISSOR> scissors;
  std::vector<VIEWPORT> viewports;
  // other switches
  bool dither = false, polygonOffsetFill = false, alphaToCoverage = false, multisample = false;
  bool wireframe = false, pointSprites = false, seamlessCubeMap = false, capability = false;
  float lineWidth = 1.0f, pointSize = 1.0f;
  // formats: format number to GL internal format
  std::map<int32_t, uint32_t> internalFormats;
};

// The one cache record; defined and written by GRPGL only.
extern GRPGLSTATE grpglState;

#endif
