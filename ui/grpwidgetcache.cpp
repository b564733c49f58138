/*
 * Turns a page's recorded draw list into one textured quad when the list repeats. Draw compares
 * the list's signature with that of the previous call: a changed or empty list is refused and left
 * to the caller, while a repeated one is composited from the kept texture, after Prepare and Fill
 * have made it if needed. The members valid, width and height say whether the texture can be shown
 * as it stands. Framebuffer binding and clear colour are shared GL state, so they are put back
 * after use.
 */
#include "ui/grpwidgetcache.h"

#include <new> // std::nothrow

#include "graphics/grpelement.h"
#include "graphics/grpgl.h"
#include "graphics/grpnode.h"
#include "graphics/grpprofiler.h"
#include "graphics/grpshaderlibrary.h"
#include "graphics/grpshaderprogram.h"
#include "graphics/mopraspritesheet.h"
#include "ui/grpwidgetdrawlist.h"

namespace
{
const char16_t* const PROGRAM = u"WidgetCache";

// The quad spans 0..2 in x and y; the picture's texels land on the pixels
// they were drawn at. The sampler is the cache's own, not a material's: the
// quad shows the texture the cache binds on unit 0.
const char* const VERTEX = "#version 120\n"
                           "attribute vec3 a_position;\n"
                           "attribute vec2 a_texCoord;\n"
                           "varying vec2 v_texCoord;\n"
                           "void main()\n"
                           "{\n"
                           "  gl_Position = vec4(a_position.xy - 1.0, 0.0, 1.0);\n"
                           "  v_texCoord = a_texCoord;\n"
                           "}\n";
const char* const FRAGMENT = "#version 120\n"
                             "uniform sampler2D page;\n"
                             "varying vec2 v_texCoord;\n"
                             "void main()\n"
                             "{\n"
                             "  gl_FragColor = texture2D(page, v_texCoord);\n"
                             "}\n";

// Looked up by name first, so caches share one program and only the first request compiles it.
GRPSHADERPROGRAM* CacheProgram()
{
  GRPSHADERLIBRARY* library = GRPSHADERLIBRARY::GetInstance();
  GRPSHADERPROGRAM* program = library->FindProgram(PROGRAM);
  return program ? program : library->CreateProgram(PROGRAM, VERTEX, FRAGMENT);
}
} // namespace

GRPWIDGETCACHE::~GRPWIDGETCACHE()
{
  Release();
  delete quad;
  delete quadNode;
}

// Zeroing the names makes a second call harmless and makes Prepare build anew. The quad and the
// failed flag stay, so a resize reuses the quad.
void GRPWIDGETCACHE::Release()
{
  if (framebuffer)
    GRPGL::DeleteFramebuffer(framebuffer);
  if (depthStencil)
    GRPGL::DeleteRenderbuffer(depthStencil);
  if (texture)
    GRPGL::DeleteTexture(texture);
  framebuffer = texture = depthStencil = 0;
  width = height = 0;
  valid = false;
}

void GRPWIDGETCACHE::Invalidate()
{
  valid = false;
  lastSignature = 0;
}

