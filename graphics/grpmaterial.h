#ifndef MOPRA_GRAPHICS_GRPMATERIAL_H
#define MOPRA_GRAPHICS_GRPMATERIAL_H

#include <atomic>
#include <vector>

#include "foundation/grpstring.h"
#include "foundation/grpsubject.h"
#include "foundation/kvector.h"
#include "graphics/grpanimatable.h"
#include "graphics/grpmaterialattributes.h"

class GRPSHADERPROGRAM;
class GRPTEXTURE;

// Layer types; a layer type is also the texture unit its texture binds to.
enum GRPMATERIAL_LAYER : unsigned
{
  GRPMATERIAL_LAYER_DIFFUSE = 0,
  GRPMATERIAL_LAYER_SPECULAR = 1,
  GRPMATERIAL_LAYER_NORMAL = 2,
  GRPMATERIAL_LAYER_ENVIRONMENT = 3,
  GRPMATERIAL_LAYER_TRANSPARENCY = 4,
  GRPMATERIAL_LAYER_BUMP = 5,
  GRPMATERIAL_LAYER_REFLECTION = 6,
  GRPMATERIAL_LAYER_DEPTH = 8,
  GRPMATERIAL_LAYER_EMISSIVE = 10,
};

const int GRPMATERIAL_NAMED_TYPE = 17;
const int GRPMATERIAL_SUBJECT_TYPE = 17;

// Material of the classic scene graph: ordered texture layers (type, texture)
// and the surface parameters. The textures are borrowed: the material
// library owns them. Each texture lists the materials that took it in a
// layer (once each, until the material goes or prunes it), and a texture
// that goes leaves those layers empty; layers are changed through AddLayer
// and SetLayer. Whoever shows a material (a node, an object, a pass)
// watches it (GRPMATERIALWATCH): its end leaves them showing none.
class GRPMATERIAL : public GRPANIMATABLE, public GRPSUBJECT
{
public:
  GRPMATERIAL();
  ~GRPMATERIAL() override;

  bool AddLayer(unsigned type, GRPTEXTURE* texture);
  // Layer type = the current number of layers.
  bool AddTexture(GRPTEXTURE* texture);
  bool AddTextureFromFile(const char16_t* file);
  // Replaces the texture of the first layer of that type, else adds a layer.
  void SetLayer(unsigned type, GRPTEXTURE* texture);
  GRPTEXTURE* GetLayer(unsigned type) const;
  KVECTOR<unsigned int>* GetLayerTypes() { return &layerTypes; }
  KVECTOR<GRPTEXTURE*>* GetLayerTextures() { return &layerTextures; }
  // Told by a texture that goes: every layer that holds it is left empty.
  static void TextureGone(GRPTEXTURE* texture);
  // A draw list has sorted by whether this material has layers: its first
  // layer is reported.
  void MarkDrawSorted() { drawSorted = true; }

  // Binds every layer texture to the unit of its layer type.
  bool Select();
  // The material's layers bound (none for null), and every unit a material
  // sampler of the program reads that the material leaves empty cleared, so
  // that no element shows a picture an earlier draw left bound; a cube
  // sampler the material leaves empty reads its environment cube.
  static void SelectOnly(GRPMATERIAL* material, GRPSHADERPROGRAM* program);
  // The cube of the environment layer, or null (none, or a flat picture).
  GRPTEXTURE* GetEnvironmentCube() const;
  bool SetLayerFrame(float time, bool loop);
  bool IsAnimationFinished();

  GRPMATERIALATTRIBUTES* GetAttributes() { return &attributes; }
  void SetAttributes(const GRPMATERIALATTRIBUTES& value) { attributes.CopyFrom(value); }
  GRPSTRING* GetShadingModel() { return &shadingModel; }
  void SetShadingModel(const char16_t* value) { shadingModel.Set(value); }
  bool GetFirstFlag() const { return firstFlag; }
  bool GetSecondFlag() const { return secondFlag; }

  bool SetAnimatedValue(GRPANIMATION::NODE* node, unsigned channel, unsigned component, double value,
                        double base) override;

  // The object bound last (a material selected, or an entity-layer
  // texture); nothing decides by it.
  static void* GetCurrentBinding();
  static void SetCurrentBinding(void* object);

protected:
  void Renamed() override;

private:
  bool SetColorComponent(GRPCOLOR* color, unsigned component, float value);
  // This material listed by the texture, unless it is already (a look at
  // this material's own records); std::bad_alloc, nothing changed, when
  // there is no room.
  void ListedBy(GRPTEXTURE* texture);
  // Records of textures no layer holds any more go (and those of textures
  // that went).
  void Prune();
  // Record i goes, with this material's entry in its texture's list; the
  // last record takes its place.
  void Unlist(uint32_t i);
  bool HoldsTexture(const GRPTEXTURE* texture) const;

  // The watches showing this material, and the hold of their list.
  friend class GRPMATERIALWATCH;
  class GRPMATERIALWATCH* watches = nullptr;
  std::atomic<bool> watchesHeld{false};

  bool firstFlag = false;
  bool drawSorted = false;
  KVECTOR<unsigned int> layerTypes;
  KVECTOR<GRPTEXTURE*> layerTextures;
  // The textures this material is listed by (null: the texture went), each
  // with the place of this material's entry in its list.
  struct LISTED
  {
    GRPTEXTURE* texture;
    uint32_t back;
  };
  std::vector<LISTED> listed;
  GRPMATERIALATTRIBUTES attributes;
  GRPSTRING shadingModel;
  bool secondFlag = false;
};

#endif
