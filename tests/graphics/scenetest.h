#ifndef MOPRA_TESTS_GRAPHICS_SCENETEST_H
#define MOPRA_TESTS_GRAPHICS_SCENETEST_H

#include <gtest/gtest.h>

#include "graphics/grppassmanager.h"
#include "graphics/grpshaderlibrary.h"

// Tests of scenes: the built-in programs registered before, the pass
// manager and the shader library gone after.
class SCENETEST : public ::testing::Test
{
protected:
  void SetUp() override { GRPSHADERLIBRARY::GetInstance()->RegisterBuiltInPrograms(); }
  void TearDown() override
  {
    GRPPASSMANAGER::DelInstance();
    GRPSHADERLIBRARY::DeleteInstance();
  }
};

#endif
