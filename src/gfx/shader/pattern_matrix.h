// The texture matrix of a pattern projected onto the ground along a light direction: it takes a
// world position (row vector) to pattern texture coordinates in x and y.
//
// out := view x P x S. P projects along the light direction d' = direction x view (all four
// components) onto the view's z = 0 plane and mirrors x and y: its rows are (-1, 0, 0, 0),
// (0, -1, 0, 0), (d'x / d'z, d'y / d'z, sign(d'z), 0) and (0, 0, 0, 1), sign(d'z) being -1 below
// 0 and +1 otherwise. S scales x by 1 / width and y by 1 / height and moves them by
// offsetU + 0.5 and offsetV + 0.5. A direction with d'z = 0 (parallel to the plane, or none)
// projects straight down the view's z; a width or height of 0 scales its axis by 0. Pure.
#pragma once

namespace mgfx {

// direction: four floats; view: 16 floats (row-major, row vectors). out may not alias them.
void makePatternTextureMatrix(float out[16], const float direction[4], const float view[16],
                              float width, float height, float offsetU, float offsetV);

}  // namespace mgfx
