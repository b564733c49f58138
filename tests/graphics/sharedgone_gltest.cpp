// What one part shows and another owns, deleted while shown: a texture its
// materials list, an object library item's template, a sprite sheet, an
// environment pass and its material. Every frame after equals the scene
// built without the thing that went.

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <GL/glew.h>
#include <gtest/gtest.h>

#include "graphics/grpenvironmentmappass.h"
#include "graphics/grpmaterial.h"
#include "graphics/grpmateriallibrary.h"
#include "graphics/grpobjectlibrary.h"
#include "graphics/grptexture.h"
#include "graphics/moprasprite.h"
#include "graphics/mopraspritesheet.h"
#include "tests/graphics/rendererfixture.h"
#include "tests/graphics/spritesheetfixture.h"
#include "tests/support/logcapture.h"
#include "tests/support/testfolder.h"

namespace
{
int LitPixels(const std::vector<uint8_t>& pixels)
{
  int lit = 0;
  for (size_t i = 0; i + 2 < pixels.size(); i += 4)
    lit += pixels[i] > 40 || pixels[i + 1] > 40 || pixels[i + 2] > 40;
  return lit;
}

class SharedGone;

// One way a shared thing goes while shown: the scene with it (gone() runs
// after a frame), and the scene built straight without it. The pictures
// of the frames after must agree; lit says whether the first frame with
// the thing shows anything.
struct GONE
{
  const char* name;
  std::function<void(SharedGone&)> with;
  std::function<void(SharedGone&)> gone;
  std::function<void(SharedGone&)> after;
  std::function<void(SharedGone&)> straight;
};

class SharedGone : public RENDERERFIXTURE
{
public:
  using RENDERERFIXTURE::PutSquare;
  using RENDERERFIXTURE::scene;
  void TearDown() override
  {
    for (GRPOBJECT* object : objects)
      delete object;
    for (GRPPASS* pass : passes)
      delete pass;
    RENDERERFIXTURE::TearDown();
    GRPOBJECTLIBRARY::DelInstance();
    GRPMATERIALLIBRARY::DelInstance();
  }

  // A red texture of one texel, in the library.
  GRPTEXTURE* RedTexture()
  {
    GRPTEXTURE* texture = GRPMATERIALLIBRARY::GetInstance()->CreateTexture(u"red");
    const uint8_t red[4] = {255, 0, 0, 255};
    EXPECT_TRUE(texture->Create(red, 4, 1, 1, 4, 32, GRPMATERIAL_LAYER_DIFFUSE));
    return texture;
  }

  // A material of the library, listing the texture when there is one.
  static GRPMATERIAL* Material(const char16_t* name, GRPTEXTURE* texture)
  {
    GRPMATERIAL* material = GRPMATERIALLIBRARY::GetInstance()->CreateMaterial(name);
    if (texture)
      material->AddLayer(GRPMATERIAL_LAYER_DIFFUSE, texture);
    return material;
  }

  // A "Texture" square at x showing the material, in an object of the scene.
  void Square(float x, GRPMATERIAL* material)
  {
    GRPOBJECT* object = Keep(new GRPOBJECT());
    GRPELEMENT* square = PutSquare(object, x, 0.0f, 0.0f, WHITE, u"Texture");
    square->GetNode()->SetMaterial(material);
    scene->AddObject(object);
  }

  // The template: a red square at x = -2 in an object of the scene.
  GRPELEMENT* Template()
  {
    templateObject = new GRPOBJECT();
    GRPELEMENT* square = PutSquare(templateObject, -2.0f, 0.0f, 0.0f, RED);
    scene->AddObject(templateObject);
    EXPECT_TRUE(GRPOBJECTLIBRARY::GetInstance()->AddItem(u"sq", square));
    return square;
  }

  // An element from the item, at x = 2 in an object of the scene; none when
  // the item gives none.
  void FromItem()
  {
    GRPELEMENT* element = GRPOBJECTLIBRARY::GetInstance()->CreateElement(u"sq");
    if (!element)
      return;
    element->GetNode()->SetPosition(2.0f, 0.0f, 0.0f);
    GRPOBJECT* object = Keep(new GRPOBJECT());
    object->AddNode(element->GetNode());
    object->AddElement(element);
    scene->AddObject(object);
  }

