#ifndef MOPRA_GRAPHICS_MOPRAPROGRAM_H
#define MOPRA_GRAPHICS_MOPRAPROGRAM_H

#include <cstdint>
#include <map>
#include <string>

namespace MOPRA
{
class VIEW;

// The uniform locations of one material of an entity-layer program, -1 when
// the program lacks the member.
struct MATERIALUNIFORMS
{
  enum SLOT
  {
    DIFFUSE, SPECULAR, NORMAL, OPACITY, DISPLACEMENT, ENVIRONMENT, SHININESS, ROUGHNESSNESS,
    METALLICNESS, COLOR, SELECTIONCOLOR, EMISSIVEFACTOR, ALBEDO, METALLIC, ROUGHNESS, AO, EMISSIVE,
    REFLECTIVITY, LIGHTMAP, IRRADIANCE, PREFILTER, BRDF, SELECTION, MATRIX, SLOT_COUNT
  };

  int32_t locations[SLOT_COUNT];

  MATERIALUNIFORMS();
  // The member's name in GLSL ("diffuse", ...).
  static const char* GetMemberName(int slot);
  // The texture unit of a sampler member of material index 0, -1 for others.
  static int GetSamplerUnit(int slot);
  // True for the cube-map samplers (environment, irradiance, prefilter).
  static bool IsCubeSampler(int slot);
};

// One shader program of the entity layer: its GLSL texts by stage, the GL
// objects and the uniform locations set per draw and per material. A plain
// record, copied into the program library; copies share the GL objects,
// which only DeleteGLObjects releases.
class PROGRAM
{
public:
  // Array elements looked up at most.
  static const int MATERIAL_ELEMENTS_LOOKED_UP = 8;
  static const int MATERIAL_ELEMENTS = 32;
  // Texture units per material index.
  static const int UNITS_PER_MATERIAL = 22;

  enum STAGE
  {
    STAGE_VERTEX = 0,
    STAGE_FRAGMENT = 1,
    STAGE_GEOMETRY = 2
  };

  enum LOCATION
  {
    LOCATION_MODEL, LOCATION_VIEW, LOCATION_PROJECTION, LOCATION_MODELVIEWPROJECTION,
    LOCATION_VIEWPOSITION, LOCATION_TRANSPOSEINVERSEMODEL, LOCATION_TEXTUREMATRIX, LOCATION_COUNT
  };

  PROGRAM();

  // Stores the texts as stages 0, 1 and (when given) 2. A built program
  // releases its GL objects and is built again on its next use.
  bool SetSources(const char* vertex, const char* fragment, const char* geometry);
  // Compiles, links and looks the uniforms up; the GL program id, -1 when a
  // shader id came back as -1. A shader that fails to compile gets id 0 and
  // the program draws nothing.
  int32_t Build();
  int32_t GetID();
  // Builds when not built, becomes the current program and is used by GL.
  void Use();
  static void UseProgram(PROGRAM* program);
  // GL uses the id; the current program stays as it is.
  static void UseID(int32_t id);
  static PROGRAM* GetCurrent() { return current; }
  // Forgets the current program (the caller bound another one in GL).
  static void ResetCurrent() { current = nullptr; }
  // The shader id, 0 on failure (one log line: program, stage, the info
  // log's first line).
  int32_t CompileShader(int stage, const char* text);
  // Releases the shaders and the program; the built flag is left alone.
  void DeleteGLObjects();
  // DeleteGLObjects, and the next use builds again.
  void ReleaseGLObjects();
  // Releases the GL objects, reads the source files again and builds.
  void Reload();
  int32_t GetUniformLocation(const char* name) const;

  // By name, looked up on every call; they act on the program GL uses.
  bool SetInt(const char* name, int32_t x) const;
  bool SetInt2(const char* name, int32_t x, int32_t y) const;
  bool SetFloat(const char* name, float x) const;
  bool SetFloat2(const char* name, float x, float y) const;
  bool SetVector3(const char* name, float x, float y, float z) const;
  bool SetVector4(const char* name, float x, float y, float z, float w) const;
  // By location; nothing for -1.
  static void SetIntAt(int32_t location, int32_t x);
  static void SetInt2At(int32_t location, int32_t x, int32_t y);
  static void SetFloatAt(int32_t location, float x);
  static void SetFloat2At(int32_t location, float x, float y);
  static void SetVector3At(int32_t location, float x, float y, float z);
  static void SetVector4At(int32_t location, float x, float y, float z, float w);
  static void SetVector4vAt(int32_t location, const float* values);
  static void SetMatrixAt(int32_t location, const float* matrix);
  static void SetMatrixArrayAt(int32_t location, int32_t count, const float* matrices);
  // The view's matrices and position into the current program's "view",
  // "projection" and "ViewPosition".
  static void SetCameraUniforms(VIEW* view);

  const std::string& GetName() const { return name; }
  void SetName(const std::string& text) { name = text; }
  bool IsBuilt() const { return built; }
  const std::string& GetSource(int stage) const;
  void SetSourceFile(int stage, const std::string& file) { sourceFiles[stage] = file; }
  const std::string& GetSourceFile(int stage) const;
  int32_t GetLocation(int which) const { return locations[which]; }
  const MATERIALUNIFORMS& GetMaterial() const { return material; }
  const MATERIALUNIFORMS& GetMaterialElement(int index) const { return materials[index]; }

private:
  void LookUpMaterial(MATERIALUNIFORMS& target, const std::string& prefix, int index, bool single);

  static PROGRAM* current;

  MATERIALUNIFORMS material;
  MATERIALUNIFORMS materials[MATERIAL_ELEMENTS];
  std::string name;
  std::map<int, std::string> sources;
  std::map<int, std::string> sourceFiles;
  int32_t programID = -1;
  int32_t locations[LOCATION_COUNT];
  bool built = false;
  int32_t shaders[3];
};
} // namespace MOPRA

#endif
