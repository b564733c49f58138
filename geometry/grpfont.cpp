#include "geometry/grpfont.h"

#include <new> // std::nothrow

#include "geometry/grpfilettf.h"
#include "geometry/grpshape.h"
#include "graphics/grpelement.h"
#include "graphics/grpmesh.h"

GRPFONT::GRPFONT()
{
}

GRPFONT::~GRPFONT()
{
  for (auto& entry : shapes)
    delete entry.second;
  for (auto& entry : meshes)
    delete entry.second;
  for (auto& entry : elements)
    delete entry.second;
}

bool GRPFONT::LoadFile(const char16_t* path)
{
  ttf.reset(new (std::nothrow) GRPFILETTF());
  if (!ttf)
  {
    error = ERROR_MEMORY;
    return false;
  }
  if (!ttf->Load(path))
  {
    ttf.reset();
    error = ERROR_FILE;
    return false;
  }
  file.Set(path ? path : u"");
  return TakeOutlines();
}

bool GRPFONT::LoadBytes(const uint8_t* bytes, size_t count, const char16_t* name)
{
  ttf.reset(new (std::nothrow) GRPFILETTF());
  if (!ttf || !ttf->LoadBytes(bytes, count, name))
  {
    ttf.reset();
    error = ERROR_FILE;
    return false;
  }
  file.Set(name ? name : u"");
  return TakeOutlines();
}

// Metrics, then an own copy of every glyph's outline.
bool GRPFONT::TakeOutlines()
{
  ttf->UpdateVerticalMetrics();
  UpdateMetrics();
  int32_t count = ttf->GetGlyphCount();
  for (int32_t i = 0; i < count; i++)
  {
    GRPSHAPE* shape = ttf->GetGlyphShape((uint32_t)i);
    if (shape)
      shapes[(uint32_t)i] = shape;
  }
  return true;
}

bool GRPFONT::UpdateMetrics()
{
  if (!ttf)
    return false;
  ttf->GetGlyphMetrics(32, &spaceAdvance, &spaceBearing, &spaceAscent, &spaceDescent, &spaceLineGap);
  spaceWidth = spaceAdvance;
  lineHeight = spaceAscent - spaceDescent + spaceLineGap;
  return true;
}

int32_t GRPFONT::SetStyleFromName(const char16_t* text)
{
  std::u16string name(text ? text : u"");
  style = 0;
  if (name.find(u"bold") != std::u16string::npos)
    style |= 1;
  if (name.find(u"italic") != std::u16string::npos)
    style |= 2;
  return style;
}

GRPSHAPE* GRPFONT::GetGlyphShape(uint32_t code)
{
  int32_t glyph = ttf ? ttf->GetGlyphIndex(code) : 0;
  auto found = shapes.find((uint32_t)glyph);
  if (found == shapes.end())
  {
    error = ERROR_NOOUTLINE;
    return nullptr;
  }
  error = ERROR_NONE;
  return found->second;
}

bool GRPFONT::SetAttributes(const GRPFONTATTRIBUTES& record)
{
  attributes = record;
  return true;
}
