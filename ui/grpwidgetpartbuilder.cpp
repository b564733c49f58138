#include "ui/grpwidgetpartbuilder.h"

#include "ui/grpwidget.h"

namespace
{
const struct
{
  uint32_t build;
  uint32_t update;
} PART_BITS[] = {
  {GRPWIDGET_DIRTY_BUILDBOXSHADOW, GRPWIDGET_DIRTY_UPDATEBOXSHADOW},
  {GRPWIDGET_DIRTY_BUILDBACKGROUND, GRPWIDGET_DIRTY_UPDATEBACKGROUND},
  {GRPWIDGET_DIRTY_BUILDCONTENT, GRPWIDGET_DIRTY_UPDATECONTENT},
  {GRPWIDGET_DIRTY_BUILDTEXT | GRPWIDGET_DIRTY_BUILDTEXT2, GRPWIDGET_DIRTY_UPDATETEXT},
  {GRPWIDGET_DIRTY_BUILDTEXTSHADOW, GRPWIDGET_DIRTY_UPDATETEXTSHADOW},
  {GRPWIDGET_DIRTY_BUILDBORDER, GRPWIDGET_DIRTY_UPDATEBORDER},
  {GRPWIDGET_DIRTY_BUILDOUTLINE, GRPWIDGET_DIRTY_UPDATEOUTLINE},
};
const int PART_COUNT = (int)(sizeof(PART_BITS) / sizeof(PART_BITS[0]));
} // namespace

uint32_t GRPWIDGETPARTBUILDER::GetBuildBits(int part)
{
  return part >= 0 && part < PART_COUNT ? PART_BITS[part].build : 0;
}

uint32_t GRPWIDGETPARTBUILDER::GetUpdateBits(int part)
{
  return part >= 0 && part < PART_COUNT ? PART_BITS[part].update : 0;
}

bool GRPWIDGETPARTBUILDER::Build(GRPWIDGET* widget, int part)
{
  widget->ClearDirty(GetBuildBits(part));
  return true;
}

bool GRPWIDGETPARTBUILDER::Update(GRPWIDGET* widget, int part)
{
  widget->ClearDirty(GetUpdateBits(part));
  return true;
}
