// Index: construction and registry; mesh; node and deformers; program and
// flags; program choice; comparator; matrices and uniforms; drawing and
// upload; geometry edits; observer.
#include "graphics/grpelement.h"

#include <cstring> // memcpy
#include <new> // std::nothrow

#include <GL/glew.h>

#include "foundation/kliveset.h"
#include "foundation/klogsink.h"
#include "foundation/knomemory.h"
#include "foundation/kprefetch.h"
#include "graphics/grpgl.h"
#include "graphics/grpmaterial.h"
#include "graphics/grpmesh.h"
#include "graphics/grpmeshdeformer.h"
#include "graphics/grpnode.h"
#include "graphics/grppassdrawlist.h"
#include "graphics/grpprofiler.h"
#include "graphics/grpshaderlibrary.h"
#include "graphics/grpshaderprogram.h"
#include "platform/grpfactory.h"
#include "platform/grpsettings.h"
#include "platform/moprafactory.h"

//---------------------------------------------------------------- construction and registry

namespace
{
// Made on first use and never destroyed, so that elements that static
// objects delete at exit still find it.
KLIVESET<GRPELEMENT>& Registry()
{
  static KLIVESET<GRPELEMENT>* registry = new KLIVESET<GRPELEMENT>();
  return *registry;
}
} // namespace

void GRPELEMENT::Register(GRPELEMENT* element)
{
  Registry().Enter(element, &element->registryPlace);
}

void GRPELEMENT::Unregister(GRPELEMENT* element)
{
  Registry().Leave(&element->registryPlace);
}

bool GRPELEMENT::IsRegistered(const GRPELEMENT* element)
{
  return Registry().Contains(element);
}

uint32_t GRPELEMENT::GetRegisteredCount()
{
  return Registry().Count();
}

GRPELEMENT* GRPELEMENT::Make()
{
  return KNOMEMORY::Run([] { return new (std::nothrow) GRPELEMENT(); }, [] { return (GRPELEMENT*)nullptr; });
}

GRPELEMENT* GRPELEMENT::CreatePlane(int32_t type, bool backSide)
{
  GRPFACTORY* factory = MOPRA::FACTORY::GetInstance()->GetGraphicsFactory();
  GRPELEMENT* element = factory ? factory->CreateElement() : nullptr;
  if (!element)
    return nullptr;
  GRPMESH* mesh = factory->CreateMesh();
  if (!mesh)
    return element;
  element->SetMesh(mesh);
  mesh->SetPlane(type, backSide);
  return element;
}

GRPELEMENT::GRPELEMENT() : boundingBox(-1.0f, -1.0f, 1.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f)
{
  SetSubjectType(GRPELEMENT_SUBJECT_TYPE);
  type = GRPELEMENT_SUBJECT_TYPE;
  priority = 100;
  modelMatrix.SetIdentity();
  modelViewMatrix.SetIdentity();
  modelViewProjectionMatrix.SetIdentity();
  textureMatrix.SetIdentity();
  Register(this);
}

GRPELEMENT::~GRPELEMENT()
{
  Unregister(this);
  // A mesh others share goes to them first (asking for no memory); this
  // element still reads it while the lists that hold it are told.
  const bool owner = !meshShared;
  const bool handedOn = owner && HandOnMesh();
  // Tell the lists that hold this element (passes, scenes, objects) while it
  // is still whole; GRPSUBJECT::Notify detaches them afterwards.
  Notify(GRPSUBJECT_EVENT_DELETED);
  GRPPASSDRAWLIST::ElementGone(drawEntries);
  LeaveObservers();
  LeaveSubjects();
  if (owner)
  {
    deformers.DeleteContents();
    if (!handedOn)
      delete mesh;
  }
  skin = nullptr;
  skinSubject = nullptr;
  morphDeformer = nullptr;
  mesh = nullptr;
  if (node)
    Detach();
}

void GRPELEMENT::LeaveObservers()
{
  // Observers that refused event 2 are still listed: unsubscribe them too,
  // so that none keeps a pointer to this element.
  DetachAll();
  DeleteAllObservers();
}

void GRPELEMENT::LeaveSubjects()
{
  for (uint32_t i = 0; i < subjects.size; i++)
  {
    GRPSUBJECT* subject = subjects.data[i];
    if (subject && subject != this && subject != static_cast<GRPSUBJECT*>((GRPATTACHEABLE*)parent))
      subject->RemoveObserver(this);
  }
}

//---------------------------------------------------------------- mesh

bool GRPELEMENT::SetMesh(GRPMESH* value)
{
  if (value == mesh)
    return true;
  LeaveMesh();
  mesh = value;
  MeshChanged();
  return true;
}

