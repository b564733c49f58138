#ifndef MOPRA_FOUNDATION_KREADERLIMITS_H
#define MOPRA_FOUNDATION_KREADERLIMITS_H

#include <cstddef>

// Limits of the file and text readers, in one place. A reader checks them
// before it allocates or recurses; input beyond a limit is a failure with
// one log line, never a crash.
struct KREADERLIMITS
{
  // JSON: levels of objects and arrays, the document's own braces counting
  // as the first. A deeper document reads as "invalid json".
  static constexpr int JSON_MAX_DEPTH = 128;
  // JSON: an unclosed object is read again by each enclosing one. A text
  // whose unclosed objects make the reader go over more than this many
  // times its size (counting each object's text with its braces) reads as
  // "invalid json" (closed documents always stay below it).
  static constexpr size_t JSON_MAX_COPY_FACTOR = JSON_MAX_DEPTH;
  // JSON texts longer than this read as "invalid json" (bytes; places in
  // the text are kept in 32 bits).
  static constexpr size_t JSON_MAX_TEXT_BYTES = ((size_t)1 << 32) - 2;
  // JSON files larger than this are not read (bytes).
  static constexpr size_t JSON_MAX_FILE_BYTES = (size_t)64 << 20;

  // Settings files larger than this are not read (bytes).
  static constexpr size_t SETTINGS_MAX_FILE_BYTES = (size_t)1 << 20;

  // XML: element nesting. The parser recurses once per level.
  static constexpr int XML_MAX_DEPTH = 256;
  // Wavefront OBJ and MTL files larger than this are not read (bytes).
  static constexpr size_t OBJ_MAX_FILE_BYTES = (size_t)1 << 30;
  // OBJ and MTL lines longer than this are skipped (bytes).
  static constexpr size_t OBJ_MAX_LINE_BYTES = (size_t)1 << 20;
  // OBJ polygons of more corners than this are not ear clipped (the
  // clipper's time grows with their square): they keep the fan.
  static constexpr size_t OBJ_MAX_CLIPPED_CORNERS = 4096;

  // XML texts longer than this are not parsed (UTF-16 units).
  static constexpr size_t XML_MAX_TEXT_UNITS = (size_t)64 << 20;

  // Sound files: decoded 16-bit samples of a whole-file load (bytes; about
  // 23 minutes of 48 kHz stereo) and the highest sample rate taken.
  static constexpr size_t SOUND_MAX_DECODED_BYTES = (size_t)256 << 20;
  static constexpr int SOUND_MAX_RATE = 384000;
  // Videos: a jump in a track's time stamps (between two pictures, two
  // sound frames, or the tracks' starts) longer than this is a broken
  // file's, not believed (seconds).
  static constexpr double VIDEO_MAX_JUMP_SECONDS = 3600.0;
  // HTML pages larger than this are not read (bytes).
  static constexpr size_t HTML_MAX_PAGE_BYTES = (size_t)16 << 20;
  // HTML character references above this code become U+FFFD.
  static constexpr unsigned long HTML_MAX_CHARACTER_CODE = 0xFFFF;
  // Table cells span at most this many columns and rows (the HTML standard's
  // limits; larger spans are taken as these).
  static constexpr int HTML_MAX_COLSPAN = 1000;
  static constexpr int HTML_MAX_ROWSPAN = 65534;

  // FBX text files larger than this are not read (bytes).
  static constexpr size_t FBX_MAX_FILE_BYTES = (size_t)1 << 30;
  // FBX arrays: the most elements one "*N" array gives, whatever N says.
  static constexpr size_t FBX_MAX_ARRAY_COUNT = (size_t)1 << 28;
  // FBX real numbers: decimal exponents beyond this read as 0.
  static constexpr int FBX_MAX_EXPONENT = 308;
  // FBX text: block nesting (the parser recurses once per level) and the
  // values of one array (a larger announced count reads no more than this).
  static constexpr int FBX_MAX_DEPTH = 64;
  static constexpr size_t FBX_MAX_ARRAY_VALUES = (size_t)1 << 28;

  // JSON scene descriptions: items of each of "cameras", "entities" and
  // "lights", and post-process items (each makes screen-sized targets).
  static constexpr size_t SCENE_MAX_ITEMS = 4096;
  static constexpr size_t SCENE_MAX_POSTPROCESSES = 16;
  // Scene numbers beyond this size (or not finite) are refused.
  static constexpr float SCENE_MAX_NUMBER = 1.0e7f;

  // XML scene descriptions larger than this are not read (bytes).
  static constexpr size_t SCENE_XML_MAX_FILE_BYTES = (size_t)64 << 20;
  // XML scene descriptions: how deep layers may load descriptions that load
  // layers (the first description is level 1); a deeper layer fails.
  static constexpr int SCENE_XML_MAX_NESTING = 8;
  // XML scene numbers beyond this size read as this size; a value that is
  // not finite reads 0.
  static constexpr double SCENE_XML_MAX_NUMBER = 1.0e7;
};

#endif
