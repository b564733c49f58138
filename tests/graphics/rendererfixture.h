#ifndef MOPRA_TESTS_GRAPHICS_RENDERERFIXTURE_H
#define MOPRA_TESTS_GRAPHICS_RENDERERFIXTURE_H

#include <ostream>
#include <string>
#include <vector>

#include <GL/glew.h>
#include <gtest/gtest.h>

#include "foundation/grpcolor.h"
#include "graphics/grpcamera.h"
#include "graphics/grpelement.h"
#include "graphics/grpgl.h"
#include "graphics/grpnode.h"
#include "graphics/grpobject.h"
#include "graphics/grppass.h"
#include "graphics/grprenderer.h"
#include "graphics/grpscene.h"
#include "graphics/grpshaderlibrary.h"
#include "platform/grpfactory.h"
#include "platform/moprafactory.h"
#include "tests/graphics/scenetools.h"
#include "tests/support/gltestwindow.h"
#include "tests/support/logcapture.h"

inline const GRPCOLOR RED(1.0f, 0.0f, 0.0f, 1.0f);
inline const GRPCOLOR GREEN(0.0f, 1.0f, 0.0f, 1.0f);
inline const GRPCOLOR BLUE(0.0f, 0.0f, 1.0f, 1.0f);
inline const GRPCOLOR BLACK(0.0f, 0.0f, 0.0f, 1.0f);
inline const GRPCOLOR WHITE(1.0f, 1.0f, 1.0f, 1.0f);

// How a square of the main pass leaves it between two frames and one comes
// back: taken out by the scene (removed) or not, then deleted and a new
// square made at its address, or its object added to the scene again.
struct COMEBACK
{
  const char* name;
  bool removed, deleted;
};

inline void PrintTo(const COMEBACK& way, std::ostream* out)
{
  *out << way.name;
}

inline const COMEBACK COMEBACKS[] = {
  {"removedDeletedRemade", true, true},
  {"deletedRemade", false, true},
  {"removedAddedBack", true, false},
};

// A renderer on the test window with its one scene initialised as the
// application does, seen by a free camera at (0, 0, 10) looking down -z
// (54 degrees wide: at distance d one unit is 128 / (d tan 27) pixels).
class RENDERERFIXTURE : public GLTEST
{
protected:
  void SetUp() override
  {
    GLTEST::SetUp();
    GRPFACTORY* factory = MOPRA::FACTORY::GetInstance()->GetGraphicsFactory();
    renderer = factory->CreateRenderer(window->GetScreen(), window->GetContext());
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(factory->GetRenderer(), renderer);
    scene = renderer->CreateScene();
    scene->SetName(u"MainScene");
    renderer->AddScene(scene);
    ASSERT_TRUE(renderer->Init());
    EXPECT_EQ(renderer->GetClearMask(), 0x4100u);
    renderer->SetClearColor(BLACK);
    camera = scene->CreateCamera();
    camera->SetPosition(0.0f, 0.0f, 10.0f);
    scene->SelectCamera(camera);
  }

  void TearDown() override
  {
    delete renderer;
    EXPECT_EQ(MOPRA::FACTORY::GetInstance()->GetGraphicsFactory()->GetRenderer(), nullptr);
  }

  // A square of half-size 1 at (x, y, z) in the colour, drawn with the
  // program, owned by the scene through an object put into the pass; the
  // element is the given one when there is one.
  GRPELEMENT* AddSquare(GRPPASS* pass, float x, float y, float z, const GRPCOLOR& color,
                        const char16_t* program = u"Diffuse", GRPELEMENT* made = nullptr)
  {
    GRPOBJECT* object = new GRPOBJECT();
    GRPELEMENT* element = PutSquare(object, x, y, z, color, program, made);
    GRPPASS* current = scene->GetCurrentPass();
    scene->SetCurrentPass(pass);
    scene->AddObject(object);
    scene->SetCurrentPass(current);
    return element;
  }