void GRPELEMENT::MeshChanged()
{
  if (drawSorted)
    GRPPASSDRAWLIST::ElementChanged(drawEntries);
}

void GRPELEMENT::LeaveMesh()
{
  // A sharer stops sharing: the next mesh is its own.
  if (meshShared)
    StopSharing();
  else
    LetGoOfMesh();
}

void GRPELEMENT::StopSharing()
{
  GRPELEMENT* owner = MeshOwner();
  if (owner != this)
    Part(owner);
  meshShared = false;
}

void GRPELEMENT::Part(GRPELEMENT* other)
{
  // Every subscription between the two, however often it was made.
  while (FindSubject(other) >= 0)
    Unsubscribe(other);
  while (other->FindSubject(this) >= 0)
    other->Unsubscribe(this);
}

bool GRPELEMENT::SetMeshBorrowed(GRPMESH* value)
{
  if (value != mesh)
    LetGoOfMesh();
  mesh = value;
  MeshChanged();
  meshShared = true;
  return true;
}

GRPELEMENT* GRPELEMENT::FindSharer(uint32_t& from)
{
  const uint32_t size = observers.size;
  const uint32_t start = from < size ? from : size - 1;
  for (uint32_t n = 0; n < size; n++)
  {
    const uint32_t i = (start + size - n) % size;
    GRPELEMENT* sharer = dynamic_cast<GRPELEMENT*>(observers.data[i]);
    if (sharer && sharer != this && sharer->meshShared && sharer->mesh == mesh)
    {
      from = i;
      return sharer;
    }
  }
  return nullptr;
}

void GRPELEMENT::LetGoOfMesh()
{
  if (meshShared || !mesh)
    return;
  // A mesh nobody shares is deleted.
  if (!HandOnMesh())
    delete mesh;
}

bool GRPELEMENT::HandOnMesh()
{
  // The mesh goes to one sharer, and the others share it from that one:
  // each takes the places in the heir's lists and its own that its links
  // to this element leave, so that no memory is asked for while this
  // element's links are all the heir's lists lose. Only an heir whose lists
  // lack the room leaves a sharer to copy the mesh.
  // The heir is the sharer halfway along the list: from whichever end the
  // sharers are deleted afterwards, half of them go before it, so that a
  // mesh handed on again and again moves along halving lists (the first
  // or the last sharer would hand it on at each deletion of one order).
  // The others are taken from the end down: a sharer leaving moves none
  // of those below it up, so the walk goes on from where it found one.
  uint32_t at = (observers.size - 1) / 2;
  GRPELEMENT* heir = mesh ? FindSharer(at) : nullptr;
  if (!heir)
    return false;
  Part(heir);
  heir->meshShared = false;
  at = observers.size - 1;
  while (GRPELEMENT* sharer = FindSharer(at))
  {
    Part(sharer);
    if (!sharer->LinkToOwner(heir))
      sharer->DropSharedMesh();
  }
  return true;
}

GRPELEMENT* GRPELEMENT::MeshOwner()
{
  if (!meshShared)
    return this;
  // A sharer watches the element that owns its mesh.
  for (uint32_t i = 0; i < subjects.size; i++)
  {
    GRPSUBJECT* subject = subjects.data[i];
    GRPELEMENT* owner = subject && subject->GetSubjectType() == GRPELEMENT_SUBJECT_TYPE
                            ? dynamic_cast<GRPELEMENT*>(subject)
                            : nullptr;
    if (owner && owner != this && !owner->meshShared && owner->mesh == mesh)
      return owner;
  }
  return this;
}

bool GRPELEMENT::ShareMesh(GRPELEMENT* other)
{
  // Sharing from a sharer shares from (and watches) the owner, which the
  // sharer may outlive.
  if (other)
    other = other->MeshOwner();
  if (!other || other == this)
    return false;
  // Shared from that owner already: subscribed once is enough.
  if (meshShared && mesh == other->mesh && FindSubject(other) >= 0)
    return true;
  // Linked before the mesh changes hands: refused memory leaves both as
  // they were.
  if (!LinkToOwner(other))
    return false;
  if (mesh != other->mesh)
    LeaveMesh();
  meshShared = true;
  mesh = other->mesh;
  MeshChanged();
  return true;
}

bool GRPELEMENT::LinkToOwner(GRPELEMENT* owner)
{
  // The owner observes this one (and records it, so that it leaves this
  // element's observers when it goes), into a slot a sharer that went left:
  // its list stays as long as the sharers alive (a font's glyph is shared
  // by every text made with it). This one observes the owner, whose event 2
  // makes it copy the mesh before the mesh goes.
  if (!owner->SubscribeInFreeSlot(this))
    return false;
  if (SubscribeInFreeSlot(owner))
    return true;
  owner->Unsubscribe(this);
  return false;
}

