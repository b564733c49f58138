#ifndef MOPRA_GRAPHICS_GRPSHADERPROGRAM_H
#define MOPRA_GRAPHICS_GRPSHADERPROGRAM_H

#include <cstdint>
#include <string>

#include "foundation/grpcolor.h"
#include "foundation/grpnamed.h"
#include "foundation/kvector.h"
#include "graphics/grpshader.h"

// Texture unit of "shadowCube", a point light's depth cube (the material
// channels take 0 to 10 and 12).
const uint32_t GRPSHADERPROGRAM_SHADOW_CUBE_UNIT = 13;
// Texture unit of "textureChannel5", a light's flat depth map: the scene
// binds it, not a material.
const uint32_t GRPSHADERPROGRAM_SHADOW_MAP_UNIT = 8;

// Uniform and attribute locations a classic program looks up once after
// linking; -1 where the program lacks the name.
struct GRPSHADERLOCATIONS
{
  int32_t lightDataMatrix = -1, lightColorMatrix = -1, lightSpaceMatrix = -1;
  int32_t aPosition = -1, aNormal = -1, aTexCoord = -1;
  int32_t sTexture = -1;
  int32_t textureChannel[12] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}; // "textureChannel1".."12"
  int32_t textureSize[13] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  int32_t aBinormal = -1, aTangent = -1;
  // Bound to 5 and 6 before linking but never looked up.
  int32_t aBoneIndices = -1, aBoneWeights = -1;
  int32_t reserved[14] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  int32_t modelMat = -1, viewMat = -1, invViewMat = -1, projectionMat = -1, invProjectionMat = -1;
  int32_t viewprojectionMat = -1, reservedMatrix0 = -1, normalMat = -1, textureMat = -1, modelviewMat = -1;
  int32_t modelviewprojectionMat = -1, reservedMatrix1 = -1;
  int32_t materialDataMat = -1, iGlobalTime = -1, iResolution = -1;
  int32_t boneMatrices = -1, bonePoseMatrices = -1, boneRootMatrix = -1;
  int32_t reservedFurther[3] = {-1, -1, -1};
  // "a_positionMorph1".."12" of the morph programs, placed by GL.
  int32_t aPositionMorph[12] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};

// A named GL program of one vertex and one fragment shader, linked lazily
// the first time its id is asked for or it is made current. Attributes
// "a_position" .. "a_boneWeights" are bound to 0..6 before linking. The
// destructor deletes the GL program.
class GRPSHADERPROGRAM : public virtual GRPNAMED
{
public:
  GRPSHADERPROGRAM();
  ~GRPSHADERPROGRAM() override;

  bool AddShader(GRPSHADER* shader);
  bool Create(GRPSHADER* vertex, GRPSHADER* fragment, const char* description);
  bool CreateFromSources(const char* vertexSource, const char* fragmentSource);
  // Links once: a link GL refuses answers false, writes the info log as one
  // line and is not tried again (the program keeps its id and draws nothing).
  bool Link();
  bool LocateUniforms();
  int32_t GetID();
  bool IsLinked() const { return linked; }
  // True once GL refused the link: what draws with it draws nothing.
  bool IsLinkFailed() const { return linkFailed; }
  int32_t GetIndex() const { return index; }
  void SetIndex(int32_t value) { index = value; }
  const char* GetDescription() const { return description.c_str(); }
  void SetDescription(const char* value) { description = value ? value : ""; }
  const GRPSHADERLOCATIONS& GetLocations() const { return locations; }
  // The texture units the program's material samplers read ("s_texture"
  // and "textureChannel1".."12", the shadow map's excepted), a bit each.
  uint32_t GetMaterialUnits() const;
  // Those of them read as cube maps.
  uint32_t GetCubeUnits() const { return cubeUnits & GetMaterialUnits(); }
  uint32_t GetShaderCount() const { return shaders.size; }
  GRPSHADER* GetShader(uint32_t i) { return i < shaders.size ? shaders.data[i] : nullptr; }

  int32_t GetUniformLocation(const char* name);
  bool Prepare() { return true; }

  // By name, on the program current in GL: false when the program lacks it.
  bool SetUniformMatrix(const char* name, const float* m);
  bool SetUniformColor(const char* name, const GRPCOLOR& color);
  bool SetUniformVector4(const char* name, const float* v);
  bool SetUniformFloat4(const char* name, float x, float y, float z, float w);
  bool SetUniformVector3(const char* name, float x, float y, float z);
  bool SetUniformVector2(const char* name, float x, float y);
  bool SetUniformFloat(const char* name, float value);
  bool SetUniformInt(const char* name, int32_t value);
  // By cached location.
  void SetUniformMatrixAt(int32_t location, const float* m);
  void SetUniformMatricesAt(int32_t location, int32_t count, const float* m);
  void SetUniformFloatAt(int32_t location, float value);
  void SetUniformVector2At(int32_t location, float x, float y);
  void SetUniformVector3At(int32_t location, float x, float y, float z);
  void SetUniformVector4At(int32_t location, const float* v);
  void SetUniformIntAt(int32_t location, int32_t value);

  // Program switching; every switch is counted as a program switch.
  static int32_t Use(GRPSHADERPROGRAM* program);
  static void UseID(int32_t id);
  // Brackets drawing with a program that is not a GRPSHADERPROGRAM.
  static void UseOverride(int32_t id);
  static void RestoreCurrent();
  static int32_t GetCurrentID();
  static GRPSHADERPROGRAM* GetCurrent();
  // Forgets the current program and id (another layer bound its own).
  static void ForgetCurrent();

protected:
  // The library finds programs by name.
  void Renamed() override;

private:
  GRPSHADER* FindStage(int32_t stage);

  GRPSHADERLOCATIONS locations;
  uint32_t cubeUnits = 0;
  std::string description;
  bool linked = false;
  bool linkFailed = false;
  int32_t index = 0;
  int32_t id = 0;
  GRPSHADER* vertexShader = nullptr;
  GRPSHADER* fragmentShader = nullptr;
  KVECTOR<int32_t> stages;
  KVECTOR<GRPSHADER*> shaders;
};

#endif
