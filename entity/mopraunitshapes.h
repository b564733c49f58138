#ifndef MOPRA_ENTITY_MOPRAUNITSHAPES_H
#define MOPRA_ENTITY_MOPRAUNITSHAPES_H

namespace MOPRA
{
// The cube from -1 to 1 (36 vertices: position at 0, normal at 1, texture
// coordinates at 2), for rendering cube-map faces.
void DrawUnitCube();
// The full-screen strip (position at 0, texture coordinates at 1; v = 1 at
// the top).
void DrawScreenQuad();
// Deletes both shapes' GL objects (context current); the next draw makes
// them again.
void ReleaseUnitShapes();
} // namespace MOPRA

#endif