void GRPELEMENT::DropSharedMesh()
{
  // Copied, or let go of.
  if (MakeMeshOwn())
    return;
  KLOGSINK::Log("GRPELEMENT", 4, "no memory to copy a shared mesh: the element is left without one");
  mesh = nullptr;
  MeshChanged();
  meshShared = false;
}

bool GRPELEMENT::MakeMeshOwn()
{
  if (!meshShared || !mesh)
    return false;
  int32_t vertexCount = mesh->GetVertexCount(), indexCount = mesh->GetIndexCount();
  if (vertexCount <= 0 || indexCount <= 0)
    return true;
  if (!mesh->GetVertexData() || !mesh->GetIndexData())
    return false;
  GRPFACTORY* factory = MOPRA::FACTORY::GetInstance()->GetGraphicsFactory();
  GRPMESH* copy = factory ? factory->CreateMesh() : nullptr;
  if (!copy || !copy->CopyArrays(vertexCount, mesh->GetVertexData(), indexCount, mesh->GetIndexData()))
  {
    delete copy;
    return false;
  }
  mesh = copy;
  MeshChanged();
  meshShared = false;
  return true;
}

bool GRPELEMENT::BuildMesh()
{
  return mesh ? mesh->BuildVertexArrays() : false;
}

bool GRPELEMENT::IsUploaded() const
{
  return mesh && mesh->IsUploaded();
}

bool GRPELEMENT::Upload()
{
  // Only what a draw would upload.
  return IsDrawnWithOwnProgram() && HasUploadedMesh();
}

void GRPELEMENT::PrefetchForPass() const
{
  KPREFETCH::Line(static_cast<const GRPSUBJECT*>(this));
  PrefetchObservers();
  KPREFETCH::Line(static_cast<const GRPDRAWABLE*>(this));
  KPREFETCH::Line(&mesh);
  KPREFETCH::Line(&node);
  KPREFETCH::Line(&drawSorted); // the next line at some addresses
  KPREFETCH::Line(&program);
  KPREFETCH::Line(&excludedFromPasses);
}

void GRPELEMENT::PrefetchMesh() const
{
  if (mesh)
    mesh->PrefetchForPass();
}

//---------------------------------------------------------------- node and deformers

GRPNODE* GRPELEMENT::SetNode(GRPNODE* value)
{
  if (drawSorted && value != node)
    GRPPASSDRAWLIST::ElementChanged(drawEntries);
  if (node)
    Detach();
  node = value;
  if (node)
    node->MarkDirty();
  return node;
}

void GRPELEMENT::SetSkin(GRPMESHDEFORMER* value)
{
  if (value == skin)
    return;
  // Listed first: the skin the element holds is among the deformers it
  // deletes, a refused request included.
  if (value)
    deformers.Add(value);
  if (skinSubject)
    Unsubscribe(skinSubject);
  skin = value;
  skinSubject = nullptr;
  if (!skin)
    return;
  skin->SetElement(this);
  // Held once subscribed: refused memory (std::bad_alloc) leaves none.
  GRPSUBJECT* subject = skin->GetSubject();
  if (subject)
    SubscribeOrThrow(subject);
  skinSubject = subject;
}

void GRPELEMENT::SetMorphDeformer(GRPMESHDEFORMER* value)
{
  // Listed first, as the skin.
  deformers.Add(value);
  morphDeformer = value;
}

//---------------------------------------------------------------- program and flags

void GRPELEMENT::SetPriority(int32_t value)
{
  priority = value;
  Notify(GRPSUBJECT_EVENT_DRAWABLECHANGED);
}

void GRPELEMENT::SetProgram(GRPSHADERPROGRAM* value)
{
  if (value == program)
    return;
  program = value;
  Notify(GRPSUBJECT_EVENT_DRAWABLECHANGED);
}

void GRPELEMENT::GiveShadowProgram(GRPSHADERPROGRAM* receiving)
{
  // Given again while it still draws with it: the first one kept stays.
  if (!shadowProgramGiven || program != shadowProgramGiven)
    programBeforeShadow = program;
  shadowProgramGiven = receiving;
  SetProgram(receiving);
}

void GRPELEMENT::GiveBackShadowProgram()
{
  if (shadowProgramGiven && program == shadowProgramGiven)
    SetProgram(programBeforeShadow);
  shadowProgramGiven = nullptr;
  programBeforeShadow = nullptr;
}

void GRPELEMENT::SetTransparencyMode(int32_t value)
{
  transparencyMode = value;
  if (value == 1)
    transparent = false;
}

