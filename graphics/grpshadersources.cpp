// GLSL texts of the built-in classic programs (old style: attribute,
// varying, gl_FragColor, texture2D) and the table that names them.
//
// Sections:
//   shared pieces (uniforms, lighting, shadow factor)
//   vertex stages
//   fragment texts
//   the table
#include "graphics/grpshadersources.h"

// ============================================================ shared pieces
#define HEADER "#version 120\n"

// materialDataMat columns: 0 diffuse, 1 specular, 2 emissive, 3 (shininess,
// diffuse factor, specular normalisation, bump factor).
#define MATERIAL "uniform mat4 materialDataMat;\n"

// Light 0 of lightDataMatrix (column 0 view-space position, column 1
// attenuation: constant, linear, quadratic, intensity) and lightColorMatrix
// (column 1 diffuse, column 2 specular). LIGHTS is the array size.
#define LIGHT_UNIFORMS                                                                                                 \
  "uniform mat4 lightDataMatrix[LIGHTS];\n"                                                                            \
  "uniform mat4 lightColorMatrix[LIGHTS];\n"

// A scene without lights uploads none: the zero intensity of the light that
// is not there gives no light (and no 0 / 0). A denominator below 1e-6 (the
// attenuation packed all zero) is taken as 1e-6, as the entity programs do.
#define LIGHT_FUNCTIONS                                                                                                \
  "float LightAttenuation(vec3 P)\n"                                                                                   \
  "{\n"                                                                                                                \
  "  vec4 a = lightDataMatrix[0][1];\n"                                                                                \
  "  if (a.w == 0.0)\n"                                                                                                \
  "    return 0.0;\n"                                                                                                  \
  "  float d = length(P - lightDataMatrix[0][0].xyz);\n"                                                               \
  "  return (materialDataMat[3][1] * a.w) / max((a.z * d + a.y) * d + a.x, 0.000001);\n"                               \
  "}\n"                                                                                                                \
  "vec3 LightDirection(vec3 P)\n"                                                                                      \
  "{\n"                                                                                                                \
  "  return normalize(-(P - lightDataMatrix[0][0].xyz));\n"                                                            \
  "}\n"                                                                                                                \
  "vec4 SpecularColor(vec3 P, vec3 N, float attenuation)\n"                                                            \
  "{\n"                                                                                                                \
  "  vec3 reflected = reflect(-LightDirection(P), N);\n"                                                               \
  "  float highlight = max(dot(reflected, normalize(-P)), 0.0);\n"                                                          \
  "  return materialDataMat[1] * lightColorMatrix[0][2] * attenuation * pow(highlight, materialDataMat[3][0])\n"            \
  "         + materialDataMat[2];\n"                                                                                   \
  "}\n"                                                                                                                \
  "vec4 LambertColor(vec3 P, vec3 N, float attenuation)\n"                                                             \
  "{\n"                                                                                                                \
  "  return max(dot(LightDirection(P), N), 0.0) * lightColorMatrix[0][1] * attenuation;\n"                             \
  "}\n"

// The order of the pieces matters. LIGHTS has to be defined before LIGHT_UNIFORMS uses it as an
// array size, and both matrices and materialDataMat have to be declared before LIGHT_FUNCTIONS
// reads them. It goes after HEADER, since #version must come first. A text that takes LIGHTING
// must not take MATERIAL as well, or materialDataMat is declared twice. Where both stages of a
// program include it, as ShadowCasting's do, the array sizes have to agree for the link to
// succeed. The functions read element 0 of the four.
#define LIGHTING "#define LIGHTS 4\n" MATERIAL LIGHT_UNIFORMS LIGHT_FUNCTIONS

// The per-vertex model: P and N in view space.
#define PER_VERTEX_LIGHT                                                                                               \
  "  float attenuation = LightAttenuation(P);\n"                                                                       \
  "  lambertianColor = LambertColor(P, N, attenuation);\n"                                                             \
  "  specularColor = SpecularColor(P, N, attenuation);\n"                                                              \
  "  diffuseColor = lambertianColor * materialDataMat[0] + specularColor;\n"

// The same with the material diffuse folded into lambert.
#define PER_VERTEX_LIGHT_FOLDED                                                                                        \
  "  float attenuation = LightAttenuation(P);\n"                                                                       \
  "  lambertianColor = LambertColor(P, N, attenuation) * materialDataMat[0];\n"                                        \
  "  specularColor = SpecularColor(P, N, attenuation);\n"                                                              \
  "  diffuseColor = lambertianColor + specularColor;\n"

// normalMat: the inverse transpose of modelviewMat, sent once per draw, so
// that normals stay normal to the surface under non-uniform scale.
#define NORMAL_MATRIX "uniform mat4 normalMat;\n"
// The argument is a string holding the name of a GLSL vec3, pasted between the literals:
// VIEW_NORMAL("a_normal") becomes (normalMat * vec4(a_normal, 0.0)).xyz. The text that uses it
// must also paste NORMAL_MATRIX. The w of 0 and the .xyz keep translation out of the result, which
// is not of unit length, so callers normalise where they need it. Example: under a scale of (2, 1,
// 1) the normal (1, 1, 0) becomes (0.5, 1, 0), still square to the surface direction (1, -1, 0),
// which has become (2, -1, 0).
#define VIEW_NORMAL(v) "(normalMat * vec4(" v ", 0.0)).xyz"

// The three results of the per-vertex light macros. What lambertianColor holds depends on the
// macro: PER_VERTEX_LIGHT leaves the material diffuse out, PER_VERTEX_LIGHT_FOLDED has it
// multiplied in. A fragment text that reads lambertianColor therefore has to be paired with the
// right vertex text, while diffuseColor comes out the same from both. specularColor also carries
// the material's emissive column, which is added after the attenuation and so remains when the
// light gives nothing.
#define PHONG_VARYINGS                                                                                                 \
  "varying vec4 lambertianColor;\n"                                                                                    \
  "varying vec4 specularColor;\n"                                                                                      \
  "varying vec4 diffuseColor;\n"

// ============================================================ vertex stages
static const char* const VS_FLAT = HEADER
  "attribute vec3 a_position;\n"
  "uniform mat4 modelviewprojectionMat;\n"
  "void main()\n"
  "{\n"
  "  gl_Position = modelviewprojectionMat * vec4(a_position, 1.0);\n"
  "}\n";

// For meshes without normals: it asks for position and texture coordinate and nothing else. The
// table pairs it with FS_TEXT and FS_WIDGET_TEXTURE, which both read v_texCoord, so the name and
// type of that varying have to stay the same in all three texts. The coordinate passes through
// unchanged, which means v 0 is the first row of the texture as it was uploaded.
static const char* const VS_TEXT = HEADER
  "attribute vec3 a_position;\n"
  "attribute vec2 a_texCoord;\n"
  "uniform mat4 modelviewprojectionMat;\n"
  "varying vec2 v_texCoord;\n"
  "void main()\n"
  "{\n"
  "  gl_Position = modelviewprojectionMat * vec4(a_position, 1.0);\n"
  "  v_texCoord = a_texCoord;\n"
  "}\n";

// The normal is turned with w 0, so the translation in modelviewMat does not reach it, and it is
// passed on without being brought to unit length. The fragment texts paired with this stage use
// v_texCoord in different ways: FS_TEXTURE, FS_TEXTURE_COLOR and FS_OPACITY look pictures up with
// it, and FS_2D_SHADOW takes its x as the position along a gradient. The two loading texts work
// from window pixels instead and do not read it.
static const char* const VS_TEXTURED = HEADER
  "attribute vec3 a_position;\n"
  "attribute vec3 a_normal;\n"
  "attribute vec2 a_texCoord;\n"
  "uniform mat4 modelviewprojectionMat;\n"
  "uniform mat4 modelviewMat;\n"
  "varying vec3 v_normal;\n"
  "varying vec2 v_texCoord;\n"
  "void main()\n"
  "{\n"
  "  gl_Position = modelviewprojectionMat * vec4(a_position, 1.0);\n"
  "  v_normal = (modelviewMat * vec4(a_normal, 0.0)).xyz;\n"
  "  v_texCoord = a_texCoord;\n"
  "}\n";

