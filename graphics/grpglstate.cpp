// GL call layer, second half: the cached render state, the viewport and
// scissor stacks, the draw calls and the internal-format table.
#include "graphics/grpgl.h"

#include "graphics/grpprofiler.h"

namespace
{
// The cached setters below compare with this record and then update it. It holds only while GL
// changes go through them: a direct glEnable elsewhere leaves it stale, and a later call that
// matches the record is skipped.
GRPGLSTATE& S = grpglState;

// One GL call of a counted setter.
void Counted()
{
  GRPPROFILER::frame.stateChanges++;
}

void Switch(GLenum capability, bool on)
{
  if (on)
    glEnable(capability);
  else
    glDisable(capability);
}

struct BLENDMODE
{
  GLenum source, destination, equation;
};

// The five rows are indexed by mode - 1, so the blend constants must run from 1 to 5 in row order;
// mode 4 picks the subtracting row. A mode outside the range answers false and leaves *out
// untouched.
bool GetBlendMode(int32_t mode, BLENDMODE* out)
{
  static const BLENDMODE modes[5] = {
    {GL_ZERO, GL_ZERO, GL_FUNC_ADD},
    {GL_ONE, GL_ONE, GL_FUNC_ADD},
    {GL_DST_COLOR, GL_ONE, GL_FUNC_ADD},
    {GL_ONE, GL_ONE, GL_FUNC_SUBTRACT},
    {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_FUNC_ADD},
  };
  if (mode < GRPGL_BLEND_ZERO || mode > GRPGL_BLEND_ALPHA)
    return false;
  *out = modes[mode - 1];
  return true;
}

// Goes through the cached setters, which do nothing while S.blend is false, so a caller that turns
// blending on must set that flag first. An unknown mode sends nothing to GL but is still recorded.
void ApplyBlendMode(int32_t mode)
{
  BLENDMODE blend;
  if (GetBlendMode(mode, &blend))
  {
    GRPGL::SetBlendFunc(blend.source, blend.destination);
    GRPGL::SetBlendEquation(blend.equation);
  }
  S.blendMode = mode;
}

// Exact comparison works because both sides were converted from integers the same way. The
// reference size is left out: GL is not told of it, so a change there needs no new glViewport.
bool SameRect(const GRPGLSTATE::VIEWPORT& a, float x, float y, float w, float h)
{
  return a.x == x && a.y == y && a.width == w && a.height == h;
}

// The record keeps edges while GL wants a corner and a size: left 10 and right 110 become x 10,
// width 100.
void ApplyScissor(const GRPGLSTATE::SCISSOR& r)
{
  glScissor(r.left, r.bottom, r.right - r.left, r.top - r.bottom);
}

void SetScissorTest(bool on)
{
  if (S.scissorTest == on)
    return;
  Switch(GL_SCISSOR_TEST, on);
  S.scissorTest = on;
}
} // namespace

// ============================================================ cached render state
void GRPGL::SetDepthTest(bool on)
{
  if (S.depthTest == on)
    return;
  Switch(GL_DEPTH_TEST, on);
  S.depthTest = on;
  Counted();
}

void GRPGL::SetDepthMask(bool on)
{
  if (S.depthMask == on)
    return;
  glDepthMask(on ? GL_TRUE : GL_FALSE);
  S.depthMask = on;
  Counted();
}

void GRPGL::SetDepthFunc(uint32_t function)
{
  if (S.depthFunc == function)
    return;
  glDepthFunc(function);
  S.depthFunc = function;
  Counted();
}

void GRPGL::SetClearDepth(float depth)
{
  if (S.clearDepth == depth)
    return;
  glClearDepth(depth);
  S.clearDepth = depth;
  Counted();
}

void GRPGL::SetClearColor(float r, float g, float b, float a)
{
  float* c = S.clearColor;
  if (c[0] == r && c[1] == g && c[2] == b && c[3] == a)
    return;
  glClearColor(r, g, b, a);
  c[0] = r;
  c[1] = g;
  c[2] = b;
  c[3] = a;
}

void GRPGL::GetClearColor(float* rgba)
{
  for (int i = 0; i < 4; i++)
    rgba[i] = S.clearColor[i];
}

