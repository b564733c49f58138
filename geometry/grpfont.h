#ifndef MOPRA_GEOMETRY_GRPFONT_H
#define MOPRA_GEOMETRY_GRPFONT_H

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "foundation/grpnamed.h"
#include "foundation/grpstring.h"
#include "foundation/grpsubject.h"
#include "geometry/grpfontattributes.h"

class GRPBB;
class GRPELEMENT;
class GRPFILETTF;
class GRPMESH;
class GRPNODE;
class GRPSCENE;
class GRPSHAPE;
class GRPTEXTBOX;
class GRPTEXTELEMENT;
class KARENA;

const int GRPFONT_SUBJECT_TYPE = 53;

// One loaded face: its TrueType file, style, vertical metrics, the outline
// of each glyph (made when first asked for, then kept) and the cache of
// glyph elements. Outlines may be asked for from more than one thread.
// The texts that show it watch it: its end (event 2, sent first) makes
// them forget it.
class GRPFONT : public GRPSUBJECT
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
  // The outline of the code's glyph, owned by the font; null (error 3) for
  // an index without outline, null (error 1, one line) when memory for it
  // is refused, and then made again when next asked for.
  GRPSHAPE* GetGlyphShape(uint32_t code);
  bool SetAttributes(const GRPFONTATTRIBUTES& record);

  //--- glyphs and text
  // The 3D element of one character with its metrics in the bounding box
  // (see GRPAABB_SLOT); null when the font has no outline for it or a face
  // or stroke build fails. Owned by the caller.
  GRPELEMENT* CreateGlyphElement(uint32_t code);
  // An empty mesh; for a character without outline its box is marked empty
  // and holds the advance.
  GRPMESH* CreateGlyphMesh(uint32_t code);
  // A new text element on node showing text as it stands (alignment 0
  // left, 1 centred, 2 right), built. Owned by the caller.
  GRPTEXTELEMENT* CreateTextElement(GRPNODE* node, const char16_t* text, int32_t alignment);
  // Left-aligned, wrapping at the box's width.
  GRPTEXTELEMENT* CreateWrappedTextElement(GRPNODE* node, const char16_t* text, GRPBB* wrap);
  // Splits text where the advances and kernings summed pass width (the
  // character that passes stays in fitting) or at a line feed (dropped).
  // True when the whole text fits.
  bool MeasureFit(float width, const char16_t* text, GRPSTRING* fitting, GRPSTRING* rest);
  GRPTEXTBOX* CreateTextBox(GRPSCENE* scene, GRPNODE* node, const char16_t* text, int32_t alignment);
  GRPTEXTBOX* CreateTextBoxInScene(GRPSCENE* scene, const char16_t* text, int32_t alignment);
  GRPTEXTBOX* CreateEmptyTextBox(GRPSCENE* scene, int32_t alignment);
  GRPTEXTBOX* CreateEmptyTextBox(GRPSCENE* scene) { return CreateEmptyTextBox(scene, 2); }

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
  // The outline of each glyph by glyph index, those not asked for before
  // made now; null where none could be made.
  const std::vector<GRPSHAPE*>& GetShapes();
  GRPFONTATTRIBUTES* GetAttributes() { return &attributes; }
  int32_t GetErrorCode() const { return error; }
  void SetErrorCode(int32_t value) { error = value; }

private:
  // A new file read by read, its outlines to come; one line when refused.
  template <typename READ>
  bool Load(const char* source, const char16_t* name, READ read);
  // No file and no outlines.
  void Unload();
  bool TakeOutlines();
  // The outline of a glyph index below the glyph count, made when first
  // asked for; shapeLock held.
  GRPSHAPE* ShapeOfGlyph(uint32_t glyph);
  void DeleteShapes();
  // One line; the error is ERROR_MEMORY.
  bool NoMemory(const char* source, const char16_t* name);
  // Faces, sides and stroke of a glyph with contours, merged; null on failure.
  GRPELEMENT* BuildGlyphSolid(const GRPSHAPE* outline);
  void WriteGlyphMetrics(uint32_t code, GRPELEMENT* element);
  GRPTEXTELEMENT* NewTextElement(GRPNODE* node, const char16_t* text, int32_t alignment, GRPBB* wrap);

  float lineHeight = 0;
  float size = 0;
  float spaceAdvance = 0;
  float spaceBearing = 0, spaceAscent = 0, spaceDescent = 0, spaceLineGap = 0;
  int32_t style = 0;
  GRPSTRING file;
  std::unique_ptr<GRPFILETTF> ttf;
  int32_t error = ERROR_NONE;
  // Each glyph's outline once made; a slot per glyph from the load.
  std::vector<GRPSHAPE*> shapes;
  // Where the outlines of a load are made (the heap when it could not be
  // had): they go together with the font or its next load.
  std::unique_ptr<KARENA> outlineMemory;
  std::mutex shapeLock;
  std::map<uint32_t, GRPMESH*> meshes;
  std::map<uint32_t, GRPELEMENT*> elements;
  GRPFONTATTRIBUTES attributes;
  float scale = 1.0f;
  float spaceWidth = 0;
};

#endif
