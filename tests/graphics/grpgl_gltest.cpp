// The GL layer's cache against a real context: what it skips, what it
// counts, and what GL really holds afterwards.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>

#include "graphics/grpgl.h"
#include "graphics/grpprofiler.h"
#include "tests/support/gltestwindow.h"
#include "tests/support/logcapture.h"
#include "tests/support/ownprocess.h"

namespace
{
// Asks GL itself, so an expectation built on it checks the driver's state and not the cache's. It
// has room for one value only: queries that write four, such as GL_VIEWPORT and GL_SCISSOR_BOX, go
// through glGetIntegerv with an array instead.
GLint GetInt(GLenum name)
{
  GLint value = 0;
  glGetIntegerv(name, &value);
  return value;
}

class GrpGl : public GLTEST
{
protected:
  void SetUp() override
  {
    GLTEST::SetUp();
    // Init runs once per context: the tests of what it leaves run where
    // it has just run, in a process of their own (a second Init on the
    // shared context would make the cache forget what GL still holds).
    GRPPROFILER::BeginFrame();
  }
  // A reference to the profiler's running frame, so each call reads the counts as they stand.
  // BeginFrame starts them from zero again, which is why tests call it just before the calls they
  // want counted.
  const GRPPROFILERFRAME& Counters() { return GRPPROFILER::frame; }
};
} // namespace

TEST_F(GrpGl, TextureBindsAreCachedPerUnit)
{
  GRPGL::SetActiveTexture(0);
  uint32_t texture = GRPGL::GenTexture();
  // Unit 2 holds no texture, so asking for 0 there is dropped whole: nothing is counted and unit 0
  // stays active. Repeating the bind of a real texture, further down, still activates its unit.
  GRPGL::BindTexture(2, GL_TEXTURE_2D, 0);
  EXPECT_EQ(Counters().textureBinds, 0u);
  EXPECT_EQ(GetInt(GL_ACTIVE_TEXTURE), GL_TEXTURE0);

  GRPGL::BindTexture(3, GL_TEXTURE_2D, texture);
  GRPGL::BindTexture(3, GL_TEXTURE_2D, texture);
  EXPECT_EQ(Counters().textureBinds, 1u);
  EXPECT_EQ(GetInt(GL_ACTIVE_TEXTURE), GL_TEXTURE0 + 3);
  // GL reports this binding for the active unit alone, so the check speaks of unit 3 only because
  // that unit was just shown to be active.
  EXPECT_EQ((uint32_t)GetInt(GL_TEXTURE_BINDING_2D), texture);

  // The cache is kept per unit: the same texture on another unit is a new bind, and the count goes
  // from 1 to 2.
  GRPGL::BindTexture(5, GL_TEXTURE_2D, texture);
  EXPECT_EQ(Counters().textureBinds, 2u);
  EXPECT_EQ(GetInt(GL_ACTIVE_TEXTURE), GL_TEXTURE0 + 5);
  // Bound already: no GL bind, but its unit is active again.
  GRPGL::BindTexture(3, GL_TEXTURE_2D, texture);
  EXPECT_EQ(Counters().textureBinds, 2u);
  EXPECT_EQ(GetInt(GL_ACTIVE_TEXTURE), GL_TEXTURE0 + 3);
  EXPECT_GE(GRPGL::GetState().highestTexture, texture);
  GRPGL::DeleteTexture(texture);
}

TEST_F(GrpGl, DeletedTextureIsBoundAgainForRealOnEveryUnit)
{
  uint32_t first = GRPGL::GenTexture();
  GRPGL::BindTexture(1, GL_TEXTURE_2D, first);
  GRPGL::BindTexture(2, GL_TEXTURE_2D, first);
  // Both units have this name cached. If the delete cleared only the active unit 2 and GL handed
  // the name out again, the later bind on unit 1 would be taken for a repeat and the count would
  // be 1 instead of 2.
  GRPGL::DeleteTexture(first);
  uint32_t second = GRPGL::GenTexture(); // GL may hand out the same name
  GRPPROFILER::BeginFrame();
  GRPGL::BindTexture(1, GL_TEXTURE_2D, second);
  GRPGL::BindTexture(2, GL_TEXTURE_2D, second);
  EXPECT_EQ(Counters().textureBinds, 2u);
  EXPECT_EQ((uint32_t)GetInt(GL_TEXTURE_BINDING_2D), second);
  GRPGL::DeleteTexture(second);
}