// The faces are sent only while culling is wanted. They stay recorded when it is turned off, so
// turning it on again with the same faces costs just the glEnable.
void GRPGL::SetCulling(bool on, uint32_t face, uint32_t frontFace)
{
  if (!on)
  {
    if (S.culling)
    {
      glDisable(GL_CULL_FACE);
      S.culling = false;
      Counted();
    }
    return;
  }
  if (!S.culling)
  {
    glEnable(GL_CULL_FACE);
    S.culling = true;
    Counted();
  }
  if (S.cullFace != face)
  {
    glCullFace(face);
    S.cullFace = face;
    Counted();
  }
  if (S.frontFace != frontFace)
  {
    glFrontFace(frontFace);
    S.frontFace = frontFace;
    Counted();
  }
}

// Turning blending on applies the mode even if it equals the recorded one, because
// SetBlendFunction may have recorded it while blending was off and nothing was sent.
void GRPGL::SetBlendMode(bool on, int32_t mode)
{
  if (!on)
  {
    if (S.blend)
    {
      glDisable(GL_BLEND);
      S.blend = false;
      Counted();
    }
    return;
  }
  if (!S.blend)
  {
    glEnable(GL_BLEND);
    S.blend = true;
  }
  else if (S.blendMode == mode)
    return;
  // S.blend must be true by now, or SetBlendFunc and SetBlendEquation would drop the change. Going
  // from mode 2 to mode 4 sends only the equation, as both rows use GL_ONE, GL_ONE.
  ApplyBlendMode(mode);
  Counted();
}

void GRPGL::SetBlendFunction(int32_t mode)
{
  ApplyBlendMode(mode);
}

void GRPGL::SetBlendFunc(uint32_t source, uint32_t destination)
{
  if (!S.blend || (S.blendSource == source && S.blendDestination == destination))
    return;
  glBlendFunc(source, destination);
  S.blendSource = source;
  S.blendDestination = destination;
  Counted();
}

void GRPGL::SetBlendFuncSeparate(uint32_t source, uint32_t destination, uint32_t sourceAlpha,
                                 uint32_t destinationAlpha)
{
  if (!S.blend)
  {
    glEnable(GL_BLEND);
    S.blend = true;
  }
  glBlendFuncSeparate(source, destination, sourceAlpha, destinationAlpha);
  // No cached pair or mode describes this state.
  S.blendMode = -1;
  // 0xFFFFFFFF is no GL blend factor, so the next SetBlendFunc with blending on is sent whatever
  // pair it asks for; the -1 does the same for SetBlendMode.
  S.blendSource = S.blendDestination = 0xFFFFFFFFu;
  Counted();
}

void GRPGL::SetBlendEquation(uint32_t equation)
{
  if (!S.blend || S.blendEquation == equation)
    return;
  glBlendEquation(equation);
  S.blendEquation = equation;
  Counted();
}

bool GRPGL::IsBlendEnabled()
{
  return S.blend;
}

void GRPGL::SetColorMask(bool on, bool red, bool green, bool blue, bool alpha)
{
  if (on)
  {
    if (S.colorMask)
      return;
    glColorMask(red, green, blue, alpha);
    S.colorMask = true;
    S.red = red;
    S.green = green;
    S.blue = blue;
    S.alpha = alpha;
    Counted();
    return;
  }
  if (!S.colorMask)
    return;
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  S.colorMask = false;
  Counted();
}

void GRPGL::SetStencilTest(bool on)
{
  if (S.stencilTest == on)
    return;
  Switch(GL_STENCIL_TEST, on);
  S.stencilTest = on;
}

void GRPGL::SetStencilFunc(uint32_t function, int32_t reference)
{
  if (S.stencilFunc == function && S.stencilReference == reference)
    return;
  // The compare mask is fixed at 255, so the low eight stencil bits take part in the test.
  glStencilFunc(function, reference, 255);
  S.stencilFunc = function;
  S.stencilReference = reference;
}

void GRPGL::SetStencilMask(uint32_t mask)
{
  if (S.stencilMask == mask)
    return;
  glStencilMask(mask);
  S.stencilMask = mask;
}

void GRPGL::SetStencilOp(uint32_t face, uint32_t stencilFail, uint32_t depthFail, uint32_t pass)
{
  if (S.stencilFace == face && S.stencilFail == stencilFail && S.stencilDepthFail == depthFail && S.stencilPass == pass)
    return;
  glStencilOp(stencilFail, depthFail, pass);
  S.stencilFace = face;
  S.stencilFail = stencilFail;
  S.stencilDepthFail = depthFail;
  S.stencilPass = pass;
}

