#include "entity/mopraparticleprograms.h"

namespace MOPRA
{
namespace PARTICLE
{
namespace PARTICLEPROGRAMS
{
const char* const POINT_VERTEX = R"(#version 330 core
layout(location = 0) in vec3 aPos;
uniform vec3 offset;
uniform vec4 color;
uniform float life;
uniform float size;
uniform mat4 model;
uniform mat4 texturematrix;
layout(std140) uniform camera
{
  mat4 projection;
  mat4 view;
  vec3 viewposition;
};
out vec4 particleColor;
void main()
{
  vec4 world = view * vec4(offset, 1.0);
  gl_PointSize = 1000.0 * size / length(world.xyz);
  particleColor = vec4(color.rgb, life);
  gl_Position = projection * world;
}
)";

// Texels with alpha below 0.25 are cut out. The point's coordinate runs
// down from its top: the texture matrix takes it into the picture.
const char* const POINT_FRAGMENT = R"(#version 330 core
in vec4 particleColor;
uniform sampler2D s_texture;
uniform mat4 texturematrix;
out vec4 FragColor;
void main()
{
  vec2 uv = (texturematrix * vec4(gl_PointCoord, 0.0, 1.0)).xy;
  vec4 texel = texture(s_texture, uv);
  if (texel.a < 0.25)
    discard;
  FragColor = texel * particleColor;
}
)";

// The sprite turns with the particle's direction of motion on screen.
const char* const INSTANCED_VERTEX = R"(#version 400 core
layout(location = 0) in vec3 aDummy;
layout(location = 1) in vec3 aPosition;
layout(location = 2) in vec3 aColor;
layout(location = 3) in float aSize;
layout(location = 4) in float aLife;
layout(location = 5) in vec3 aVelocity;
layout(location = 6) in float aRotation;
layout(std140) uniform camera
{
  mat4 projection;
  mat4 view;
  vec3 viewposition;
};
out vec4 particleColor;
out float rotation;
void main()
{
  vec4 world = view * vec4(aPosition, 1.0);
  particleColor = vec4(aColor, aLife);
  vec2 motion = (view * vec4(aPosition + aVelocity, 1.0) - world).xy;
  rotation = dot(motion, motion) > 0.0 ? atan(motion.y, motion.x) : 0.0;
  gl_Position = projection * world;
  gl_PointSize = 100.0 * aSize / length(world.xyz);
}
)";

// Fragments whose final alpha is below 0.02 (dead records) are cut out. The
// angle is in radians.
const char* const INSTANCED_FRAGMENT = R"(#version 400 core
in vec4 particleColor;
in float rotation;
uniform float angleOffset;
uniform sampler2D s_texture;
uniform mat4 texturematrix;
out vec4 FragColor;
void main()
{
  float a = rotation + angleOffset;
  vec2 p = gl_PointCoord - 0.5;
  p = vec2(cos(a) * p.x - sin(a) * p.y, sin(a) * p.x + cos(a) * p.y) + 0.5;
  vec2 uv = (texturematrix * vec4(p, 0.0, 1.0)).xy;
  FragColor = texture(s_texture, uv) * particleColor;
  if (FragColor.a < 0.02)
    discard;
}
)";
} // namespace PARTICLEPROGRAMS
} // namespace PARTICLE
} // namespace MOPRA