TEST_F(GrpGl, UnitTableCoversTheContextAndRefusesUnitsBeyond)
{
  uint32_t units = GRPGL::GetUnitCount();
  EXPECT_EQ(units, (uint32_t)GetInt(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS));
  uint32_t texture = GRPGL::GenTexture();
  // The entity layer binds unit 22 x material + slot.
  if (units > 47)
  {
    // 47 is 22 x 2 + 3: slot 3 of material 2, counting from 0.
    GRPGL::BindTexture(47, GL_TEXTURE_2D, texture);
    EXPECT_EQ(GetInt(GL_ACTIVE_TEXTURE), GL_TEXTURE0 + 47);
  }
  LOGCAPTURE log;
  GRPPROFILER::BeginFrame();
  // Units run from 0 to units - 1, so this is the first one refused. The three calls name two
  // units, units and units + 5, and the repeated one logs nothing more, which gives two lines.
  GRPGL::BindTexture(units, GL_TEXTURE_2D, texture);
  GRPGL::BindTexture(units, GL_TEXTURE_2D, texture);
  GRPGL::SetActiveTexture(units + 5);
  EXPECT_EQ(Counters().textureBinds, 0u);
  // Had a refused unit reached glActiveTexture, GL would have raised an error here.
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
  ASSERT_EQ(log.GetLines().size(), 2u) << "one line per refused unit";
  EXPECT_EQ(log.GetLines()[0].source, "GRPGL::BindTexture");
  EXPECT_EQ(log.GetLines()[0].level, 4);
  GRPGL::DeleteTexture(texture);
}

TEST_F(GrpGl, CachedSwitchesSkipRedundantCalls)
{
  // One cached switch: its setter, the GL capability it drives, and whether a change of it shows
  // in the profiler's stateChanges.
  struct SWITCH
  {
    const char* name;
    void (*set)(bool);
    GLenum capability;
    bool counted;
  };
  const SWITCH switches[] = {
    {"depth test", GRPGL::SetDepthTest, GL_DEPTH_TEST, true},
    {"stencil test", GRPGL::SetStencilTest, GL_STENCIL_TEST, false},
    {"dither", GRPGL::SetDither, GL_DITHER, false},
    {"polygon offset", GRPGL::SetPolygonOffsetFill, GL_POLYGON_OFFSET_FILL, false},
    {"alpha to coverage", GRPGL::SetAlphaToCoverage, GL_SAMPLE_ALPHA_TO_COVERAGE, false},
    {"seamless cube maps", GRPGL::SetSeamlessCubeMap, GL_TEXTURE_CUBE_MAP_SEAMLESS, false},
    {"2D textures", [](bool on) { GRPGL::SetCapability(on, GL_TEXTURE_2D); }, GL_TEXTURE_2D, true},
  };
  // Fixed-function switches exist for the first units only.
  GRPGL::SetActiveTexture(0);
  for (const SWITCH& s : switches)
  {
    // From off: the 2D texture switch belongs to the active unit, which
    // the cache's one flag does not follow.
    s.set(false);
    s.set(true);
    ASSERT_TRUE(glIsEnabled(s.capability)) << s.name;
    GRPPROFILER::BeginFrame();
    // Behind the cache's back: a redundant request must not reach GL.
    glDisable(s.capability);
    // GL is off while the cache still says on. The request must be skipped, so GL staying off is
    // the proof that no call went through.
    s.set(true);
    EXPECT_FALSE(glIsEnabled(s.capability)) << s.name << " reached GL although cached on";
    EXPECT_EQ(Counters().stateChanges, 0u) << s.name;
    // Going through off brings cache and GL together again, so the following on is a real change.
    // That makes two changes for a counted switch; the others reach GL just the same but leave the
    // count at 0.
    s.set(false);
    s.set(true);
    EXPECT_TRUE(glIsEnabled(s.capability)) << s.name;
    EXPECT_EQ(Counters().stateChanges, s.counted ? 2u : 0u) << s.name;
    s.set(false);
  }
}