bool GRPELEMENT::IsVisible() const
{
  return node && node->IsVisible() && visibility > 0.5f;
}

bool GRPELEMENT::IsTransparent() const
{
  if (transparent)
    return true;
  if (!node || !node->GetMaterial())
    return false;
  return node->GetMaterial()->GetAttributes()->GetOpacity() < 1.0f;
}

//---------------------------------------------------------------- program choice

namespace
{
bool HasLayerType(GRPMATERIAL* material, uint32_t layerType)
{
  if (!material)
    return false;
  KVECTOR<unsigned int>* types = material->GetLayerTypes();
  return types->Find(layerType) >= 0;
}

GRPSHADERPROGRAM* Program(const char16_t* name)
{
  return GRPSHADERLIBRARY::GetProgram(name);
}
} // namespace

GRPSHADERPROGRAM* GRPELEMENT::SelectProgram()
{
  if (!node)
    return nullptr;
  const GRPSETTINGS& settings = GRPSETTINGS::Get();
  int q = settings.lightningDetail;
  bool lighting = lit && settings.lighting;
  GRPMATERIAL* material = node->GetMaterial();

  GRPSHADERPROGRAM* chosen = nullptr;
  if (!lighting || q == 0)
    chosen = Program(u"Diffuse");
  else if (q <= 5)
    chosen = Program(u"DOTDiff");

  bool textured = HasLayerType(material, GRPMATERIAL_LAYER_DIFFUSE);
  bool reflection = HasLayerType(material, GRPMATERIAL_LAYER_REFLECTION);
  if (textured)
  {
    if (!lighting || q == 0)
      chosen = Program(u"Texture");
    else if (q <= 2)
      chosen = Program(u"DOT3");
    else if (q <= 5)
      chosen = Program(u"DOT3PerFragment");
    if (reflection)
      chosen = Program(u"ReflectiveTexture");
  }
  else if (reflection)
    chosen = Program(u"ReflectiveDiffuse");

  if (deformers.size)
  {
    if (skin)
      return Program(u"Skinning");
    if (lighting && (q == 1 || q == 2))
      chosen = Program(u"Morph");
    else if (lighting && q >= 3 && q <= 5)
      chosen = Program(u"MorphDot3");
  }
  return chosen;
}

//---------------------------------------------------------------- comparator

int GRPELEMENT::COMPARATOR::Compare(GRPDRAWABLE* const& a, GRPDRAWABLE* const& b)
{
  const int before = 1, after = -1;
  if (a->GetPriority() != b->GetPriority())
    return a->GetPriority() < b->GetPriority() ? before : after;

  GRPSHADERPROGRAM* pa = a->GetProgram();
  GRPSHADERPROGRAM* pb = b->GetProgram();
  if (pa && pb && pa->GetIndex() != pb->GetIndex())
    return pa->GetIndex() < pb->GetIndex() ? before : after;

  GRPELEMENT* ea = dynamic_cast<GRPELEMENT*>(a);
  GRPELEMENT* eb = dynamic_cast<GRPELEMENT*>(b);
  if (!ea)
    return before;
  if (!eb)
    return after;

  if (ea->IsUploaded() && eb->IsUploaded())
  {
    uint32_t va = ea->mesh->GetVertexBuffer(), vb = eb->mesh->GetVertexBuffer();
    if (va != vb)
      return va > vb ? before : after;
  }

  if (!ea->node || !eb->node)
    return after;
  GRPMATERIAL* ma = ea->node->GetMaterial();
  GRPMATERIAL* mb = eb->node->GetMaterial();
  if (!ma)
    return after;
  if (!mb)
    return before;
  if (ma->GetLayerTypes()->size && !mb->GetLayerTypes()->size)
    return before;
  return after;
}

//---------------------------------------------------------------- matrices and uniforms

void GRPELEMENT::ComputeMatrices(const GRPMATRIX* view, const GRPMATRIX* viewProjection,
                                 const GRPMATRIX* projection)
{
  if (!node)
    return;
  if (node->IsGeometricInUse())
    modelMatrix.GetMultiplicationMatrix(*node->GetWorldMatrix(), *node->GetGeometricMatrix());
  else
    modelMatrix = *node->GetWorldMatrix();
  if (view)
    modelViewMatrix.GetMultiplicationMatrix(*view, modelMatrix);
  if (projection)
    modelViewProjectionMatrix.GetMultiplicationMatrix(*projection, modelViewMatrix);

  if (node->HasTextureTransform())
  {
    const GRPVECTOR* t = node->GetTextureTranslation();
    const GRPVECTOR* r = node->GetTextureRotation();
    const GRPVECTOR* s = node->GetTextureScale();
    GRPMATRIX translation, rx, ry, rz, scale, work;
    translation.BuildTranslationMatrix(t->x, t->y, t->z);
    rx.BuildRotationMatrixX(r->x);
    ry.BuildRotationMatrixY(r->y);
    rz.BuildRotationMatrixZ(r->z);
    scale.BuildScaleMatrix(s->x, s->y, s->z);
    textureMatrix.GetMultiplicationMatrix(translation, rx);
    work.GetMultiplicationMatrix(textureMatrix, ry);
    textureMatrix.GetMultiplicationMatrix(work, rz);
    work.GetMultiplicationMatrix(textureMatrix, scale);
    textureMatrix = work;
  }
}

