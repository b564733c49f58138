/*
 * Draws two fixed shapes, a cube and a screen-filling strip, from vertex data compiled into the
 * program. Each draw call hands its table and attribute sizes to Prepare, which uploads them once
 * and afterwards just binds the stored vertex array. The SHAPE records are shared by all callers
 * in the process, so drawing and releasing need the GL context that owns those objects to be
 * current. Shaders, textures and viewport are left to the caller.
 */
#include "entity/mopraunitshapes.h"

#include <cstdint>

#include <GL/glew.h>

#include "graphics/grpgl.h"

namespace MOPRA
{
namespace
{
// A zero vertexArray means the shape is not made; both Prepare and Release decide by it.
struct SHAPE
{
  uint32_t vertexArray = 0;
  uint32_t buffer = 0;
};

// Made on the first draw and kept for the process.
void Prepare(SHAPE& shape, const float* vertices, intptr_t bytes, const int32_t* sizes, int attributes)
{
  if (shape.vertexArray)
  {
    // The vertex array remembers the attribute layout and its buffer, so binding it is enough.
    GRPGL::BindVertexArray(shape.vertexArray);
    return;
  }
  shape.vertexArray = GRPGL::GenVertexArray();
  GRPGL::GenBuffer(&shape.buffer);
  GRPGL::BindVertexArray(shape.vertexArray);
  GRPGL::BindBuffer(GL_ARRAY_BUFFER, shape.buffer);
  GRPGL::BufferData(GL_ARRAY_BUFFER, bytes, vertices, GL_STATIC_DRAW);
  // Counted in floats and turned into bytes by the factor 4 below. The cube's sizes 3, 3, 2 give a
  // stride of 8 floats or 32 bytes, with offsets 0, 12 and 24.
  int32_t stride = 0;
  for (int i = 0; i < attributes; i++)
    stride += sizes[i];
  int32_t offset = 0;
  for (int i = 0; i < attributes; i++)
  {
    GRPGL::SetVertexAttribPointer((uint32_t)i, sizes[i], GL_FLOAT, false, stride * 4, (uintptr_t)offset * 4);
    offset += sizes[i];
  }
}

// Position, normal, texture coordinates; back, front, left, right, bottom,
// top, each face wound counter-clockwise seen from outside.
const float CUBE[36 * 8] = {
  -1, -1, -1, 0,  0,  -1, 0, 0, 1,  1,  -1, 0,  0,  -1, 1, 1, 1,  -1, -1, 0,  0,  -1, 1, 0,
  1,  1,  -1, 0,  0,  -1, 1, 1, -1, -1, -1, 0,  0,  -1, 0, 0, -1, 1,  -1, 0,  0,  -1, 0, 1,
  -1, -1, 1,  0,  0,  1,  0, 0, 1,  -1, 1,  0,  0,  1,  1, 0, 1,  1,  1,  0,  0,  1,  1, 1,
  1,  1,  1,  0,  0,  1,  1, 1, -1, 1,  1,  0,  0,  1,  0, 1, -1, -1, 1,  0,  0,  1,  0, 0,
  -1, 1,  1,  -1, 0,  0,  1, 0, -1, 1,  -1, -1, 0,  0,  1, 1, -1, -1, -1, -1, 0,  0,  0, 1,
  -1, -1, -1, -1, 0,  0,  0, 1, -1, -1, 1,  -1, 0,  0,  0, 0, -1, 1,  1,  -1, 0,  0,  1, 0,
  1,  1,  1,  1,  0,  0,  1, 0, 1,  -1, -1, 1,  0,  0,  0, 1, 1,  1,  -1, 1,  0,  0,  1, 1,
  1,  -1, -1, 1,  0,  0,  0, 1, 1,  1,  1,  1,  0,  0,  1, 0, 1,  -1, 1,  1,  0,  0,  0, 0,
  -1, -1, -1, 0,  -1, 0,  0, 1, 1,  -1, -1, 0,  -1, 0,  1, 1, 1,  -1, 1,  0,  -1, 0,  1, 0,
  1,  -1, 1,  0,  -1, 0,  1, 0, -1, -1, 1,  0,  -1, 0,  0, 0, -1, -1, -1, 0,  -1, 0,  0, 1,
  -1, 1,  -1, 0,  1,  0,  0, 1, 1,  1,  1,  0,  1,  0,  1, 0, 1,  1,  -1, 0,  1,  0,  1, 1,
  1,  1,  1,  0,  1,  0,  1, 0, -1, 1,  -1, 0,  1,  0,  0, 1, -1, 1,  1,  0,  1,  0,  0, 0,
};

// Strip order: top left, bottom left, top right, bottom right.
const float QUAD[4 * 5] = {
  -1, 1, 0, 0, 1, -1, -1, 0, 0, 0, 1, 1, 0, 1, 1, 1, -1, 0, 1, 0,
};

SHAPE cube;
SHAPE quad;

void Release(SHAPE& shape)
{
  if (!shape.vertexArray)
    return;
  GRPGL::DeleteVertexArray(shape.vertexArray);
  GRPGL::DeleteBuffer(&shape.buffer);
  // Back to zeros, so a second release does nothing and the next draw uploads again.
  shape = SHAPE();
}
} // namespace

void DrawUnitCube()
{
  static const int32_t sizes[3] = {3, 3, 2};
  Prepare(cube, CUBE, sizeof(CUBE), sizes, 3);
  GRPGL::DrawArrays(GL_TRIANGLES, 36);
  GRPGL::UnbindVertexArray();
}

void DrawScreenQuad()
{
  static const int32_t sizes[2] = {3, 2};
  Prepare(quad, QUAD, sizeof(QUAD), sizes, 2);
  GRPGL::DrawArrays(GL_TRIANGLE_STRIP, 4);
  GRPGL::UnbindVertexArray();
}
} // namespace MOPRA

namespace MOPRA
{
void ReleaseUnitShapes()
{
  Release(cube);
  Release(quad);
}
} // namespace MOPRA