void GRPGL::SetCapability(bool on, uint32_t capability)
{
  if (S.capability == on)
    return;
  Switch(capability, on);
  S.capability = on;
  Counted();
}

void GRPGL::SetAlphaToCoverage(bool on)
{
  if (S.alphaToCoverage == on)
    return;
  Switch(GL_SAMPLE_ALPHA_TO_COVERAGE, on);
  S.alphaToCoverage = on;
}

void GRPGL::SetMultisample(bool on)
{
  if (S.multisample == on)
    return;
  Switch(GL_MULTISAMPLE, on);
  S.multisample = on;
}

void GRPGL::SetDither(bool on)
{
  if (S.dither == on)
    return;
  Switch(GL_DITHER, on);
  S.dither = on;
}

void GRPGL::SetPolygonOffsetFill(bool on)
{
  if (S.polygonOffsetFill == on)
    return;
  Switch(GL_POLYGON_OFFSET_FILL, on);
  S.polygonOffsetFill = on;
}

// Not cached: each call reaches GL. The offset acts on filled polygons only while
// SetPolygonOffsetFill has the switch on.
void GRPGL::SetPolygonOffset(float factor, float units)
{
  glPolygonOffset(factor, units);
}

void GRPGL::SetSeamlessCubeMap(bool on)
{
  if (S.seamlessCubeMap == on)
    return;
  Switch(GL_TEXTURE_CUBE_MAP_SEAMLESS, on);
  S.seamlessCubeMap = on;
}

void GRPGL::SetWireframe(bool on)
{
  if (S.wireframe == on)
    return;
  GLenum mode = on ? GL_LINE : GL_FILL;
  glPolygonMode(GL_FRONT, mode);
  glPolygonMode(GL_BACK, mode);
  S.wireframe = on;
}

// With GL_PROGRAM_POINT_SIZE on, the vertex shader's gl_PointSize decides the size and the value
// from SetPointSize is ignored.
void GRPGL::EnablePointSprites()
{
  if (S.pointSprites)
    return;
  glEnable(GL_PROGRAM_POINT_SIZE);
  glEnable(GL_POINT_SPRITE);
  S.pointSprites = true;
}

void GRPGL::DisablePointSprites()
{
  if (!S.pointSprites)
    return;
  glDisable(GL_POINT_SPRITE);
  glDisable(GL_PROGRAM_POINT_SIZE);
  S.pointSprites = false;
}

void GRPGL::SetLineWidth(float width)
{
  if (S.lineWidth == width)
    return;
  glLineWidth(width);
  S.lineWidth = width;
}

void GRPGL::SetPointSize(float size)
{
  if (S.pointSize == size)
    return;
  glPointSize(size);
  S.pointSize = size;
}

// GL applies the scissor test and the write masks to a clear, so a depth clear while depth writes
// are masked off changes nothing. A zero mask makes no call.
void GRPGL::Clear(uint32_t mask)
{
  if (mask)
    glClear(mask);
}

// ============================================================ viewport and scissor stacks
void GRPGL::PushViewport(int32_t x, int32_t y, uint32_t width, uint32_t height)
{
  glViewport(x, y, width, height);
  S.viewports.push_back({(float)x, (float)y, (float)width, (float)height, 0.0f, 0.0f});
}

void GRPGL::PushViewportEx(int32_t x, int32_t y, uint32_t width, uint32_t height, uint32_t referenceWidth,
                           uint32_t referenceHeight)
{
  GRPGLSTATE::VIEWPORT entry = {(float)x, (float)y, (float)width, (float)height, (float)referenceWidth,
                                (float)referenceHeight};
  // The top of the stack is what GL was last given, so an equal rectangle needs no call. The entry
  // is pushed all the same, so that each push has its pop.
  if (S.viewports.empty() || !SameRect(S.viewports.back(), entry.x, entry.y, entry.width, entry.height))
    glViewport(x, y, width, height);
  S.viewports.push_back(entry);
}

