#ifndef MOPRA_GEOMETRY_GRPFONT_H
#define MOPRA_GEOMETRY_GRPFONT_H

#include <cstdint>
#include <map>
#include <memory>

#include "foundation/grpnamed.h"
#include "foundation/grpstring.h"
#include "geometry/grpfontattributes.h"

class GRPELEMENT;
class GRPFILETTF;
class GRPMESH;
class GRPSHAPE;

// One loaded face: its TrueType file, style, vertical metrics, the outline
// of every glyph and the cache of glyph elements.
class GRPFONT : public virtual GRPNAMED
{
public:
  enum
  {
    ERROR_NONE = 0,
    ERROR_MEMORY = 1,
    ERROR_FILE = 2,
    ERROR_NOOUTLINE = 3
  };

  GRPFONT();
  ~GRPFONT() override;
  GRPFONT(const GRPFONT&) = delete;
  GRPFONT& operator=(const GRPFONT&) = delete;

  bool LoadFile(const char16_t* path);
  // Loads from bytes in memory (name for log lines).
  bool LoadBytes(const uint8_t* bytes, size_t count, const char16_t* name);
  bool UpdateMetrics();
  int32_t SetStyleFromName(const char16_t* text);
  GRPSHAPE* GetGlyphShape(uint32_t code);
  bool SetAttributes(const GRPFONTATTRIBUTES& record);

  float GetLineHeight() const { return lineHeight; }
  float GetSpaceAdvance() const { return spaceWidth; }
  float GetLineGap() const { return spaceLineGap; }
  float GetAscent() const { return spaceAscent; }
  float GetDescent() const { return spaceDescent; }
  float GetSize() const { return size; }
  float GetScale() const { return scale; }
  int32_t GetStyle() const { return style; }
  const GRPSTRING& GetFile() const { return file; }
  GRPFILETTF* GetFileTTF() { return ttf.get(); }
  std::map<uint32_t, GRPELEMENT*>* GetGlyphElements() { return &elements; }
  const std::map<uint32_t, GRPSHAPE*>& GetShapes() const { return shapes; }
  GRPFONTATTRIBUTES* GetAttributes() { return &attributes; }
  int32_t GetErrorCode() const { return error; }
  void SetErrorCode(int32_t value) { error = value; }

private:
  bool TakeOutlines();

  float lineHeight = 0;
  float size = 0;
  float spaceAdvance = 0;
  float spaceBearing = 0, spaceAscent = 0, spaceDescent = 0, spaceLineGap = 0;
  int32_t style = 0;
  GRPSTRING file;
  std::unique_ptr<GRPFILETTF> ttf;
  int32_t error = ERROR_NONE;
  std::map<uint32_t, GRPSHAPE*> shapes;
  std::map<uint32_t, GRPMESH*> meshes;
  std::map<uint32_t, GRPELEMENT*> elements;
  GRPFONTATTRIBUTES attributes;
  float scale = 1.0f;
  float spaceWidth = 0;
};

#endif
