#ifndef MOPRA_PLATFORM_OS_OSGLCONTEXT_H
#define MOPRA_PLATFORM_OS_OSGLCONTEXT_H

class OSWINDOW;

// An OpenGL context on a window's surface (SDL2 over GLX).
class OSGLCONTEXT
{
public:
  OSGLCONTEXT() = default;
  // The context outlives this object unless Delete was called: the process
  // end releases it, as the system does with its contexts.
  ~OSGLCONTEXT() = default;
  OSGLCONTEXT(const OSGLCONTEXT&) = delete;
  OSGLCONTEXT& operator=(const OSGLCONTEXT&) = delete;

  // Makes a context for the window's surface and makes it current.
  bool Create(OSWINDOW* window);
  // Makes the context current on the window (which must share its format).
  bool MakeCurrent(OSWINDOW* window);
  void Delete();
  bool IsCreated() const { return context != nullptr; }

  // True when a context is current on the calling thread.
  static bool IsAnyCurrent();
  // Loads the extension entry points (GLEW, experimental switch on) for the
  // current context.
  static bool LoadEntryPoints();

private:
  void* context = nullptr;
};

#endif