  // A square of half-size 1 at (x, y, z) in the colour, drawn with the
  // program, made in the object (the given element when there is one).
  static GRPELEMENT* PutSquare(GRPOBJECT* object, float x, float y, float z, const GRPCOLOR& color,
                               const char16_t* program = u"Diffuse", GRPELEMENT* made = nullptr)
  {
    GRPELEMENT* element = made && object->AddElement(made) ? made : object->CreateElement();
    element->SetMesh(SquareMesh());
    element->GetNode()->SetPosition(x, y, z);
    element->GetNode()->GetAttributes()->SetDiffuseColor(color);
    element->SetProgram(GRPSHADERLIBRARY::GetProgram(program));
    return element;
  }

  GRPPASS* AddPlainPass(int32_t priority)
  {
    GRPPASS* pass = scene->CreatePass("", priority, false);
    scene->AddPass(pass);
    return pass;
  }

  // The square leaves the scene's passes as the row says: taken out by the
  // scene, and its object deleted or added to the scene again.
  void Leave(GRPELEMENT* square, const COMEBACK& way)
  {
    GRPOBJECT* object = nullptr;
    KVECTOR<GRPOBJECT*>* objects = scene->GetObjects();
    for (uint32_t i = 0; i < objects->size && !object; i++)
      if (objects->data[i] && objects->data[i]->GetElements()->Find(square) >= 0)
        object = objects->data[i];
    ASSERT_NE(object, nullptr);
    if (way.removed)
      scene->RemoveFromPasses(square);
    if (way.deleted)
      delete object;
    else
      scene->AddObject(object);
  }

  void Frame(const char* picture = nullptr)
  {
    renderer->Clear();
    renderer->Render();
    if (picture)
      GLTESTWINDOW::WritePNG(TestOutPath(picture));
  }

  static void Expect(int x, int y, const GRPCOLOR& color)
  {
    uint8_t p[4];
    GLTESTWINDOW::ReadPixel(x, y, p);
    EXPECT_NEAR(p[0], color.GetRed() * 255, 2) << "at " << x << "," << y;
    EXPECT_NEAR(p[1], color.GetGreen() * 255, 2) << "at " << x << "," << y;
    EXPECT_NEAR(p[2], color.GetBlue() * 255, 2) << "at " << x << "," << y;
  }

  GRPRENDERER* renderer = nullptr;
  GRPSCENE* scene = nullptr;
  GRPCAMERA* camera = nullptr;
};

// The renderer fixture with GL's debug messages on: a test fails when GL
// reported an error while it ran.
class CHECKEDRENDERER : public RENDERERFIXTURE
{
protected:
  void SetUp() override
  {
    log = new LOGCAPTURE();
    RENDERERFIXTURE::SetUp();
    glEnable(GL_DEBUG_OUTPUT);
    glEnable(GL_DEBUG_OUTPUT_SYNCHRONOUS);
    glDebugMessageCallback(GRPGL::MessageCallback, nullptr);
  }

  void TearDown() override
  {
    RENDERERFIXTURE::TearDown();
    glDebugMessageCallback(nullptr, nullptr);
    glDisable(GL_DEBUG_OUTPUT);
    for (const std::string& error : GLErrors())
      ADD_FAILURE() << "GL reported: " << error;
    delete log;
  }

  // The errors GL reported so far.
  std::vector<std::string> GLErrors() const
  {
    std::vector<std::string> errors;
    for (const LOGCAPTURE::LINE& line : log->GetLines())
      if (line.source == "MessageCallback" && line.message.find("Type: Error") != std::string::npos)
        errors.push_back(line.message);
    return errors;
  }

  // A pass of the type put into the scene with the priority.
  GRPPASS* AddTypedPass(const char* type, int32_t priority)
  {
    GRPPASS* pass = scene->CreatePass(type, priority, false);
    EXPECT_NE(pass, nullptr) << type;
    scene->AddPass(pass);
    return pass;
  }

  LOGCAPTURE* log = nullptr;
};

#endif
