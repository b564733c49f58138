/*
 * Assembles the GLSL source of the built-in programs from shared pieces of text and returns each
 * program as a name with its vertex and fragment stages. Join puts the version line first and then
 * the pieces in the order given, which matters because GLSL wants a name declared before it is
 * used: blocks and structs, then functions, then main. Attribute locations, uniform names and the
 * in and out variables tie the pieces together, so renaming one means changing each piece that
 * shares it. Nothing is compiled here.
 */
#include "graphics/moprabuiltinprograms.h"

// Sections:
//   shared declarations (blocks, material, lighting functions)
//   vertex stages
//   fragment stages
//   the registration table

namespace MOPRA
{
namespace
{
//---- shared declarations

const char* const VERSION = "#version 330 core\n";

// std140: projection at 0, view at 64, viewposition at 128; 144 bytes.
const char* const CAMERA = R"(
layout(std140) uniform camera
{
  mat4 projection;
  mat4 view;
  vec3 viewposition;
};
)";

// std140, every member a vec4: 64 + 4 x 80 + 4 x 112 = 832 bytes.
const char* const LIGHTNING = R"(
struct DirLight { vec4 direction; vec4 ambient; vec4 diffuse; vec4 specular; };
struct PointLight { vec4 position; vec4 decay; vec4 ambient; vec4 diffuse; vec4 specular; };
struct SpotLight { vec4 position; vec4 direction; vec4 decay; vec4 cut; vec4 ambient; vec4 diffuse; vec4 specular; };
layout(std140) uniform lightning
{
  DirLight dirLight;
  PointLight pointLight[4];
  SpotLight spotLight[4];
};
)";

// Joined whole even where a stage reads one member. Members a program does not use may be dropped
// by the GLSL compiler, so looking up their location can give -1. A struct that holds samplers can
// only be a uniform, never a local variable.
const char* const MATERIAL = R"(
struct Material
{
  sampler2D diffuse;
  sampler2D specular;
  sampler2D normal;
  sampler2D opacity;
  sampler2D displacement;
  samplerCube environment;
  float shininess;
  float roughnessness;
  float metallicness;
  vec4 color;
  vec4 selectioncolor;
  float emissivefactor;
  sampler2D albedo;
  sampler2D metallic;
  sampler2D roughness;
  sampler2D ao;
  sampler2D emissive;
  float reflectivity;
  sampler2D lightmap;
  samplerCube irradiance;
  samplerCube prefilter;
  sampler2D brdf;
  sampler2D selection;
};
uniform Material material;
)";

// Has the same uniform name as MATERIAL but another type, so a program takes one or the other. The
// multi-material programs declare it in both stages, and the two declarations must agree, array
// size included, or the program does not link.
const char* const MATERIAL_ARRAY = R"(
struct MaterialElement
{
  sampler2D diffuse;
  mat4 matrix;
};
uniform MaterialElement material[32];
)";

// Samplers in arrays take constant indices only in GLSL 3.30: the element
// is chosen among the eight the program looks up.
std::string SelectElement(const char* function, const char* type, const char* body)
{
  std::string text = std::string(type) + " " + function + "(int id, vec2 uv)\n{\n";
  for (int i = 0; i < 8; i++)
  {
    std::string index = std::to_string(i);
    // A fresh copy for each element, because the marks are replaced in place.
    std::string line = body;
    size_t at;
    // Ends because the digits put in hold no mark. For i = 3, "material[#].diffuse" becomes
    // "material[3].diffuse".
    while ((at = line.find('#')) != std::string::npos)
      line.replace(at, 1, index);
    text += "  if (id == " + index + ") " + line + "\n";
  }
  // An id outside 0 to 7 matches no test and gets zeros: transparent black for a vec4, the
  // coordinates (0, 0) for a vec2. Without this line such an id would leave the result undefined.
  text += std::string("  return ") + type + "(0.0);\n}\n";
  return text;
}

std::string ElementDiffuse()
{
  return SelectElement("ElementDiffuse", "vec4", "return texture(material[#].diffuse, uv);");
}

