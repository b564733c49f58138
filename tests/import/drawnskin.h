#ifndef MOPRA_TESTS_IMPORT_DRAWNSKIN_H
#define MOPRA_TESTS_IMPORT_DRAWNSKIN_H

// A skinned FBX part loaded by a classic reader and drawn by a classic
// scene through the skinning vertex program in one flat colour, both faces,
// and a corner of a row against the drawing: where the camera shows the
// corner a covered pixel lies within NEAR pixels, and a few pixels outwards
// (away from the middle of what is drawn, and 30 and 60 degrees either
// side) is bare.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <GL/glew.h>

#include "graphics/grpcamera.h"
#include "graphics/grpelement.h"
#include "graphics/grpmateriallibrary.h"
#include "graphics/grpnode.h"
#include "graphics/grpobject.h"
#include "graphics/grppass.h"
#include "graphics/grpscene.h"
#include "graphics/grpshaderlibrary.h"
#include "graphics/grpviewport.h"
#include "tests/import/fbxclassicload.h"
#include "tests/import/importscene.h"
#include "tests/support/gltestwindow.h"

namespace DRAWNSKIN
{
// A covered pixel this near the corner (a thin tip covers no pixel centre
// right at its point), and the bare pixel this far outwards.
const float NEAR = 4.0f;
const float OUTWARDS = 3.0f;

struct PIXEL
{
  float x, y;
};

inline bool Covered(int x, int y)
{
  uint8_t p[4];
  GLTESTWINDOW::ReadPixel(x, y, p);
  return p[0] + p[1] + p[2] > 60;
}

// The middle of the covered pixels; false when none is.
inline bool CoveredMiddle(PIXEL& middle)
{
  std::vector<uint8_t> p = GLTESTWINDOW::ReadPixels(0, 0, GLTESTWINDOW::WIDTH, GLTESTWINDOW::HEIGHT);
  double x = 0, y = 0;
  int count = 0;
  for (int row = 0; row < GLTESTWINDOW::HEIGHT; row++)
    for (int column = 0; column < GLTESTWINDOW::WIDTH; column++)
    {
      const uint8_t* rgba = p.data() + 4 * ((size_t)row * GLTESTWINDOW::WIDTH + column);
      if (rgba[0] + rgba[1] + rgba[2] <= 60)
        continue;
      x += column + 0.5, y += row + 0.5;
      count++;
    }
  if (!count)
    return false;
  middle = {(float)(x / count), (float)(y / count)};
  return true;
}

// Whether a covered pixel's centre lies within NEAR of the point.
inline bool CoveredNear(const PIXEL& at)
{
  const int reach = (int)std::ceil(NEAR);
  for (int y = (int)at.y - reach; y <= (int)at.y + reach; y++)
    for (int x = (int)at.x - reach; x <= (int)at.x + reach; x++)
    {
      float dx = x + 0.5f - at.x, dy = y + 0.5f - at.y;
      if (dx * dx + dy * dy <= NEAR * NEAR && Covered(x, y))
        return true;
    }
  return false;
}

// One reader's load of a text with one skinned part, in a classic scene
// of its own, seen down -z from the distance given above a point of the
// file's frame.
class SCENE
{
public:
  SCENE(GLTESTWINDOW* window, const char* reader, const std::string& text, const GRPVECTOR& seen, float distance)
      : view(window, 0.0f, 0.0f, distance)
  {
    if (!view.ready)
      return;
    std::unique_ptr<GRPOBJECT> loaded(new GRPOBJECT());
    bool read = LoadClassic(reader, text, u"reduced.fbx", loaded.get()) == loaded.get();
    GRPMATERIALLIBRARY::DelInstance();
    if (!read || loaded->GetElements()->size != 1 || !loaded->GetElements()->data[0]->GetSkin())
      return;
    // The skinning vertex program with a flat colour.
    GRPELEMENT* part = loaded->GetElements()->data[0];
    part->SetProgram(GRPSHADERLIBRARY::GetProgram(u"SkinningBasic"));
    part->GetNode()->GetAttributes()->SetDiffuseColor(GRPCOLOR(1.0f, 1.0f, 1.0f, 1.0f));
    object = loaded.release();
    view.scene->AddObject(object);
    // Both faces: the bones may turn a part's back to the camera.
    view.scene->GetMainPass()->SetCulling(false, GL_BACK);
    view.scene->GetMainPass()->AddStateFlags(GRPPASS_STATE_CULLING);
    PoseClassic(object, 0.0);
    const GRPVECTOR above = Placed(seen);
    view.scene->GetCurrentCamera()->SetPosition(above.x, above.y, above.z + distance);
  }

  bool IsReady() const { return object != nullptr; }

  // The object posed at the time and drawn.
  void Draw(double seconds)
  {
    PoseClassic(object, seconds);
    view.Draw();
  }

  // Where the camera shows a point of the file's frame, in window pixels.
  PIXEL Projected(const GRPVECTOR& p)
  {
    GRPMATRIX clip = *view.scene->GetCurrentViewport()->GetProjectionMatrix() *
                     *view.scene->GetCurrentCamera()->GetViewMatrix();
    GRPVECTOR placed = Placed(p);
    GRPVECTOR c = clip.Transform(placed.x, placed.y, placed.z, 1.0f);
    return {(c.x / c.w + 1.0f) * 0.5f * GLTESTWINDOW::WIDTH, (c.y / c.w + 1.0f) * 0.5f * GLTESTWINDOW::HEIGHT};
  }

private:
  // A point of the file's frame in the scene: the object's root node
  // places the model.
  GRPVECTOR Placed(const GRPVECTOR& p)
  {
    GRPNODE* root = object->GetRootNode();
    return root ? root->GetWorldMatrix()->TransformPoint(p) : p;
  }

  IMPORTSCENE view;
  GRPOBJECT* object = nullptr; // the scene's
};

// The corner at that place of the file's frame against the last drawing.
inline void ExpectCorner(SCENE& scene, const GRPVECTOR& place, const std::string& what)
{
  PIXEL middle{};
  ASSERT_TRUE(CoveredMiddle(middle)) << what << ": nothing drawn";
  PIXEL at = scene.Projected(place);
  float dx = at.x - middle.x, dy = at.y - middle.y, length = std::sqrt(dx * dx + dy * dy);
  ASSERT_GT(length, 2 * OUTWARDS) << what;
  EXPECT_TRUE(CoveredNear(at)) << what << ": nothing drawn near pixel " << at.x << ", " << at.y;
  // Outwards of a corner (of less than 120 degrees) within 60 degrees
  // either way is bare; beside a point on an edge it is not.
  const float away = std::atan2(dy, dx), step = 3.14159265f / 6.0f;
  for (int k = -2; k <= 2; k++)
  {
    PIXEL out{at.x + OUTWARDS * std::cos(away + k * step), at.y + OUTWARDS * std::sin(away + k * step)};
    EXPECT_FALSE(Covered((int)std::floor(out.x), (int)std::floor(out.y)))
        << what << ": drawn outwards of pixel " << at.x << ", " << at.y << " at " << 30 * k << " degrees";
  }
}
} // namespace DRAWNSKIN

#endif