void GRPELEMENT::SetMatrixUniforms(const GRPMATRIX* view, const GRPMATRIX* viewProjection,
                                   const GRPMATRIX* projection, GRPSHADERPROGRAM* target)
{
  if (!target)
    return;
  const GRPSHADERLOCATIONS& at = target->GetLocations();
  if (at.modelviewprojectionMat != -1)
    GRPGL::SetUniformMatrix4(at.modelviewprojectionMat, modelViewProjectionMatrix.m);
  if (at.modelMat != -1)
    GRPGL::SetUniformMatrix4(at.modelMat, modelMatrix.m);
  if (at.modelviewMat != -1)
    GRPGL::SetUniformMatrix4(at.modelviewMat, modelViewMatrix.m);
  if (at.normalMat != -1)
  {
    // The inverse transpose turns normals under non-uniform scale; a
    // singular matrix stays as it is and its transpose is sent.
    GRPMATRIX inverse;
    inverse.CopyFrom(modelViewMatrix);
    inverse.Inverse();
    GRPMATRIX normal;
    inverse.GetTransposed(normal);
    GRPGL::SetUniformMatrix4(at.normalMat, normal.m);
  }
  if (at.invViewMat != -1 && view)
  {
    GRPMATRIX inverse;
    inverse.CopyFrom(*view);
    inverse.Inverse();
    inverse.m[12] = inverse.m[13] = inverse.m[14] = 0.0f;
    GRPGL::SetUniformMatrix4(at.invViewMat, inverse.m);
  }
  if (at.invProjectionMat != -1 && projection)
  {
    GRPMATRIX inverse;
    inverse.CopyFrom(*projection);
    inverse.Inverse();
    GRPGL::SetUniformMatrix4(at.invProjectionMat, inverse.m);
  }
  if (at.textureMat != -1)
    GRPGL::SetUniformMatrix4(at.textureMat, textureMatrix.m);
}

void GRPELEMENT::BindMaterial(GRPSHADERPROGRAM* overrideProgram)
{
  GRPSHADERPROGRAM* target = overrideProgram ? overrideProgram : program;
  if (!target || !node)
    return;
  GRPMATERIAL* material = node->GetMaterial();
  int32_t location = target->GetLocations().materialDataMat;
  if (!material)
  {
    // The node's record (the defaults when it keeps none) is sent with its
    // own diffuse factor as multiplier.
    static thread_local GRPMATERIALATTRIBUTES defaults;
    GRPMATERIALATTRIBUTES* own = node->HasOwnAttributes() ? node->GetAttributes() : &defaults;
    own->SetChanged();
    own->UploadToLocationChecked(own->GetDiffuseFactor(), location);
    GRPMATERIAL::SelectOnly(nullptr, target);
    return;
  }
  const GRPMATERIALATTRIBUTES& own = node->ReadAttributes();
  material->SetLayerFrame(node->GetTextureAnimationTime(), node->GetTextureAnimationLoops() != 0);
  GRPMATERIAL::SelectOnly(material, target);
  if (location != -1)
    material->GetAttributes()->UploadToProgram(own.GetDiffuseFactor(), own.GetOpacity(), target);
}

bool GRPELEMENT::SetDeformerUniforms(GRPSHADERPROGRAM* target)
{
  if (!target)
    return true;
  for (uint32_t i = 0; i < deformers.size; i++)
    if (deformers.data[i])
    {
      deformers.data[i]->Update();
      deformers.data[i]->SetUniforms(target);
    }
  return true;
}

//---------------------------------------------------------------- drawing and upload

bool GRPELEMENT::IsDrawable() const
{
  return node && node->IsVisible() && visibility > 0.5f;
}

bool GRPELEMENT::IsDrawnWithOwnProgram() const
{
  return IsDrawable() && !(program && program->IsLinkFailed());
}

