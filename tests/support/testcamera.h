#ifndef MOPRA_TESTS_SUPPORT_TESTCAMERA_H
#define MOPRA_TESTS_SUPPORT_TESTCAMERA_H

#include "graphics/grpcamera.h"
#include "graphics/grpviewport.h"
#include "tests/support/gltestwindow.h"

// The camera of the drawing tests: on +z at the distance, looking at the
// origin through a square 90 degree view, so that the z = 0 plane spans
// -distance..distance across the window.
struct TESTCAMERA
{
  GRPCAMERA camera;
  GRPMATRIX view, projection, viewProjection;

  void Place(float distance)
  {
    camera.SetPosition(0, 0, distance);
    GRPVIEWPORT* viewport = camera.GetViewport();
    viewport->SetProjectionType(GRPVIEWPORT::PROJECTION_PERSPECTIVE);
    viewport->SetFieldOfView(90.0f);
    viewport->SetWindowSize((float)GLTESTWINDOW::WIDTH, (float)GLTESTWINDOW::HEIGHT);
    viewport->Update();
    camera.BuildViewMatrix();
    view = *camera.GetViewMatrix();
    projection = *viewport->GetProjectionMatrix();
    viewProjection.GetMultiplicationMatrix(view, projection);
  }
};

#endif
