#ifndef MOPRA_GEOMETRY_GRPDEBUGGER_H
#define MOPRA_GEOMETRY_GRPDEBUGGER_H

#include <cstdint>

#include "foundation/grppoint.h"
#include "foundation/kvector.h"
#include "graphics/grpscenedebugger.h"

class GRPCAMERA;
class GRPDEBUGLINES;
class GRPELEMENT;
class GRPLIGHT;
class GRPNODE;
class GRPOBJECT;
class GRPSCENE;

namespace GRPANIMATION
{
class CONTROL;
class CURVE;
class STACK;
} // namespace GRPANIMATION

// The scene's debug-object builder: whole objects of line elements that
// mark what the scene holds (boxes, skeletons, normals, lights, cameras,
// node axes) and plots of animation curves. Each object is added to the
// scene, which owns it, and listed among its debug objects. The engine
// itself calls none of the builders.
class GRPDEBUGGER : public GRPSCENEDEBUGGER
{
public:
  explicit GRPDEBUGGER(GRPSCENE* scene);
  static GRPSCENEDEBUGGER* Make(GRPSCENE* scene) { return new GRPDEBUGGER(scene); }
  // Registers Make as the scene's debugger maker.
  static void Register();

  // Flags as the debugger pass's: 0x02 boxes, 0x04 cameras, 0x08 lights,
  // 0x10 skeletons, 0x20 normals, 0x80 node axes. Afterwards the ordinary
  // objects show and the debug objects hide.
  uint32_t Build(uint32_t flags) override;

  // ---- whole debug objects (null when there is nothing to mark)
  GRPOBJECT* CreateBoundingBoxes(GRPOBJECT* object);
  GRPOBJECT* CreateSkinBones(GRPOBJECT* object, GRPELEMENT* element);
  GRPOBJECT* CreateNormalViewer(GRPOBJECT* object);
  GRPOBJECT* CreateLightMarker(GRPLIGHT* light);
  GRPOBJECT* CreateCameraMarker(GRPCAMERA* camera);
  GRPOBJECT* CreateLocator(GRPNODE* node);
  // Axes and a 10-unit grid for curve plots; null without a stack.
  GRPOBJECT* CreateGrid(GRPANIMATION::CONTROL* control);
  // The curve sampled every half frame over the stack's range, as
  // (frame, value) points; widens the value range seen.
  GRPOBJECT* CreateCurvePlot(GRPANIMATION::CONTROL* control, GRPANIMATION::STACK* stack,
                             GRPANIMATION::CURVE* curve);

  // ---- line elements put into an object, on a node of the object that
  // is attached to the given node (none: not attached)
  GRPELEMENT* CreateLines(GRPOBJECT* object, GRPNODE* on, const KVECTOR<GRPPOINT*>& points, float scale = 1.0f);
  GRPELEMENT* CreatePolyline(GRPOBJECT* object, GRPNODE* on, const KVECTOR<GRPPOINT*>& points);
  GRPELEMENT* CreateLine(GRPOBJECT* object, GRPNODE* on, const GRPPOINT& from, const GRPPOINT& to);
  // From the origin to the node's parent's position; null without parent.
  GRPELEMENT* CreateParentLine(GRPOBJECT* object, GRPNODE* node);
  GRPELEMENT* CreateCube(GRPOBJECT* object, GRPNODE* on, float half);
  GRPELEMENT* CreateAxes(GRPOBJECT* object, GRPNODE* on, float half);
  // The 12 edges of the element's bounding box, on its node.
  GRPELEMENT* CreateBoxLines(GRPOBJECT* object, GRPELEMENT* element);
  GRPELEMENT* CreateLightShape(GRPOBJECT* object, GRPNODE* on, float scale);
  GRPELEMENT* CreateNormalLines(GRPOBJECT* object, GRPELEMENT* element, float length);

  void SetSize(double value) { size = value; }
  double GetSize() const { return size; }
  double GetLargestValue() const { return largestValue; }
  double GetSmallestValue() const { return smallestValue; }
  KVECTOR<GRPOBJECT*>* GetObjects() { return &objects; }
  GRPSCENE* GetScene() const { return scene; }

private:
  // A new object named by the format and the text.
  GRPOBJECT* NewObject(const char16_t* format, const char16_t* text);
  GRPELEMENT* Put(GRPOBJECT* object, GRPNODE* on, GRPDEBUGLINES& lines, float scale = 1.0f);
  // Gives the object the program (none: the elements keep theirs) and adds
  // it to the scene and to its debug objects; an object without elements
  // is deleted (null).
  GRPOBJECT* Finish(GRPOBJECT* object, const char16_t* program);

  double size = 1.0;
  KVECTOR<GRPOBJECT*> objects;
  GRPSCENE* scene = nullptr;
  double largestValue = -100.0;
  double smallestValue = 100.0;
};

#endif
