/*
 * Derives a camera's eye, target point and up direction from its world matrix; subtracting the eye
 * takes the translation out of up, which keeps the matrix's scale.
 */
#include "foundation/kfbxcamera.h"

void KFBXCAMERA::View(const GRPMATRIX& world, GRPVECTOR& eye, GRPVECTOR& ahead, GRPVECTOR& up)
{
  eye = world.TransformPoint(GRPVECTOR(0.0f, 0.0f, 0.0f));
  ahead = world.TransformPoint(GRPVECTOR(1.0f, 0.0f, 0.0f));
  up = world.TransformPoint(GRPVECTOR(0.0f, 1.0f, 0.0f)) - eye;
}