// The normal is passed on in the model's own axes, untouched by any matrix. FS_NORMAL shows it as
// a colour, so a given point of the model keeps its colour however the model or the camera turns.
// Sending it through modelviewMat or normalMat here would make the colours change with the view.
static const char* const VS_RAW_NORMAL = HEADER
  "attribute vec3 a_position;\n"
  "attribute vec3 a_normal;\n"
  "attribute vec2 a_texCoord;\n"
  "uniform mat4 modelviewprojectionMat;\n"
  "varying vec3 v_normal;\n"
  "varying vec2 v_texCoord;\n"
  "void main()\n"
  "{\n"
  "  gl_Position = modelviewprojectionMat * vec4(a_position, 1.0);\n"
  "  v_normal = a_normal;\n"
  "  v_texCoord = a_texCoord;\n"
  "}\n";

// The coordinate is extended to (u, v, 1, 1) so that textureMat can shift it as well as scale and
// turn it. An offset works from the fourth column, as in a usual 4x4 matrix, and also from the
// third, as in a 3x3 matrix widened to 4x4; with both set the two add up. Example: an identity
// with 0.25 in the x of the fourth column takes (0.5, 0.5) to (0.75, 0.5). There is no division by
// w. The matrix must be sent: GL starts uniforms at zero, which would take every vertex to the
// coordinate (0, 0).
static const char* const VS_TEXTURE_OPERATION = HEADER
  "attribute vec3 a_position;\n"
  "attribute vec3 a_normal;\n"
  "attribute vec2 a_texCoord;\n"
  "uniform mat4 modelviewprojectionMat;\n"
  "uniform mat4 modelviewMat;\n"
  "uniform mat4 textureMat;\n"
  "varying vec3 v_normal;\n"
  "varying vec2 v_texCoord;\n"
  "void main()\n"
  "{\n"
  "  gl_Position = modelviewprojectionMat * vec4(a_position, 1.0);\n"
  "  v_normal = (modelviewMat * vec4(a_normal, 0.0)).xyz;\n"
  "  v_texCoord = (textureMat * vec4(a_texCoord, 1.0, 1.0)).xy;\n"
  "}\n";

// The position is already in clip coordinates, at the far plane.
static const char* const VS_SCREEN = HEADER
  "attribute vec3 a_position;\n"
  "attribute vec2 a_texCoord;\n"
  "varying vec2 v_texCoord;\n"
  "void main()\n"
  "{\n"
  "  gl_Position = vec4(a_position.xy, 1.0, 1.0);\n"
  "  v_texCoord = a_texCoord;\n"
  "}\n";

// Places the quad as VS_SCREEN does, but turns v over: 0 becomes 1 and 1 becomes 0. GL takes the
// first uploaded row as the bottom of a texture, so a picture uploaded from its top row down
// stands upright this way. The turn is made once here and holds for the three planes, since
// FS_VIDEO reads them with the same coordinate. x and y must already run from -1 to 1 to cover the
// viewport.
static const char* const VS_VIDEO = HEADER
  "attribute vec3 a_position;\n"
  "attribute vec2 a_texCoord;\n"
  "varying vec2 v_texCoord;\n"
  "void main()\n"
  "{\n"
  "  gl_Position = vec4(a_position.xy, 1.0, 1.0);\n"
  "  v_texCoord = vec2(a_texCoord.x, 1.0 - a_texCoord.y);\n"
  "}\n";

// The position is taken as clip coordinates with its own z, so unlike VS_SCREEN the mesh chooses
// its depth, and parts outside -1 to 1 on an axis are clipped. No uniform is read, so no matrix
// moves the mesh. The normal travels as an opaque colour for FS_COLOR_VARYING: (0, 0, 1) shows as
// blue.
static const char* const VS_WIDGET_NORMAL = HEADER
  "attribute vec3 a_position;\n"
  "attribute vec3 a_normal;\n"
  "attribute vec2 a_texCoord;\n"
  "varying vec4 v_color;\n"
  "void main()\n"
  "{\n"
  "  gl_Position = vec4(a_position, 1.0);\n"
  "  v_color = vec4(a_normal, 1.0);\n"
  "}\n";

// View-space position and normal for the mirror direction.
static const char* const VS_CUBE_REFLECTION = HEADER
  "attribute vec3 a_position;\n"
  "attribute vec3 a_normal;\n"
  "attribute vec2 a_texCoord;\n"
  "uniform mat4 modelviewprojectionMat;\n"
  "uniform mat4 modelviewMat;\n"
  NORMAL_MATRIX
  "varying vec3 v_position;\n"
  "varying vec3 v_normal;\n"
  "void main()\n"
  "{\n"
  "  gl_Position = modelviewprojectionMat * vec4(a_position, 1.0);\n"
  "  v_position = (modelviewMat * vec4(a_position, 1.0)).xyz;\n"
  "  v_normal = " VIEW_NORMAL("a_normal") ";\n"
  "}\n";

// P and N have to be declared under exactly these names before PER_VERTEX_LIGHT, which reads them
// and declares a local named attenuation. Both are in view space, where the eye is the origin, so
// normalize(-P) in SpecularColor points to the eye. Example of the attenuation: constant 1, linear
// 0, quadratic 0.25, intensity 2 and diffuse factor 1 at distance 2 give 2 / (0.25 x 4 + 1) = 1.
// FS_DOT3 multiplies the whole sum by the picture, highlight included, while FS_DOT3_INTERPOLATED
// uses lambertianColor without the material diffuse and adds the highlight after the picture.
static const char* const VS_PHONG_TEXTURED = HEADER LIGHTING
  "attribute vec3 a_position;\n"
  "attribute vec3 a_normal;\n"
  "attribute vec2 a_texCoord;\n"
  "uniform mat4 modelviewprojectionMat;\n"
  "uniform mat4 modelviewMat;\n"
  NORMAL_MATRIX
  PHONG_VARYINGS
  "varying vec2 v_texCoord;\n"
  "void main()\n"
  "{\n"
  "  gl_Position = modelviewprojectionMat * vec4(a_position, 1.0);\n"
  "  vec3 P = (modelviewMat * vec4(a_position, 1.0)).xyz;\n"
  "  vec3 N = normalize(" VIEW_NORMAL("a_normal") ");\n"
  PER_VERTEX_LIGHT
  "  v_texCoord = a_texCoord;\n"
  "}\n";

// For meshes lit without a picture: it neither asks for a texture coordinate nor passes one on, so
// a fragment text that reads v_texCoord cannot be paired with it. FS_DIFFUSE_COLOR writes the
// interpolated diffuseColor as it comes. Example: with white light, attenuation 0.5 and material
// diffuse 0.8, a vertex facing the light gets a diffuse part of 0.4, and one turned 60 degrees
// away gets 0.2. As the light is worked out at the vertices, a highlight that falls between them
// does not show.
static const char* const VS_PHONG_UNTEXTURED = HEADER LIGHTING
  "attribute vec3 a_position;\n"
  "attribute vec3 a_normal;\n"
  "uniform mat4 modelviewprojectionMat;\n"
  "uniform mat4 modelviewMat;\n"
  NORMAL_MATRIX
  PHONG_VARYINGS
  "void main()\n"
  "{\n"
  "  gl_Position = modelviewprojectionMat * vec4(a_position, 1.0);\n"
  "  vec3 P = (modelviewMat * vec4(a_position, 1.0)).xyz;\n"
  "  vec3 N = normalize(" VIEW_NORMAL("a_normal") ");\n"
  PER_VERTEX_LIGHT_FOLDED
  "}\n";

// The surface frame in view space plus the texture coordinate, pasted into both stages so that
// names and types agree at the link. It shares v_position, v_normal and v_texCoord with
// SHADOW_VARYINGS, so one text cannot take both without declaring these twice; VS_SKINNING, which
// serves both sorts of fragment text, takes this one and declares v_lightSpacePosition by itself.
// Interpolation changes the length of the vectors, so the fragment texts normalise them, or what
// they make of them, before lighting.
#define FRAME_VARYINGS                                                                                                 \
  "varying vec3 v_position;\n"                                                                                         \
  "varying vec3 v_normal;\n"                                                                                           \
  "varying vec3 v_binormal;\n"                                                                                         \
  "varying vec3 v_tangent;\n"                                                                                          \
  "varying vec2 v_texCoord;\n"

