#ifndef MOPRA_GEOMETRY_GRPTEXTBOX_H
#define MOPRA_GEOMETRY_GRPTEXTBOX_H

#include <atomic>

#include "geometry/grptextcontainer.h"
#include "graphics/grpobject.h"

class GRPFACTORY;
class GRPSCENE;

// Text that is an object in a scene: one element per glyph, each on its own
// scene node under the box's root node; the rebuild can merge them. The
// nodes are the scene's: the box observes them, and one the scene deletes
// (its teardown) leaves the box, which makes its glyphs anew at the next
// rebuild. A scene deleted leaves the box with no scene, and it then makes
// no glyphs. A rebuild while the scene holds the box hands it the new
// glyphs.
class GRPTEXTBOX : public GRPOBJECT, public GRPTEXTCONTAINER
{
public:
  explicit GRPTEXTBOX(GRPSCENE* scene);
  ~GRPTEXTBOX() override;

  // With a node: the root node, and every glyph's node hangs on it.
  void SetRootNode(GRPNODE* node) override;
  bool Rebuild(bool merge) override;
  // Under the scene's lock, which a shown value's rebuild and entry take.
  bool SetAnimatedValue(GRPANIMATION::NODE* node, unsigned channel, unsigned component, double value,
                        double base) override;
  bool DeleteGlyphs() override;
  GRPSCENE* GetScene() const { return scene; }

  using GRPOBJECT::Notify;
  bool Notify(int event, GRPSUBJECT* subject) override;

protected:
  GRPOBSERVER* FontWatcher() override { return this; }

public:

protected:
  // The box enters its scene again.
  bool ValueShown(double shown) override;
  // Channel 6 is ignored; others go to the root node and every glyph's node.
  void PassOn(GRPANIMATION::NODE* node, unsigned channel, unsigned component, double value,
              double base) override;

private:
  // Threads whose scene goes, waiting for the box's mutex.
  std::atomic<int> sceneGoing{0};

  void WatchScene();
  // The element's node when it is a glyph's that does not hang on the root.
  static GRPNODE* GlyphNodeOff(GRPELEMENT* element, GRPNODE* root);
  // Every glyph node off the root watches it too; std::bad_alloc, none
  // changed, when memory is refused.
  void WatchFromGlyphs(GRPNODE* root);
  void DeleteElements();
  // Under the box's mutex: the root and glyph nodes, the scene's, are
  // forgotten and no longer observed.
  void LeaveSceneNodes();
  // A box its scene holds is added to it again (its new root and glyphs
  // listed); false, the glyphs gone, when the scene cannot take them.
  bool HandToScene();
  // Steps 4-5 of a rebuild: glyph nodes and elements go.
  void ClearGlyphs();
  // Steps 3-10 of a rebuild; false when a glyph or the merge cannot be
  // had (refused memory may also be std::bad_alloc).
  bool BuildGlyphs(bool merge);
  // One element per character on a new scene node; false when one cannot
  // be made whole.
  bool AddGlyphs(GRPSHADERPROGRAM* program);
  bool AddGlyph(GRPFACTORY* factory, GRPELEMENT* glyph, float kerning, GRPSHADERPROGRAM* program);
  // The nodes of the glyph elements (none when memory is refused).
  void GlyphNodes(KVECTOR<GRPNODE*>& found);
  // Those of the nodes that no element holds any more (their elements were
  // blanks or merged into the first) go.
  void DeleteUnheldNodes(const KVECTOR<GRPNODE*>& glyphNodes);
};

#endif
