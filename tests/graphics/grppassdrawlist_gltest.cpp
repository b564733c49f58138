#include <vector>

#include <gtest/gtest.h>

#include "foundation/grpmatrix.h"
#include "tests/graphics/draworderscene.h"
#include "tests/support/gltestwindow.h"

namespace
{
// The draw order with elements whose meshes are in GL buffers: those are
// also ordered by their buffer names, and elements sharing a mesh share
// the name.
class UPLOADEDDRAWORDER : public GLTEST
{
protected:
  DRAWORDERSCENE world;

  // Drawing an element once uploads its mesh.
  static void Upload(GRPELEMENT* element)
  {
    GRPMATRIX identity;
    element->DrawPass(&identity, &identity, &identity, nullptr);
  }

  // Every fourth new element shares the mesh of one made before it that
  // owns its mesh; about half are uploaded before they are added.
  std::vector<GRPOBJECT*> MakeObjects(int count)
  {
    std::vector<GRPOBJECT*> objects = world.MakeObjects(count, false);
    for (size_t i = 0; i < objects.size(); i++)
    {
      GRPELEMENT* element = objects[i]->GetElements()->data[0];
      if (i % 4 == 3)
        element->ShareMesh(objects[i - 1 - world.random() % 3]->GetElements()->data[0]);
      if (world.random() % 2)
        Upload(element);
    }
    return objects;
  }
};
} // namespace

TEST_F(UPLOADEDDRAWORDER, UploadedElementsAddedInRandomOrderDrawInTheWalkedOrder)
{
  world.Add(MakeObjects(2000));
  world.ExpectWalkedOrder();

  // All uploaded now; sorted again, changed, thinned and joined by more.
  for (GRPELEMENT* element : world.elements)
    Upload(element);
  world.ChangeKeys(300);
  world.ChangeMaterials(300);
  world.DeleteSome(100);
  world.Add(MakeObjects(500));
  world.ExpectWalkedOrder();
}

// Uploaded in the order they are added, each element goes before the one
// added just before it (of a lower buffer): a run of adds at the front.
TEST_F(UPLOADEDDRAWORDER, ElementsUploadedInTheOrderAddedKeepTheWalkedOrder)
{
  std::vector<GRPOBJECT*> objects = world.MakeMaterialsInTurn(3000);
  for (GRPOBJECT* object : objects)
    Upload(object->GetElements()->data[0]);
  world.Add(objects, false);
  world.ExpectWalkedOrder();
}

TEST_F(UPLOADEDDRAWORDER, RebuiltListOfUploadedElementsKeepsTheWalkedOrder)
{
  world.Add(MakeObjects(2000));
  for (GRPELEMENT* element : world.elements)
    Upload(element);
  world.scene.RebuildCurrentPassDrawList();
  world.walked.DeleteAll();
  KVECTOR<GRPOBJECT*>* objects = world.scene.GetObjects();
  for (uint32_t i = 0; i < objects->size; i++)
    world.walked.Add(objects->data[i]->GetElements()->data[0]);
  world.ExpectWalkedOrder();
}

// Meshes uploaded, baked (no longer uploaded) and handed on between adds,
// one add at a time: each change reaches the entries of the elements drawn
// with the mesh, and later adds are placed by what those elements are now.
TEST_F(UPLOADEDDRAWORDER, UploadsBetweenAddsKeepTheWalkedOrder)
{
  std::vector<GRPOBJECT*> objects = MakeObjects(1200);
  for (size_t i = 0; i < objects.size(); i++)
  {
    world.Add({objects[i]});
    GRPELEMENT* element = world.elements[world.random() % world.elements.size()];
    switch (i % 8)
    {
    case 0:
    case 1:
    case 2:
      Upload(element);
      break;
    case 3:
      element->BakeTranslation(true);
      break;
    case 4:
      Upload(world.elements.back());
      break;
    case 5:
      if (world.elements.size() > 10)
        world.DeleteSome(1);
      break;
    default:
      break;
    }
    if (i % 100 == 99)
      world.ExpectWalkedOrder();
  }
  world.ExpectWalkedOrder();
}

// Removed uploaded elements leave their buffers' groups by the next add:
// the first of each kind, a third, and every one of some buffers.
TEST_F(UPLOADEDDRAWORDER, RemovalsOfUploadedElementsKeepTheWalkedOrder)
{
  world.Add(MakeObjects(2000));
  for (GRPELEMENT* element : world.elements)
    Upload(element);
  world.DeleteFirstOfEach(3);
  world.Add(MakeObjects(100));
  world.ExpectWalkedOrder();
  world.DeleteSome(600);
  world.Add(MakeObjects(100));
  world.ExpectWalkedOrder();
  world.DeleteWhere([](GRPELEMENT* element)
                    { return element->IsUploaded() && element->GetMesh()->GetVertexBuffer() % 3 == 0; });
  world.DeleteSome(10);
  world.Add(MakeObjects(300));
  world.ExpectWalkedOrder();
}