// Meant for the vertex stages. The 1.0 in the fourth place lets the translation of the element's
// matrix shift the coordinates.
std::string ElementCoordinates()
{
  return SelectElement("ElementCoordinates", "vec2", "return (material[#].matrix * vec4(uv, 0.0, 1.0)).xy;");
}

// The spot-light cone; a cone without width is a hard edge, not a division
// by zero.
const char* const CONE = R"(
float Cone(SpotLight light, vec3 L)
{
  float theta = dot(L, normalize(-light.direction.xyz));
  return clamp((theta - light.cut.y) / max(light.cut.x - light.cut.y, 1e-6), 0.0, 1.0);
}
)";

// L, N and V must have unit length, with L and V pointing away from the surface. The ambient part
// is inside the sum, so a caller that scales the result by attenuation or cone dims it too. With
// dot(N, L) 0.5, diffuse 0.8, ambient 0.1 and a white surface, the part without highlight is 0.5.
const char* const PHONG = R"(
vec3 Phong(vec3 L, vec3 N, vec3 V, vec3 ambient, vec3 diffuse, vec3 specular, vec3 surface, vec3 shine, float power)
{
  float diff = max(dot(N, L), 0.0);
  float spec = pow(max(dot(V, reflect(-L, N)), 0.0), power);
  return (diffuse * diff + ambient) * surface + specular * spec * shine;
}
)";

// Every light of the block, exponent 32.
const char* const LIGHTING = R"(
vec3 Lighting(vec3 P, vec3 N, vec3 V, vec3 surface, vec3 shine)
{
  vec3 L = normalize(-dirLight.direction.xyz);
  vec3 result = Phong(L, N, V, dirLight.ambient.rgb, dirLight.diffuse.rgb, dirLight.specular.rgb, surface, shine, 32.0);
  for (int i = 0; i < 4; i++)
  {
    PointLight light = pointLight[i];
    float d = length(light.position.xyz - P);
    vec3 Lp = normalize(light.position.xyz - P);
    float attenuation = max(light.decay.x + light.decay.y * d + light.decay.z * d * d, 0.000001);
    result += Phong(Lp, N, V, light.ambient.rgb, light.diffuse.rgb, light.specular.rgb, surface, shine, 32.0) / attenuation;
  }
  for (int j = 0; j < 4; j++)
  {
    SpotLight light = spotLight[j];
    float d = length(light.position.xyz - P);
    vec3 Ls = normalize(light.position.xyz - P);
    float attenuation = max((light.decay.z * d + light.decay.y) * d + light.decay.x, 0.000001);
    result += Phong(Ls, N, V, light.ambient.rgb, light.diffuse.rgb, light.specular.rgb, surface, shine, 32.0)
              / attenuation * Cone(light, Ls);
  }
  return result;
}
)";

//---- vertex stages

const char* const CAMERA_MODEL_VS = R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 model;
void main()
{
  gl_Position = projection * view * model * vec4(aPosition, 1.0);
}
)";

// Takes the view and projection from the camera block, so CAMERA must come before it.
const char* const VERTEX_COLOR_VS = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 7) in vec4 aColor;
uniform mat4 model;
out vec4 vColor;
void main()
{
  vColor = aColor;
  gl_Position = projection * view * model * vec4(aPosition, 1.0);
}
)";

// Position, normal and coordinates in; world position, normal and
// coordinates out.
const char* const SURFACE_IN = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 4) in vec2 aTextureCoordinates;
)";

// World fills vWorld and vNormal, but vUV is left to each main, since the stages derive it
// differently.
const char* const WORLD_OUT = R"(
uniform mat4 model;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUV;
)";

// Sets vWorld and vNormal on the way and returns the position for main to project. The inverse
// transpose keeps normals at right angles to a surface scaled unevenly: under scale (2, 1, 1) the
// normal (1, 1, 0) becomes (0.5, 1, 0). Its length changes, so fragment stages must normalize.
const char* const WORLD = R"(
vec4 World()
{
  vWorld = (model * vec4(aPosition, 1.0)).xyz;
  vNormal = mat3(transpose(inverse(model))) * aNormal;
  return vec4(vWorld, 1.0);
}
)";