TEST_F(GrpGl, InitForcesAKnownState)
{
  RunInOwnProcess([] {
    // A fresh GL context has depth test, face culling and seamless cube maps off, so finding them
    // on shows that they were switched on after its creation.
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
    EXPECT_FALSE(glIsEnabled(GL_STENCIL_TEST));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_CUBE_MAP_SEAMLESS)) << "a second context must get it too";
    EXPECT_EQ(GetInt(GL_CULL_FACE_MODE), GL_BACK);
    EXPECT_EQ(GetInt(GL_FRONT_FACE), GL_CCW);
    EXPECT_EQ(GRPGL::GetState().maxVertexAttribs, GetInt(GL_MAX_VERTEX_ATTRIBS));
    // This is the limit of the fragment shader alone; GetUnitCount gives the combined limit of all
    // shader stages.
    EXPECT_EQ(GRPGL::GetState().maxTextureUnits, GetInt(GL_MAX_TEXTURE_IMAGE_UNITS));
    EXPECT_TRUE(GRPGL::GetState().multisample);
  });
}

TEST_F(GrpGl, AlphaBlendRightAfterInitSetsTheFactorsOnce)
{
  RunInOwnProcess([this] {
    GRPGL::SetBlendMode(true, GRPGL_BLEND_ALPHA);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(GetInt(GL_BLEND_SRC_RGB), GL_SRC_ALPHA);
    EXPECT_EQ(GetInt(GL_BLEND_DST_RGB), GL_ONE_MINUS_SRC_ALPHA);
    // glBlendFunc and the mode's own change; the equation was already cached.
    EXPECT_EQ(Counters().stateChanges, 2u);
    GRPGL::SetBlendMode(true, GRPGL_BLEND_ALPHA);
    EXPECT_EQ(Counters().stateChanges, 2u);

    GRPGL::SetBlendMode(true, GRPGL_BLEND_SUBTRACT);
    EXPECT_EQ(GetInt(GL_BLEND_EQUATION_RGB), GL_FUNC_SUBTRACT);
    EXPECT_EQ(GetInt(GL_BLEND_SRC_RGB), GL_ONE);

    // An unknown mode counts one change and touches no factor.
    GRPPROFILER::BeginFrame();
    // The number is stored even though no mode matches it, and the factors of the subtract mode
    // stay in force.
    GRPGL::SetBlendMode(true, 7);
    EXPECT_EQ(Counters().stateChanges, 1u);
    EXPECT_EQ(GetInt(GL_BLEND_SRC_RGB), GL_ONE);
    EXPECT_EQ(GRPGL::GetState().blendMode, 7);

    GRPGL::SetBlendMode(false, 0);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    // While blending is off only the mode number is cached.
    GRPGL::SetBlendFunction(GRPGL_BLEND_ADD);
    EXPECT_EQ(GRPGL::GetState().blendMode, GRPGL_BLEND_ADD);
    EXPECT_EQ(GetInt(GL_BLEND_SRC_RGB), GL_ONE);
    // Still the equation of the subtract mode: neither the unknown mode 7 nor the add mode
    // requested while blending was off has replaced it.
    EXPECT_EQ(GetInt(GL_BLEND_EQUATION_RGB), GL_FUNC_SUBTRACT);
  });
}

TEST_F(GrpGl, ScissorStackIntersectsAndSwitchesTheTest)
{
  GLint box[4];
  EXPECT_TRUE(GRPGL::PushScissor(true, 0, 0, 100, 100));
  EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
  // The first box covers 0 to 100 on each axis and this one starts at 50 and reaches past 100, so
  // they share 50 to 100: origin 50, size 50.
  GRPGL::PushScissor(true, 50, 50, 200, 200);
  glGetIntegerv(GL_SCISSOR_BOX, box);
  EXPECT_EQ(box[0], 50);
  EXPECT_EQ(box[1], 50);
  EXPECT_EQ(box[2], 50);
  EXPECT_EQ(box[3], 50);
  // With false the call pops and its numbers are not used: the box returns to 100 wide, not to 0.
  // One entry is left, so the test stays on; the next pop empties the stack and switches it off.
  EXPECT_FALSE(GRPGL::PushScissor(false, 0, 0, 0, 0));
  glGetIntegerv(GL_SCISSOR_BOX, box);
  EXPECT_EQ(box[2], 100);
  EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
  GRPGL::PushScissor(false, 0, 0, 0, 0);
  EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));

  GRPGL::PushScissor(true, 0, 0, 10, 10);
  GRPGL::ResetScissor();
  EXPECT_FALSE(glIsEnabled(GL_SCISSOR_TEST));
  // The same box as before the reset must switch the test on again; a reset that left the old
  // state cached would make this push look redundant.
  GRPGL::PushScissor(true, 0, 0, 10, 10);
  EXPECT_TRUE(glIsEnabled(GL_SCISSOR_TEST));
  GRPGL::ResetScissor();
}

