#ifndef MOPRA_ENTITY_MOPRASCENEDESCRIPTION_H
#define MOPRA_ENTITY_MOPRASCENEDESCRIPTION_H

#include <cstdint>
#include <string>
#include <vector>

class KJSONNODE;

namespace MOPRA
{
// A JSON scene description read into plain values, before anything is
// made: "cameras", "environment", "entities", "lights", "postproduction"
// ("physics" is ignored). A key is present when its value reads as true;
// numbers are bounded.
class SCENEDESCRIPTION
{
public:
  struct VECTOR
  {
    bool present = false;
    float v[3] = {0.0f, 0.0f, 0.0f};
  };
  struct TEXT
  {
    bool present = false;
    std::string text;
  };
  struct CAMERA
  {
    std::string name;
    VECTOR position;
    VECTOR angles; // "set": yaw, pitch, roll in degrees
  };
  struct ENTITY
  {
    TEXT mesh;
    TEXT model;
    TEXT name;
    VECTOR position;
    VECTOR rotation;
    VECTOR scale;
  };
  struct LIGHT
  {
    int32_t type = 1; // 0 directional, 1 point, 2 spot
    TEXT texture;
    TEXT attach;
    VECTOR position;
    VECTOR direction;
    VECTOR cut; // inner, outer
    VECTOR diffuse;
    VECTOR attenuation; // a single number gives (n, 0, 0)
  };
  struct POSTPROCESS
  {
    std::string type;
    float gamma = 0.0f;
    float exposure = 0.0f;
  };

  // False with the reason for text that is no JSON object or that holds a
  // number out of bounds or more items than the limits allow.
  bool Read(const std::string& text, std::string& failure);

  bool hasCameras = false;
  std::vector<CAMERA> cameras;
  TEXT environment; // "environment"."texture"
  bool hasEntities = false;
  std::vector<ENTITY> entities;
  bool hasLights = false;
  std::vector<LIGHT> lights;
  bool hasPostProcesses = false;
  std::vector<POSTPROCESS> postProcesses;

private:
  bool ReadCameras(const KJSONNODE& root);
  bool ReadEntities(const KJSONNODE& root);
  bool ReadLights(const KJSONNODE& root);
  bool ReadPostProcesses(const KJSONNODE& root);
  // Items 0 to 2 of the member when present.
  bool ReadVector(const KJSONNODE& parent, const char* key, VECTOR& out);
  bool ReadNumber(const KJSONNODE& node, float& out);
  static TEXT ReadText(const KJSONNODE& parent, const char* key);

  std::string reason;
};
} // namespace MOPRA

#endif