// Also NormalMapping's: the frame through the normal matrix, as it is.
static const char* const VS_PER_FRAGMENT = HEADER
  "attribute vec3 a_position;\n"
  "attribute vec3 a_normal;\n"
  "attribute vec3 a_binormal;\n"
  "attribute vec3 a_tangent;\n"
  "attribute vec2 a_texCoord;\n"
  "uniform mat4 modelviewprojectionMat;\n"
  "uniform mat4 modelviewMat;\n"
  NORMAL_MATRIX
  FRAME_VARYINGS
  "void main()\n"
  "{\n"
  "  gl_Position = modelviewprojectionMat * vec4(a_position, 1.0);\n"
  "  v_position = (modelviewMat * vec4(a_position, 1.0)).xyz;\n"
  "  v_normal = " VIEW_NORMAL("a_normal") ";\n"
  "  v_binormal = " VIEW_NORMAL("a_binormal") ";\n"
  "  v_tangent = " VIEW_NORMAL("a_tangent") ";\n"
  "  v_texCoord = a_texCoord;\n"
  "}\n";

// Read from the right: model to world, then world to the light's clip space; the camera has no
// part in it. VS_SHADOW_RECEIVING forms v_lightSpacePosition by the same product, and the two have
// to stay alike, since FlatShadowFactor compares a receiver's depth with the one this pass leaves
// in the map. It repeats by hand what GL does to gl_Position with the default depth range: clip z
// 0.2 with w 1 is stored as 0.2 x 0.5 + 0.5 = 0.6.
static const char* const VS_LIGHT_SPACE = HEADER
  "attribute vec3 a_position;\n"
  "uniform mat4 lightSpaceMatrix;\n"
  "uniform mat4 modelMat;\n"
  "void main()\n"
  "{\n"
  "  gl_Position = lightSpaceMatrix * modelMat * vec4(a_position, 1.0);\n"
  "}\n";

// Four influences: M_k = boneMatrices[i] x bonePoseMatrices[i].
#define SKIN_POSITION(BONES)                                                                                           \
  "uniform mat4 boneMatrices[" BONES "];\n"                                                                            \
  "uniform mat4 bonePoseMatrices[" BONES "];\n"                                                                        \
  "uniform mat4 boneRootMatrix;\n"                                                                                     \
  "mat4 BoneMatrix(int k)\n"                                                                                           \
  "{\n"                                                                                                                \
  "  int i = int(a_boneIndices[k]);\n"                                                                                 \
  "  return boneMatrices[i] * bonePoseMatrices[i];\n"                                                                  \
  "}\n"

// SKIN_POSITION has to follow the attribute lines, because BoneMatrix reads a_boneIndices. Indices
// must lie in 0 to 63, also for an influence of weight 0, since its matrices are fetched all the
// same. The weights should add up to 1: a vertex that one bone takes to x = 2 and another to x =
// 4, at 0.5 each, lands at x = 3. Summing weighted positions gives the same point as the weighted
// matrix M in VS_SKINNING, and boneRootMatrix is applied after the sum in both, so a skinned
// caster and its lit mesh take the same pose.
static const char* const VS_LIGHT_SPACE_SKIN = HEADER
  "attribute vec3 a_position;\n"
  "attribute vec4 a_boneIndices;\n"
  "attribute vec4 a_boneWeights;\n"
  "uniform mat4 lightSpaceMatrix;\n"
  "uniform mat4 modelMat;\n"
  SKIN_POSITION("64")
  "void main()\n"
  "{\n"
  "  vec4 skinned = vec4(0.0);\n"
  "  for (int k = 0; k < 4; k++)\n"
  "    skinned += BoneMatrix(k) * vec4(a_position, 1.0) * a_boneWeights[k];\n"
  "  gl_Position = lightSpaceMatrix * modelMat * boneRootMatrix * skinned;\n"
  "}\n";

// Needed before SHADOW_FACTOR, whose functions read v_lightSpacePosition. That varying stays a
// vec4 and is not divided by w in the vertex stage: under a perspective light the quotient does
// not vary linearly over a triangle, so FlatShadowFactor divides at each fragment.
// CubeShadowFactor uses its xyz as a direction and leaves w alone.
#define SHADOW_VARYINGS                                                                                                \
  "varying vec3 v_position;\n"                                                                                         \
  "varying vec3 v_normal;\n"                                                                                           \
  "varying vec2 v_texCoord;\n"                                                                                         \
  "varying vec4 v_lightSpacePosition;\n"

// The folded light macro is needed here: FS_SHADOW_CASTING and FS_SHADOW_CASTING_DIFFUSE read
// lambertianColor and do not multiply by the material diffuse themselves. The light-space position
// starts from modelMat, not modelviewMat, because lightSpaceMatrix expects world space. For a
// point light that matrix has to move the light to the origin without turning the axes: with the
// light at (1, 2, 3), the world point (1, 2, 8) becomes (0, 0, 5), the direction in which
// CubeShadowFactor looks.
static const char* const VS_SHADOW_RECEIVING = HEADER LIGHTING
  "attribute vec3 a_position;\n"
  "attribute vec3 a_normal;\n"
  "attribute vec2 a_texCoord;\n"
  "uniform mat4 modelviewprojectionMat;\n"
  "uniform mat4 modelviewMat;\n"
  NORMAL_MATRIX
  "uniform mat4 modelMat;\n"
  "uniform mat4 lightSpaceMatrix;\n"
  PHONG_VARYINGS
  SHADOW_VARYINGS
  "void main()\n"
  "{\n"
  "  gl_Position = modelviewprojectionMat * vec4(a_position, 1.0);\n"
  "  vec3 P = (modelviewMat * vec4(a_position, 1.0)).xyz;\n"
  "  vec3 N = normalize(" VIEW_NORMAL("a_normal") ");\n"
  PER_VERTEX_LIGHT_FOLDED
  "  v_position = P;\n"
  "  v_normal = N;\n"
  "  v_texCoord = a_texCoord;\n"
  "  v_lightSpacePosition = lightSpaceMatrix * modelMat * vec4(a_position, 1.0);\n"
  "}\n";

// Skinned position, normal, binormal and tangent, then the per-vertex model
// with the material diffuse folded into lambert, as the shadow fragment reads
// it (the other fragments read diffuseColor, the same either way). It also
// writes the light-space position.
static const char* const VS_SKINNING = HEADER
  LIGHTING
  "attribute vec3 a_position;\n"
  "attribute vec3 a_normal;\n"
  "attribute vec3 a_binormal;\n"
  "attribute vec3 a_tangent;\n"
  "attribute vec2 a_texCoord;\n"
  "attribute vec4 a_boneIndices;\n"
  "attribute vec4 a_boneWeights;\n"
  "uniform mat4 modelviewprojectionMat;\n"
  "uniform mat4 modelviewMat;\n"
  "uniform mat4 modelMat;\n"
  "uniform mat4 lightSpaceMatrix;\n"
  NORMAL_MATRIX
  SKIN_POSITION("65")
  PHONG_VARYINGS
  FRAME_VARYINGS
  "varying vec4 v_lightSpacePosition;\n"
  // GLSL 1.20 has no inverse(): the cofactors over the determinant.
  "mat3 InverseTranspose(mat3 m)\n"
  "{\n"
  "  mat3 cofactors = mat3(cross(m[1], m[2]), cross(m[2], m[0]), cross(m[0], m[1]));\n"
  "  float determinant = dot(m[0], cofactors[0]);\n"
  "  return cofactors / (determinant != 0.0 ? determinant : 1.0);\n"
  "}\n"
  "void main()\n"
  "{\n"
  "  mat4 M = mat4(0.0);\n"
  "  for (int k = 0; k < 4; k++)\n"
  "    M += BoneMatrix(k) * a_boneWeights[k];\n"
  "  vec4 skinned = M * vec4(a_position, 1.0);\n"
  "  mat3 R = InverseTranspose(mat3(boneRootMatrix) * mat3(M));\n"
  "  vec3 normal = R * a_normal;\n"
  "  vec3 binormal = R * a_binormal;\n"
  "  vec3 tangent = R * a_tangent;\n"
  "  gl_Position = modelviewprojectionMat * boneRootMatrix * skinned;\n"
  "  vec3 P = (modelviewMat * boneRootMatrix * skinned).xyz;\n"
  "  vec3 N = normalize(" VIEW_NORMAL("normal") ");\n"
  PER_VERTEX_LIGHT_FOLDED
  "  v_position = P;\n"
  "  v_normal = " VIEW_NORMAL("normal") ";\n"
  "  v_binormal = " VIEW_NORMAL("binormal") ";\n"
  "  v_tangent = " VIEW_NORMAL("tangent") ";\n"
  "  v_texCoord = a_texCoord;\n"
  "  v_lightSpacePosition = lightSpaceMatrix * modelMat * boneRootMatrix * skinned;\n"
  "}\n";