// The stages that take the camera from plain uniforms, not the block.
const char* const PLAIN_CAMERA = R"(
uniform mat4 view;
uniform mat4 projection;
out vec2 vLightmap;
)";

// Gets view, projection and vLightmap from PLAIN_CAMERA. CAMERA cannot be joined as well, since
// its block has no instance name and would declare view and projection a second time. Only the
// first set of coordinates goes through texturematrix; the lightmap's are passed on as they are.
const char* const TEXTURED_VS = R"(
layout(location = 8) in vec2 lightmap;
uniform mat4 texturematrix;
void main()
{
  vUV = (texturematrix * vec4(aTextureCoordinates, 0.0, 1.0)).xy;
  vLightmap = lightmap;
  gl_Position = projection * view * World();
}
)";

// The id arrives as a float attribute and int() drops any fraction. It goes out flat because GLSL
// does not interpolate integers, and the fragment stage must declare it flat too.
const char* const MULTI_MATERIAL_VS = R"(
layout(location = 8) in vec2 lightmap;
layout(location = 9) in float aMaterialId;
flat out int vMaterialId;
void main()
{
  vMaterialId = int(aMaterialId);
  vUV = ElementCoordinates(vMaterialId, aTextureCoordinates);
  vLightmap = lightmap;
  gl_Position = projection * view * World();
}
)";

// The position is already in clip space, -1 to 1 across the target, so no camera or model matrix
// is needed.
const char* const SCREEN_VS = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 4) in vec2 aTextureCoordinates;
out vec2 vUV;
void main()
{
  vUV = aTextureCoordinates;
  gl_Position = vec4(aPosition.xy, 0.0, 1.0);
}
)";

// Framebuffer textures have v = 0 at the bottom, the screen plane at the
// top: post-process stages turn v over.
const char* const POSTPROCESS_VS = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 4) in vec2 aTextureCoordinates;
out vec2 vUV;
void main()
{
  vUV = vec2(aTextureCoordinates.x, 1.0 - aTextureCoordinates.y);
  gl_Position = vec4(aPosition.xy, 0.0, 1.0);
}
)";

// Bone indices come from model files: any value lands in the palette. The
// weighted bone matrix takes the mesh to the world (there is no model
// matrix): the normal turns by its normal matrix alone.
const char* const SKINNED_COMMON = R"(
layout(location = 5) in vec4 a_boneIndices;
layout(location = 6) in vec4 a_boneWeights;
uniform mat4 boneMatrices[64];
out vec3 vWorld;
out vec3 vNormal;
int Bone(float index)
{
  return clamp(int(index), 0, 63);
}
vec4 Skin()
{
  ivec4 b = ivec4(Bone(a_boneIndices.x), Bone(a_boneIndices.y), Bone(a_boneIndices.z), Bone(a_boneIndices.w));
  mat4 M = boneMatrices[b.x] * a_boneWeights.x + boneMatrices[b.y] * a_boneWeights.y
         + boneMatrices[b.z] * a_boneWeights.z + boneMatrices[b.w] * a_boneWeights.w;
  mat3 R = transpose(inverse(mat3(M)));
  vec4 world = M * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  vNormal = R * aNormal;
  return world;
}
)";

// Skin gives the world position and fills vWorld and vNormal. The four weights should add up to 1:
// with ordinary bone matrices a sum of 0.5 halves vWorld and so spoils the lighting, while the
// place on screen stays right because w is halved as well.
const char* const SKINNED_VS = R"(
out vec2 vUV;
void main()
{
  vUV = aTextureCoordinates;
  gl_Position = projection * view * Skin();
}
)";

// Pairs with the same fragment stage as MULTI_MATERIAL_VS, so vUV and vMaterialId must keep the
// names and types used there.
const char* const SKINNED_MULTI_MATERIAL_VS = R"(
layout(location = 9) in float aMaterialId;
out vec2 vUV;
flat out int vMaterialId;
void main()
{
  vMaterialId = int(aMaterialId);
  vUV = ElementCoordinates(vMaterialId, aTextureCoordinates);
  gl_Position = projection * view * Skin();
}
)";

