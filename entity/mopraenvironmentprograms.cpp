/*
 * Supplies the programs that turn an equirectangular picture into a cube map and derive the
 * image-based-lighting textures from it. The first pass fills the cube that the irradiance and
 * prefilter passes then sample; the brdf pass reads no texture and can run at any time. A request
 * by name finds a table row, joins its pieces into a vertex and a fragment text and leaves finding
 * or creating the program to FRAMEBUFFERPROGRAMS.
 */
#include "entity/mopraenvironmentprograms.h"

#include "entity/mopraframebufferprograms.h"

namespace MOPRA
{
namespace
{
const char* const VERSION = "#version 330 core\n";

// The untransformed position serves as the direction from the cube's centre, so the cube must be
// centred on the origin and the view should only rotate. Its length varies over a face, hence the
// normalize in the fragment stages.
const char* const CUBE_VS = R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 projection;
uniform mat4 view;
out vec3 vWorld;
void main()
{
  vWorld = aPosition;
  gl_Position = projection * view * vec4(aPosition, 1.0);
}
)";

const char* const QUAD_VS = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aTextureCoordinates;
out vec2 vUV;
void main()
{
  vUV = aTextureCoordinates;
  gl_Position = vec4(aPosition, 1.0);
}
)";

// The factors are about 1/(2 pi) and 1/pi, which bring both angles into 0..1 after the + 0.5. For
// v = (0, 0, 1), atan gives pi/2 and asin 0, so uv is about (0.75, 0.5).
const char* const EQUIRECTANGULAR_FS = R"(
in vec3 vWorld;
out vec4 FragColor;
uniform sampler2D equirectangularMap;
void main()
{
  vec3 v = normalize(-vWorld);
  vec2 uv = vec2(atan(v.z, v.x), asin(v.y)) * vec2(0.1591, 0.3183) + 0.5;
  FragColor = vec4(texture(equirectangularMap, uv).rgb, 1.0);
}
)";

// cos(theta) weights the light by its angle of arrival, and sin(theta) makes up for samples
// crowding near the pole. Their product averages 1/pi over the hemisphere, so the factor PI lets a
// uniform sky of 1 come out as about 1.
const char* const IRRADIANCE_FS = R"(
in vec3 vWorld;
out vec4 FragColor;
uniform samplerCube environmentMap;
const float PI = 3.14159265359;
void main()
{
  // Texel direction d holds the light from the sky's direction -d, as the
  // cube made from the picture and the prefiltered cube do.
  vec3 N = normalize(-vWorld);
  vec3 up = vec3(0.0, 1.0, 0.0);
  vec3 right = normalize(cross(up, N));
  up = normalize(cross(N, right));
  vec3 sum = vec3(0.0);
  float count = 0.0;
  for (float phi = 0.0; phi < 2.0 * PI; phi += 0.025)
  {
    for (float theta = 0.0; theta < 0.5 * PI; theta += 0.025)
    {
      vec3 t = vec3(sin(theta) * cos(phi), sin(theta) * sin(phi), cos(theta));
      vec3 direction = t.x * right + t.y * up + t.z * N;
      sum += texture(environmentMap, direction).rgb * cos(theta) * sin(theta);
      count++;
    }
  }
  FragColor = vec4(PI * sum / count, 1.0);
}
)";

// Hammersley points and GGX importance sampling, shared by two passes.
const char* const GGX = R"(
const float PI = 3.14159265359;
float RadicalInverse(uint bits)
{
  bits = (bits << 16u) | (bits >> 16u);
  bits = ((bits & 0x55555555u) << 1u) | ((bits & 0xAAAAAAAAu) >> 1u);
  bits = ((bits & 0x33333333u) << 2u) | ((bits & 0xCCCCCCCCu) >> 2u);
  bits = ((bits & 0x0F0F0F0Fu) << 4u) | ((bits & 0xF0F0F0F0u) >> 4u);
  bits = ((bits & 0x00FF00FFu) << 8u) | ((bits & 0xFF00FF00u) >> 8u);
  return float(bits) * 2.3283064365386963e-10;
}
vec2 Hammersley(uint i, uint n) { return vec2(float(i) / float(n), RadicalInverse(i)); }
vec3 ImportanceSampleGGX(vec2 xi, vec3 N, float roughness)
{
  float a = roughness * roughness;
  float phi = 2.0 * PI * xi.x;
  float cosTheta = sqrt((1.0 - xi.y) / (1.0 + (a * a - 1.0) * xi.y));
  float sinTheta = sqrt(1.0 - cosTheta * cosTheta);
  vec3 H = vec3(cos(phi) * sinTheta, sin(phi) * sinTheta, cosTheta);
  vec3 up = abs(N.z) < 0.999 ? vec3(0.0, 0.0, 1.0) : vec3(1.0, 0.0, 0.0);
  vec3 tangent = normalize(cross(up, N));
  vec3 bitangent = cross(N, tangent);
  return normalize(tangent * H.x + bitangent * H.y + N * H.z);
}
)";