TEST_F(GrpGl, ViewportStack)
{
  GLint box[4];
  GRPGL::SetViewportRect(0, 0, 256, 256);
  // The rectangle just set is the only entry, so this pop must leave it in place.
  GRPGL::PopViewport();
  glGetIntegerv(GL_VIEWPORT, box);
  EXPECT_EQ(box[2], 256) << "a single entry is never popped";
  GRPGL::PushViewportEx(10, 20, 30, 40, 256, 256);
  glGetIntegerv(GL_VIEWPORT, box);
  EXPECT_EQ(box[0], 10);
  EXPECT_EQ(box[3], 40);
  float w = 0, h = 0;
  // The size comes from the top entry of the stack, here the 30 x 40 viewport just pushed.
  ASSERT_TRUE(GRPGL::GetViewportSize(&w, &h));
  EXPECT_EQ(w, 30.0f);
  GRPGL::PopViewport();
  glGetIntegerv(GL_VIEWPORT, box);
  EXPECT_EQ(box[0], 0);
  EXPECT_EQ(box[2], 256);
}

TEST_F(GrpGl, BufferBindsAreCachedPerTargetAndDeleteUnbinds)
{
  uint32_t buffer = 0;
  GRPGL::GenBuffer(&buffer);
  // Read after GenBuffer, so the new buffer is included and deleting it must give live - 1.
  int32_t live = GRPGL::GetState().liveBufferCount;
  GRPGL::BindBuffer(GL_ARRAY_BUFFER, buffer);
  GRPGL::BindBuffer(GL_ARRAY_BUFFER, buffer);
  EXPECT_EQ(Counters().bufferBinds, 1u);
  EXPECT_EQ((uint32_t)GetInt(GL_ARRAY_BUFFER_BINDING), buffer);
  GRPGL::DeleteBuffer(&buffer);
  EXPECT_EQ(Counters().bufferBinds, 2u) << "deleting a bound buffer unbinds it";
  EXPECT_EQ(GRPGL::GetState().liveBufferCount, live - 1);
  uint32_t other = GRPGL::GenUniformBuffer();
  GRPGL::DeleteBuffer(&other);
  EXPECT_EQ(GRPGL::GetState().liveBufferCount, live - 1) << "untracked buffers do not count";
}

TEST_F(GrpGl, VertexArraysAndTheirIndexBuffer)
{
  const float vertices[9] = {0};
  const uint16_t indices[3] = {0, 1, 2};
  GRPGLVERTEXARRAY made;
  GRPGL::CreateVertexArray(&made, vertices, sizeof(vertices), indices, sizeof(indices));
  EXPECT_EQ((uint32_t)GetInt(GL_VERTEX_ARRAY_BINDING), made.vertexArray);
  // GL keeps the index buffer binding inside the vertex array, so this can be read only while the
  // new array is still bound, as CreateVertexArray leaves it.
  EXPECT_EQ((uint32_t)GetInt(GL_ELEMENT_ARRAY_BUFFER_BINDING), made.indexBuffer);

  // Unbinding leaves the cache unknown, so binding 0 afterwards reaches GL.
  GRPGL::UnbindVertexArray();
  // Bound behind the cache's back. If UnbindVertexArray had cached 0, the next call would be
  // skipped and GL would still hold this array.
  glBindVertexArray(made.vertexArray);
  GRPGL::BindVertexArray(0);
  EXPECT_EQ(GetInt(GL_VERTEX_ARRAY_BINDING), 0);

  // With no vertex array bound, the index buffer must be bound for real.
  GRPGL::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, made.indexBuffer);
  EXPECT_EQ((uint32_t)GetInt(GL_ELEMENT_ARRAY_BUFFER_BINDING), made.indexBuffer);
  GRPGL::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
  GRPGL::DeleteBuffer(&made.vertexBuffer);
  GRPGL::DeleteBuffer(&made.indexBuffer);
  GRPGL::DeleteVertexArray(made.vertexArray);
}