// Unlike TEXTURED_VS it reads the camera block and applies no texture matrix.
const char* const LIT_VS = R"(
void main()
{
  vUV = aTextureCoordinates;
  gl_Position = projection * view * World();
}
)";

// The map's normal is a normal of the model: it turns by the normal matrix,
// which the draw sends once.
const char* const PBR_VS = R"(
layout(location = 2) in vec3 aBinormal;
layout(location = 3) in vec3 aTangent;
uniform mat4 transposeinversemodel;
out mat3 vTBN;
void main()
{
  mat3 normalMatrix = mat3(transposeinversemodel);
  vWorld = (model * vec4(aPosition, 1.0)).xyz;
  vNormal = normalMatrix * aNormal;
  vTBN = normalMatrix * mat3(aTangent, aBinormal, aNormal);
  vUV = aTextureCoordinates;
  gl_Position = projection * view * vec4(vWorld, 1.0);
}
)";

// The position is already in clip space. Each corner is taken back to the world at depths 0 and 1,
// two points on one view ray, and the fragment stage finds where that ray meets the ground. The
// first need not lie on the near plane, as any two points fix the line. The division by w is
// needed because an inverse projection gives homogeneous points.
const char* const GRID_VS = R"(
layout(location = 0) in vec3 aPosition;
out vec3 nearPoint;
out vec3 farPoint;
out mat4 fragView;
out mat4 fragProjection;
vec3 Unproject(float x, float y, float z)
{
  vec4 point = inverse(view) * inverse(projection) * vec4(x, y, z, 1.0);
  return point.xyz / point.w;
}
void main()
{
  nearPoint = Unproject(aPosition.x, aPosition.y, 0.0);
  farPoint = Unproject(aPosition.x, aPosition.y, 1.0);
  fragView = view;
  fragProjection = projection;
  gl_Position = vec4(aPosition, 1.0);
}
)";

// The mesh keeps the binormal dP/dv at location 2 and the tangent dP/du at
// location 3. The map's normal is a normal of the model: the frame turns by
// the normal matrix as it is, and the light is worked out in world space.
const char* const TANGENT_SPACE_VS = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec3 aBitangent;
layout(location = 3) in vec3 aTangent;
layout(location = 4) in vec2 aTextureCoordinates;
uniform mat4 model;
out vec3 vWorld;
out vec2 vUV;
out mat3 vTBN;
void main()
{
  vWorld = (model * vec4(aPosition, 1.0)).xyz;
  vUV = aTextureCoordinates;
  vTBN = transpose(inverse(mat3(model))) * mat3(aTangent, aBitangent, aNormal);
  gl_Position = projection * view * vec4(vWorld, 1.0);
}
)";

//---- fragment stages

const char* const OUT = "out vec4 FragColor;\n";

// Reads no uniform, so it is joined without MATERIAL.
const char* const BASIC_FS = "void main() { FragColor = vec4(1.0); }\n";
const char* const SELECT_FS = "void main() { FragColor = material.selectioncolor; }\n";
const char* const DIFFUSE_FS = "void main() { FragColor = material.color; }\n";
const char* const VERTEX_COLOR_FS = "in vec4 vColor;\nvoid main() { FragColor = vColor; }\n";

// A discarded fragment writes neither colour nor depth, so what lies behind a hole shows whatever
// the drawing order. Alpha 0.2 itself is kept.
const char* const TEXTURE_FS = R"(
in vec2 vUV;
void main()
{
  vec4 color = texture(material.diffuse, vUV);
  if (color.a < 0.2)
    discard;
  FragColor = color;
}
)";

// Serves the plain and the skinned multi-material programs alike.
const char* const MULTI_MATERIAL_FS = R"(
in vec2 vUV;
flat in int vMaterialId;
void main()
{
  FragColor = ElementDiffuse(vMaterialId, vUV);
}
)";

// Only the red channel of the lightmap counts, as a brightness: 0.5 there halves the colour. Alpha
// stays that of the diffuse texture.
const char* const TEXTURE_LIGHTMAP_FS = R"(
in vec2 vUV;
in vec2 vLightmap;
void main()
{
  vec4 d = texture(material.diffuse, vUV);
  vec4 l = texture(material.lightmap, vLightmap);
  FragColor = vec4(d.rgb * l.r, d.a);
}
)";