  // What FromItem shows, made without an item: a square of its own.
  void LikeFromItem()
  {
    GRPOBJECT* object = Keep(new GRPOBJECT());
    GRPELEMENT* element = object->CreateElement();
    element->SetMesh(SquareMesh());
    element->SetProgram(GRPSHADERLIBRARY::GetProgram(u"Diffuse"));
    element->GetNode()->SetPosition(2.0f, 0.0f, 0.0f);
    scene->AddObject(object);
  }

  // A sprite of a one-cell sheet in an object of the scene.
  void Sprite()
  {
    ASSERT_TRUE(SHEETFOLDER::WriteImage("cell.png", 1, 1, 8));
    MOPRA::SPRITE::SHEET::DESCRIPTION description;
    description.image = "cell.png";
    sheet = MOPRA::SPRITE::SHEET::Create(description);
    ASSERT_NE(sheet, nullptr);
    MOPRA::SPRITE* sprite = sheet->CreateSprite(2.0f, 2.0f);
    ASSERT_NE(sprite, nullptr);
    GRPOBJECT* object = Keep(new GRPOBJECT());
    object->AddNode(sprite->GetNode());
    object->AddElement(sprite);
    scene->AddObject(object);
  }

  // An environment pass with walls of the colour all round the origin.
  GRPPASS* Environment(const GRPCOLOR& color)
  {
    GRPPASS* pass = scene->CreatePass("environment", 1, false);
    scene->AddPass(pass);
    passes.push_back(pass);
    pass->SetCulling(false, GL_BACK);
    const float sides[6][3] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    const float turns[6][3] = {{0, 90, 0}, {0, 90, 0}, {90, 0, 0}, {90, 0, 0}, {0, 0, 0}, {0, 0, 0}};
    GRPOBJECT* walls = Keep(new GRPOBJECT());
    for (int i = 0; i < 6; i++)
    {
      GRPELEMENT* wall = PutSquare(walls, 3 * sides[i][0], 3 * sides[i][1], 3 * sides[i][2], color);
      wall->GetNode()->SetScale(4.0f, 4.0f, 1.0f);
      wall->GetNode()->SetRotation(turns[i][0], turns[i][1], turns[i][2]);
    }
    GRPPASS* current = scene->GetCurrentPass();
    scene->SetCurrentPass(pass);
    scene->AddObject(walls);
    scene->SetCurrentPass(current);
    return pass;
  }

  // A "CubeMap" square in the middle showing what the environment
  // material's name finds (or no material).
  void Reflecting(bool found = true)
  {
    GRPOBJECT* object = Keep(new GRPOBJECT());
    GRPELEMENT* square = PutSquare(object, 0.0f, 0.0f, 0.0f, WHITE, u"CubeMap");
    if (found)
      square->GetNode()->SetMaterial(GRPMATERIALLIBRARY::GetInstance()->FindMaterial(u"EnvironmentMapping"));
    scene->AddObject(object);
  }

  void DropPass(GRPPASS* pass)
  {
    passes.erase(std::find(passes.begin(), passes.end(), pass));
    delete pass;
  }

  // Two frames, and what the last shows.
  std::vector<uint8_t> Seen()
  {
    Frame();
    Frame();
    return GLTESTWINDOW::ReadPixels(0, 0, GLTESTWINDOW::WIDTH, GLTESTWINDOW::HEIGHT);
  }

  // Everything the row made goes, with the libraries' contents.
  void Empty()
  {
    for (GRPOBJECT* object : objects)
      delete object;
    objects.clear();
    delete templateObject;
    templateObject = nullptr;
    for (GRPPASS* pass : passes)
      delete pass;
    passes.clear();
    MOPRA::SPRITE::SHEET::DeleteRegistered();
    sheet = nullptr;
    GRPOBJECTLIBRARY::DelInstance();
    GRPMATERIALLIBRARY::DelInstance();
    GRPMATERIALLIBRARY::GetInstance()->SetPath(folderPath.Get());
    scene->SelectCamera(camera);
  }

  GRPOBJECT* Keep(GRPOBJECT* object)
  {
    objects.push_back(object);
    return object;
  }