TEST_F(GrpGl, DeletingForgetsTheCachedBinding)
{
  // Framebuffer: GL falls back to 0 and may hand the name out again.
  uint32_t framebuffer = GRPGL::GenFramebuffer();
  GRPGL::BindFramebuffer(framebuffer);
  GRPGL::DeleteFramebuffer(framebuffer);
  uint32_t again = GRPGL::GenFramebuffer();
  // With the deleted name still cached, a reused name would be skipped here and GL would stay on
  // framebuffer 0. The vertex arrays below are checked in the same way.
  GRPGL::BindFramebuffer(again);
  EXPECT_EQ((uint32_t)GetInt(GL_FRAMEBUFFER_BINDING), again);
  GRPGL::UnbindFramebuffer();
  GRPGL::DeleteFramebuffer(again);

  uint32_t vertexArray = GRPGL::GenVertexArray();
  GRPGL::BindVertexArray(vertexArray);
  GRPGL::DeleteVertexArray(vertexArray);
  uint32_t nextArray = GRPGL::GenVertexArray();
  GRPGL::BindVertexArray(nextArray);
  EXPECT_EQ((uint32_t)GetInt(GL_VERTEX_ARRAY_BINDING), nextArray);
  GRPGL::UnbindVertexArray();
  GRPGL::DeleteVertexArray(nextArray);

  uint32_t program = GRPGL::CreateProgram();
  GRPGL::UseProgramForced(program);
  // The error shows that the call went to GL, and reading it clears the flag, so it does not turn
  // up in a later check.
  EXPECT_EQ(glGetError(), (GLenum)GL_INVALID_OPERATION) << "GL refuses a program never linked";
  GRPGL::DeleteProgram(program);
  // -1 stands for no known program, apart from 0, which is a valid request to use none.
  EXPECT_EQ(GRPGL::GetState().program, -1);
  EXPECT_TRUE(GRPGL::UseProgram(0));
}

TEST_F(GrpGl, StencilOpForFrontFaceReachesGlOnceAfterInit)
{
  RunInOwnProcess([] {
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    // GL_ZERO has the value 0, so a cache whose entries merely started at zero would take this
    // first request for a repeat and never send it.
    GRPGL::SetStencilOp(GL_FRONT, GL_ZERO, GL_ZERO, GL_ZERO);
    EXPECT_EQ(GetInt(GL_STENCIL_FAIL), GL_ZERO);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    GRPGL::SetStencilOp(GL_FRONT, GL_ZERO, GL_ZERO, GL_ZERO);
    EXPECT_EQ(GetInt(GL_STENCIL_FAIL), GL_KEEP);
    // A request that differs from the cached one, so that cache and GL agree again at the end.
    GRPGL::SetStencilOp(GL_FRONT, GL_KEEP, GL_KEEP, GL_KEEP);
  });
}

TEST_F(GrpGl, UploadFormatsFollowBitsPerPixel)
{
  const struct
  {
    int bits;
    GLint format;
  } cases[] = {{8, GL_RED}, {16, GL_RG}, {24, GL_RGB}, {32, GL_RGBA}};
  // Sized for the largest case, 4 x 4 texels of 4 bytes; the smaller formats read only the start
  // of it, 16 bytes for 8 bits.
  uint8_t pixels[4 * 4 * 4] = {};
  for (const auto& c : cases)
  {
    GRPGL::SetUnpackAlignment(1);
    uint32_t texture = GRPGL::CreateTexture(GL_TEXTURE_2D, 4, 4, c.bits, pixels);
    GLint internal = 0;
    // Reads the texture bound to the active unit, so it relies on CreateTexture leaving the new
    // one bound.
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internal);
    EXPECT_EQ(internal, c.format) << c.bits << " bits";
    GLint filter = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &filter);
    // GL's own default filter expects mipmaps, and a texture with a single level would be
    // incomplete under it; GL_LINEAR must therefore have been set by CreateTexture.
    EXPECT_EQ(filter, GL_LINEAR);
    GRPGL::DeleteTexture(texture);
  }
  GRPGL::ClearErrors();
}

TEST_F(GrpGl, DrawElementsIsCounted)
{
  const float vertices[9] = {0};
  const uint16_t indices[3] = {0, 1, 2};
  GRPGLVERTEXARRAY made;
  GRPGL::CreateVertexArray(&made, vertices, sizeof(vertices), indices, sizeof(indices));
  // Three floats of 4 bytes make the stride of 12. All three vertices lie at the origin, so the
  // triangle has no area and draws no pixels.
  GRPGL::SetVertexAttribPointer(0, 3, GL_FLOAT, false, 12, 0);
  GRPGL::DrawElements(GL_TRIANGLES, 3, GL_UNSIGNED_SHORT);
  // Draws as well but is not counted, so drawCalls stays at 1.
  GRPGL::DrawArrays(GL_TRIANGLES, 3);
  EXPECT_EQ(Counters().drawCalls, 1u);
  GRPGL::DisableVertexAttrib(0);
  GRPGL::UnbindVertexArray();
  GRPGL::DeleteBuffer(&made.vertexBuffer);
  GRPGL::DeleteBuffer(&made.indexBuffer);
  GRPGL::DeleteVertexArray(made.vertexArray);
}

