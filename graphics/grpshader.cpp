/*
 * Compiles one GLSL stage and keeps its GL id and log; GetID compiles on the first call, and the
 * destructor deletes the GL object.
 */
#include "graphics/grpshader.h"

#include "foundation/klogsink.h"
#include "graphics/grpgl.h"

GRPSHADER::GRPSHADER(int32_t stage, const char* source) : stage(stage), source(source ? source : "")
{
}

GRPSHADER::~GRPSHADER()
{
  if (id)
    GRPGL::DeleteShader(id);
}

bool GRPSHADER::Compile()
{
  GLenum type = 0;
  if (stage == 0)
    type = GL_VERTEX_SHADER;
  else if (stage == 1)
    type = GL_FRAGMENT_SHADER;
  // Compiling again replaces the GL object, so an id fetched earlier no longer counts.
  if (id)
    GRPGL::DeleteShader(id);
  id = GRPGL::CreateShader(type);
  GRPGL::ShaderSource(id, source.c_str());
  bool ok = GRPGL::CompileShader(id);
  std::string log = GRPGL::GetShaderInfoLog(id);
  infoLog.ConvertFromUTF8(log.empty() ? "Success" : log.c_str());
  // Set after a failure too, so that GetID does not compile a broken source again at each call.
  compiled = true;
  if (!ok)
  {
    // The first line of the log names the offending source line.
    std::string first = log.substr(0, log.find('\n'));
    KLOGSINK::Log("GRPSHADER::Compile", 4, "%s shader failed to compile: %s", stage == 0 ? "Vertex" : "Fragment",
                  first.c_str());
  }
  return ok;
}

uint32_t GRPSHADER::GetID()
{
  if (!compiled)
    Compile();
  return id;
}
