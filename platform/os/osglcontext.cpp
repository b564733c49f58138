/*
 * Creates, switches and deletes an OpenGL context through SDL, and loads the GL functions through
 * GLEW. A context must be current before LoadEntryPoints is called.
 */
#include "platform/os/osglcontext.h"

#include <GL/glew.h>
#include <SDL.h>

#include "platform/os/oswindow.h"

bool OSGLCONTEXT::Create(OSWINDOW* window)
{
  if (!window || !window->GetHandle())
    return false;
  SDL_GLContext made = SDL_GL_CreateContext(window->GetHandle());
  if (!made)
    return false;
  // Stored first because MakeCurrent uses it; if that fails, Create answers false but the context
  // is held until Delete.
  context = made;
  return MakeCurrent(window);
}

bool OSGLCONTEXT::MakeCurrent(OSWINDOW* window)
{
  if (!context || !window || !window->GetHandle())
    return false;
  return SDL_GL_MakeCurrent(window->GetHandle(), (SDL_GLContext)context) == 0;
}

void OSGLCONTEXT::Delete()
{
  if (!context)
    return;
  // A context current on this thread is detached before it is deleted. Clearing the field
  // afterwards makes a second Delete do nothing.
  if (SDL_GL_GetCurrentContext() == (SDL_GLContext)context)
    SDL_GL_MakeCurrent(nullptr, nullptr);
  SDL_GL_DeleteContext((SDL_GLContext)context);
  context = nullptr;
}

bool OSGLCONTEXT::IsAnyCurrent()
{
  return SDL_GL_GetCurrentContext() != nullptr;
}

bool OSGLCONTEXT::LoadEntryPoints()
{
  // Has to be set before glewInit, which reads it to load entry points the driver does not
  // advertise. The error loop below stops after 16 reads, so a lasting error cannot hang it.
  glewExperimental = GL_TRUE;
  GLenum result = glewInit();
  // GLEW's probe leaves GL_INVALID_ENUM behind on core-style entry points.
  for (int i = 0; i < 16 && result == GLEW_OK && glGetError() != GL_NO_ERROR; i++)
  {
  }
  return result == GLEW_OK;
}