bool GRPWIDGETCACHE::Prepare(int32_t w, int32_t h)
{
  if (framebuffer && w == width && h == height)
    return true;
  Release();
  // A failure is final for this object: failed is never reset, so a broken setup isn't retried
  // every frame. An empty size only refuses this call.
  if (failed || w <= 0 || h <= 0)
    return false;
  if (!quad)
  {
    quad = GRPELEMENT::Make();
    quadNode = new (std::nothrow) GRPNODE();
    GRPMESH* mesh = quad && quadNode ? MOPRA::SPRITE::SHEET::CreateQuadMesh(2.0f, 2.0f) : nullptr;
    // Without its quad the page is drawn directly from now on.
    if (!mesh)
    {
      failed = true;
      return false;
    }
    quad->SetMesh(mesh);
    quad->SetNode(quadNode);
    quad->SetProgram(CacheProgram());
  }
  // Creating the target binds its framebuffer; the caller's binding returns before the
  // completeness result is acted on, so the failure path leaves it intact too.
  uint32_t previous = GRPGL::GetFramebufferBinding();
  texture = GRPGL::GenTexture();
  GRPGL::BindTexture(0, GL_TEXTURE_2D, texture);
  GRPGL::UploadTexture(GL_TEXTURE_2D, w, h, 32, nullptr);
  GRPGL::SetTexParameter(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  GRPGL::SetTexParameter(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  GRPGL::SetTexParameter(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  GRPGL::SetTexParameter(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  framebuffer = GRPGL::GenFramebuffer();
  GRPGL::BindFramebuffer(framebuffer);
  GRPGL::AttachColorTexture(texture, GL_TEXTURE_2D, 0);
  depthStencil = GRPGL::CreateDepthStencilBuffer(w, h);
  bool complete = GRPGL::IsFramebufferComplete();
  GRPGL::BindFramebuffer(previous);
  width = w;
  height = h;
  if (!complete || !quad->GetProgram())
  {
    // Drawn directly from now on.
    Release();
    failed = true;
    return false;
  }
  return true;
}

void GRPWIDGETCACHE::Fill(const GRPWIDGETDRAWLIST& list, const GRPMATRIX* view, const GRPMATRIX* viewProjection,
                          const GRPMATRIX* projection)
{
  uint32_t previous = GRPGL::GetFramebufferBinding();
  GRPGL::BindFramebuffer(framebuffer);
  // Nothing drawn yet: no colour, the whole scene shows through.
  float clear[4];
  GRPGL::GetClearColor(clear);
  // Alpha starts at 1, the scene's full share. Half-opaque white then leaves colour 0.5 and alpha
  // 0.5; over a scene of 0.4 Composite gives 0.5 + 0.5 x 0.4 = 0.7, as direct blending would.
  GRPGL::SetClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  GRPGL::Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  GRPGL::SetClearColor(clear[0], clear[1], clear[2], clear[3]);
  list.Replay(view, viewProjection, projection, true);
  GRPGL::BindFramebuffer(previous);
  valid = true;
}

void GRPWIDGETCACHE::Composite(bool lastBlend)
{
  GRPGL::SetDepthTest(false);
  // The second pair of factors leaves the screen's own alpha unchanged.
  GRPGL::SetBlendFuncSeparate(GL_ONE, GL_SRC_ALPHA, GL_ZERO, GL_ONE);
  GRPGL::BindTexture(0, GL_TEXTURE_2D, texture);
  quad->DrawPass(nullptr, nullptr, nullptr, nullptr);
  GRPPROFILER::frame.drawables++;
  GRPGL::SetDepthTest(true);
  // Leaves the blend mode the list's last blend command would have left, so later drawing finds
  // the same state as after a direct replay.
  GRPGL::SetBlendMode(lastBlend, GRPGL_BLEND_ALPHA);
}

bool GRPWIDGETCACHE::Draw(const GRPWIDGETDRAWLIST& list, const GRPMATRIX* view, const GRPMATRIX* viewProjection,
                          const GRPMATRIX* projection, int32_t w, int32_t h)
{
  uint64_t signature = list.GetSignature();
  bool stable = signature == lastSignature;
  lastSignature = signature;
  if (!stable || list.IsEmpty())
  {
    // The kept picture shows an older list. With one unchanged list, frame 1 ends here, frame 2
    // fills the texture and frame 3 is the first reuse.
    valid = false;
    return false;
  }
  if (valid && w == width && h == height)
  {
    reuses++;
    Composite(list.GetLastBlend());
    return true;
  }
  // Also reached when only the screen size changed: the texture is remade and filled within this
  // same call.
  if (!Prepare(w, h))
    return false;
  Fill(list, view, viewProjection, projection);
  Composite(list.GetLastBlend());
  return true;
}