// The view is taken to lie along the normal. Unlikely samples stand for a wider solid angle and
// read a coarser mip, so the source needs a mip chain: four texels' worth gives 0.5 * log2(4) =
// level 1. The 512 is the source's face size and must follow it. Sample 0 has H = L = N, which
// keeps weight above zero.
const char* const PREFILTER_FS = R"(
in vec3 vWorld;
out vec4 FragColor;
uniform samplerCube environmentMap;
uniform float roughness;
float DistributionGGX(float NdotH, float r)
{
  float a = r * r;
  float a2 = a * a;
  float d = NdotH * NdotH * (a2 - 1.0) + 1.0;
  return a2 / (PI * d * d);
}
void main()
{
  vec3 N = normalize(-vWorld);
  vec3 V = N;
  const uint COUNT = 1024u;
  vec3 sum = vec3(0.0);
  float weight = 0.0;
  for (uint i = 0u; i < COUNT; i++)
  {
    vec3 H = ImportanceSampleGGX(Hammersley(i, COUNT), N, roughness);
    vec3 L = normalize(2.0 * dot(V, H) * H - V);
    float NdotL = max(dot(N, L), 0.0);
    if (NdotL > 0.0)
    {
      float NdotH = max(dot(N, H), 0.0);
      float HdotV = max(dot(H, V), 0.0);
      float pdf = DistributionGGX(NdotH, roughness) * NdotH / (4.0 * HdotV) + 0.0001;
      float saTexel = 4.0 * PI / (6.0 * 512.0 * 512.0);
      float saSample = 1.0 / (float(COUNT) * pdf + 0.0001);
      float lod = roughness == 0.0 ? 0.0 : 0.5 * log2(saSample / saTexel);
      sum += textureLod(environmentMap, L, lod).rgb * NdotL;
      weight += NdotL;
    }
  }
  FragColor = vec4(sum / weight, 1.0);
}
)";

// Tabulates over NdotV (u) and roughness (v) the scale A and bias B with which a material's base
// reflectance F0 becomes F0 * A + B. The target needs two channels. Rejected samples still count
// in the division by COUNT.
const char* const BRDF_FS = R"(
in vec2 vUV;
out vec2 FragColor;
float GeometrySchlickGGX(float NdotV, float r)
{
  float k = (r * r) / 2.0;
  return NdotV / (NdotV * (1.0 - k) + k);
}
void main()
{
  float NdotV = vUV.x;
  float r = vUV.y;
  vec3 V = vec3(sqrt(1.0 - NdotV * NdotV), 0.0, NdotV);
  vec3 N = vec3(0.0, 0.0, 1.0);
  float A = 0.0;
  float B = 0.0;
  const uint COUNT = 1024u;
  for (uint i = 0u; i < COUNT; i++)
  {
    vec3 H = ImportanceSampleGGX(Hammersley(i, COUNT), N, r);
    vec3 L = normalize(2.0 * dot(V, H) * H - V);
    float NdotL = max(L.z, 0.0);
    float NdotH = max(H.z, 0.0);
    float VdotH = max(dot(V, H), 0.0);
    if (NdotL > 0.0)
    {
      float G = GeometrySchlickGGX(NdotV, r) * GeometrySchlickGGX(NdotL, r);
      float visibility = G * VdotH / (NdotH * NdotV);
      float Fc = pow(1.0 - VdotH, 5.0);
      A += (1.0 - Fc) * visibility;
      B += Fc * visibility;
    }
  }
  FragColor = vec2(A, B) / float(COUNT);
}
)";

// The text is joined as version, shared, fragment: GLSL needs functions declared before their use.
struct SOURCE
{
  const char* name;
  const char* vertex;
  const char* shared;
  const char* fragment;
};

// A pass without shared code has "" and not null, since the field is appended to a std::string.
// IRRADIANCE_FS declares its own PI, so giving it GGX would define PI twice.
const SOURCE SOURCES[] = {
  {"equirectangulartocubemap", CUBE_VS, "", EQUIRECTANGULAR_FS},
  {"irradiance_convolution", CUBE_VS, "", IRRADIANCE_FS},
  {"prefilter", CUBE_VS, GGX, PREFILTER_FS},
  {"brdf", QUAD_VS, GGX, BRDF_FS},
};
} // namespace

// The match is exact. Both texts are put together on each successful lookup, even when the program
// already exists, so callers in a hot path do better to keep the pointer.
PROGRAM* ENVIRONMENTPROGRAMS::Get(const std::string& name)
{
  for (const SOURCE& source : SOURCES)
    if (name == source.name)
      return FRAMEBUFFERPROGRAMS::GetOrCreate(name, std::string(VERSION) + source.vertex,
                                              std::string(VERSION) + source.shared + source.fragment);
  return nullptr;
}
} // namespace MOPRA