bool GRPELEMENT::DrawPass(const GRPMATRIX* view, const GRPMATRIX* viewProjection,
                          const GRPMATRIX* projection, GRPSHADERPROGRAM* overrideProgram)
{
  if (!IsDrawable() || excludedFromPasses)
    return true;
  ComputeMatrices(view, viewProjection, projection);
  GRPSHADERPROGRAM* used = overrideProgram;
  if (!used)
  {
    used = program;
    GRPSHADERPROGRAM::Use(program);
  }
  // GL would draw with whatever program it holds.
  if (used && used->IsLinkFailed())
    return true;
  SetMatrixUniforms(view, viewProjection, projection, used);
  BindMaterial(overrideProgram);
  SetDeformerUniforms(used);
  DrawMesh();
  return true;
}

bool GRPELEMENT::Draw(const GRPMATRIX* view, const GRPMATRIX* viewProjection, const GRPMATRIX* projection)
{
  if (!IsDrawnWithOwnProgram())
    return true;
  SetMatrixUniforms(view, viewProjection, projection, program);
  BindMaterial(nullptr);
  SetDeformerUniforms(program);
  DrawMesh();
  return true;
}

void GRPELEMENT::SetAttributePointers(bool withTexture, bool withBones)
{
  GRPGL::SetElementVertexAttrib(0, 3, GRPMESH_VERTEX_POSITION);
  GRPGL::SetElementVertexAttrib(1, 3, GRPMESH_VERTEX_NORMAL);
  GRPGL::SetElementVertexAttrib(2, 3, GRPMESH_VERTEX_BINORMAL);
  GRPGL::SetElementVertexAttrib(3, 3, GRPMESH_VERTEX_TANGENT);
  if (withTexture)
    GRPGL::SetElementVertexAttrib(4, 2, GRPMESH_VERTEX_TEXCOORD);
  if (withBones)
  {
    GRPGL::SetElementVertexAttrib(5, 4, GRPMESH_VERTEX_BONEINDICES);
    GRPGL::SetElementVertexAttrib(6, 4, GRPMESH_VERTEX_BONEWEIGHTS);
  }
}

bool GRPELEMENT::UploadMesh()
{
  // An index past the records would make GL read past the vertex buffer.
  if (!mesh || mesh->GetVertexCount() <= 0 || !mesh->GetVertexData() || !mesh->IndicesNameVertices())
    return false;
  uint32_t vertexBuffer = mesh->GetVertexBuffer(), indexBuffer = mesh->GetIndexBuffer();
  if (!vertexBuffer)
    GRPGL::GenBuffer(&vertexBuffer);
  if (!indexBuffer)
    GRPGL::GenBuffer(&indexBuffer);
  mesh->SetVertexBuffer(vertexBuffer);
  mesh->SetIndexBuffer(indexBuffer);
  if (!vertexBuffer || !indexBuffer)
    return false;

  // Pointers and the index buffer go into GL's default vertex array.
  GRPGL::BindVertexArray(0);
  GRPGL::BindBuffer(GL_ARRAY_BUFFER, vertexBuffer);
  GRPGL::BufferData(GL_ARRAY_BUFFER, (intptr_t)mesh->GetVertexCount() * GRPMESH_VERTEX_BYTES,
                    mesh->GetVertexData(), GL_STATIC_DRAW);
  GRPGL::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, indexBuffer);
  GRPGL::BufferData(GL_ELEMENT_ARRAY_BUFFER, (intptr_t)mesh->GetIndexCount() * 4, mesh->GetIndexData(),
                    GL_STATIC_DRAW);
  GRPMATERIAL* material = node ? node->GetMaterial() : nullptr;
  SetAttributePointers(material && material->GetLayerTypes()->size, skin != nullptr);
  mesh->SetUploaded(true);
  if (mesh->IsFreedAtUpload())
    mesh->FreeArrays();
  return true;
}

bool GRPELEMENT::HasUploadedMesh()
{
  return mesh && (mesh->IsUploaded() || UploadMesh());
}