// The negated v turns the picture over and leans on a repeating texture: v 0.25 reads at -0.25,
// which wraps to 0.75. A clamped texture would show only its edge row. A fade of 0 gives opaque
// black, not transparency, since alpha stays 1.
const char* const INTRO_FS = R"(
in vec2 vUV;
uniform float fade;
void main()
{
  FragColor = vec4(texture(material.diffuse, vec2(vUV.x, -vUV.y)).rgb * fade, 1.0);
}
)";

// Alpha is forced to 1, so whatever alpha the source texture holds does not reach the target.
const char* const OFFSCREEN_FS = R"(
in vec2 vUV;
void main()
{
  FragColor = vec4(texture(material.diffuse, vUV).rgb, 1.0);
}
)";

// The material colour is added to the texture, not multiplied: black leaves the texture as it is,
// and 0.5 on top of 0.5 gives 1. Both directions are normalized again because interpolation across
// a triangle shortens them. The skinned and the rigid lit programs share this stage, so their
// vertex stages must write the same three outputs.
const char* const LIGHT_FS = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUV;
void main()
{
  vec3 N = normalize(vNormal);
  vec3 V = normalize(viewposition - vWorld);
  vec3 surface = texture(material.diffuse, vUV).rgb + material.color.rgb;
  vec3 shine = texture(material.specular, vUV).rgb;
  FragColor = vec4(Lighting(vWorld, N, V, surface, shine), 1.0);
}
)";

// Writes the texture's alpha unchanged and discards nothing, unlike TEXTURE_FS.
const char* const SKIN_TEXTURE_FS = R"(
in vec2 vUV;
void main()
{
  FragColor = texture(material.diffuse, vUV);
}
)";