// Twelve morph targets weighted by channelsMorph, channelsMorph2 and
// channelsMorph3 (x, y, z, w in order); GL places their attributes.
static const char* const VS_MORPH = HEADER LIGHTING
  "attribute vec3 a_position;\n"
  "attribute vec3 a_normal;\n"
  "attribute vec2 a_texCoord;\n"
  "attribute vec3 a_positionMorph1;\n"
  "attribute vec3 a_positionMorph2;\n"
  "attribute vec3 a_positionMorph3;\n"
  "attribute vec3 a_positionMorph4;\n"
  "attribute vec3 a_positionMorph5;\n"
  "attribute vec3 a_positionMorph6;\n"
  "attribute vec3 a_positionMorph7;\n"
  "attribute vec3 a_positionMorph8;\n"
  "attribute vec3 a_positionMorph9;\n"
  "attribute vec3 a_positionMorph10;\n"
  "attribute vec3 a_positionMorph11;\n"
  "attribute vec3 a_positionMorph12;\n"
  "uniform vec4 channelsMorph;\n"
  "uniform vec4 channelsMorph2;\n"
  "uniform vec4 channelsMorph3;\n"
  "uniform mat4 modelviewprojectionMat;\n"
  "uniform mat4 modelviewMat;\n"
  NORMAL_MATRIX
  PHONG_VARYINGS
  "varying vec3 v_position;\n"
  "varying vec3 v_normal;\n"
  "varying vec2 v_texCoord;\n"
  "void main()\n"
  "{\n"
  "  vec3 position = a_position\n"
  "    + a_positionMorph1 * channelsMorph.x + a_positionMorph2 * channelsMorph.y\n"
  "    + a_positionMorph3 * channelsMorph.z + a_positionMorph4 * channelsMorph.w\n"
  "    + a_positionMorph5 * channelsMorph2.x + a_positionMorph6 * channelsMorph2.y\n"
  "    + a_positionMorph7 * channelsMorph2.z + a_positionMorph8 * channelsMorph2.w\n"
  "    + a_positionMorph9 * channelsMorph3.x + a_positionMorph10 * channelsMorph3.y\n"
  "    + a_positionMorph11 * channelsMorph3.z + a_positionMorph12 * channelsMorph3.w;\n"
  "  gl_Position = modelviewprojectionMat * vec4(position, 1.0);\n"
  "  vec3 P = (modelviewMat * vec4(position, 1.0)).xyz;\n"
  "  vec3 N = normalize(" VIEW_NORMAL("a_normal") ");\n"
  PER_VERTEX_LIGHT
  "  v_position = P;\n"
  "  v_normal = N;\n"
  "  v_texCoord = a_texCoord;\n"
  "}\n";

// Hands the fragment stage two things: the per-vertex light, and the view-space position and
// normal from which REFLECTED_DIRECTION finds the mirrored ray. FS_REFLECTIVE_DIFFUSE uses
// diffuseColor with that ray; FS_REFLECTIVE_TEXTURE uses the ray and v_texCoord and no light. P
// and N must both stay in view space, since the fragment stage takes the eye as the origin and
// turns its result to world space with invViewMat.
static const char* const VS_REFLECTIVE = HEADER LIGHTING
  "attribute vec3 a_position;\n"
  "attribute vec3 a_normal;\n"
  "attribute vec2 a_texCoord;\n"
  "uniform mat4 modelviewprojectionMat;\n"
  "uniform mat4 modelviewMat;\n"
  NORMAL_MATRIX
  PHONG_VARYINGS
  "varying vec3 v_position;\n"
  "varying vec3 v_normal;\n"
  "varying vec2 v_texCoord;\n"
  "void main()\n"
  "{\n"
  "  gl_Position = modelviewprojectionMat * vec4(a_position, 1.0);\n"
  "  vec3 P = (modelviewMat * vec4(a_position, 1.0)).xyz;\n"
  "  vec3 N = normalize(" VIEW_NORMAL("a_normal") ");\n"
  PER_VERTEX_LIGHT
  "  v_position = P;\n"
  "  v_normal = N;\n"
  "  v_texCoord = a_texCoord;\n"
  "}\n";

// The view ray through the far plane (w > 0 for both kinds of projection),
// turned to world space: the sky shows the face the camera looks at.
static const char* const VS_SKYBOX = HEADER
  "attribute vec3 a_position;\n"
  "uniform mat4 invViewMat;\n"
  "uniform mat4 invProjectionMat;\n"
  "varying vec3 v_direction;\n"
  "void main()\n"
  "{\n"
  "  vec4 far = vec4(a_position.xy, 1.0, 1.0);\n"
  "  vec4 ray = invProjectionMat * far;\n"
  "  v_direction = (invViewMat * vec4(ray.xyz, 0.0)).xyz;\n"
  "  gl_Position = far;\n"
  "}\n";

// One point at offset.xyz, 100 x size pixels wide.
static const char* const VS_POINT_SPRITE = HEADER
  "uniform mat4 modelviewprojectionMat;\n"
  "uniform vec4 offset;\n"
  "uniform float size;\n"
  "void main()\n"
  "{\n"
  "  gl_Position = modelviewprojectionMat * vec4(offset.xyz, 1.0);\n"
  "  gl_PointSize = 100.0 * size;\n"
  "}\n";

// ============================================================ fragment texts
#define FLAT_COLOR(r, g, b, a) HEADER "void main()\n{\n  gl_FragColor = vec4(" #r ", " #g ", " #b ", " #a ");\n}\n"

// Discarding each fragment means that drawing with this program leaves colour, depth and stencil
// as they were, whatever the write masks say.
static const char* const FS_NULL = HEADER "void main()\n{\n  discard;\n}\n";
// FLAT_COLOR turns its arguments into text, so the numbers stand in the GLSL just as they are
// written here: vec4(0.3, 0.3, 1.0, 1.0). They have to be plain literals, since the name of a C++
// constant would be pasted as a name that GLSL does not know. The result is a constant: material,
// light and textures do not change it, and changing a colour means compiling the shader again.
static const char* const FS_BLUE = FLAT_COLOR(0.3, 0.3, 1.0, 1.0);
static const char* const FS_RED = FLAT_COLOR(1.0, 0.3, 0.3, 1.0);
static const char* const FS_GREEN = FLAT_COLOR(0.3, 1.0, 0.3, 1.0);
// By its numbers this is an orange: full red, 0.6 green and 0.2 blue.
static const char* const FS_YELLOW = FLAT_COLOR(1.0, 0.6, 0.2, 1.0);
static const char* const FS_PINK = FLAT_COLOR(1.0, 0.7, 1.0, 1.0);
static const char* const FS_GRAY = FLAT_COLOR(0.4, 0.4, 0.4, 1.0);
// Serves two programs in the table: Basic, through the model's matrices, and Test, which puts the
// white on a quad given in clip coordinates.
static const char* const FS_WHITE = FLAT_COLOR(1.0, 1.0, 1.0, 1.0);
// Also the fragment stage of LightSpace and LightSpaceSkin. There the colour has no bearing on the
// shadow factor, which is worked out from depth, and that comes from gl_Position. A discard added
// here would cut holes in those casters' shadows.
static const char* const FS_BLACK = FLAT_COLOR(0.0, 0.0, 0.0, 1.0);

// The glyph's coverage is read from the red channel, so a one-channel texture will do. Fragments
// with next to no coverage are discarded, which keeps the empty part of a glyph's box from writing
// depth and hiding what is drawn behind it later. Coverage scales alpha and colour alike: 0.5 over
// an opaque red gives (0.5, 0, 0, 0.5). The colour is thus already multiplied by coverage, which
// the choice of blend function has to take into account.
static const char* const FS_TEXT = HEADER MATERIAL
  "uniform sampler2D s_texture;\n"
  "varying vec2 v_texCoord;\n"
  "void main()\n"
  "{\n"
  "  float c = texture2D(s_texture, v_texCoord).r;\n"
  "  if (c <= 0.01)\n"
  "    discard;\n"
  "  gl_FragColor = c * materialDataMat[0];\n"
  "}\n";

// Diffuse alpha times intensity; Texture, PostProcessing and Morph.
static const char* const FS_TEXTURE = HEADER MATERIAL
  "uniform sampler2D s_texture;\n"
  "varying vec2 v_texCoord;\n"
  "void main()\n"
  "{\n"
  "  vec4 c = texture2D(s_texture, v_texCoord) * materialDataMat[0][3] * materialDataMat[3][1];\n"
  "  if (c.a < 0.5)\n"
  "    discard;\n"
  "  gl_FragColor = c;\n"
  "}\n";

