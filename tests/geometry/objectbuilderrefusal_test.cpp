// The object builder made with memory running out (tests/support/refusal.h):
// each request refused in turn (both forms of new and the malloc family).
// It is made whole, with its lock and font registry, or not at all with one
// line and nothing left behind (LeakSanitizer); the next ask makes it.
#include <cstdint>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "geometry/grpobjectbuilder.h"
#include "graphics/grpelement.h"
#include "graphics/grpmesh.h"
#include "graphics/grpobjectlibrary.h"
#include "tests/support/logcapture.h"
#include "tests/support/refusal.h"

TEST(ObjectBuilderRefusal, MadeWholeOrNotAtAll)
{
  const int kinds = REFUSAL::EVERY | REFUSAL::THROWING_NEW;
  auto make = [] { return GRPOBJECTBUILDER::GetInstance(); };
  GRPOBJECTBUILDER::DelInstance();
  const std::vector<REFUSALCOUNT> counts = SweepCounts([&] { make(); GRPOBJECTBUILDER::DelInstance(); }, kinds);
  EXPECT_GE(counts.size(), 2u);
  for (const REFUSALCOUNT& count : counts)
  {
    LOGCAPTURE log;
    GRPOBJECTBUILDER* builder = nullptr;
    EXPECT_NO_THROW(builder = Refused(count.n, make, count.kinds)) << count.Trace();
    // Refused, it said so once, and the next ask makes it.
    const size_t lines = log.GetLines().size();
    const bool refused = builder == nullptr;
    if (refused)
      builder = make();
    ASSERT_NE(builder, nullptr) << count.Trace();
    EXPECT_NE(builder->GetMutex(), nullptr) << count.Trace();
    EXPECT_EQ(lines, refused ? 1u : 0u) << count.Trace();
    GRPOBJECTBUILDER::DelInstance();
  }
}

// A rectangle (a rounded one of radius 0) and the cube made with each
// request refused in turn: whole, the same vertices as one never refused,
// or null with one line and nothing left behind (LeakSanitizer).
TEST(ObjectBuilderRefusal, FixedShapesWholeOrNullWithALine)
{
  const int kinds = REFUSAL::EVERY | REFUSAL::THROWING_NEW;
  GRPOBJECTBUILDER* builder = GRPOBJECTBUILDER::GetInstance();
  ASSERT_NE(builder, nullptr);
  ASSERT_NE(GRPOBJECTLIBRARY::GetInstance(), nullptr);
  auto vertices = [](GRPMESH* mesh) {
    return std::vector<float>(mesh->GetVertexData(),
                              mesh->GetVertexData() + (size_t)mesh->GetVertexCount() * GRPMESH_VERTEX_FLOATS);
  };
  struct SHAPE
  {
    const char* what;
    std::function<GRPMESH*(GRPELEMENT*&)> make;
    std::function<void(GRPELEMENT*, GRPMESH*)> drop;
  };
  const SHAPE shapes[] = {
      {"rounded rectangle of radius 0",
       [builder](GRPELEMENT*& element) {
         element = builder->CreateRoundedRectangle(4.0f, 2.0f, 0.0f, 1.0f, 1.0f, 0.0f, 0.0f);
         return element ? element->GetMesh() : nullptr;
       },
       [](GRPELEMENT* element, GRPMESH*) { delete element; }},
      {"rectangle",
       [builder](GRPELEMENT*& element) {
         element = builder->CreateRectangle(3.0f, 5.0f, 1.0f, 1.0f, 0.0f, 0.0f);
         return element ? element->GetMesh() : nullptr;
       },
       [](GRPELEMENT* element, GRPMESH*) { delete element; }},
      {"cube",
       [builder](GRPELEMENT*&) { return builder->CreateCube(); },
       [](GRPELEMENT*, GRPMESH*) {
         // The library owns it: a new library makes it again.
         GRPOBJECTLIBRARY::DelInstance();
         GRPOBJECTLIBRARY::GetInstance();
       }},
  };
  for (const SHAPE& shape : shapes)
  {
    SCOPED_TRACE(shape.what);
    GRPELEMENT* element = nullptr;
    GRPMESH* mesh = shape.make(element);
    ASSERT_NE(mesh, nullptr);
    ASSERT_GT(mesh->GetVertexCount(), 0);
    const std::vector<float> whole = vertices(mesh);
    EXPECT_EQ(mesh->GetFaces()->size, whole.size() / GRPMESH_VERTEX_FLOATS / 3);
    shape.drop(element, mesh);
    const std::vector<REFUSALCOUNT> counts = SweepCounts(
        [&] {
          GRPELEMENT* made = nullptr;
          GRPMESH* m = shape.make(made);
          if (m)
            shape.drop(made, m);
        },
        kinds);
    for (const REFUSALCOUNT& count : counts)
    {
      LOGCAPTURE log;
      GRPELEMENT* made = nullptr;
      GRPMESH* m = nullptr;
      EXPECT_NO_THROW(m = Refused(count.n, [&] { return shape.make(made); }, count.kinds)) << count.Trace();
      const size_t lines = log.GetLines().size();
      if (!m)
      {
        EXPECT_EQ(made, nullptr) << count.Trace();
        EXPECT_EQ(lines, 1u) << count.Trace();
        m = shape.make(made);
        ASSERT_NE(m, nullptr) << count.Trace();
      }
      else
      {
        EXPECT_EQ(lines, 0u) << count.Trace();
      }
      ASSERT_GT(m->GetVertexCount(), 0) << count.Trace();
      EXPECT_EQ(vertices(m), whole) << count.Trace();
      shape.drop(made, m);
    }
  }
  GRPOBJECTBUILDER::DelInstance();
}
