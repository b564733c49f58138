#ifndef MOPRA_GRAPHICS_GRPDEBUGGERPASS_H
#define MOPRA_GRAPHICS_GRPDEBUGGERPASS_H

#include <cstdint>
#include <unordered_map>

#include "foundation/grppoint.h"
#include "foundation/kvector.h"
#include "graphics/grppass.h"

class GRPELEMENT;
class GRPLIGHT;
class GRPNODE;

// What the debugger pass builds (bits of its flags).
enum GRPDEBUGGERPASS_FLAG : uint32_t
{
  GRPDEBUGGERPASS_BOXES = 0x02,
  GRPDEBUGGERPASS_CAMERAS = 0x04, // built only by the scene's debug-object builder
  GRPDEBUGGERPASS_LIGHTS = 0x08,
  GRPDEBUGGERPASS_SKELETONS = 0x10, // built only by the scene's debug-object builder
  GRPDEBUGGERPASS_NORMALS = 0x20,
  GRPDEBUGGERPASS_AXES = 0x80,
};

// Shows the structure of a scene as lines: a box around every element of
// the main pass, its vertex normals, a marker at every light and the axes
// of every node. The lines are built once, at the first render, from what
// the scene holds then; the pass then switches itself off until it is
// enabled. Iteration 0 draws the lines in front of the scene, iteration 1
// (depth GL_GREATER, additive blending) the parts the scene hides. The pass
// watches each member it marks: the lines made for one leave with it.
class GRPDEBUGGERPASS : public GRPPASS
{
public:
  GRPDEBUGGERPASS();
  // Deletes the line elements (their nodes are the scene's).
  ~GRPDEBUGGERPASS() override;

  bool Init() override;
  void BeginIteration() override;
  void Finish() override;
  // Key 0: the flags.
  bool SetIntParameter(int32_t key, int32_t value) override;
  // Key 1: the size of axes, light markers and normals.
  bool SetFloatParameter(int32_t key, float value) override;
  uint32_t GetFlags() const { return flags; }
  float GetSize() const { return size; }

  // A line element from consecutive point pairs (an odd last point is
  // left out), the positions multiplied by scale.
  GRPELEMENT* CreateLines(const KVECTOR<GRPPOINT*>& points, float scale);
  bool CreateBoundingBox(GRPELEMENT* element, float scale);
  bool CreateLightMarker(GRPLIGHT* light, float markerSize);
  bool CreateNodeLocator(GRPNODE* node, float axisSize);
  bool CreateNormals(GRPELEMENT* element, float length);

private:
  // Watches the marked members for the pass, apart from the pass's own
  // watching of what it draws (which a member leaving the passes ends).
  class MEMBERS : public GRPOBSERVER
  {
  public:
    explicit MEMBERS(GRPDEBUGGERPASS* owner) : pass(owner) {}
    bool Notify(int event, GRPSUBJECT* subject) override;

  private:
    GRPDEBUGGERPASS* pass;
  };

  // The element on a new scene node named so, attached to the marked node,
  // with the node's diffuse colour; into the draw list, made for the member.
  bool Place(GRPELEMENT* lines, GRPNODE* marked, const GRPSTRING& nodeName, const GRPCOLOR& diffuse,
             GRPSUBJECT* member);
  // The lines made for a member that goes: out of the draw list and deleted
  // (their nodes stay the scene's).
  void DropMarks(GRPSUBJECT* member);

  // The lines made for each member.
  std::unordered_multimap<GRPSUBJECT*, GRPELEMENT*> marks;
  MEMBERS members{this};

  uint32_t flags = 0xAE;
  float size = 1.0f;
};

#endif