// The material diffuse as it stands, alpha included, with no light and no picture; the alpha shows
// only where blending is on. It reads no varying, so it can follow any vertex text: the table uses
// it after VS_FLAT for Diffuse and WidgetDiffuse and after VS_SKINNING for SkinningBasic, where
// the skinned position is what counts and the light values go unread.
static const char* const FS_DIFFUSE = HEADER MATERIAL
  "void main()\n"
  "{\n"
  "  gl_FragColor = materialDataMat[0];\n"
  "}\n";

// A page's picture, blended by its texel's alpha times the opacity.
static const char* const FS_WIDGET_TEXTURE = HEADER MATERIAL
  "uniform sampler2D s_texture;\n"
  "varying vec2 v_texCoord;\n"
  "void main()\n"
  "{\n"
  "  vec4 t = texture2D(s_texture, v_texCoord);\n"
  "  gl_FragColor = vec4(t.rgb, t.a * materialDataMat[0][3]);\n"
  "}\n";

static const char* const FS_COLOR_VARYING = HEADER
  "varying vec4 v_color;\n"
  "void main()\n"
  "{\n"
  "  gl_FragColor = v_color;\n"
  "}\n";

// The picture over the colour (source over): as opaque as the two together,
// times the intensity (a page box's opacity).
static const char* const FS_TEXTURE_COLOR = HEADER MATERIAL
  "uniform sampler2D s_texture;\n"
  "varying vec2 v_texCoord;\n"
  "void main()\n"
  "{\n"
  "  vec4 t = texture2D(s_texture, v_texCoord);\n"
  "  vec4 c = materialDataMat[0];\n"
  "  float a = t.a + c.a * (1.0 - t.a);\n"
  "  vec3 rgb = t.rgb * t.a + c.rgb * c.a * (1.0 - t.a);\n"
  "  gl_FragColor = vec4(a > 0.0 ? rgb / a : vec3(0.0), a * materialDataMat[3][1]);\n"
  "}\n";

// The operation itself happens in the vertex stage, where textureMat moves the coordinate; here
// the texel is written as it is, alpha included, with no discard and no material factor. A
// coordinate that the matrix has pushed outside 0 to 1 is resolved by the wrap mode of the
// texture, so scrolling a picture round needs one that repeats.
static const char* const FS_TEXTURE_OPERATION = HEADER
  "uniform sampler2D s_texture;\n"
  "varying vec2 v_texCoord;\n"
  "void main()\n"
  "{\n"
  "  vec4 t = texture2D(s_texture, v_texCoord);\n"
  "  gl_FragColor = t;\n"
  "}\n";

// A vertical strip of nframes frames, the first at the top; frame runs 0..1
// over them and on past 1 round them again. v runs up from the picture's
// bottom row, the point's coordinate down from its top.
static const char* const FS_SPRITE = HEADER
  "uniform sampler2D s_texture;\n"
  "uniform vec2 textureSize0;\n"
  "uniform float nframes;\n"
  "uniform float frame;\n"
  "void main()\n"
  "{\n"
  "  float h = 1.0 / nframes;\n"
  "  float band = nframes - 1.0 - mod(floor(nframes * frame), nframes);\n"
  "  vec4 c = texture2D(s_texture, vec2(gl_PointCoord.x, h * (band + 1.0 - gl_PointCoord.y)));\n"
  "  if (c.a < 0.5)\n"
  "    discard;\n"
  "  gl_FragColor = c;\n"
  "}\n";

// NormalMapping and SkinningBump. The bump factor scales the map's tilt: 0
// is the flat surface, 1 the map as it is. The frame comes through the
// normal matrix unnormalised: the bumped normal is then that matrix times
// the model's own bumped normal, also under non-uniform scale.
static const char* const FS_NORMAL_MAPPING = HEADER LIGHTING
  "uniform sampler2D textureChannel1;\n"
  "uniform sampler2D textureChannel3;\n"
  FRAME_VARYINGS
  "void main()\n"
  "{\n"
  "  mat3 TBN = mat3(v_tangent, v_binormal, v_normal);\n"
  "  vec3 n = normalize(texture2D(textureChannel3, v_texCoord).rgb * 2.0 - 1.0);\n"
  "  n.xy *= materialDataMat[3][3];\n"
  "  n = normalize(TBN * n);\n"
  "  float attenuation = LightAttenuation(v_position);\n"
  "  vec4 lambert = LambertColor(v_position, n, attenuation);\n"
  "  vec4 specular = SpecularColor(v_position, n, attenuation);\n"
  "  gl_FragColor = lambert * texture2D(textureChannel1, v_texCoord) + specular;\n"
  "}\n";

// The two pictures are multiplied channel by channel at the same coordinate, so the map acts on
// colour as well as on alpha. Example: a texel (0.8, 0.4, 0.2, 1) under a map texel (0.5, 0.5,
// 0.5, 1) gives (0.4, 0.2, 0.1, 1), which is darker but still opaque; a map texel (1, 1, 1, 0.5)
// keeps the colour and halves the alpha. textureChannel3 is the sampler that FS_NORMAL_MAPPING
// reads as its normal map, so what a material puts there has to suit the program it is drawn with.
static const char* const FS_OPACITY = HEADER
  "uniform sampler2D s_texture;\n"
  "uniform sampler2D textureChannel3;\n"
  "varying vec2 v_texCoord;\n"
  "void main()\n"
  "{\n"
  "  gl_FragColor = texture2D(textureChannel3, v_texCoord) * texture2D(s_texture, v_texCoord);\n"
  "}\n";

// Planar YUV, each plane in the red channel. yuvColorMat takes (Y, U, V, 1)
// to colour for the picture's range and matrix; until the video pass sends
// one it holds limited-range BT.601, as untagged pictures are shown.
static const char* const FS_VIDEO = HEADER
  "uniform sampler2D textureChannel1;\n"
  "uniform sampler2D textureChannel2;\n"
  "uniform sampler2D textureChannel3;\n"
  "uniform mat4 yuvColorMat = mat4(1.1643836, 1.1643836, 1.1643836, 0.0, 0.0, -0.3917623, 2.0172321, 0.0,\n"
  "                                1.5960268, -0.8129676, 0.0, 0.0, -0.8742022, 0.5316678, -1.0856308, 1.0);\n"
  "varying vec2 v_texCoord;\n"
  "void main()\n"
  "{\n"
  "  float Y = texture2D(textureChannel1, v_texCoord).r;\n"
  "  float U = texture2D(textureChannel2, v_texCoord).r;\n"
  "  float V = texture2D(textureChannel3, v_texCoord).r;\n"
  "  gl_FragColor = vec4((yuvColorMat * vec4(Y, U, V, 1.0)).rgb, 1.0);\n"
  "}\n";

// TEST is a string with a comparison and its right-hand side, pasted straight after the mask's red
// value: "<= 0.5" completes the condition under which a fragment is discarded. It therefore names
// what is thrown away, not what is kept. The picture and the mask are read at the same coordinate,
// so the mask is stretched over the picture whatever the two sizes are. Kept fragments carry the
// picture's texel unchanged, and the cut is hard, with no blending at its edge.
#define FS_MASKED(TEST)                                                                                                \
  HEADER                                                                                                               \
  "uniform sampler2D s_texture;\n"                                                                                     \
  "uniform sampler2D textureChannel6;\n"                                                                               \
  "varying vec2 v_texCoord;\n"                                                                                         \
  "void main()\n"                                                                                                      \
  "{\n"                                                                                                                \
  "  if (texture2D(textureChannel6, v_texCoord).r " TEST ")\n"                                                         \
  "    discard;\n"                                                                                                     \
  "  gl_FragColor = texture2D(s_texture, v_texCoord);\n"                                                               \
  "}\n"

// Keeps the picture where the mask is bright: a red value of 0.8 draws it, 0.2 discards it.
static const char* const FS_OVERLAY = FS_MASKED("<= 0.5");
// The other side of the same mask: 0.2 draws the picture and 0.8 discards it. A value of exactly
// 0.5 is discarded by both tests, so neither program draws there. No texel of an 8-bit mask has
// that value (127 / 255 is about 0.498, 128 / 255 about 0.502), though filtering between texels
// can produce it.
static const char* const FS_MASK = FS_MASKED(">= 0.5");

