#ifndef MOPRA_ENTITY_MOPRAFBXMATERIALRECORDS_H
#define MOPRA_ENTITY_MOPRAFBXMATERIALRECORDS_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace MOPRA
{
class MATERIAL;

namespace FBX
{
// One FBX Video object: the picture file a texture shows, or the picture
// itself as Base64 text.
struct VIDEO
{
  int64_t id = 0;
  std::string relativeFileName; // '/' for '\'
  std::vector<std::string> content;
};

// One FBX Texture object.
struct TEXTURE
{
  VIDEO* video = nullptr;
  int64_t id = 0;
  // "rgba(r,g,b,a)" of a 3ds Max solid colour, else empty.
  std::string solidColorName;
};

// One FBX Material object: its textures by property name, then index
// (only index 0 is used).
struct MATERIAL
{
  int64_t id = 0;
  std::string name;
  // ShininessExponent, else Shininess; negative when it has neither.
  float shininess = -1.0f;
  std::map<std::string, std::map<int32_t, TEXTURE*>> textures;
  // The file's own material made from the record (the texture cache keeps it).
  MOPRA::MATERIAL* made = nullptr;
};
} // namespace FBX
} // namespace MOPRA

#endif