bool GRPELEMENT::DrawMesh()
{
  if (!HasUploadedMesh())
    return false;
  GRPGL::BindVertexArray(0);
  GRPGL::BindBuffer(GL_ARRAY_BUFFER, mesh->GetVertexBuffer());
  GRPSHADERPROGRAM* current = GRPSHADERPROGRAM::GetCurrent();
  if (!current)
    return false;

  const GRPSHADERLOCATIONS& at = current->GetLocations();
  GRPGL::SetElementVertexAttrib(0, 3, GRPMESH_VERTEX_POSITION);
  if (at.aNormal != -1)
    GRPGL::SetElementVertexAttrib(1, 3, GRPMESH_VERTEX_NORMAL);
  if (at.aBinormal != -1)
    GRPGL::SetElementVertexAttrib(2, 3, GRPMESH_VERTEX_BINORMAL);
  if (at.aTangent != -1)
    GRPGL::SetElementVertexAttrib(3, 3, GRPMESH_VERTEX_TANGENT);
  if (at.aTexCoord != -1)
    GRPGL::SetElementVertexAttrib(4, 2, GRPMESH_VERTEX_TEXCOORD);
  if (at.aBoneIndices != -1)
    GRPGL::SetElementVertexAttrib(5, 4, GRPMESH_VERTEX_BONEINDICES);
  if (at.aBoneWeights != -1)
    GRPGL::SetElementVertexAttrib(6, 4, GRPMESH_VERTEX_BONEWEIGHTS);
  // Morph offsets: floats 22-57, three per channel.
  for (int i = 0; i < 12; i++)
    if (at.aPositionMorph[i] >= 0)
      GRPGL::SetElementVertexAttrib((uint32_t)at.aPositionMorph[i], 3, GRPMESH_VERTEX_MORPHTARGETS + 3 * i);

  GRPGL::BindBuffer(GL_ELEMENT_ARRAY_BUFFER, mesh->GetIndexBuffer());
  GRPGL::DrawElements(renderMode, mesh->GetIndexCount(), GL_UNSIGNED_INT);
  for (int i = 0; i < 12; i++)
    if (at.aPositionMorph[i] >= 0)
      GRPGL::DisableVertexAttrib((uint32_t)at.aPositionMorph[i]);
  // GRPGL::DrawElements counts the draw call itself.
  GRPPROFILER::frame.triangles += (uint32_t)(mesh->GetIndexCount() / 3);
  return true;
}

//---------------------------------------------------------------- geometry edits

void GRPELEMENT::UpdateBoundingBox()
{
  if (boundingBox.tag != 0 || !mesh)
    return;
  mesh->ComputeBounds(boundingBox);
}

bool GRPELEMENT::BakeTransform()
{
  if (meshShared && !MakeMeshOwn())
    return false;
  if (!node || !mesh || !mesh->GetVertexData())
    return false;
  node->Update();
  float scaleY = node->GetScale()->y;
  // The geometric matrix counts only while in use (it is zero until the
  // node builds it), as for the model matrix.
  GRPMATRIX local = *node->GetLocalMatrix();
  if (node->IsGeometricInUse())
  {
    local.GetMultiplicationMatrix(*node->GetLocalMatrix(), *node->GetGeometricMatrix());
    *node->GetLocalMatrix() = local;
  }
  GRPMATRIX rotation = *node->GetRotationMatrix();

  float* v = mesh->GetVertexData();
  for (int32_t i = 0; i < mesh->GetVertexCount(); i++)
  {
    float* p = v + (size_t)i * GRPMESH_VERTEX_FLOATS;
    GRPVECTOR position = local.TransformPoint(GRPVECTOR(p[0], p[1], p[2]));
    GRPVECTOR normal = rotation.TransformPoint(GRPVECTOR(p[3], p[4], p[5]));
    p[0] = position.x;
    p[1] = position.y;
    p[2] = position.z;
    p[3] = normal.x;
    p[4] = normal.y;
    p[5] = normal.z;
  }

  node->GetGeometricMatrix()->SetIdentity();
  node->SetPosition(0.0f, 0.0f, 0.0f);
  node->SetRotation(0.0f, 0.0f, 0.0f);
  node->SetScale(1.0f, 1.0f, 1.0f);
  mesh->SetUploaded(false);

  UpdateBoundingBox();
  // Extents e18 to e21 follow the node's former y scale.
  for (int k = 18; k <= 21; k++)
    boundingBox.extents[k - 1] *= scaleY;
  return true;
}

bool GRPELEMENT::BakeTranslation(bool translationOnly)
{
  if (!translationOnly)
    return BakeTransform();
  if (meshShared && !MakeMeshOwn())
    return false;
  if (!node || !mesh || !mesh->GetVertexData())
    return false;
  const GRPVECTOR* t = node->GetPosition();
  float* v = mesh->GetVertexData();
  for (int32_t i = 0; i < mesh->GetVertexCount(); i++)
  {
    float* p = v + (size_t)i * GRPMESH_VERTEX_FLOATS;
    p[0] += t->x;
    p[1] += t->y;
    p[2] += t->z;
  }
  node->SetPosition(0.0f, 0.0f, 0.0f);
  node->SetScale(1.0f, 1.0f, 1.0f);
  mesh->SetUploaded(false);
  return true;
}

