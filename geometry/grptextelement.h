#ifndef MOPRA_GEOMETRY_GRPTEXTELEMENT_H
#define MOPRA_GEOMETRY_GRPTEXTELEMENT_H

#include "geometry/grptextcontainer.h"
#include "graphics/grpelement.h"

class GRPNODE;
class GRPOBJECT;

// Text that is one drawable element: the rebuild lays out one glyph per
// character, merges them into one mesh and makes it the element's mesh
// (reusing the GL buffers of the mesh it replaces).
class GRPTEXTELEMENT : public GRPTEXTCONTAINER, public GRPELEMENT
{
public:
  GRPTEXTELEMENT();
  ~GRPTEXTELEMENT() override;

  // The text element the node's user data describes ("Font"/"font",
  // "UserValue", "UserMask", "Align", "Material"); null without a mask or
  // when the font cannot be loaded. Registered as the objects' maker.
  static GRPELEMENT* MakeFromNode(GRPNODE* node);
  static void Register();

  bool Rebuild(bool merge) override;
  bool DeleteGlyphs() override { return true; }

  using GRPELEMENT::Notify;
  bool Notify(int event, GRPSUBJECT* subject) override;

protected:
  GRPOBSERVER* FontWatcher() override { return this; }
  // The value is kept; other channels go to the node.
  bool ValueShown(double shown) override
  {
    value = shown;
    return true;
  }
  void PassOn(GRPANIMATION::NODE* node, unsigned channel, unsigned component, double value,
              double base) override;

private:
  // One element per character that has a glyph, sharing its mesh; false
  // when an element is refused.
  bool AddGlyphs(GRPOBJECT& layout);
  // Lays the glyphs out and takes their merged mesh, noting the last
  // glyph's box; false (refused memory may also be std::bad_alloc) when
  // the text cannot be had whole.
  bool Lay(GRPBB& last);
  // Takes the merged mesh of the first element of the layout object.
  void TakeMergedMesh(GRPELEMENT* merged);
  // False, the mesh as it was, when none could be had.
  bool TakeEmptyMesh();
};

#endif
