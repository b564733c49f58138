/*
 * Holds the GLSL texts of the post-process programs and builds each program when it is first asked
 * for. Get finds the name in a table and joins the common fragment header, an optional prefix of
 * shared functions and the body. GetOrCreate then returns the library's program if it already has
 * sources, or creates it from those texts.
 */
#include "entity/mopraframebufferprograms.h"

#include "graphics/moprabuiltinprograms.h"
#include "graphics/mopraprogram.h"
#include "graphics/mopraprogramlibrary.h"

namespace MOPRA
{
namespace
{
// Maps brightness from 0 upwards into 0 to 1, then applies the gamma. With exposure 1 and gamma
// 2.2, a channel of 1.0 becomes 1 - exp(-1) = 0.632 and then about 0.81. Both uniforms must be
// set, as gamma is a divisor.
const char* const TONE_MAP = R"(
uniform float exposure;
uniform float gamma;
vec4 ToneMap(vec3 c)
{
  vec3 r = vec3(1.0) - exp(-c * exposure);
  return vec4(pow(r, vec3(1.0 / gamma)), 1.0);
}
)";

const char* const HDR_FS = R"(
in vec2 vUV;
void main() { FragColor = ToneMap(texture(material.diffuse, vUV).rgb); }
)";

// The two pictures are added before tone mapping, so a bright sum is compressed instead of
// clipped.
const char* const COMPOSE_FS = R"(
in vec2 vUV;
void main()
{
  FragColor = ToneMap(texture(material.diffuse, vUV).rgb + texture(material.specular, vUV).rgb);
}
)";

// Keeps a colour unchanged when its weighted brightness reaches 1 and blackens the rest: (0, 2, 0)
// gives 1.43 and stays, (4, 0, 0) gives 0.85 and turns black. Values above 1 need a floating-point
// source.
const char* const SPLIT_FS = R"(
in vec2 vUV;
void main()
{
  vec3 c = texture(material.albedo, vUV).rgb;
  if (dot(c, vec3(0.2126, 0.7152, 0.0722)) < 1.0)
    c = vec3(0.0);
  FragColor = vec4(c, 1.0);
}
)";

// Nine taps, one texel apart along the direction.
const char* const BLUR = R"(
in vec2 vUV;
uniform int time;
const float weight[5] = float[](0.2270270270, 0.1945945946, 0.1216216216, 0.0540540541, 0.0162162162);
vec4 Blur(vec2 direction)
{
  vec2 step = direction / vec2(textureSize(material.albedo, 0));
  vec3 sum = texture(material.albedo, vUV).rgb * weight[0];
  for (int i = 1; i < 5; i++)
  {
    sum += texture(material.albedo, vUV + step * float(i)).rgb * weight[i];
    sum += texture(material.albedo, vUV - step * float(i)).rgb * weight[i];
  }
  return vec4(sum, 1.0);
}
)";

// The blur is separable: this pass followed by the vertical one covers 9 x 9 texels with 18 taps
// instead of 81. The weights, the last four counted twice, add up to 1, so overall brightness is
// kept.
const char* const HBLUR_FS = "void main() { FragColor = Blur(vec2(1.0, 0.0)); }\n";
const char* const VBLUR_FS = "void main() { FragColor = Blur(vec2(0.0, 1.0)); }\n";

// 8 x 8 taps, 4 texels apart and placed evenly about the fragment (from -14
// to +14 texels), of mipmap level 2, Gaussian weighted.
const char* const SPB_FS = R"(
in vec2 vUV;
void main()
{
  const int samples = 35;
  const int tile = 4;
  const int side = samples / tile;
  const float sigma = float(samples) * 0.25;
  vec2 texel = 1.0 / vec2(textureSize(material.albedo, 0));
  vec4 sum = vec4(0.0);
  for (int i = 0; i < side * side; i++)
  {
    vec2 d = (vec2(float(i % side), float(i / side)) - float(side - 1) / 2.0) * float(tile);
    vec2 q = d / sigma;
    float w = exp(-0.5 * dot(q, q)) / (6.28 * sigma * sigma);
    sum += vec4(textureLod(material.albedo, vUV + d * texel, 2.0).rgb, 1.0) * w;
  }
  FragColor = sum / sum.a;
}
)";

// The linear colour to the screen's: exponent 1 / 2.2.
const char* const GAMMA_FS = R"(
in vec2 vUV;
void main() { FragColor = vec4(pow(texture(material.diffuse, vUV).rgb, vec3(1.0 / 2.2)), 1.0); }
)";

// The prefix goes before the body because GLSL needs a function declared before it is called; it
// is empty where the body stands alone.
struct SOURCE
{
  const char* name;
  const char* prefix;
  const char* body;
};

const SOURCE SOURCES[] = {
  {"hdr", TONE_MAP, HDR_FS},     {"compose", TONE_MAP, COMPOSE_FS}, {"bloomsplit", "", SPLIT_FS},
  {"hblur", BLUR, HBLUR_FS},     {"vblur", BLUR, VBLUR_FS},         {"spb", "", SPB_FS},
  {"gammacorrection", "", GAMMA_FS},
};
} // namespace

PROGRAM* FRAMEBUFFERPROGRAMS::GetOrCreate(const std::string& name, const std::string& vertex,
                                          const std::string& fragment)
{
  PROGRAM* held = PROGRAMLIBRARY::GetProgram(name);
  // The vertex text alone decides whether the program counts as made, so later calls with the same
  // name get the first program even if their texts differ.
  if (!held->GetSource(PROGRAM::STAGE_VERTEX).empty())
    return held;
  return PROGRAMLIBRARY::CreateProgram(name, vertex.c_str(), fragment.c_str());
}

PROGRAM* FRAMEBUFFERPROGRAMS::Get(const std::string& name)
{
  for (const SOURCE& source : SOURCES)
    if (name == source.name)
      return GetOrCreate(name, BUILTINPROGRAMS::PostProcessVertexStage(),
                         BUILTINPROGRAMS::FragmentHeader() + source.prefix + source.body);
  return nullptr;
}
} // namespace MOPRA
