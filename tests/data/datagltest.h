#ifndef MOPRA_TESTS_DATA_DATAGLTEST_H
#define MOPRA_TESTS_DATA_DATAGLTEST_H

#include <string>

#include "entity/mopratexture.h"
#include "entity/mopratexturecache.h"
#include "foundation/grpmatrix.h"
#include "graphics/grpgl.h"
#include "graphics/mopraprogram.h"
#include "graphics/mopraprogramlibrary.h"
#include "tests/entity/entityregistries.h"
#include "tests/support/gltestwindow.h"

// Drawing tests of the game's data: the built-in programs, the resources'
// graphics folder as root, and empty registries after each test.
struct DATAGL : GLTEST
{
  static void SetUpTestSuite() { MOPRA::PROGRAMLIBRARY::RegisterBuiltInPrograms(); }
  void SetUp() override
  {
    GLTEST::SetUp();
    MOPRA::TEXTURECACHE::GetInstance();
    MOPRA::TEXTURECACHE::SetGraphicsRoot(std::string(MOPRA_RESOURCES) + "/graphics");
  }
  void TearDown() override
  {
    ClearEntityRegistries();
    MOPRA::TEXTURECACHE::DelInstance();
  }

  // The "texture" program, current, with an orthographic projection of the
  // rectangle and the given view; depth test on.
  static MOPRA::PROGRAM* UseTextured(float left, float right, float bottom, float top, const GRPMATRIX& view)
  {
    MOPRA::PROGRAM* program = MOPRA::PROGRAMLIBRARY::GetProgram("texture");
    if (!program)
      return nullptr;
    program->Use();
    GRPMATRIX projection;
    projection.BuildOrthoMatrix(left, right, bottom, top, -10, 10);
    MOPRA::PROGRAM::SetMatrixAt(program->GetUniformLocation("projection"), projection.m);
    MOPRA::PROGRAM::SetMatrixAt(program->GetUniformLocation("view"), view.m);
    GRPGL::SetDepthTest(true);
    GRPGL::SetDepthMask(true);
    return program;
  }
  // The texture on unit 0 with the texture matrix for the program's draws.
  static void SetTexture(MOPRA::PROGRAM* program, MOPRA::TEXTURE& texture, const GRPMATRIX& matrix)
  {
    texture.Bind(0);
    MOPRA::PROGRAM::SetMatrixAt(program->GetUniformLocation("texturematrix"), matrix.m);
  }
};

#endif