// Replaces the top entry instead of adding one; only an empty stack grows. The entry is stored
// even when the rectangle is unchanged, since the reference size may differ.
void GRPGL::SetViewport(int32_t x, int32_t y, uint32_t width, uint32_t height, uint32_t referenceWidth,
                        uint32_t referenceHeight)
{
  GRPGLSTATE::VIEWPORT entry = {(float)x, (float)y, (float)width, (float)height, (float)referenceWidth,
                                (float)referenceHeight};
  if (S.viewports.empty())
  {
    glViewport(x, y, width, height);
    S.viewports.push_back(entry);
    return;
  }
  if (!SameRect(S.viewports.back(), entry.x, entry.y, entry.width, entry.height))
    glViewport(x, y, width, height);
  S.viewports.back() = entry;
}

void GRPGL::SetViewportRect(int32_t x, int32_t y, uint32_t width, uint32_t height)
{
  SetViewport(x, y, width, height, 0, 0);
}

void GRPGL::PopViewport()
{
  // The last entry is not popped, so there is a viewport to go back to: with two entries the first
  // pop restores the lower one and a second pop does nothing.
  if (S.viewports.size() < 2)
    return;
  S.viewports.pop_back();
  const GRPGLSTATE::VIEWPORT& top = S.viewports.back();
  glViewport((GLint)top.x, (GLint)top.y, (GLsizei)top.width, (GLsizei)top.height);
}

bool GRPGL::GetViewportSize(float* width, float* height)
{
  if (S.viewports.empty())
    return false;
  *width = S.viewports.back().width;
  *height = S.viewports.back().height;
  return true;
}

// Serves both directions: with push false it pops, reapplies the rectangle below and answers
// false. The scissor test goes on with the first entry and off when the stack runs empty; popping
// an empty stack only makes sure the test is off.
bool GRPGL::PushScissor(bool push, int32_t left, int32_t bottom, int32_t right, int32_t top)
{
  if (!push)
  {
    if (!S.scissors.empty())
      S.scissors.pop_back();
    if (!S.scissors.empty())
      ApplyScissor(S.scissors.back());
    else
      SetScissorTest(false);
    return false;
  }
  GRPGLSTATE::SCISSOR rect = {left, bottom, right, top};
  if (S.scissors.empty())
    SetScissorTest(true);
  else
  {
    const GRPGLSTATE::SCISSOR& outer = S.scissors.back();
    // A nested rectangle is cut to the one around it: outer 0 to 100 with a wanted 50 to 150 gives
    // 50 to 100. Do not use outer after the push_back, which may move the storage.
    rect.left = left > outer.left ? left : outer.left;
    rect.bottom = bottom > outer.bottom ? bottom : outer.bottom;
    rect.right = right < outer.right ? right : outer.right;
    rect.top = top < outer.top ? top : outer.top;
  }
  S.scissors.push_back(rect);
  ApplyScissor(rect);
  return true;
}

void GRPGL::ResetScissor()
{
  S.scissors.clear();
  SetScissorTest(false);
}

// ============================================================ draw calls, internal formats
void GRPGL::DrawElements(uint32_t mode, int32_t count, uint32_t indexType, intptr_t firstByte)
{
  // GL calls need the context current on the calling thread, so a call that fails this check draws
  // nothing and is not counted.
  if (!IsOnContextThread("GRPGL::DrawElements"))
    return;
  // firstByte is a byte offset into the bound index buffer, passed as a pointer as GL expects: to
  // skip six 16-bit indices, pass 12.
  glDrawElements(mode, count, indexType, (const void*)firstByte);
  GRPPROFILER::frame.drawCalls++;
}

void GRPGL::DrawArrays(uint32_t mode, int32_t count)
{
  if (!IsOnContextThread("GRPGL::DrawArrays"))
    return;
  glDrawArrays(mode, 0, count);
}

void GRPGL::DrawArraysInstanced(uint32_t mode, int32_t first, int32_t count, int32_t instances)
{
  glDrawArraysInstanced(mode, first, count, instances);
}

void GRPGL::SetInternalFormat(int32_t number, uint32_t format)
{
  S.internalFormats[number] = format;
}

uint32_t GRPGL::GetInternalFormat(int32_t number)
{
  // An unknown number is entered with 0.
  return S.internalFormats[number];
}

// Counts numbers entered by a lookup too: two formats set and one unknown number asked for make 3.
uint32_t GRPGL::GetInternalFormatCount()
{
  return (uint32_t)S.internalFormats.size();
}
