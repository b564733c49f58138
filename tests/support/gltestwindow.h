#ifndef MOPRA_TESTS_SUPPORT_GLTESTWINDOW_H
#define MOPRA_TESTS_SUPPORT_GLTESTWINDOW_H

#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

class GRPSCREEN;
class GRPCONTEXT;

// One hidden window with a real GL context, made with the engine's own
// screen and context classes, shared by every test of a test program.
class GLTESTWINDOW
{
public:
  static constexpr int WIDTH = 256;
  static constexpr int HEIGHT = 256;

  // Made on first use; null (with the reason in GetError) when no context
  // could be made.
  static GLTESTWINDOW* Get();
  static const std::string& GetError();

  GRPSCREEN* GetScreen() const { return screen; }
  GRPCONTEXT* GetContext() const { return context; }

  // RGBA pixels of the back buffer, bottom row first.
  static std::vector<uint8_t> ReadPixels(int x, int y, int width, int height);
  // One pixel as RGBA bytes.
  static void ReadPixel(int x, int y, uint8_t rgba[4]);
  // Writes the back buffer's rectangle as a PNG (top row first) at path.
  static bool WritePNG(const std::string& path, int x = 0, int y = 0, int width = WIDTH, int height = HEIGHT);

private:
  GLTESTWINDOW() = default;
  GRPSCREEN* screen = nullptr;
  GRPCONTEXT* context = nullptr;
};

// Base for tests that draw: fails the test when there is no context and
// clears the back buffer to black before each test.
class GLTEST : public ::testing::Test
{
protected:
  void SetUp() override;
  GLTESTWINDOW* window = nullptr;
};

// Path of a file in the folder for pictures a person can look at.
#ifdef MOPRA_TEST_OUT
inline std::string TestOutPath(const std::string& name)
{
  return std::string(MOPRA_TEST_OUT) + "/" + name;
}
#endif

#endif
