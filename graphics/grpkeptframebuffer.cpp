/*
 * Saves the framebuffer bound at construction; only an explicit Restore rebinds it.
 */
#include "graphics/grpkeptframebuffer.h"

#include "graphics/grpgl.h"

GRPKEPTFRAMEBUFFER::GRPKEPTFRAMEBUFFER() : kept(GRPGL::GetFramebufferBinding()) {}

void GRPKEPTFRAMEBUFFER::Restore() const
{
  GRPGL::BindFramebuffer(kept);
}
