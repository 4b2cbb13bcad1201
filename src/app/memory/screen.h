// Layout safe-area figures and the point-to-line distance.
//
// The plain safe-area forms measure the current back buffer, which the framework reports with
// setScreenSize (the 1280 x 720 layout size until then); the *Base forms measure the layout
// size. Callable from any thread.
#pragma once

namespace vantor {

// A four-component vector; distanceToLine uses x, y and z.
struct Vec4 {
    float x, y, z, w;
};

// The layout reference size of every screen.
constexpr int kBaseScreenWidth = 1280;
constexpr int kBaseScreenHeight = 720;

// The current back-buffer size.
void setScreenSize(int width, int height);
int getScreenWidth();
int getScreenHeight();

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
