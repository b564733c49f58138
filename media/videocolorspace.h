#ifndef MOPRA_MEDIA_VIDEOCOLORSPACE_H
#define MOPRA_MEDIA_VIDEOCOLORSPACE_H

// How the Y, U and V samples of a picture become colour: their range
// (limited: Y 16-235, U and V 16-240; full: 0-255) and the luma weights of
// the matrix (BT.601 unless the picture says otherwise).
class VIDEOCOLORSPACE
{
public:
  static constexpr double BT601_KR = 0.299, BT601_KB = 0.114;
  static constexpr double BT709_KR = 0.2126, BT709_KB = 0.0722;

  VIDEOCOLORSPACE() = default;
  VIDEOCOLORSPACE(bool fullRange, double kr, double kb) : fullRange(fullRange), kr(kr), kb(kb) {}

  bool IsFullRange() const { return fullRange; }
  double GetKr() const { return kr; }
  double GetKb() const { return kb; }
  // Column-major 4x4: (R, G, B, 1) = M x (Y, U, V, 1), samples and colour
  // in 0..1 (a sample of 8 bits over 255).
  void GetMatrix(float m[16]) const;

private:
  bool fullRange = false;
  double kr = BT601_KR;
  double kb = BT601_KB;
};

#endif