// Metallic and roughness shading. Albedo is raised to 2.2 to make it linear, and the result is
// written linear and may exceed 1. F0 runs from 0.04 for non-metals to the albedo for metals:
// albedo 0.8 at metallic 0.5 gives 0.42. kD falls to zero at metallic 1, leaving reflection alone.
// Point and spot lights fade with the squared distance, not with their decay values, while the
// directional light's diffuse colour scales the environment part. The small 0.001 terms keep the
// denominators above zero at grazing angles.
const char* const PBR_FS = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUV;
in mat3 vTBN;
const float PI = 3.14159265359;
float Distribution(vec3 N, vec3 H, float roughness)
{
  float a = roughness * roughness;
  float a2 = a * a;
  float NdotH = max(dot(N, H), 0.0);
  float d = PI * (NdotH * NdotH * (a2 - 1.0) + 1.0) * (NdotH * NdotH * (a2 - 1.0) + 1.0);
  return a2 / max(d, 0.001);
}
float SchlickGGX(float NdotX, float roughness)
{
  float k = (roughness + 1.0) * (roughness + 1.0) / 8.0;
  return NdotX / (NdotX * (1.0 - k) + k);
}
float Geometry(vec3 N, vec3 V, vec3 L, float roughness)
{
  return SchlickGGX(max(dot(N, V), 0.0), roughness) * SchlickGGX(max(dot(N, L), 0.0), roughness);
}
vec3 Fresnel(float cosTheta, vec3 F0)
{
  return F0 + (1.0 - F0) * pow(clamp(1.0 - cosTheta, 0.0, 1.0), 5.0);
}
vec3 FresnelRoughness(float cosTheta, vec3 F0, float roughness)
{
  return F0 + (max(vec3(1.0 - roughness), F0) - F0) * pow(clamp(1.0 - cosTheta, 0.0, 1.0), 5.0);
}
vec3 Radiance(vec3 P, vec3 N, vec3 V, vec3 lightPosition, vec3 lightColor, vec3 albedo, float metallic,
              float roughness, vec3 F0)
{
  vec3 L = normalize(lightPosition - P);
  vec3 H = normalize(V + L);
  float d = length(lightPosition - P);
  vec3 radiance = lightColor / (d * d);
  float NDF = Distribution(N, H, roughness);
  float G = Geometry(N, V, L, roughness);
  vec3 F = Fresnel(clamp(dot(H, V), 0.0, 1.0), F0);
  vec3 specular = NDF * G * F / (4.0 * max(dot(N, V), 0.0) * max(dot(N, L), 0.0) + 0.001);
  vec3 kD = (vec3(1.0) - F) * (1.0 - metallic);
  return (kD * albedo / PI + specular) * max(dot(N, L), 0.0) * radiance;
}
void main()
{
  vec3 albedo = pow(texture(material.albedo, vUV).rgb, vec3(2.2));
  vec3 emissive = texture(material.emissive, vUV).rgb;
  float metallic = texture(material.metallic, vUV).r;
  float roughness = texture(material.roughness, vUV).r;
  float ao = texture(material.ao, vUV).r;
  float opacity = texture(material.opacity, vUV).r;
  vec3 N = normalize(vTBN * (2.0 * texture(material.normal, vUV).rgb - 1.0));
  vec3 V = normalize(viewposition - vWorld);
  vec3 R = reflect(-V, N);
  vec3 F0 = mix(vec3(0.04), albedo, metallic);
  vec3 Lo = vec3(0.0);
  for (int i = 0; i < 4; i++)
    Lo += Radiance(vWorld, N, V, pointLight[i].position.xyz, pointLight[i].diffuse.rgb, albedo, metallic, roughness, F0);
  for (int j = 0; j < 4; j++)
  {
    vec3 L = normalize(spotLight[j].position.xyz - vWorld);
    Lo += Radiance(vWorld, N, V, spotLight[j].position.xyz, spotLight[j].diffuse.rgb, albedo, metallic, roughness, F0)
          * Cone(spotLight[j], L);
  }
  float NdotV = max(dot(N, V), 0.0);
  vec3 F = FresnelRoughness(NdotV, F0, roughness);
  vec3 kD = (vec3(1.0) - F) * (1.0 - metallic);
  vec3 diffuse = texture(material.irradiance, N).rgb * albedo;
  // Levels 0 to 4 hold roughness 0 to 1.
  vec3 prefiltered = textureLod(material.prefilter, R, roughness * 4.0).rgb;
  vec2 brdf = texture(material.brdf, vec2(NdotV, roughness)).rg;
  vec3 ambient = dirLight.diffuse.rgb * (kD * diffuse + prefiltered * (F * brdf.x + brdf.y)) * ao;
  FragColor = vec4(ambient + emissive + Lo, opacity);
}
)";

// Compares the selection mask here with six neighbours, outlinewidth pixels away. Inside an even
// area the differences are 0 and the scene shows; where the mask is 1 here and 0 at a neighbour,
// delta is 1 and the selection colour shows, so the line falls on the inner side of the edge.
// Coordinates come from gl_FragCoord, so iResolution must be the size of the target in pixels.
const char* const OUTLINE_FS = R"(
uniform vec2 iResolution;
uniform float outlinewidth;
float Mask(vec2 p)
{
  vec3 s = texture(material.selection, p).rgb;
  return s.r + s.g + s.b;
}
void main()
{
  vec2 f = gl_FragCoord.xy / iResolution;
  float w = outlinewidth / iResolution.x;
  float h = outlinewidth / iResolution.y;
  float s = Mask(f);
  float delta = 0.0;
  delta = max(delta, s - Mask(f + vec2(w, 0.0)));
  delta = max(delta, s - Mask(f + vec2(w, h)));
  delta = max(delta, s - Mask(f + vec2(-w, -h)));
  delta = max(delta, s - Mask(f + vec2(w, -h)));
  delta = max(delta, s - Mask(f + vec2(-w, h)));
  delta = max(delta, s - Mask(f + vec2(0.0, h)));
  FragColor = mix(texture(material.diffuse, f), texture(material.selection, f), delta);
}
)";

