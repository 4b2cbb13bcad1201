// Layout safe-area figures and the point-to-line distance.
//
// The plain safe-area forms measure the framework's current back buffer (the 1280 x 720 layout
// size when there is no framework); the *Base forms measure the layout size. Pure functions,
// callable from any thread while the framework exists.
#pragma once

namespace vantor {

// A four-component vector; distanceToLine uses x, y and z.
struct Vec4 {
    float x, y, z, w;
};

// width x 0.025000006, width x 0.975, height x 0.025000006, height x 0.975, truncated.
int getSafeLeft();
int getSafeRight();
int getSafeTop();
int getSafeBottom();
int getSafeLeftBase();    // 32
int getSafeRightBase();   // 1248
int getSafeTopBase();     // 18
int getSafeBottomBase();  // 702

// Distance from point to the line through a and b; -1 when the point lies behind a (negative
// projection parameter). Points beyond b are measured to the line. When a and b coincide there
// is no line: the distance to a.
float distanceToLine(const Vec4& point, const Vec4& a, const Vec4& b);

}  // namespace vantor
