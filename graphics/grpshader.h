#ifndef MOPRA_GRAPHICS_GRPSHADER_H
#define MOPRA_GRAPHICS_GRPSHADER_H

#include <cstdint>
#include <string>

#include "foundation/grpstring.h"

// One GLSL shader object: a stage (0 vertex, 1 fragment), its source and
// the GL shader id, compiled on first use.
class GRPSHADER
{
public:
  GRPSHADER(int32_t stage, const char* source);
  virtual ~GRPSHADER();
  GRPSHADER(const GRPSHADER&) = delete;
  GRPSHADER& operator=(const GRPSHADER&) = delete;

  // True when GL reports the shader compiled; the info log is kept
  // ("Success" when GL gives none).
  bool Compile();
  uint32_t GetID();
  int32_t GetStage() const { return stage; }
  bool IsCompiled() const { return compiled; }
  const std::string& GetSource() const { return source; }
  const GRPSTRING& GetInfoLog() const { return infoLog; }

private:
  int32_t stage;
  uint32_t id = 0;
  std::string source;
  bool compiled = false;
  GRPSTRING infoLog;
};

#endif