// The ground plane y = 0 under the view ray of the fragment.
const char* const GROUND = R"(
in vec3 nearPoint;
in vec3 farPoint;
in mat4 fragView;
in mat4 fragProjection;
vec3 GroundPoint(out float t)
{
  t = -nearPoint.y / (farPoint.y - nearPoint.y);
  return nearPoint + t * (farPoint - nearPoint);
}
float Depth(vec3 g)
{
  vec4 clip = projection * view * vec4(g, 1.0);
  return 0.5 + 0.5 * clip.z / clip.w;
}
// The distance of g in front of the eye over the camera's far distance.
float LinearDepth(vec3 g)
{
  vec4 far = inverse(fragProjection) * vec4(0.0, 0.0, 1.0, 1.0);
  return (fragView * vec4(g, 1.0)).z / (far.z / far.w);
}
)";

// The scale s is lines per unit: 0.1 puts a line every 10 units. The fract expression is the
// distance to the nearest whole number, 0 at 3.0 and 0.25 at 3.25, and dividing by fwidth turns it
// into pixels, so lines keep their width at any distance. Blue marks x = 0 and red z = 0. A
// negative t means the ground lies behind the ray's start. Depth is written by hand because the
// drawn plane's own depth is not the ground's. The fade drops fragments beyond 0.4 of the far
// distance.
const char* const GRID_FS = R"(
uniform vec2 grid_config;
vec4 Grid(vec3 g, float s)
{
  vec2 c = g.xz * s;
  vec2 d = fwidth(c);
  vec2 lines = abs(fract(c - 0.5) - 0.5) / d;
  vec4 color = vec4(0.2, 0.2, 0.2, 1.0 - min(min(lines.x, lines.y), 1.0));
  if (abs(g.x) < 0.1 * min(d.x, 1.0))
    color.b = 1.0;
  if (abs(g.z) < 0.1 * min(d.y, 1.0))
    color.r = 1.0;
  return color;
}
void main()
{
  float t;
  vec3 g = GroundPoint(t);
  if (t < 0.0)
    discard;
  gl_FragDepth = Depth(g);
  float fade = max(0.0, 0.5 - LinearDepth(g));
  if (fade < 0.1)
    discard;
  FragColor = (Grid(g, grid_config.x) + Grid(g, grid_config.y)) * fade;
}
)";

const char* const INFINITE_PLANE_FS = R"(
void main()
{
  float t;
  vec3 g = GroundPoint(t);
  if (t < 0.0)
    discard;
  gl_FragDepth = Depth(g);
  float fade = exp(-2.0 * LinearDepth(g));
  if (fade < 0.1)
    discard;
  FragColor = vec4(texture(material.diffuse, fract(g.xz * 0.01)).rgb * fade, 1.0);
}
)";

// Lit by the first point light alone, with the exponent from material.shininess. The map stores -1
// to 1 as 0 to 1: (0.5, 0.5, 1) decodes to (0, 0, 1), which picks the third column of vTBN, the
// vertex normal. The floor under the attenuation prevents a division by zero when all decay values
// are 0.
const char* const NORMAL_MAPPING_FS = R"(
in vec3 vWorld;
in vec2 vUV;
in mat3 vTBN;
void main()
{
  vec3 n = normalize(vTBN * (texture(material.normal, vUV).rgb * 2.0 - 1.0));
  vec3 V = normalize(viewposition - vWorld);
  PointLight light = pointLight[0];
  float d = length(light.position.xyz - vWorld);
  vec3 L = normalize(light.position.xyz - vWorld);
  float attenuation = max(light.decay.x + light.decay.y * d + light.decay.z * d * d, 0.000001);
  vec3 result = Phong(L, n, V, light.ambient.rgb, light.diffuse.rgb, light.specular.rgb,
                      texture(material.diffuse, vUV).rgb, texture(material.specular, vUV).rgb,
                      material.shininess) / attenuation;
  FragColor = vec4(result, 1.0);
}
)";

//---- the registration table

std::string Join(std::initializer_list<std::string> parts)
{
  // GLSL allows only blanks and comments before #version, so this comes first and no piece may
  // carry one of its own.
  std::string text = VERSION;
  for (const std::string& part : parts)
    text += part;
  return text;
}
} // namespace

// A complete stage that gives its fragment stage a single input, vec2 vUV.
std::string BUILTINPROGRAMS::PostProcessVertexStage()
{
  return Join({POSTPROCESS_VS});
}

