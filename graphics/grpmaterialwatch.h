#ifndef MOPRA_GRAPHICS_GRPMATERIALWATCH_H
#define MOPRA_GRAPHICS_GRPMATERIALWATCH_H

class GRPMATERIAL;

// The material a node, an object or a pass shows. While shown it is listed
// with the material (a link of the watch's own, so that showing another asks
// for no memory and cannot be refused); a material that goes leaves every
// watch of it showing none.
class GRPMATERIALWATCH
{
public:
  GRPMATERIALWATCH() = default;
  GRPMATERIALWATCH(const GRPMATERIALWATCH&) = delete;
  GRPMATERIALWATCH& operator=(const GRPMATERIALWATCH&) = delete;
  ~GRPMATERIALWATCH() { Set(nullptr); }

  GRPMATERIAL* Get() const { return material; }
  // Shows value from now on (null: none).
  void Set(GRPMATERIAL* value);
  // A draw list has sorted by the material shown: its change or end is
  // reported to the draw lists.
  void MarkDrawSorted() { drawSorted = true; }

  // The material goes: each of its watches shows none.
  static void Gone(GRPMATERIAL* going);

private:
  void Join(GRPMATERIAL* value);
  void Leave();

  GRPMATERIAL* material = nullptr;
  GRPMATERIALWATCH* previous = nullptr;
  GRPMATERIALWATCH* next = nullptr;
  bool drawSorted = false;
};

#endif
