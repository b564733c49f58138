#ifndef MOPRA_TESTS_GEOMETRY_WHITEPROGRAM_H
#define MOPRA_TESTS_GEOMETRY_WHITEPROGRAM_H

#include <GL/glew.h>

#include "graphics/grpgl.h"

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

#endif
