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
// Both pairs := the size: the follower of the screen's size the application
// registers (GRPSCREEN::AddSizeFollower), so that every scene takes a new
// window size at its next update.
void FollowScreenSize(int32_t width, int32_t height);
} // namespace MOPRA

#endif
