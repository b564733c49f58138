#ifndef MOPRA_ENTITY_MOPRASCREENSIZE_H
#define MOPRA_ENTITY_MOPRASCREENSIZE_H

#include <cstdint>

namespace MOPRA
{
// The main screen's size in pixels, written when the OpenGL context exists;
// new scene cameras take it for their viewport.
extern int32_t SCREENWIDTH;
extern int32_t SCREENHEIGHT;
// The same size, written once the window is made; read by the JSON scene
// reader and its framebuffers.
extern int32_t WINDOWWIDTH;
extern int32_t WINDOWHEIGHT;
} // namespace MOPRA

#endif
