/*
 * Builds, copies and tests a list of contours that the shape owns. A contour lies either in the
 * shape's single block or on the heap by itself, and DeleteContents tells the two apart. Room in
 * the block has to be reserved before the first contour is added; AddContour falls back to the
 * heap when the block gives none.
 */
#include "geometry/grpshape.h"

#include <new> // std::nothrow

// The name is empty and has no buffer until one is set: a font makes two
// shapes per glyph.
GRPSHAPE::GRPSHAPE() : boundingBox(-1.0f, -1.0f, 1.0f, 1.0f), name(static_cast<const char16_t*>(nullptr)) {}

GRPSHAPE::GRPSHAPE(std::initializer_list<float> xy) : GRPSHAPE()
{
  const float* v = xy.begin();
  // An odd value at the end is dropped: five floats make two points.
  for (size_t i = 0; i + 1 < xy.size(); i += 2)
    AddPoint(v[i], v[i + 1], 0.0f);
}

GRPSHAPE::~GRPSHAPE()
{
  DeleteContents();
}

bool GRPSHAPE::AddSpline(GRPSPLINE* contour)
{
  Add(contour);
  return true;
}

bool GRPSHAPE::AddSplineCopy(const GRPSPLINE& contour)
{
  GRPSPLINE* copy = new (std::nothrow) GRPSPLINE();
  if (!copy)
    return false;
  copy->AppendPoints(&contour);
  return Add(copy);
}

bool GRPSHAPE::ReserveContours(uint32_t contours, uint32_t records)
{
  if (size || !block.Take(contours, records))
    return false;
  BorrowUnfilled(block.GetList(), block.GetRoom());
  return true;
}

GRPSHAPE* GRPSHAPE::NewWithContours(uint32_t contours, uint32_t records, KARENA* arena)
{
  // A size that is a multiple of 8 keeps the block behind the shape on an 8-byte boundary.
  static_assert(sizeof(GRPSHAPE) % 8 == 0, "the block follows the shape");
  const size_t blockBytes = contours ? GRPCONTOURBLOCK::BytesFor(contours, records) : 0;
  void* memory = KARENA::NewObject(sizeof(GRPSHAPE) + blockBytes, arena, std::nothrow);
  if (!memory)
    return nullptr;
  // The global placement form is spelled out because the class's own operator new hides it.
  GRPSHAPE* shape = ::new (memory) GRPSHAPE();
  if (contours && shape->block.Place(static_cast<unsigned char*>(memory) + sizeof(GRPSHAPE), contours, records))
    shape->BorrowUnfilled(shape->block.GetList(), shape->block.GetRoom());
  return shape;
}

GRPSPLINE* GRPSHAPE::AddContour(uint32_t records)
{
  GRPSPLINE* contour = block.NewContour(records);
  if (!contour)
  {
    contour = new (std::nothrow) GRPSPLINE();
    if (!contour)
      return nullptr;
    contour->Reserve(records);
  }
  Add(contour);
  return contour;
}

bool GRPSHAPE::AddPoint(int32_t type, const GRPPOINT& point)
{
  if (!size)
  {
    GRPSPLINE* contour = new (std::nothrow) GRPSPLINE();
    if (!contour)
      return false;
    Add(contour);
  }
  return data[size - 1]->AddPoint(type, point);
}

// Contours of the block are destroyed with it, the others deleted.
bool GRPSHAPE::DeleteContents()
{
  // Block contours are nulled first so that the base class deletes only the heap ones. Ownership
  // must be asked before Release gives the block up.
  for (uint32_t i = 0; i < size; i++)
    if (block.Owns(data[i]))
      data[i] = nullptr;
  KVECTOR<GRPSPLINE*>::DeleteContents();
  block.Release();
  return true;
}

bool GRPSHAPE::Clear()
{
  DeleteContents();
  Resize(0);
  return true;
}

GRPSHAPE* GRPSHAPE::Clone() const
{
  GRPSHAPE* copy = new (std::nothrow) GRPSHAPE();
  if (!copy)
    return nullptr;
  for (uint32_t i = 0; i < size; i++)
  {
    // Every contour or none.
    GRPSPLINE* contour = new (std::nothrow) GRPSPLINE();
    if (!contour)
    {
      // The destructor also frees the contours already copied.
      delete copy;
      return nullptr;
    }
    contour->AppendPoints(data[i]);
    copy->Add(contour);
  }
  return copy;
}

// Even-odd rule: a point in an outer contour and its hole counts 2 and is outside; on an island
// within that hole it counts 3 and is inside.
bool GRPSHAPE::Contains(float x, float y) const
{
  uint32_t count = 0;
  for (uint32_t i = 0; i < size; i++)
    if (data[i]->ContainsPoint(x, y))
      count++;
  return count % 2 == 1;
}

bool GRPSHAPE::ReverseAll()
{
  for (uint32_t i = 0; i < size; i++)
    data[i]->Reverse();
  return true;
}

bool GRPSHAPE::NormalizeOrientation()
{
  // Only the first contour is tested, so it should be an outer one. Turning all of them together
  // keeps holes opposite to their outlines.
  if (size && data[0]->IsCounterClockwise())
    ReverseAll();
  return true;
}

void GRPSHAPE::DumpTypes() const
{
  for (uint32_t i = 0; i < size; i++)
    data[i]->DumpTypes();
}