// The components are written without being moved into 0 to 1, so an ordinary fixed-point target
// clamps the negative ones to 0: (0, 0, 1) shows as blue and (-1, 0, 0) as black. The interpolated
// normal is not normalised again either, so between vertices whose normals differ it is shorter
// and the colour a little darker.
static const char* const FS_NORMAL = HEADER
  "varying vec3 v_normal;\n"
  "void main()\n"
  "{\n"
  "  gl_FragColor = vec4(v_normal, 1.0);\n"
  "}\n";

// The eye's ray mirrored at the surface, both in view space, then turned to
// world space for the cube.
#define REFLECTED_DIRECTION                                                                                            \
  "  vec3 r = reflect(normalize(v_position), normalize(v_normal));\n"                                                  \
  "  r = (invViewMat * vec4(r, 0.0)).xyz;\n"

// Here s_texture is a cube sampler, where most other texts declare it as sampler2D, so a cube map
// has to be bound to its unit. Example of the ray: a point at (0, 0, -5) in view space with normal
// (0, 0, 1) faces the eye, and the ray (0, 0, -1) comes back as (0, 0, 1). Turning it with w 0
// uses the camera's rotation and not its position, so the reflection depends on direction alone,
// as if the surroundings were far away.
static const char* const FS_CUBE_MAP = HEADER
  "uniform samplerCube s_texture;\n"
  "uniform mat4 invViewMat;\n"
  "varying vec3 v_position;\n"
  "varying vec3 v_normal;\n"
  "void main()\n"
  "{\n"
  REFLECTED_DIRECTION
  "  gl_FragColor = textureCube(s_texture, normalize(r));\n"
  "}\n";

// Nine taps along x, 2/512 apart.
static const char* const FS_BLUR = HEADER
  "uniform sampler2D s_texture;\n"
  "varying vec2 v_texCoord;\n"
  "void main()\n"
  "{\n"
  "  float weights[5];\n"
  "  weights[0] = 0.2270270270;\n"
  "  weights[1] = 0.1945945946;\n"
  "  weights[2] = 0.1216216216;\n"
  "  weights[3] = 0.0540540541;\n"
  "  weights[4] = 0.0162162162;\n"
  "  float stepX = 2.0 / 512.0;\n"
  "  vec3 sum = texture2D(s_texture, v_texCoord).rgb * weights[0];\n"
  "  for (int i = 1; i < 5; i++)\n"
  "  {\n"
  "    sum += texture2D(s_texture, v_texCoord + vec2(stepX * float(i), 0.0)).rgb * weights[i];\n"
  "    sum += texture2D(s_texture, v_texCoord - vec2(stepX * float(i), 0.0)).rgb * weights[i];\n"
  "  }\n"
  "  gl_FragColor = vec4(sum, 1.0);\n"
  "}\n";

// Window pixels (y up); the ring grows clockwise from 12 o'clock with
// iProgress, theta measured the same way, around the picture, whose width
// (textureSize0, as the loading screen sends it) sizes both.
static const char* const FS_LOADING_RING = HEADER
  "uniform sampler2D s_texture;\n"
  "uniform vec2 iResolution;\n"
  "uniform float iGlobalTime;\n"
  "uniform float iProgress;\n"
  "uniform vec2 textureSize0;\n"
  "void main()\n"
  "{\n"
  "  vec2 f = gl_FragCoord.xy;\n"
  "  vec2 c = iResolution / 2.0;\n"
  "  float size = textureSize0.x;\n"
  "  float r1 = size / 2.0 - 20.0;\n"
  "  float r2 = size / 2.0;\n"
  "  vec2 d = f - c;\n"
  "  float r = length(d);\n"
  "  vec2 nd = r > 0.0 ? d / r : vec2(0.0, 1.0);\n"
  "  float theta = atan(nd.x, nd.y);\n"
  "  if (theta < 0.0)\n"
  "    theta += 6.28318531;\n"
  "  float ring = 0.0;\n"
  "  if (theta < iProgress * 6.28318531 && r > r1 && r < r2)\n"
  "    ring = 0.3 + 0.7 * abs(sin(iGlobalTime * 0.01)) * smoothstep(r1, r2, r);\n"
  "  vec2 low = c - size / 2.0;\n"
  "  vec2 high = c + size / 2.0;\n"
  "  vec4 color = vec4(0.0, 0.0, 0.0, 1.0);\n"
  "  vec2 uv = vec2(0.0);\n"
  "  if (f.x > low.x && f.y > low.y && f.x < high.x && f.y < high.y)\n"
  "  {\n"
  "    color = vec4(1.0);\n"
  "    uv = (f - low) / size;\n"
  "  }\n"
  "  gl_FragColor = vec4(ring) + color * texture2D(s_texture, uv);\n"
  "}\n";

static const char* const FS_LOADING_BAR = HEADER
  "uniform sampler2D s_texture;\n"
  "uniform vec2 iResolution;\n"
  "uniform float iGlobalTime;\n"
  "uniform float iProgress;\n"
  "uniform vec2 textureSize0;\n"
  "void main()\n"
  "{\n"
  "  vec2 f = gl_FragCoord.xy;\n"
  "  vec2 c = iResolution / 2.0;\n"
  "  vec2 size = textureSize0;\n"
  "  vec4 bar = vec4(0.0);\n"
  "  if (f.x / iResolution.x < iProgress && f.y < 32.0)\n"
  "    bar = vec4(0.58, 0.00, 0.37, 1.0) * clamp(abs(sin(iGlobalTime * 0.01)), 0.5, 1.0) * tan(f.y / 32.0);\n"
  "  vec2 low = c - size / 2.0;\n"
  "  vec2 high = c + size / 2.0;\n"
  "  float weight = (f.x > low.x && f.y > low.y && f.x < high.x && f.y < high.y) ? 1.0 : 0.0;\n"
  "  vec2 uv = (f - low) / size;\n"
  "  gl_FragColor = vec4(0.0, 0.0, 0.0, 1.0) + bar + weight * texture2D(s_texture, uv);\n"
  "}\n";

static const char* const FS_SKYBOX = HEADER
  "uniform samplerCube s_texture;\n"
  "varying vec3 v_direction;\n"
  "void main()\n"
  "{\n"
  "  gl_FragColor = textureCube(s_texture, normalize(v_direction));\n"
  "}\n";

// An even mix of the lit surface and its surroundings, alpha included: a lit red of 0.2 and a cube
// red of 0.8 give 0.5. The highlight and the emissive part are already inside diffuseColor and are
// halved with it. With no complete cube map bound GL samples black, so the surface then comes out
// at half its brightness. r is not normalised, which is fine because a cube lookup uses the
// direction alone.
static const char* const FS_REFLECTIVE_DIFFUSE = HEADER
  "uniform samplerCube textureChannel10;\n"
  "uniform mat4 invViewMat;\n"
  PHONG_VARYINGS
  "varying vec3 v_position;\n"
  "varying vec3 v_normal;\n"
  "void main()\n"
  "{\n"
  REFLECTED_DIRECTION
  "  gl_FragColor = mix(diffuseColor, textureCube(textureChannel10, r), 0.5);\n"
  "}\n";

// The red channel of textureChannel4 says how much of the picture stays: white gives the picture
// alone, black a full mirror, and 0.25 a quarter picture with three quarters cube. A material
// without that map therefore samples black and becomes all mirror. The light worked out by
// VS_REFLECTIVE is not read, so the picture shows unlit. The cube sampler needs a unit of its own,
// since GL refuses to draw when samplers of different kinds point to the same unit.
static const char* const FS_REFLECTIVE_TEXTURE = HEADER
  "uniform sampler2D s_texture;\n"
  "uniform sampler2D textureChannel4;\n"
  "uniform samplerCube textureChannel10;\n"
  "uniform mat4 invViewMat;\n"
  "varying vec3 v_position;\n"
  "varying vec3 v_normal;\n"
  "varying vec2 v_texCoord;\n"
  "void main()\n"
  "{\n"
  REFLECTED_DIRECTION
  "  float factor = 1.0 - texture2D(textureChannel4, v_texCoord).r;\n"
  "  gl_FragColor = mix(texture2D(s_texture, v_texCoord), textureCube(textureChannel10, r), factor);\n"
  "}\n";

// DOTDiff and MorphDiffuse.
static const char* const FS_DIFFUSE_COLOR = HEADER
  "varying vec4 diffuseColor;\n"
  "void main()\n"
  "{\n"
  "  gl_FragColor = diffuseColor;\n"
  "}\n";