TEST_F(GrpGl, AttributeIndicesBeyondTheTableAreIgnored)
{
  GRPGL::DisableVertexAttrib(200);
  GRPGL::EnableVertexAttribCached(200);
  GRPGL::SetVertexAttribPointer(200, 3, GL_FLOAT, false, 12, 0);
  // An ignored index must leave no trace in the count either, although each of these calls would
  // change state for an index inside the table.
  EXPECT_EQ(Counters().stateChanges, 0u);
}

TEST_F(GrpGl, CubeFaceViewsLookAlongEachAxis)
{
  // In the order of GL's cube faces: +X, -X, +Y, -Y, +Z, -Z.
  const float targets[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (int i = 0; i < 6; i++)
  {
    // The last argument 0 makes this a direction, which a translation does not move. A view looks
    // along its own -z, so each face's axis must come out as (0, 0, -1). How the face is turned
    // about that axis is not checked here.
    GRPVECTOR v = GRPGL_CUBE_FACE_VIEWS[i].Transform(targets[i][0], targets[i][1], targets[i][2], 0);
    EXPECT_NEAR(v.x, 0, 1e-6) << "face " << i;
    EXPECT_NEAR(v.y, 0, 1e-6) << "face " << i;
    EXPECT_NEAR(v.z, -1, 1e-6) << "face " << i;
  }
}

TEST(GrpGlMessages, DebugMessageLine)
{
  EXPECT_EQ(GRPGL::FormatDebugMessage(GL_DEBUG_SOURCE_API, GL_DEBUG_TYPE_ERROR, 7, GL_DEBUG_SEVERITY_NOTIFICATION, "x"),
            "");
  // Source 0 has no name, so its place stays empty: the space after the colon and the four of the
  // separator make five in a row.
  EXPECT_EQ(GRPGL::FormatDebugMessage(0, GL_DEBUG_TYPE_ERROR, 7, GL_DEBUG_SEVERITY_HIGH, "bad"),
            "OpenGL Debug Message (7): bad    Source:     Type: Error    Severity: High");
  LOGCAPTURE log;
  // The percent sign must come through unchanged, which it would not if the text were used as a
  // format string. The length passed is 0, yet the whole text is expected, so it is read up to its
  // terminator.
  GRPGL::MessageCallback(GL_DEBUG_SOURCE_SHADER_COMPILER, GL_DEBUG_TYPE_PERFORMANCE, 1, GL_DEBUG_SEVERITY_MEDIUM, 0,
                         "100% slow", nullptr);
  ASSERT_EQ(log.GetLines().size(), 1u);
  EXPECT_EQ(log.GetLines()[0].level, 3);
  EXPECT_EQ(log.GetLines()[0].message,
            "OpenGL Debug Message (1): 100% slow    Source: Shader Compiler    Type: Performance    Severity: Medium");
}

TEST_F(GrpGl, AttributeEnablesBelongToTheirVertexArray)
{
  uint32_t first = GRPGL::GenVertexArray();
  GRPGL::BindVertexArray(first);
  GRPGL::EnableVertexAttribCached(0);
  uint32_t second = GRPGL::GenVertexArray();
  GRPGL::BindVertexArray(second);
  // One enabled flag shared by all arrays would make this look like a repeat of the call above,
  // and attribute 0 of the second array would stay off in GL.
  GRPGL::EnableVertexAttribCached(0);
  GLint enabled = 0;
  glGetVertexAttribiv(0, GL_VERTEX_ATTRIB_ARRAY_ENABLED, &enabled);
  EXPECT_TRUE(enabled) << "a new vertex array starts with no attribute enabled";
  GRPGL::BindVertexArray(first);
  // Returning to the first array must bring back its own flags, as GL has kept its attribute
  // enabled all along.
  EXPECT_EQ(GRPGL::GetState().attributes[0].enabled, 1);
  GRPGL::UnbindVertexArray();
  GRPGL::DeleteVertexArray(first);
  GRPGL::DeleteVertexArray(second);
}
