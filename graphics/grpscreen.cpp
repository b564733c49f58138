/*
 * Keeps the window's position and size and hands a new size on. SetSize stores the size first,
 * then updates the listed viewports, then calls the process-wide followers, so a follower already
 * finds the viewports told. SetWidth and SetHeight change the numbers alone and tell nobody.
 */
#include "graphics/grpscreen.h"

#include "graphics/grpviewport.h"

void** GRPSCREEN::mainWindow = nullptr;

void GRPSCREEN::SetPosition(int32_t x, int32_t y)
{
  this->x = x;
  this->y = y;
}

void GRPSCREEN::GetPosition(int32_t* x, int32_t* y)
{
  if (x)
    *x = this->x;
  if (y)
    *y = this->y;
}

bool GRPSCREEN::SetSize(int32_t width, int32_t height)
{
  this->width = width;
  this->height = height;
  UpdateViewports(width, height);
  KVECTOR<SIZEFOLLOWER>& followers = Followers();
  for (uint32_t i = 0; i < followers.size; i++)
    followers.data[i](width, height);
  return true;
}

KVECTOR<GRPSCREEN::SIZEFOLLOWER>& GRPSCREEN::Followers()
{
  // Made on the first call, so that a static initialiser elsewhere can add a follower before this
  // file's own statics are set up.
  static KVECTOR<SIZEFOLLOWER> followers;
  return followers;
}

void GRPSCREEN::AddSizeFollower(SIZEFOLLOWER follower)
{
  if (follower && Followers().Find(follower) < 0)
    Followers().Add(follower);
}

void GRPSCREEN::RemoveSizeFollower(SIZEFOLLOWER follower)
{
  int32_t at = Followers().Find(follower);
  if (at >= 0)
    Followers().DeleteIndex((uint32_t)at);
}

float GRPSCREEN::ComputeAspect()
{
  // The casts come before the division: 640 by 400 gives 1.6, where integers would give 1. SetSize
  // does not refresh the stored aspect.
  aspect = (float)width / (float)height;
  return aspect;
}

GRPVIEWPORT* GRPSCREEN::GetViewport(uint32_t index)
{
  return index < viewports.size ? viewports.data[index] : nullptr;
}

void** GRPSCREEN::GetMainWindow()
{
  return mainWindow;
}

bool GRPSCREEN::UpdateViewports(int32_t width, int32_t height)
{
  if (!viewports.size)
    return false;
  for (uint32_t i = 0; i < viewports.size; i++)
  {
    GRPVIEWPORT* viewport = viewports.data[i];
    if (!viewport)
      continue;
    viewport->SetWindowSize((float)width, (float)height);
    viewport->Update();
  }
  return true;
}

void GRPSCREEN::AddViewport(GRPVIEWPORT* viewport)
{
  viewport->SetWindowSize((float)width, (float)height);
  viewports.Add(viewport);
}

bool GRPSCREEN::CopyViewport(uint32_t index, GRPVIEWPORT* target)
{
  GRPVIEWPORT* viewport = GetViewport(index);
  if (!viewport || !target)
    return false;
  // Brought up to date first, since the target copies what the viewport holds at this moment.
  viewport->Update();
  target->CopyFrom(*viewport);
  return true;
}