// DOT3 and Skinning.
static const char* const FS_DOT3 = HEADER
  "uniform sampler2D s_texture;\n"
  "varying vec4 diffuseColor;\n"
  "varying vec2 v_texCoord;\n"
  "void main()\n"
  "{\n"
  "  gl_FragColor = diffuseColor * texture2D(s_texture, v_texCoord);\n"
  "}\n";

// No light colour and no attenuation; the highlight takes the material's
// specular row. DOTDiffPerFragment and SkinningDiffuse.
static const char* const FS_DIFFUSE_PER_FRAGMENT = HEADER LIGHTING
  "varying vec3 v_position;\n"
  "varying vec3 v_normal;\n"
  "void main()\n"
  "{\n"
  "  vec3 L = LightDirection(v_position);\n"
  "  vec3 N = normalize(v_normal);\n"
  "  float highlight = pow(max(dot(reflect(-L, N), normalize(-v_position)), 0.0), materialDataMat[3][0]);\n"
  "  float lambert = max(dot(L, N), 0.0);\n"
  "  gl_FragColor = vec4(materialDataMat[0].rgb * lambert + materialDataMat[1].rgb * highlight, 1.0);\n"
  "}\n";

// Blinn-Phong, the attenuation on the diffuse term only. DOT3PerFragment and
// MorphDot3.
static const char* const FS_BLINN_PHONG = HEADER LIGHTING
  "uniform sampler2D s_texture;\n"
  "varying vec3 v_position;\n"
  "varying vec3 v_normal;\n"
  "varying vec2 v_texCoord;\n"
  "void main()\n"
  "{\n"
  "  vec3 N = normalize(v_normal);\n"
  "  float attenuation = LightAttenuation(v_position);\n"
  "  vec4 lambert = LambertColor(v_position, N, attenuation) * materialDataMat[0];\n"
  "  vec3 halfway = normalize(normalize(lightDataMatrix[0][0].xyz - v_position) + normalize(-v_position));\n"
  "  vec4 specular = materialDataMat[1] * lightColorMatrix[0][2] * pow(max(dot(N, halfway), 0.0), materialDataMat[3][0])\n"
  "                  + materialDataMat[2];\n"
  "  gl_FragColor = lambert * texture2D(s_texture, v_texCoord) + specular;\n"
  "}\n";

// The second picture on unit 1 (the material's second layer), not on unit 0
// with the first.
static const char* const FS_DOT3_INTERPOLATED = HEADER
  "uniform sampler2D s_texture;\n"
  "uniform sampler2D textureChannel2;\n"
  "uniform float interpolator;\n"
  PHONG_VARYINGS
  "varying vec2 v_texCoord;\n"
  "void main()\n"
  "{\n"
  "  vec4 t = mix(texture2D(s_texture, v_texCoord), texture2D(textureChannel2, v_texCoord), interpolator);\n"
  "  gl_FragColor = lambertianColor * t + specularColor;\n"
  "}\n";

// Nine depth taps of the shadow map (textureChannel5, unit 8). Each tap is
// compared with the receiving plane's own depth at the tap, from the plane's
// depth slope across the map (screen derivatives), and the tolerance grows
// with that slope: the map holds depths at texel centres, up to half a texel
// off in each direction. "bias" covers the depth steps.
//
// A point light's shadows come from its depth cube instead ("shadowCube",
// when "shadowCubeOn" is 1): the light-space position is then the direction
// from the light in world axes, the cube holds each face's window depth of
// the nearest caster (near and far in "shadowCubeDepth"), and a receiver's
// own distance along the face's axis is the largest of its |x|, |y|, |z|.
// A fiftieth of that distance is the tolerance.
#define SHADOW_FACTOR                                                                                                  \
  "uniform sampler2D textureChannel5;\n"                                                                               \
  "uniform vec2 textureSize5;\n"                                                                                       \
  "uniform float bias;\n"                                                                                              \
  "vec2 ShadowDepthSlope(vec3 p)\n"                                                                                    \
  "{\n"                                                                                                                \
  "  vec3 dx = dFdx(p);\n"                                                                                             \
  "  vec3 dy = dFdy(p);\n"                                                                                             \
  "  float det = dx.x * dy.y - dx.y * dy.x;\n"                                                                         \
  "  if (abs(det) < 1.0e-20)\n"                                                                                        \
  "    return vec2(0.0);\n"                                                                                            \
  "  return vec2(dy.y * dx.z - dx.y * dy.z, dx.x * dy.z - dy.x * dx.z) / det;\n"                                       \
  "}\n"                                                                                                                \
  "float FlatShadowFactor()\n"                                                                                         \
  "{\n"                                                                                                                \
  "  vec3 p = v_lightSpacePosition.xyz / v_lightSpacePosition.w * 0.5 + 0.5;\n"                                        \
  "  float texel = 1.0 / textureSize5.x;\n"                                                                            \
  "  vec2 slope = ShadowDepthSlope(p);\n"                                                                              \
  "  float tolerance = bias + (abs(slope.x) + abs(slope.y)) * texel;\n"                                                \
  "  float s = 0.0;\n"                                                                                                 \
  "  for (int x = -1; x <= 1; x++)\n"                                                                                  \
  "    for (int y = -1; y <= 1; y++)\n"                                                                                \
  "    {\n"                                                                                                            \
  "      vec2 offset = vec2(float(x), float(y)) * texel;\n"                                                            \
  "      float d = texture2D(textureChannel5, p.xy + offset).r;\n"                                                     \
  "      s += p.z + dot(slope, offset) - tolerance < d ? 1.0 : 0.1;\n"                                                 \
  "    }\n"                                                                                                            \
  "  return s / 9.0;\n"                                                                                                \
  "}\n"                                                                                                                \
  "uniform samplerCube shadowCube;\n"                                                                                  \
  "uniform float shadowCubeOn;\n"                                                                                      \
  "uniform vec2 shadowCubeDepth;\n"                                                                                    \
  "float CubeShadowFactor()\n"                                                                                         \
  "{\n"                                                                                                                \
  "  vec3 d = v_lightSpacePosition.xyz;\n"                                                                             \
  "  vec3 a = abs(d);\n"                                                                                               \
  "  float axis = max(a.x, max(a.y, a.z));\n"                                                                          \
  "  float n = shadowCubeDepth.x;\n"                                                                                   \
  "  float f = shadowCubeDepth.y;\n"                                                                                   \
  "  float stored = textureCube(shadowCube, d).r * 2.0 - 1.0;\n"                                                       \
  "  float nearest = 2.0 * f * n / (f + n - stored * (f - n));\n"                                                      \
  "  return axis - nearest > 0.02 * axis ? 0.1 : 1.0;\n"                                                               \
  "}\n"                                                                                                                \
  "float ShadowFactor()\n"                                                                                             \
  "{\n"                                                                                                                \
  "  return shadowCubeOn > 0.5 ? CubeShadowFactor() : FlatShadowFactor();\n"                                           \
  "}\n"

// ShadowCasting and ShadowCastingSkin.
static const char* const FS_SHADOW_CASTING = HEADER LIGHTING
  "uniform sampler2D s_texture;\n"
  PHONG_VARYINGS
  SHADOW_VARYINGS
  SHADOW_FACTOR
  "void main()\n"
  "{\n"
  "  float s = ShadowFactor();\n"
  "  vec3 rgb = lambertianColor.rgb * (texture2D(s_texture, v_texCoord).rgb * s) + specularColor.rgb * s;\n"
  "  gl_FragColor = vec4(rgb, 1.0);\n"
  "}\n";

// Shadowed diffuse light alone: specularColor is left out, and with it the emissive column that
// travels inside it. It needs a vertex stage using the folded light macro, because the material
// diffuse is not applied here; VS_SHADOW_RECEIVING and VS_SKINNING both do so. The factor runs
// from 0.1 to 1, so full shadow keeps a tenth of the light. Example: five of the nine taps lit
// give (5 x 1 + 4 x 0.1) / 9 = 0.6.
static const char* const FS_SHADOW_CASTING_DIFFUSE = HEADER LIGHTING
  PHONG_VARYINGS
  SHADOW_VARYINGS
  SHADOW_FACTOR
  "void main()\n"
  "{\n"
  "  gl_FragColor = vec4(lambertianColor.rgb * ShadowFactor(), 1.0);\n"
  "}\n";

