/*
 * Holds one x, y, z position, zero until set. The setters are virtual so that a derived class can
 * change what is stored, as INPCURSOR does when it maps x and y.
 */
#ifndef MOPRA_PLATFORM_INPPATHPOINT_H
#define MOPRA_PLATFORM_INPPATHPOINT_H

// A point of a pointer path.
class INPPATHPOINT
{
public:
  INPPATHPOINT() = default;
  INPPATHPOINT(float x, float y, float z) : x(x), y(y), z(z) {}
  virtual ~INPPATHPOINT() = default;

  virtual float GetX() const { return x; }
  virtual float GetY() const { return y; }
  virtual float GetZ() const { return z; }
  virtual void Set(float vx, float vy, float vz)
  {
    x = vx;
    y = vy;
    z = vz;
  }
  virtual void SetX(float v) { x = v; }
  virtual void SetY(float v) { y = v; }
  virtual void SetZ(float v) { z = v; }

  // Writes the fields directly, so a cursor ends at 0 itself and not at the mapped value of 0.
  void Clear()
  {
    x = 0.0f;
    y = 0.0f;
    z = 0.0f;
  }

protected:
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
};

#endif
