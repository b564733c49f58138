/*
 * Keeps the lights' uniform block up to date and renders depth cube maps for lights that cast
 * shadows. Upload sets a light up on first use, refreshes its node's matrices, then writes its
 * entry and records the light as that entry's writer. The writers' table decides who may clear an
 * entry, so a light that goes or moves to another entry does not wipe one that another light has
 * taken over. RenderShadow draws the casters with the depth program and then hands map, position
 * and far plane to the receiving program. Buffer, table, programs and shadow switch are shared by
 * all lights.
 */
#include "entity/mopralight.h"

#include <GL/glew.h>

#include <cmath>

#include "entity/mopracamera.h"
#include "entity/mopraentity.h"
#include "entity/mopraentityshaders.h"
#include "entity/mopramesh.h"
#include "entity/mopranode.h"
#include "entity/mopraobject.h"
#include "entity/moprascene.h"
#include "foundation/grpmatrix.h"
#include "foundation/klogsink.h"
#include "graphics/grpgl.h"
#include "graphics/mopraprogram.h"
#include "graphics/mopraprogramlibrary.h"

namespace MOPRA
{
bool LIGHT::shadows = false;
uint32_t LIGHT::blockBuffer = 0;
bool LIGHT::shadowProgramsMade = false;
const LIGHT* LIGHT::writers[1 + 2 * ENTRIES] = {};

namespace
{
const double DEGREES = 0.017453292519943295;
// Unit the receiving program samples the cube map from.
const uint32_t SHADOW_UNIT = 1;
// The block's bytes where no light is.
const uint8_t NO_LIGHT[LIGHT::BLOCK_BYTES] = {};

PROGRAM* ReceivingProgram() { return ENTITY::GetShadowProgram(0); }
PROGRAM* DepthProgram() { return ENTITY::GetShadowProgram(1); }

// The receiver's highlight is seen from the eye the frame is drawn with; its
// depth map stays on its own unit (a cube sampler on the albedo's unit fails
// every draw).
void SetReceiverEye(PROGRAM* receiving, SCENE* scene)
{
  // The scene's current camera comes first, its default camera second; with neither, viewPos keeps
  // its last value.
  CAMERA* eye = scene->GetCurrentCamera() ? scene->GetCurrentCamera() : scene->GetDefaultCamera();
  if (eye)
    receiving->SetVector3("viewPos", eye->GetPosition().x, eye->GetPosition().y, eye->GetPosition().z);
  receiving->SetInt("depthMap", (int32_t)SHADOW_UNIT);
}

// The model matrix of a caster: world, times the geometric matrix for parts
// of objects.
void DrawCaster(ENTITY* part, bool geometric)
{
  // The depth program's geometry stage takes triangles: points and lines
  // (a particle generator's) cast nothing.
  if (!part || !part->CastsShadow() || !part->GetMesh() || !part->GetMesh()->HasFaces())
    return;
  GRPMATRIX model(1);
  if (NODE* node = part->GetNode())
  {
    if (geometric)
      model.Multiply(node->GetWorldMatrix(), node->GetGeometricMatrix());
    else
      model = node->GetWorldMatrix();
  }
  // The call gets a location but no program, so the depth program must be in use; RenderShadow
  // sees to that before it draws the casters.
  PROGRAM::SetMatrixAt(DepthProgram()->GetLocation(PROGRAM::LOCATION_MODEL), model.m);
  part->GetMesh()->DrawTriangles();
}
} // namespace

LIGHT::LIGHT(int32_t type) : type(type), node(NODE::Create())
{
  node->SetName(node->GetName() + " Light");
}

LIGHT::~LIGHT()
{
  // This must happen while the light still exists: the writers' table would otherwise keep a
  // pointer to a destroyed light.
  Withdraw();
  if (shadowFramebuffer)
    GRPGL::DeleteFramebuffer(shadowFramebuffer);
  if (shadowCubeMap)
    GRPGL::DeleteTexture(shadowCubeMap);
}

void LIGHT::ReleaseGLObjects()
{
  if (blockBuffer)
    GRPGL::DeleteBuffer(&blockBuffer);
  blockBuffer = 0;
  shadowProgramsMade = false;
  // With no writers left, a later Withdraw returns early whatever offset the light remembers. The
  // next Upload makes the block again.
  for (const LIGHT*& writer : writers)
    writer = nullptr;
}

//--- setters

void LIGHT::SetType(int32_t value)
{
  type = value;
  // All four change bits at once: 1 direction, 2 attenuation, 4 colours, 8 cone. The entry written
  // under the old type is cleared at the next Upload, not here.
  changeBits = 15;
}

void LIGHT::SetDirection(float x, float y, float z)
{
  direction = GRPVECTOR(x, y, z, 0.0f);
  changeBits |= 1;
}

void LIGHT::Move(float dx, float dy, float dz)
{
  // Shifts the direction vector, not the node's position, and does not normalise the result.
  SetDirection(direction.x + dx, direction.y + dy, direction.z + dz);
}

void LIGHT::SetAmbient(float red, float green, float blue, float alpha)
{
  ambient = COLOR(red, green, blue, alpha);
  changeBits |= 4;
}

void LIGHT::SetDiffuse(float red, float green, float blue, float alpha)
{
  diffuse = COLOR(red, green, blue, alpha);
  changeBits |= 4;
}

void LIGHT::SetSpecular(float red, float green, float blue, float alpha)
{
  specular = COLOR(red, green, blue, alpha);
  changeBits |= 4;
}

void LIGHT::SetAttenuation(float constant, float linear, float quadratic)
{
  attenuation[0] = constant;
  attenuation[1] = linear;
  attenuation[2] = quadratic;
  changeBits |= 2;
}

void LIGHT::SetCone(float inner, float outer)
{
  // A wider angle has a smaller cosine: 30 and 60 degrees are stored as about 0.866 and 0.5, so
  // the inner value is the larger one.
  cone[0] = (float)std::cos(inner * DEGREES);
  cone[1] = (float)std::cos(outer * DEGREES);
  changeBits |= 8;
}

bool LIGHT::SetTexture(TEXTURE* value)
{
  texture = value;
  return true;
}

//--- the block

int32_t LIGHT::EntryOffset() const
{
  // The index plays no part for a directional light, as there is a single entry for it. Point
  // light 2 gets 64 + 2 x 80 = 224, spot light 1 gets 384 + 112 = 496.
  if (type == DIRECTIONAL)
    return 0;
  if (type != POINT && type != SPOT)
    return -1;
  // Another index would land in the next type's entries or past the block.
  if (index < 0 || index >= ENTRIES)
  {
    KLOGSINK::Log("MOPRA::LIGHT::Upload", 3, "light \"%s\": index %d outside 0-%d, nothing written", name.c_str(),
                  index, ENTRIES - 1);
    return -1;
  }
  if (type == POINT)
    return POINT_BASE + index * POINT_STRIDE;
  return SPOT_BASE + index * SPOT_STRIDE;
}

int32_t LIGHT::EntryNumber(int32_t offset)
{
  // Numbers run 0 for the directional light, 1-4 for points and 5-8 for spots. Offset 224 gives 1
  // + 160 / 80 = 3, offset 496 gives 1 + 4 + 112 / 112 = 6.
  if (offset < POINT_BASE)
    return 0;
  if (offset < SPOT_BASE)
    return 1 + (offset - POINT_BASE) / POINT_STRIDE;
  return 1 + ENTRIES + (offset - SPOT_BASE) / SPOT_STRIDE;
}

int32_t LIGHT::EntryStart(int32_t number)
{
  // The inverse of EntryNumber: number 6 gives 384 + (6 - 1 - 4) x 112 = 496. ClearBlock needs it
  // because the table holds no offsets.
  if (number == 0)
    return 0;
  if (number <= ENTRIES)
    return POINT_BASE + (number - 1) * POINT_STRIDE;
  return SPOT_BASE + (number - 1 - ENTRIES) * SPOT_STRIDE;
}

void LIGHT::ClearEntry(int32_t offset)
{
  if (!blockBuffer)
    return;
  // The size follows from where the offset lies: the directional entry fills the 64 bytes before
  // the first point light, the others are one stride long.
  const int32_t size = offset < POINT_BASE ? POINT_BASE : offset < SPOT_BASE ? POINT_STRIDE : SPOT_STRIDE;
  GRPGL::BindUniformBuffer(blockBuffer);
  GRPGL::BufferSubData(GL_UNIFORM_BUFFER, offset, NO_LIGHT, size);
}

void LIGHT::Withdraw()
{
  // Having written the entry once is not enough: if two lights share an index, the later Upload
  // owns the entry, and the earlier light must leave it alone.
  if (writtenOffset < 0 || writers[EntryNumber(writtenOffset)] != this)
    return;
  ClearEntry(writtenOffset);
  // A second Withdraw finds another writer here, or none, and does nothing, although writtenOffset
  // still holds the old offset.
  writers[EntryNumber(writtenOffset)] = nullptr;
}

void LIGHT::ClearBlock()
{
  // An entry no light holds reads as no light already.
  for (int32_t number = 0; number < 1 + 2 * ENTRIES; number++)
  {
    if (!writers[number])
      continue;
    ClearEntry(EntryStart(number));
    // The lights are not told: each keeps its writtenOffset, but is no longer the writer and so
    // clears nothing until it uploads again.
    writers[number] = nullptr;
  }
}

void LIGHT::WriteColor(uint32_t offset, const COLOR& color)
{
  // The colour's alpha is not sent; the fourth component is fixed at 1.
  GRPGL::SetUniformBufferVec4(offset, color.GetRed(), color.GetGreen(), color.GetBlue(), 1.0f);
}

void LIGHT::Upload()
{
  if (!setUp)
    Setup();
  else if (!blockBuffer)
    // Released since the set-up: the block is made again, as the camera's.
    SetupShared();
  // The matrices are refreshed first because position and spot direction are read from the world
  // matrix below.
  node->UpdateLocalMatrix();
  node->UpdateWorldMatrix();
  const int32_t start = EntryOffset();
  // What it wrote under another index or type lights no more.
  if (start != writtenOffset)
  {
    // Withdraw reads writtenOffset, so it has to run before the offset is reset. A point light
    // going from index 0 to 2 has offset 64 cleared here and then writes at 224.
    Withdraw();
    writtenOffset = -1;
  }
  if (start < 0)
    return;
  writtenOffset = start;
  writers[EntryNumber(start)] = this;
  GRPGL::BindUniformBuffer(blockBuffer);
  // Each vec4 takes 16 bytes and the colours come last. Directional: 16 + 48 = 64 bytes; point: 16
  // + 16 + 48 = 80; spot: 16 + 48 + 48 = 112. These sums must match the strides in the header and
  // the layout in the shaders.
  uint32_t at = (uint32_t)start;
  const GRPMATRIX& world = node->GetWorldMatrix();
  if (type == DIRECTIONAL)
    GRPGL::SetUniformBufferVec4(at, direction.x, direction.y, direction.z, 1.0f);
  else
    GRPGL::SetUniformBufferVec4(at, world.m[12], world.m[13], world.m[14], 1.0f);
  at += 16;
  if (type == POINT)
  {
    GRPGL::SetUniformBufferVec4(at, attenuation[0], attenuation[1], attenuation[2], 1.0f);
    at += 16;
  }
  else if (type == SPOT)
  {
    // The shaders read a direction: the node's forward axis, not its angles.
    GRPVECTOR forward = world.Transform(0.0f, 0.0f, 1.0f, 0.0f);
    const float length = forward.GetLength();
    // A node scaled to zero gives a zero axis; it is sent as it is rather than divided by zero.
    if (length > 0.0f)
      forward = forward * (1.0f / length);
    GRPGL::SetUniformBufferVec4(at, forward.x, forward.y, forward.z, 1.0f);
    GRPGL::SetUniformBufferVec4(at + 16, attenuation[0], attenuation[1], attenuation[2], attenuation[3]);
    GRPGL::SetUniformBufferVec4(at + 32, cone[0], cone[1], 1.0f, 1.0f);
    at += 48;
  }
  WriteColor(at, ambient);
  WriteColor(at + 16, diffuse);
  WriteColor(at + 32, specular);
}

void LIGHT::SetupShared()
{
  if (!blockBuffer)
  {
    blockBuffer = GRPGL::GenUniformBuffer();
    GRPGL::InitUniformBuffer(blockBuffer, BLOCK_BYTES, 1);
    // Entries no light writes read as no light.
    GRPGL::BufferSubData(GL_UNIFORM_BUFFER, 0, NO_LIGHT, BLOCK_BYTES);
  }
  PROGRAM* global = ENTITY::GetDefaultProgram();
  // Sources are set just while the program is unbuilt, so later calls leave a built program as it
  // is.
  if (!global->IsBuilt())
  {
    PROGRAMLIBRARY::RegisterBuiltInPrograms();
    const PROGRAM* lit = PROGRAMLIBRARY::GetProgram("light");
    global->SetSources(lit->GetSource(PROGRAM::STAGE_VERTEX).c_str(), lit->GetSource(PROGRAM::STAGE_FRAGMENT).c_str(),
                       nullptr);
    global->SetName("MOPRA::LIGHT::globallightprogram");
    global->Use();
  }
}

void LIGHT::Setup()
{
  SetupShared();
  CreateShadowMap();
  // The name is fixed at set-up and replaces one given by SetName; a later SetIndex or SetType
  // does not change it. An unknown type keeps its name.
  if (type == DIRECTIONAL)
    name = "dirLight";
  else if (type == POINT)
    name = "pointLight[" + std::to_string(index) + "]";
  else if (type == SPOT)
    name = "spotLight[" + std::to_string(index) + "]";
  changeBits = 15;
  setUp = true;
}

//--- shadows

void LIGHT::MakeShadowPrograms()
{
  if (shadowProgramsMade)
    return;
  PROGRAM* made = PROGRAMLIBRARY::CreateProgram("globallight", ENTITYSHADERS::ShadowVertex(),
                                                ENTITYSHADERS::ShadowFragment());
  PROGRAM* receiving = ReceivingProgram();
  *receiving = *made;
  receiving->SetName("MOPRA::LIGHT::pointlightshadowprogram");
  // Stored before it is built: the library's copy builds its own GL program,
  // so that each record deletes only its own.
  PROGRAMLIBRARY::AddProgram("pointlightshadowprogram", *receiving);
  receiving->Use();
  PROGRAM* depth = DepthProgram();
  depth->SetSources(ENTITYSHADERS::DepthVertex(), ENTITYSHADERS::DepthFragment(), ENTITYSHADERS::DepthGeometry());
  depth->SetName("MOPRA::LIGHT::point_shadows_depth");
  depth->Use();
  shadowProgramsMade = true;
}

void LIGHT::CreateShadowMap()
{
  if (!shadows)
    return;
  // The receiver draws with no light casting too.
  MakeShadowPrograms();
  // A directional light has no position to cast from.
  if (type == DIRECTIONAL)
    return;
  // Made once per light; a repeated call just binds the existing map again.
  if (!shadowFramebuffer)
  {
    const uint32_t drawnInto = GRPGL::GetFramebufferBinding();
    shadowFramebuffer = GRPGL::GenFramebufferRaw();
    shadowCubeMap = GRPGL::CreateDepthCubeMap(shadowWidth, shadowHeight);
    GRPGL::BindFramebuffer(shadowFramebuffer);
    GRPGL::AttachDepthTexture(shadowCubeMap);
    // The framebuffer has a depth attachment and no colour, so drawing to and reading from colour
    // buffers is switched off.
    GRPGL::SetDrawBuffer(GL_NONE);
    GRPGL::SetReadBuffer(GL_NONE);
    GRPGL::BindFramebuffer(drawnInto);
  }
  ReceivingProgram()->Use();
  GRPGL::BindTexture(SHADOW_UNIT, GL_TEXTURE_CUBE_MAP, shadowCubeMap);
}

void LIGHT::DrawCasters(SCENE* scene)
{
  KVECTOR<ENTITY*>* parts = scene->GetEntities();
  for (uint32_t i = 0; i < parts->size; i++)
    DrawCaster(parts->data[i], false);
  KVECTOR<OBJECT*>* objects = scene->GetObjects();
  for (uint32_t i = 0; i < objects->size; i++)
  {
    KVECTOR<ENTITY*>* own = objects->data[i]->GetParts();
    for (uint32_t j = 0; j < own->size; j++)
      DrawCaster(own->data[j], true);
  }
}

bool LIGHT::RenderShadow(SCENE* scene)
{
  // Only lights with a position cast: the receiver keeps the last of them.
  if (!shadows || !scene || type == DIRECTIONAL)
    return false;
  // The frame goes on into the target bound before.
  const uint32_t drawnInto = GRPGL::GetFramebufferBinding();
  // A light set up while the switch was off gets its map now.
  if (!shadowFramebuffer)
    CreateShadowMap();
  // Popped at the end of this method; the early return above comes before the push, so the two
  // stay paired.
  GRPGL::PushViewportEx(0, 0, (uint32_t)shadowWidth, (uint32_t)shadowHeight, (uint32_t)shadowWidth,
                        (uint32_t)shadowHeight);
  GRPGL::BindFramebuffer(shadowFramebuffer);
  // glClear leaves the depth buffer untouched while depth writes are masked, so the mask is opened
  // first.
  GRPGL::SetDepthMask(true);
  GRPGL::Clear(GL_DEPTH_BUFFER_BIT);
  GRPGL::SetCulling(false, GL_BACK, GL_CCW);
  PROGRAM* depth = DepthProgram();
  depth->Use();
  GRPMATRIX projection;
  // Six views of 90 degrees at an aspect of 1 (1024 / 1024) meet at their edges and cover every
  // direction around the light.
  projection.BuildPerspectiveMatrix(90.0f, (float)shadowWidth / (float)shadowHeight, 0.1f, SHADOW_FAR);
  const GRPVECTOR p = node->GetWorldPosition();
  // Each row is a view direction followed by its up vector, in GL's cube face order +X, -X, +Y,
  // -Y, +Z, -Z. The Y faces take an up vector along Z, since one parallel to the view would give
  // no valid look-at matrix.
  static const float faces[6][6] = {{1, 0, 0, 0, -1, 0},  {-1, 0, 0, 0, -1, 0}, {0, 1, 0, 0, 0, 1},
                                    {0, -1, 0, 0, 0, -1}, {0, 0, 1, 0, -1, 0},  {0, 0, -1, 0, -1, 0}};
  for (int face = 0; face < 6; face++)
  {
    const float* f = faces[face];
    GRPMATRIX look, matrix;
    look.BuildLookAtMatrix(p, GRPVECTOR(p.x + f[0], p.y + f[1], p.z + f[2]), GRPVECTOR(f[3], f[4], f[5]));
    matrix.Multiply(projection, look);
    // All six matrices are set beforehand because DrawCasters runs once for the whole cube, not
    // once per face.
    const std::string uniform = "shadowMatrices[" + std::to_string(face) + "]";
    PROGRAM::SetMatrixAt(depth->GetUniformLocation(uniform.c_str()), matrix.m);
  }
  depth->SetFloat("far_plane", SHADOW_FAR);
  depth->SetVector3("lightPos", p.x, p.y, p.z);
  // Front faces are culled so that the map holds the back faces, which keeps lit surfaces from
  // shadowing themselves. Afterwards back-face culling is set outright, whatever the state was
  // before.
  GRPGL::SetCulling(true, GL_FRONT, GL_CCW);
  DrawCasters(scene);
  GRPGL::SetCulling(true, GL_BACK, GL_CCW);
  GRPGL::BindFramebuffer(drawnInto);
  PROGRAM* receiving = ReceivingProgram();
  receiving->Use();
  // Far plane and light position must equal those given to the depth program, or stored and
  // compared distances disagree. A caster 5 units away is stored as 5 / 25 = 0.2.
  receiving->SetFloat("far_plane", SHADOW_FAR);
  receiving->SetVector3("lightPos", p.x, p.y, p.z);
  receiving->SetInt("shadows", 1);
  SetReceiverEye(receiving, scene);
  GRPGL::BindTexture(SHADOW_UNIT, GL_TEXTURE_CUBE_MAP, shadowCubeMap);
  GRPGL::PopViewport();
  return true;
}

void LIGHT::LightReceiverUnshadowed(SCENE* scene, const LIGHT* directional)
{
  // Null is accepted for the directional light, but a point or spot light passed here ends the
  // call.
  if (!shadows || !scene || (directional && directional->type != DIRECTIONAL))
    return;
  MakeShadowPrograms();
  PROGRAM* receiving = ReceivingProgram();
  receiving->Use();
  // Undoes the 1 that RenderShadow left in the program, which would otherwise go on using the last
  // cube map.
  receiving->SetInt("shadows", 0);
  // No direction: no light but the ambient.
  const GRPVECTOR along = directional ? directional->direction : GRPVECTOR(0.0f, 0.0f, 0.0f, 0.0f);
  receiving->SetVector3("lightDirection", along.x, along.y, along.z);
  SetReceiverEye(receiving, scene);
}
} // namespace MOPRA