// A red of 0.2 becomes 0.8. Alpha is set to 1 instead of being inverted, as otherwise an opaque
// picture would turn fully transparent under blending.
static const char* const FS_INVERT = HEADER
  "uniform sampler2D s_texture;\n"
  "varying vec2 v_texCoord;\n"
  "void main()\n"
  "{\n"
  "  vec4 t = texture2D(s_texture, v_texCoord);\n"
  "  gl_FragColor = vec4(1.0 - t.r, 1.0 - t.g, 1.0 - t.b, 1.0);\n"
  "}\n";

// The value sent as gamma is the exponent itself.
static const char* const FS_HDR = HEADER
  "uniform sampler2D s_texture;\n"
  "uniform float exposure;\n"
  "uniform float gamma;\n"
  "varying vec2 v_texCoord;\n"
  "void main()\n"
  "{\n"
  "  vec3 c = texture2D(s_texture, v_texCoord).rgb;\n"
  "  vec3 mapped = vec3(1.0) - exp(-c * exposure);\n"
  "  gl_FragColor = vec4(pow(mapped, vec3(gamma)), 1.0);\n"
  "}\n";

// The colour stays the same across the quad and only its alpha falls, so the edge fades out
// without changing tint; blending has to be on for it to show. Up to u = gradient_factor the alpha
// is the material's own, and from there it eases to 0 at u = 1. Example: with a factor of 0.5, u =
// 0.75 is half way, smoothstep gives 0.5 and the alpha is halved. gradient_factor must stay below
// 1, since smoothstep is undefined when its first edge is not below the second.
static const char* const FS_2D_SHADOW = HEADER MATERIAL
  "uniform float gradient_factor;\n"
  "varying vec2 v_texCoord;\n"
  "void main()\n"
  "{\n"
  "  float x = smoothstep(gradient_factor, 1.0, v_texCoord.x);\n"
  "  vec4 c = materialDataMat[0];\n"
  "  gl_FragColor = mix(c, vec4(c.rgb, 0.0), x);\n"
  "}\n";

// The point's coordinate runs down from its top, v up from the picture's
// bottom row: turned over, the picture stands upright.
static const char* const FS_PARTICLE = HEADER
  "uniform sampler2D s_texture;\n"
  "uniform vec4 color;\n"
  "void main()\n"
  "{\n"
  "  vec4 t = texture2D(s_texture, vec2(gl_PointCoord.x, 1.0 - gl_PointCoord.y));\n"
  "  if (t.a < 0.25)\n"
  "    discard;\n"
  "  gl_FragColor = t * color;\n"
  "}\n";

// ============================================================ the table
const GRPSHADERSOURCE GRPSHADERSOURCES[] = {
  {"Null", VS_FLAT, FS_NULL, "Null"},
  {"Blue", VS_FLAT, FS_BLUE, "Basic Blue"},
  {"Red", VS_FLAT, FS_RED, "Basic Red"},
  {"Green", VS_FLAT, FS_GREEN, "Basic Green"},
  {"Yellow", VS_FLAT, FS_YELLOW, "Basic Yellow"},
  {"Pink", VS_FLAT, FS_PINK, "Basic Pink"},
  {"Gray", VS_FLAT, FS_GRAY, "Basic Gray"},
  {"Basic", VS_FLAT, FS_WHITE, "Basic"},
  {"Black", VS_FLAT, FS_BLACK, "Basic Black"},
  {"text", VS_TEXT, FS_TEXT, "Text renderer"},
  {"Texture", VS_TEXTURED, FS_TEXTURE, "Simple Texture"},
  {"Diffuse", VS_FLAT, FS_DIFFUSE, "Simple Diffuse"},
  {"WidgetTexture", VS_TEXT, FS_WIDGET_TEXTURE, "Widget Texture"},
  {"WidgetDiffuse", VS_FLAT, FS_DIFFUSE, "Widget Diffuse"},
  {"KWidget", VS_WIDGET_NORMAL, FS_COLOR_VARYING, "KWidget"},
  {"TextureColor", VS_TEXTURED, FS_TEXTURE_COLOR, "Texture with background"},
  {"TextureOperation", VS_TEXTURE_OPERATION, FS_TEXTURE_OPERATION, "Simple Texture"},
  {"Sprite", VS_POINT_SPRITE, FS_SPRITE, "Sprite"},
  {"NormalMapping", VS_PER_FRAGMENT, FS_NORMAL_MAPPING, "DOT per fragment Texture"},
  {"Opacity", VS_TEXTURED, FS_OPACITY, "Opacity"},
  {"Video", VS_VIDEO, FS_VIDEO, "Video"},
  {"PostProcessing", VS_SCREEN, FS_TEXTURE, "postProcess Show"},
  {"Overlay", VS_SCREEN, FS_OVERLAY, "Overlay Mask"},
  {"Mask", VS_SCREEN, FS_MASK, "Overlay Inverse Mask"},
  {"Normal", VS_RAW_NORMAL, FS_NORMAL, "Normals"},
  {"CubeMap", VS_CUBE_REFLECTION, FS_CUBE_MAP, "CubeMap"},
  {"Test", VS_SCREEN, FS_WHITE, "postProcess Show"},
  {"Blur", VS_SCREEN, FS_BLUR, "blur"},
  {"LoadingRing", VS_TEXTURED, FS_LOADING_RING, "Loading"},
  {"LoadingBar", VS_TEXTURED, FS_LOADING_BAR, "Loading"},
  {"Skybox", VS_SKYBOX, FS_SKYBOX, "skybox"},
  {"ReflectiveDiffuse", VS_REFLECTIVE, FS_REFLECTIVE_DIFFUSE, "ReflectiveDiffuse"},
  {"ReflectiveTexture", VS_REFLECTIVE, FS_REFLECTIVE_TEXTURE, "ReflectiveTexture"},
  {"DOTDiff", VS_PHONG_UNTEXTURED, FS_DIFFUSE_COLOR, "DOT per vertex Diffuse"},
  {"DOT3", VS_PHONG_TEXTURED, FS_DOT3, "DOT per vertex Texture"},
  {"DOTDiffPerFragment", VS_PER_FRAGMENT, FS_DIFFUSE_PER_FRAGMENT, "DOT per fragment Diffuse"},
  {"DOT3PerFragment", VS_PER_FRAGMENT, FS_BLINN_PHONG, "DOT per fragment Texture"},
  {"DOT3Int", VS_PHONG_TEXTURED, FS_DOT3_INTERPOLATED, "DOT per vertex Texture Interpolated"},
  {"LightSpace", VS_LIGHT_SPACE, FS_BLACK, "LightSpace"},
  {"LightSpaceSkin", VS_LIGHT_SPACE_SKIN, FS_BLACK, "LightSpace"},
  {"ShadowCasting", VS_SHADOW_RECEIVING, FS_SHADOW_CASTING, "ShadowCast"},
  {"ShadowCastingDiffuse", VS_SHADOW_RECEIVING, FS_SHADOW_CASTING_DIFFUSE, "ShadowCastDiffuse"},
  {"ShadowCastingSkin", VS_SKINNING, FS_SHADOW_CASTING, "ShadowCastDiffuse"},
  {"Morph", VS_MORPH, FS_TEXTURE, "Morphing"},
  {"MorphDiffuse", VS_MORPH, FS_DIFFUSE_COLOR, "Morphing Diffuse"},
  {"MorphDot3", VS_MORPH, FS_BLINN_PHONG, "Morphing Dot3"},
  {"SkinningDiffuse", VS_SKINNING, FS_DIFFUSE_PER_FRAGMENT, "Skinning Diffuse"},
  {"Skinning", VS_SKINNING, FS_DOT3, "Skinning"},
  {"SkinningBasic", VS_SKINNING, FS_DIFFUSE, "SkinningBase"},
  {"SkinningBump", VS_SKINNING, FS_NORMAL_MAPPING, "Skinning"},
  {"Invert", VS_SCREEN, FS_INVERT, "Invert"},
  {"hdr", VS_SCREEN, FS_HDR, "HDR"},
  {"2DShadow", VS_TEXTURED, FS_2D_SHADOW, "Gradient for shadows"},
  {"Particle", VS_POINT_SPRITE, FS_PARTICLE, "Particle"},
  {"ShadowCastingSkinDiffuse", VS_SKINNING, FS_SHADOW_CASTING_DIFFUSE, "ShadowCastDiffuse"},
  {nullptr, nullptr, nullptr, nullptr},
};
