/*
 * Supplies the GLSL texts for drawing a sky, lighting a surface and rendering distances from a
 * light into a cube map. The two fragment texts that use the material are joined to its
 * declaration during static initialisation; the rest are complete literals. The depth pass stores
 * distance divided by far_plane and the shadow receiver multiplies it back, so both need the same
 * lightPos and far_plane.
 */
#include "entity/mopraentityshaders.h"

#include <string>

namespace MOPRA
{
namespace
{
// GLSL wants #version before any other code, so this text goes first and the ones joined to it
// carry no directive.
const char* const MATERIAL = R"(#version 330 core
struct Material
{
  sampler2D diffuse;
  sampler2D specular;
  samplerCube environment;
  float shininess;
};
uniform Material material;
)";

// The sky lies on the far plane; its direction is the view ray of the pixel.
const char* const SKY_VS = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 4) in vec2 aTextureCoordinates;
uniform mat4 view;
uniform mat4 projection;
out vec3 cubeCoords;
void main()
{
  vec4 position = vec4(aPosition, 1.0);
  gl_Position = vec4(position.xy, 1.0, 1.0);
  cubeCoords = -(mat4(inverse(mat3(view))) * inverse(projection) * position.xyww).xyz;
}
)";

const char* const SKY_FS = R"(
in vec3 cubeCoords;
out vec4 FragColor;
void main()
{
  FragColor = texture(material.environment, cubeCoords);
}
)";
// The inverse transpose keeps normals perpendicular under uneven scaling: with a scale of (2, 1,
// 1) the normal (1, 1, 0) becomes (0.5, 1, 0).
const char* const SHADOW_VS = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 4) in vec2 aTextureCoordinates;
uniform mat4 projection;
uniform mat4 view;
uniform mat4 model;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUV;
void main()
{
  vWorld = vec3(model * vec4(aPosition, 1.0));
  vNormal = transpose(inverse(mat3(model))) * aNormal;
  vUV = aTextureCoordinates;
  gl_Position = projection * view * vec4(vWorld, 1.0);
}
)";

// The 0.005 bias is in world units and keeps a surface from shadowing itself. With far_plane 25 a
// stored 0.4 means 10: a fragment at 10.004 is lit, one at 10.006 keeps only the ambient part.
const char* const SHADOW_FS = R"(
uniform vec3 lightPos;
uniform vec3 viewPos;
uniform samplerCube depthMap;
uniform float far_plane;
// False while no light casts: then the light comes along lightDirection
// and nothing is shadowed; with no direction either, there is no light but
// the ambient.
uniform bool shadows;
uniform vec3 lightDirection;
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUV;
out vec4 FragColor;
void main()
{
  vec3 color = texture(material.diffuse, vUV).rgb;
  vec3 lightColor = vec3(0.3);
  vec3 ambient = 0.3 * lightColor;
  vec3 direct = vec3(0.0);
  if (shadows || dot(lightDirection, lightDirection) > 0.0)
  {
    vec3 N = normalize(vNormal);
    vec3 L = shadows ? normalize(lightPos - vWorld) : normalize(-lightDirection);
    vec3 diffuse = max(dot(L, N), 0.0) * lightColor;
    vec3 V = normalize(viewPos - vWorld);
    vec3 H = normalize(L + V);
    vec3 specular = pow(max(dot(N, H), 0.0), material.shininess) * lightColor;
    float shadow = 0.0;
    if (shadows)
    {
      vec3 toFragment = vWorld - lightPos;
      float closest = texture(depthMap, toFragment).r * far_plane;
      shadow = length(toFragment) - 0.005 > closest ? 1.0 : 0.0;
    }
    direct = (1.0 - shadow) * (diffuse + specular);
  }
  FragColor = vec4((ambient + direct) * color, 1.0);
}
)";

const char* const DEPTH_VS = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
uniform mat4 model;
void main()
{
  gl_Position = model * vec4(aPosition, 1.0);
}
)";

// Six faces of three vertices make the 18. gl_Layer picks the face, so the cube map must be
// attached as a layered target.
const char* const DEPTH_GS = R"(#version 330 core
layout(triangles) in;
layout(triangle_strip, max_vertices = 18) out;
uniform mat4 shadowMatrices[6];
out vec4 FragPos;
void main()
{
  for (int face = 0; face < 6; ++face)
  {
    gl_Layer = face;
    for (int i = 0; i < 3; ++i)
    {
      FragPos = gl_in[i].gl_Position;
      gl_Position = shadowMatrices[face] * FragPos;
      EmitVertex();
    }
    EndPrimitive();
  }
}
)";

const char* const DEPTH_FS = R"(#version 330 core
in vec4 FragPos;
uniform vec3 lightPos;
uniform float far_plane;
void main()
{
  gl_FragDepth = length(FragPos.xyz - lightPos) / far_plane;
}
)";

// Callers get pointers into this string and the next, so neither may change after it is built.
const std::string sky = std::string(MATERIAL) + SKY_FS;
const std::string shadow = std::string(MATERIAL) + SHADOW_FS;
} // namespace

// The sky's depth is exactly 1.0: over a buffer cleared to 1, GL_LESS would reject it and
// GL_LEQUAL lets it pass.
const char* ENTITYSHADERS::SkyVertex() { return SKY_VS; }
const char* ENTITYSHADERS::SkyFragment() { return sky.c_str(); }
const char* ENTITYSHADERS::ShadowVertex() { return SHADOW_VS; }
const char* ENTITYSHADERS::ShadowFragment() { return shadow.c_str(); }
const char* ENTITYSHADERS::DepthVertex() { return DEPTH_VS; }
const char* ENTITYSHADERS::DepthGeometry() { return DEPTH_GS; }
const char* ENTITYSHADERS::DepthFragment() { return DEPTH_FS; }
} // namespace MOPRA