bool GRPELEMENT::BakeCopiesMesh() const
{
  return meshShared && mesh && node && mesh->GetVertexCount() > 0 && mesh->GetIndexCount() > 0 &&
         mesh->GetVertexData() && mesh->GetIndexData() && MOPRA::FACTORY::GetInstance()->GetGraphicsFactory();
}

GRPVECTOR GRPELEMENT::TakeTranslation()
{
  GRPVECTOR offset = *node->GetPosition();
  node->SetPosition(0.0f, 0.0f, 0.0f);
  node->SetScale(1.0f, 1.0f, 1.0f);
  return offset;
}

bool GRPELEMENT::MergeMesh(GRPMESH* other)
{
  if (!other || !mesh)
    return false;
  // The other element's mesh must not change under it.
  if (meshShared && !MakeMeshOwn())
    return false;
  int32_t vertexCount = mesh->GetVertexCount(), indexCount = mesh->GetIndexCount();
  int32_t otherVertices = other->GetVertexCount(), otherIndices = other->GetIndexCount();
  if ((vertexCount && !mesh->GetVertexData()) || (indexCount && !mesh->GetIndexData()) ||
      (otherVertices && !other->GetVertexData()) || (otherIndices && !other->GetIndexData()))
    return false;

  int64_t totalVertices = (int64_t)vertexCount + otherVertices;
  int64_t totalIndices = (int64_t)indexCount + otherIndices;
  if (totalVertices > INT32_MAX / GRPMESH_VERTEX_FLOATS || totalIndices > INT32_MAX)
    return false;
  float* vertices = new (std::nothrow) float[(size_t)totalVertices * GRPMESH_VERTEX_FLOATS];
  int32_t* indices = new (std::nothrow) int32_t[(size_t)totalIndices];
  if (!vertices || !indices)
  {
    delete[] vertices;
    delete[] indices;
    return false;
  }

  if (vertexCount)
    memcpy(vertices, mesh->GetVertexData(), (size_t)vertexCount * GRPMESH_VERTEX_BYTES);
  if (otherVertices)
    memcpy(vertices + (size_t)vertexCount * GRPMESH_VERTEX_FLOATS, other->GetVertexData(),
           (size_t)otherVertices * GRPMESH_VERTEX_BYTES);
  if (indexCount)
    memcpy(indices, mesh->GetIndexData(), (size_t)indexCount * 4);
  // The other's indices name its own vertices, which now follow this mesh's.
  const int32_t* source = other->GetIndexData();
  for (int32_t i = 0; i < otherIndices; i++)
    indices[indexCount + i] = source[i] + vertexCount;

  mesh->SetVertexData(vertices);
  mesh->SetIndexData(indices);
  mesh->SetVertexCount((int32_t)totalVertices);
  mesh->SetIndexCount((int32_t)totalIndices);
  mesh->SetIndexTotal(mesh->GetIndexTotal() + (int32_t)totalIndices);
  meshShared = false;
  mesh->SetUploaded(false);
  return true;
}

bool GRPELEMENT::Merge(GRPELEMENT* other)
{
  if (!other || other == this)
    return false;
  GRPELEMENT* source = other;
  GRPELEMENT* temporary = nullptr;
  if (other->meshShared)
  {
    temporary = Make();
    if (!temporary)
      return false;
    temporary->SetMeshBorrowed(other->mesh);
    temporary->SetNode(other->node);
    temporary->BakeTransform();
    source = temporary;
  }
  bool merged = true;
  if (meshShared)
    merged = BakeTransform();
  if (merged)
    merged = MergeMesh(source->mesh);
  delete temporary;
  return merged;
}

//---------------------------------------------------------------- observer

bool GRPELEMENT::Notify(int event, GRPSUBJECT* subject)
{
  if (!subject || subject == this)
    return GRPATTACHEABLE::Notify(event, subject);
  int subjectType = subject->GetSubjectType();
  if (event == GRPSUBJECT_EVENT_DELETED)
  {
    GRPELEMENT* other = subjectType == GRPELEMENT_SUBJECT_TYPE ? dynamic_cast<GRPELEMENT*>(subject) : nullptr;
    // The owner is going away with the mesh.
    if (other && meshShared && other->mesh == mesh)
      DropSharedMesh();
    if (skinSubject && skinSubject == subject)
    {
      deformers.Delete(skin);
      skin = nullptr;
      skinSubject = nullptr;
    }
  }
  else if (event == GRPSUBJECT_EVENT_ELEMENTRELEASED && subjectType == GRPELEMENT_SUBJECT_TYPE)
  {
    GRPELEMENT* other = dynamic_cast<GRPELEMENT*>(subject);
    if (other)
      RemoveObserver(other);
  }
  GRPATTACHEABLE::Notify(event, subject);
  return true;
}