// Only the beginning of a fragment stage: the version, the material uniform and the FragColor
// output. The text put after it must add its inputs and main, and must not declare these again.
std::string BUILTINPROGRAMS::FragmentHeader()
{
  return Join({MATERIAL, OUT});
}

// Builds the whole table anew on each call. Stages used by several programs are joined once and
// copied into their entries.
std::vector<BUILTINPROGRAMS::REGISTRATION> BUILTINPROGRAMS::GetRegistrations()
{
  const std::string cameraModel = Join({CAMERA, CAMERA_MODEL_VS});
  // WORLD assigns the outputs WORLD_OUT declares, so it must follow it.
  const std::string textured = Join({SURFACE_IN, WORLD_OUT, WORLD, PLAIN_CAMERA, TEXTURED_VS});
  const std::string screen = Join({SCREEN_VS});
  // SKINNED_COMMON reads aPosition and aNormal, so SURFACE_IN has to precede it.
  const std::string skinned = Join({CAMERA, SURFACE_IN, SKINNED_COMMON, SKINNED_VS});
  const std::string grid = Join({CAMERA, GRID_VS});
  // CAMERA is here for viewposition. LIGHTNING must come before CONE, which takes a SpotLight, and
  // both CONE and PHONG before LIGHTING, which calls them.
  const std::string lightFragment = Join({CAMERA, LIGHTNING, MATERIAL, OUT, CONE, PHONG, LIGHTING, LIGHT_FS});
  const std::string offscreen = Join({MATERIAL, OUT, OFFSCREEN_FS});
  const std::string postProcess = PostProcessVertexStage();
  return {
    {"basic", cameraModel, Join({OUT, BASIC_FS})},
    {"select", cameraModel, Join({MATERIAL, OUT, SELECT_FS})},
    {"diffuse", cameraModel, Join({MATERIAL, OUT, DIFFUSE_FS})},
    {"vertexcolor", Join({CAMERA, VERTEX_COLOR_VS}), Join({OUT, VERTEX_COLOR_FS})},
    {"texture", textured, Join({MATERIAL, OUT, TEXTURE_FS})},
    {"multimaterial",
     Join({SURFACE_IN, WORLD_OUT, WORLD, PLAIN_CAMERA, MATERIAL_ARRAY, ElementCoordinates(), MULTI_MATERIAL_VS}),
     Join({MATERIAL_ARRAY, OUT, ElementDiffuse(), MULTI_MATERIAL_FS})},
    {"texturelm", textured, Join({MATERIAL, OUT, TEXTURE_LIGHTMAP_FS})},
    {"intro", screen, Join({MATERIAL, OUT, INTRO_FS})},
    {"offscreen", postProcess, offscreen},
    {"offscreen", postProcess, offscreen},
    {"skin", skinned, lightFragment},
    {"skintexture", skinned, Join({MATERIAL, OUT, SKIN_TEXTURE_FS})},
    {"skin_mm",
     Join({CAMERA, MATERIAL_ARRAY, ElementCoordinates(), SURFACE_IN, SKINNED_COMMON, SKINNED_MULTI_MATERIAL_VS}),
     Join({MATERIAL_ARRAY, OUT, ElementDiffuse(), MULTI_MATERIAL_FS})},
    {"light", Join({CAMERA, SURFACE_IN, WORLD_OUT, WORLD, LIT_VS}), lightFragment},
    {"pbr", Join({CAMERA, SURFACE_IN, WORLD_OUT, PBR_VS}), Join({CAMERA, LIGHTNING, MATERIAL, OUT, CONE, PBR_FS})},
    {"outline", screen, Join({MATERIAL, OUT, OUTLINE_FS})},
    {"grid", grid, Join({CAMERA, OUT, GROUND, GRID_FS})},
    {"infiniteplane", grid, Join({CAMERA, MATERIAL, OUT, GROUND, INFINITE_PLANE_FS})},
    {"normalmapping", Join({CAMERA, TANGENT_SPACE_VS}),
     Join({CAMERA, LIGHTNING, MATERIAL, OUT, PHONG, NORMAL_MAPPING_FS})},
  };
}
} // namespace MOPRA
