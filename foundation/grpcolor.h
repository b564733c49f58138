#ifndef MOPRA_FOUNDATION_GRPCOLOR_H
#define MOPRA_FOUNDATION_GRPCOLOR_H

#include <string>

#include "foundation/grpvector.h"

// RGBA colour of four floats, nominally 0..1 but never clamped, with an
// optional name (the text it was parsed from, or copied by assignment).
class GRPCOLOR
{
public:
  GRPCOLOR(); // opaque white
  GRPCOLOR(float red, float green, float blue, float alpha);
  GRPCOLOR(double red, double green, double blue, double alpha);
  explicit GRPCOLOR(const GRPVECTOR& v);
  // White, then SetFromText.
  explicit GRPCOLOR(const char* text);
  GRPCOLOR(const GRPCOLOR& other); // the values; the name stays empty
  GRPCOLOR& operator=(const GRPCOLOR& other); // the values and the name
  virtual ~GRPCOLOR() = default;

  bool operator==(const GRPCOLOR& other) const;
  GRPCOLOR operator*(float factor) const; // alpha scaled too

  void Set(float red, float green, float blue, float alpha);
  void SetRed(float value) { red = value; }
  void SetGreen(float value) { green = value; }
  void SetBlue(float value) { blue = value; }
  void SetAlpha(float value) { alpha = value; }
  float GetRed() const { return red; }
  float GetGreen() const { return green; }
  float GetBlue() const { return blue; }
  float GetAlpha() const { return alpha; }
  void GetRGBA(float& r, float& g, float& b, float& a) const;
  const std::string& GetName() const { return name; }

  // "rgba(R,G,B,A)", each the value times 255 truncated to an integer.
  std::string ToString() const;

  // Understands "#rrggbb", "rgba(r,g,b,a)" (0..1), "8bit(r,g,b,a)" (0..255),
  // "css(#rrggbb)", "percent(r%,g%,b%,a%)", the ten short names (any case)
  // and, for anything else, up to four blank-separated numbers (missing ones
  // 0). Answers false for a notation it cannot use, leaving the colour as it
  // was (except for the fields a partial "rgba(" text did convert).
  bool SetFromText(const char* text);

private:
  std::string name;
  float red = 1.0f;
  float green = 1.0f;
  float blue = 1.0f;
  float alpha = 1.0f;

  enum
  {
    NOT_A_NOTATION = -1,
    REFUSED = 0,
    UNDERSTOOD = 1
  };
  int ReadNotation(const char16_t* word, const char16_t* text);
  void SetFromNameOrNumbers(const char16_t* text);
};

extern const GRPCOLOR GRPCOLOR_WHITE;
extern const GRPCOLOR GRPCOLOR_BLACK;
extern const GRPCOLOR GRPCOLOR_GRAY;
extern const GRPCOLOR GRPCOLOR_RED;
extern const GRPCOLOR GRPCOLOR_GREEN;
extern const GRPCOLOR GRPCOLOR_BLUE;
extern const GRPCOLOR GRPCOLOR_YELLOW;
extern const GRPCOLOR GRPCOLOR_PURPLE;
extern const GRPCOLOR GRPCOLOR_PINK;
extern const GRPCOLOR GRPCOLOR_ORANGE;

#endif
