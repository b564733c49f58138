#ifndef MOPRA_ENTITY_MOPRALIGHT_H
#define MOPRA_ENTITY_MOPRALIGHT_H

#include <cstdint>
#include <string>

#include "entity/mopracolor.h"
#include "foundation/grpvector.h"

namespace MOPRA
{
class NODE;
class PROGRAM;
class SCENE;
class TEXTURE;

// A directional, point or spot light of the entity layer. Each frame it
// writes its entry of the process-wide "lightning" block (binding 1): the
// directional light at 0, point light i at 64 + 80 i, spot light i at
// 384 + 112 i. A light destroyed or taken out of its scene while its entry
// still holds what it wrote clears the entry: it lights nothing from the
// next frame; so does the entry it wrote under an index or type it no longer
// has. With the
// process-wide shadow switch on it also renders the scene into a depth cube
// map around its node. The node is not owned.
class LIGHT
{
public:
  static constexpr int DIRECTIONAL = 0;
  static constexpr int POINT = 1;
  static constexpr int SPOT = 2;
  static constexpr int POINT_BASE = 64;
  static constexpr int POINT_STRIDE = 80;
  static constexpr int SPOT_STRIDE = 112;
  static constexpr int ENTRIES = 4;
  static constexpr int SPOT_BASE = POINT_BASE + ENTRIES * POINT_STRIDE;
  static constexpr int BLOCK_BYTES = SPOT_BASE + ENTRIES * SPOT_STRIDE;
  // The shadow projection's far plane: cube-map depth is distance / 25.
  static constexpr float SHADOW_FAR = 25.0f;

  explicit LIGHT(int32_t type = POINT);
  LIGHT(const LIGHT&) = delete;
  LIGHT& operator=(const LIGHT&) = delete;
  ~LIGHT();

  static void SetShadows(bool on) { shadows = on; }
  static bool GetShadows() { return shadows; }
  // The "lightning" buffer, 0 until the first light is set up.
  static uint32_t GetBlockBuffer() { return blockBuffer; }
  // Forgets the buffer and the three programs' GL objects (context going away).
  static void ReleaseGLObjects();

  // Set-up when needed, then the light's entry of the block (nothing for an
  // index outside 0-3 or an unknown type).
  void Upload();
  // The entry this light wrote last reads as no light again, unless another
  // light wrote it since (the destructor does the same).
  void Withdraw();
  // The block (all zeros: no light) and the default entity program's
  // sources, once; a scene without lights needs them too.
  static void SetupShared();
  // Every entry reads as no light again, written by no light: a scene
  // clears the block before its own lights write theirs.
  static void ClearBlock();
  // The shared set-up, the shadow resources; the name becomes the block
  // member ("dirLight", "pointLight[i]", ...).
  void Setup();
  // With the switch on: the two shadow programs once (for any light), this
  // light's framebuffer and depth cube map (none for a directional light).
  void CreateShadowMap();
  // With the switch on: the scene's shadow casters into the cube map, then
  // the receiving program gets the map on unit 1 (nothing for a directional
  // light). True when the light cast.
  bool RenderShadow(SCENE* scene);
  // With the switch on, when no light cast this frame: the receiving program
  // (made when no light made it) lit along the directional light, unshadowed,
  // or by its ambient alone when there is none.
  static void LightReceiverUnshadowed(SCENE* scene, const LIGHT* directional);

  void SetType(int32_t value);
  void SetDirection(float x, float y, float z);
  void SetDirection(const GRPVECTOR& v) { SetDirection(v.x, v.y, v.z); }
  void Move(float dx, float dy, float dz);
  void SetAmbient(float red, float green, float blue, float alpha);
  void SetDiffuse(float red, float green, float blue, float alpha);
  void SetSpecular(float red, float green, float blue, float alpha);
  void SetAttenuation(float constant, float linear, float quadratic);
  // Degrees; stored as cosines.
  void SetCone(float inner, float outer);
  void SetName(const std::string& text) { name = text; }
  void SetNode(NODE* value) { node = value; }
  NODE* GetNode() const { return node; }
  bool SetTexture(TEXTURE* value);
  void SetIndex(int32_t value) { index = value; }

  int32_t GetType() const { return type; }
  int32_t GetIndex() const { return index; }
  const std::string& GetName() const { return name; }
  const GRPVECTOR& GetDirection() const { return direction; }
  const float* GetCone() const { return cone; }
  const float* GetAttenuation() const { return attenuation; }
  const COLOR& GetAmbient() const { return ambient; }
  const COLOR& GetDiffuse() const { return diffuse; }
  uint32_t GetChangeBits() const { return changeBits; }
  bool IsSetUp() const { return setUp; }
  uint32_t GetShadowCubeMap() const { return shadowCubeMap; }
  uint32_t GetShadowFramebuffer() const { return shadowFramebuffer; }
  int32_t GetShadowWidth() const { return shadowWidth; }

private:
  static bool shadows;
  static uint32_t blockBuffer;
  static bool shadowProgramsMade;
  // The light that wrote each entry last (directional, points, spots), so
  // that a light going clears only what is still its own.
  static const LIGHT* writers[1 + 2 * ENTRIES];

  // The block offset of this light's entry; -1 when it has none.
  int32_t EntryOffset() const;
  // The number in the writers' table of the entry at the block offset.
  static int32_t EntryNumber(int32_t offset);
  // The block offset of the entry of the number.
  static int32_t EntryStart(int32_t number);
  // Zeros (no light) over the entry at the block offset.
  static void ClearEntry(int32_t offset);
  static void MakeShadowPrograms();
  static void WriteColor(uint32_t offset, const COLOR& color);
  void DrawCasters(SCENE* scene);

  GRPVECTOR direction = GRPVECTOR(0, 0, 0, 0);
  bool setUp = false;
  // The block offset of the entry this light wrote last, -1 before its first.
  int32_t writtenOffset = -1;
  uint32_t shadowFramebuffer = 0;
  uint32_t shadowCubeMap = 0;
  int32_t index = 0;
  int32_t type;
  int32_t shadowWidth = 1024;
  int32_t shadowHeight = 1024;
  COLOR ambient = COLOR(0.2f, 0.2f, 0.2f, 1.0f);
  COLOR diffuse = COLOR(1.0f, 1.0f, 1.0f, 1.0f);
  COLOR specular = COLOR(1.0f, 1.0f, 1.0f, 1.0f);
  float attenuation[4] = {1.0f, 0.2f, 0.1f, 0.0f};
  float cone[2] = {0.0f, 0.0f};
  std::string name;
  uint32_t changeBits = 15;
  TEXTURE* texture = nullptr;
  NODE* node;
};
} // namespace MOPRA

#endif
