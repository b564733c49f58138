#ifndef MOPRA_TESTS_GEOMETRY_WHITEPROGRAM_H
#define MOPRA_TESTS_GEOMETRY_WHITEPROGRAM_H

#include <GL/glew.h>

#include "graphics/grpgl.h"
#include "graphics/grpmesh.h"

// A program that draws white from the vertex shader given (attribute 0
// "position"), with depth test, culling and blending off; 0 when it does not
// link.
inline GLuint MakeWhiteProgram(const char* vertex)
{
  const char* fragment = "#version 120\nvoid main() { gl_FragColor = vec4(1.0); }\n";
  GLuint program = glCreateProgram();
  const char* sources[2] = {vertex, fragment};
  const GLenum kinds[2] = {GL_VERTEX_SHADER, GL_FRAGMENT_SHADER};
  for (int i = 0; i < 2; i++)
  {
    GLuint shader = glCreateShader(kinds[i]);
    glShaderSource(shader, 1, &sources[i], nullptr);
    glCompileShader(shader);
    glAttachShader(program, shader);
    glDeleteShader(shader);
  }
  glBindAttribLocation(program, 0, "position");
  glLinkProgram(program);
  GLint linked = 0;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (!linked)
  {
    glDeleteProgram(program);
    return 0;
  }
  GRPGL::SetDepthTest(false);
  GRPGL::SetCulling(false, GL_BACK, GL_CCW);
  GRPGL::SetBlendMode(false, GRPGL_BLEND_ALPHA);
  return program;
}

// MakeWhiteProgram with positions mapped to pixels: uniforms "scale",
// "offset" and "viewport" (see DrawMeshWhite).
inline GLuint MakeWhiteMeshProgram()
{
  const char* vertex = "#version 120\n"
                       "attribute vec3 position;\n"
                       "uniform vec2 offset;\n"
                       "uniform float scale;\n"
                       "uniform vec2 viewport;\n"
                       "void main() { gl_Position = vec4((position.xy * scale + offset) / viewport * 2.0 - 1.0, 0.0, 1.0); }\n";
  return MakeWhiteProgram(vertex);
}

// The mesh's indexed triangles in white with a MakeWhiteMeshProgram program,
// positions mapped to pixels by scale and offset, in a target of the given
// size. Buffers, program and attribute go through the GL layer, so that its
// cache stays true for the tests that follow.
inline void DrawMeshWhite(GLuint program, GRPMESH* mesh, float scale, float x, float y, int width, int height)
{
  uint32_t vertices = 0, indices = 0;
  GRPGL::GenBuffer(&vertices);
  GRPGL::GenBuffer(&indices);
  GRPGL::BindBuffer(GL_ARRAY_BUFFER, vertices);
  glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)mesh->GetVertexCount() * GRPMESH_VERTEX_BYTES, mesh->GetVertexData(),
               GL_STATIC_DRAW);
  GRPGL::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, (GLsizeiptr)mesh->GetIndexCount() * 4, mesh->GetIndexData(), GL_STATIC_DRAW);
  GRPGL::UseProgram(program);
  glUniform2f(glGetUniformLocation(program, "offset"), x, y);
  glUniform1f(glGetUniformLocation(program, "scale"), scale);
  glUniform2f(glGetUniformLocation(program, "viewport"), (float)width, (float)height);
  GRPGL::SetVertexAttribPointer(0, 3, GL_FLOAT, false, GRPMESH_VERTEX_BYTES, 0);
  glDrawElements(GL_TRIANGLES, mesh->GetIndexCount(), GL_UNSIGNED_INT, nullptr);
  GRPGL::DisableVertexAttrib(0);
  GRPGL::DeleteBuffer(&vertices);
  GRPGL::DeleteBuffer(&indices);
  GRPGL::UseProgram(0);
}

// Gives up a MakeWhiteProgram program through the GL layer.
inline void DeleteWhiteProgram(GLuint program)
{
  GRPGL::UseProgram(0);
  GRPGL::DeleteProgram(program);
}

#endif
