/*
 * Checks how named meshes and items are stored, replaced and turned into elements, and who deletes
 * what. The library is one shared instance, so the tests that fill it end with DelInstance() and
 * leave no names for the next test. The last test builds its item directly and needs no library.
 */
#include <gtest/gtest.h>

#include "graphics/grpelement.h"
#include "graphics/grpmaterial.h"
#include "graphics/grpmesh.h"
#include "graphics/grpnode.h"
#include "graphics/grpobjectlibrary.h"
#include "graphics/grpobjectlibraryitem.h"

TEST(GrpObjectLibrary, MeshesByName)
{
  GRPOBJECTLIBRARY* library = GRPOBJECTLIBRARY::GetInstance();
  GRPMESH* first = new GRPMESH();
  GRPMESH* second = new GRPMESH();
  EXPECT_TRUE(library->AddMesh(u"cube", first));
  // Adding under a name already in use succeeds and replaces the mesh in place: "cube" keeps index
  // 0 and now gives second.
  EXPECT_TRUE(library->AddMesh(u"cube", second));
  EXPECT_EQ(library->GetMesh(u"cube"), second);
  EXPECT_EQ(library->GetMeshIndex(u"cube"), 0);
  EXPECT_EQ(library->GetMesh(u"sphere"), nullptr);
  EXPECT_EQ(library->GetMeshIndex(u"sphere"), -1);
  // The replaced mesh is its owner's to delete.
  delete first;
  GRPOBJECTLIBRARY::DelInstance();
}

TEST(GrpObjectLibrary, ElementsFromAnItemShareItsMesh)
{
  GRPOBJECTLIBRARY* library = GRPOBJECTLIBRARY::GetInstance();
  GRPMESH* mesh = new GRPMESH();
  library->AddMesh(u"plane", mesh);
  GRPELEMENT source;
  GRPNODE sourceNode;
  source.SetNode(&sourceNode);
  // source is a local that outlives the DelInstance() call below, so it only borrows the mesh.
  source.SetMeshBorrowed(mesh);
  EXPECT_TRUE(library->AddItem(u"plane", &source));
  ASSERT_NE(library->GetItem(u"plane"), nullptr);
  EXPECT_EQ(library->GetItem(u"plane")->GetMesh(), mesh);
  EXPECT_EQ(library->CreateElement(u"nothing"), nullptr);

  GRPELEMENT* element = library->CreateElement(u"plane");
  ASSERT_NE(element, nullptr);
  EXPECT_EQ(element->GetMesh(), mesh);
  EXPECT_TRUE(element->IsMeshShared());
  // Deleting an element leaves its node alive, so the node is fetched first and deleted
  // separately.
  GRPNODE* node = element->GetNode();
  delete element; // the mesh stays in the library
  delete node;
  EXPECT_EQ(library->GetMesh(u"plane"), mesh);
  GRPOBJECTLIBRARY::DelInstance();
}

// An item's material deleted: the item, and the elements made from it
// after, show none.
TEST(GrpObjectLibrary, AnItemWhoseMaterialWentGivesNone)
{
  GRPMATERIAL* material = new GRPMATERIAL();
  GRPOBJECTLIBRARYITEM item(u"plane", nullptr, nullptr, material);
  EXPECT_EQ(item.GetMaterial(), material);
  delete material;
  EXPECT_EQ(item.GetMaterial(), nullptr);
  // Even with neither mesh nor material, the item yields an element with its own node.
  GRPELEMENT* element = item.CreateElement();
  ASSERT_NE(element, nullptr);
  GRPNODE* node = element->GetNode();
  EXPECT_EQ(node->GetMaterial(), nullptr);
  delete element;
  delete node;
}