  std::vector<GRPOBJECT*> objects;
  std::vector<GRPPASS*> passes;
  GRPOBJECT* templateObject = nullptr;
  GRPTEXTURE* texture = nullptr;
  GRPMATERIAL* first = nullptr;
  GRPMATERIAL* second = nullptr;
  MOPRA::SPRITE::SHEET* sheet = nullptr;
  GRPPASS* pass = nullptr;
  GRPSTRING folderPath;
};

// The texture removed from the library and deleted by the user.
void TextureRemovedAndDeleted(SharedGone& f)
{
  GRPMATERIALLIBRARY::GetInstance()->RemoveTexture(f.texture);
  delete f.texture;
}

void Squares(SharedGone& f);

// The materials (one, or two) listing the texture (none: no layer), and
// the two squares showing them (one material for both, or one each).
void Listing(SharedGone& f, GRPTEXTURE* texture, bool two, bool squares = true)
{
  f.first = SharedGone::Material(u"first", texture);
  f.second = two ? SharedGone::Material(u"second", texture) : f.first;
  if (squares)
    Squares(f);
}

void Squares(SharedGone& f)
{
  f.Square(-2.0f, f.first);
  f.Square(2.0f, f.second);
}

// The red texture, listed as Listing lists.
void RedListing(SharedGone& f, bool two, bool squares = true)
{
  f.texture = f.RedTexture();
  Listing(f, f.texture, two, squares);
}

// Two squares without material.
void Bare(SharedGone& f)
{
  f.Square(-2.0f, nullptr);
  f.Square(2.0f, nullptr);
}

// A green environment and the square showing its material.
void GreenReflected(SharedGone& f)
{
  f.pass = f.Environment(GREEN);
  f.Reflecting();
}

// The environment pass deleted, and one with red walls made.
void RemadeRed(SharedGone& f)
{
  f.DropPass(f.pass);
  f.pass = f.Environment(RED);
}

void Sprite(SharedGone& f)
{
  f.Sprite();
}

void Nothing(SharedGone&) {}

const GONE GONES[] = {
  // Textures.
  {"a texture removed and deleted, one material listing it", [](SharedGone& f) { RedListing(f, false); },
   TextureRemovedAndDeleted, nullptr, [](SharedGone& f) { Listing(f, nullptr, false); }},
  {"a texture removed and deleted, two materials listing it, one in two layers",
   [](SharedGone& f) {
     RedListing(f, true, false);
     f.second->AddLayer(GRPMATERIAL_LAYER_SPECULAR, f.texture);
     Squares(f);
   },
   TextureRemovedAndDeleted, nullptr,
   [](SharedGone& f) {
     Listing(f, nullptr, true, false);
     f.second->AddLayer(GRPMATERIAL_LAYER_SPECULAR, nullptr);
     Squares(f);
   }},
  {"a texture removed and deleted, the squares made after", [](SharedGone& f) { RedListing(f, true, false); },
   TextureRemovedAndDeleted, Squares, [](SharedGone& f) { Listing(f, nullptr, true); }},
  {"a texture replaced in its layer, then deleted", [](SharedGone& f) { RedListing(f, true); },
   [](SharedGone& f) {
     f.first->SetLayer(GRPMATERIAL_LAYER_DIFFUSE, nullptr);
     TextureRemovedAndDeleted(f);
   },
   nullptr, [](SharedGone& f) { Listing(f, nullptr, true); }},
  {"the material library emptied", [](SharedGone& f) { RedListing(f, true); },
   [](SharedGone&) { GRPMATERIALLIBRARY::GetInstance()->DeleteAll(); }, nullptr, Bare},
  {"the material library deleted", [](SharedGone& f) { RedListing(f, false); },
   [](SharedGone&) { GRPMATERIALLIBRARY::DelInstance(); }, nullptr, Bare},
  {"a texture of the user's deleted, two materials listing it",
   [](SharedGone& f) {
     f.texture = new GRPTEXTURE();
     const uint8_t red[4] = {255, 0, 0, 255};
     f.texture->Create(red, 4, 1, 1, 4, 32, GRPMATERIAL_LAYER_DIFFUSE);
     Listing(f, f.texture, true);
   },
   [](SharedGone& f) { delete f.texture; }, nullptr, [](SharedGone& f) { Listing(f, nullptr, true); }},
  // The object library item's template.
  {"the template's object deleted, the element made before",
   [](SharedGone& f) {
     f.Template();
     f.FromItem();
   },
   [](SharedGone& f) {
     delete f.templateObject;
     f.templateObject = nullptr;
   },
   nullptr, [](SharedGone& f) { f.LikeFromItem(); }},
  {"the template's object deleted, the element made after",
   [](SharedGone& f) { f.Template(); },
   [](SharedGone& f) {
     delete f.templateObject;
     f.templateObject = nullptr;
   },
   [](SharedGone& f) {
     LOGCAPTURE log;
     f.FromItem();
     EXPECT_EQ(log.GetLines().size(), 1u);
   },
   Nothing},
  {"the template's mesh replaced, the element made before",
   [](SharedGone& f) {
     f.Template();
     f.FromItem();
   },
   [](SharedGone& f) {
     GRPELEMENT* square = f.templateObject->GetElements()->data[0];
     square->SetMesh(SquareMesh(0.5f));
   },
   nullptr,
   [](SharedGone& f) {
     f.templateObject = new GRPOBJECT();
     f.PutSquare(f.templateObject, -2.0f, 0.0f, 0.0f, RED)->SetMesh(SquareMesh(0.5f));
     f.scene->AddObject(f.templateObject);
     f.LikeFromItem();
   }},
  // Sprite sheets.
  {"the sprite's sheet gone with the material library's contents", Sprite,
   [](SharedGone&) { GRPMATERIALLIBRARY::GetInstance()->DeleteAll(); }, nullptr, Nothing},
  {"the sprite's sheet gone with the registry", Sprite, [](SharedGone&) { MOPRA::SPRITE::SHEET::DeleteRegistered(); },
   nullptr, Nothing},
  {"the sprite sheet's picture taken out of the library and deleted", Sprite,
   [](SharedGone& f) {
     GRPTEXTURE* picture = f.sheet->GetImageTexture();
     GRPMATERIALLIBRARY::GetInstance()->RemoveTexture(picture);
     delete picture;
   },
   nullptr, Nothing},
  {"the sprite sheet's material taken out of the library and deleted", Sprite,
   [](SharedGone& f) {
     GRPMATERIAL* material = f.sheet->GetMaterial();
     GRPMATERIALLIBRARY::GetInstance()->RemoveMaterial(material);
     delete material;
   },
   nullptr, Nothing},
  {"the sprite's sheet deleted by the user", Sprite,
   [](SharedGone& f) {
     delete f.sheet;
     f.sheet = nullptr;
     MOPRA::SPRITE::SHEET::DeleteRegistered();
   },
   nullptr, Nothing},
  // The environment pass and its material.
  {"an environment pass deleted and made again, the square made after",
   [](SharedGone& f) { f.pass = f.Environment(GREEN); }, RemadeRed, [](SharedGone& f) { f.Reflecting(); },
   [](SharedGone& f) {
     f.Environment(RED);
     f.Reflecting();
   }},
  {"an environment pass deleted and made again, the square made before", GreenReflected, RemadeRed, nullptr,
   [](SharedGone& f) {
     f.Environment(RED);
     f.Reflecting(false);
   }},
  {"an environment pass's material gone with the library's contents", GreenReflected,
   [](SharedGone&) { GRPMATERIALLIBRARY::GetInstance()->DeleteAll(); }, nullptr,
   [](SharedGone& f) {
     f.Environment(GREEN);
     f.Reflecting(false);
   }},
};
} // namespace

// Each row: the scene with the thing, a frame, the thing gone by the row's
// road, then frames; against the scene built without it.
TEST_F(SharedGone, AThingDeletedWhileShownLeavesTheSceneBuiltWithoutIt)
{
  TESTFOLDER folder;
  SHEETFOLDER sheets;
  folderPath.Set(GRPMATERIALLIBRARY::GetInstance()->GetPath()->Get());
  int row = 0;
  for (const GONE& gone : GONES)
  {
    SCOPED_TRACE(gone.name);
    gone.with(*this);
    Frame();
    const int shown = LitPixels(GLTESTWINDOW::ReadPixels(0, 0, GLTESTWINDOW::WIDTH, GLTESTWINDOW::HEIGHT));
    gone.gone(*this);
    if (gone.after)
      gone.after(*this);
    const std::vector<uint8_t> left = Seen();
    GLTESTWINDOW::WritePNG(TestOutPath("shared-gone-" + std::to_string(row++) + ".png"));
    Empty();
    gone.straight(*this);
    const std::vector<uint8_t> straight = Seen();
    Empty();
    EXPECT_TRUE(left == straight) << LitPixels(left) << " lit pixels for " << LitPixels(straight) << " ("
                                  << shown << " before it went)";
  }
}
