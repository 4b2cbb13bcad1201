// Safe-area figures and the point-to-line distance.
#include "app/memory/screen.h"

#include <atomic>
#include <bit>
#include <cmath>
#include <cstdint>


namespace vantor {

namespace {

// The small factor is 3 units in the last place above 0.025f.
constexpr float kSafeNear = std::bit_cast<float>(std::uint32_t{0x3CCCCCD0u});
// The far edge is scaled from the full size, not derived from the near one: 1280 gives 1248.
constexpr float kSafeFar = 0.975f;

// Each size is its own relaxed atomic, so loads and stores are never torn but the pair is not
// updated as one. Each safe-area figure reads only one of them.
std::atomic<int> g_screenWidth{kBaseScreenWidth};
std::atomic<int> g_screenHeight{kBaseScreenHeight};

int screenWidth() { return g_screenWidth.load(std::memory_order_relaxed); }
int screenHeight() { return g_screenHeight.load(std::memory_order_relaxed); }

// The product is formed in single precision and cut toward zero: 1366 x 0.975 is about 1331.85 and
// gives 1331.
int scaled(int size, float factor) { return static_cast<int>(static_cast<float>(size) * factor); }

}  // namespace

void setScreenSize(int width, int height) {
    g_screenWidth.store(width, std::memory_order_relaxed);
    g_screenHeight.store(height, std::memory_order_relaxed);
}
int getScreenWidth() { return screenWidth(); }
int getScreenHeight() { return screenHeight(); }

int getSafeLeft() { return scaled(screenWidth(), kSafeNear); }
int getSafeRight() { return scaled(screenWidth(), kSafeFar); }
int getSafeTop() { return scaled(screenHeight(), kSafeNear); }
int getSafeBottom() { return scaled(screenHeight(), kSafeFar); }
int getSafeLeftBase() { return scaled(kBaseScreenWidth, kSafeNear); }
int getSafeRightBase() { return scaled(kBaseScreenWidth, kSafeFar); }
int getSafeTopBase() { return scaled(kBaseScreenHeight, kSafeNear); }
int getSafeBottomBase() { return scaled(kBaseScreenHeight, kSafeFar); }

float distanceToLine(const Vec4& point, const Vec4& a, const Vec4& b) {
    const float px = point.x - a.x, py = point.y - a.y, pz = point.z - a.z;
    const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    const float lengthSq = dx * dx + dy * dy + dz * dz;
    // Coinciding ends must leave here, as both divisions below would be by zero.
    if (lengthSq == 0.0f) {
        return static_cast<float>(std::sqrt(static_cast<double>(px * px + py * py + pz * pz)));
    }
    // The position along the line, 0 at a and 1 at b. It is not clamped at 1, so points past b
    // carry on.
    const float t = (px * dx + py * dy + pz * dz) / lengthSq;
    // No distance is negative, so callers can tell this answer apart.
    if (t < 0.0f) {
        return -1.0f;
    }
    const float cx = py * dz - pz * dy;
    const float cy = pz * dx - px * dz;
    const float cz = px * dy - py * dx;
    // The cross product's length is the distance times the length of ab. With a at the origin, b =
    // (2, 0, 0) and point (7, 0, -4) it is 8, and 8 / 2 gives 4.
    const float crossLength =
        static_cast<float>(std::sqrt(static_cast<double>(cx * cx + cy * cy + cz * cz)));
    const float length = static_cast<float>(std::sqrt(static_cast<double>(lengthSq)));
    return crossLength / length;
}

}  // namespace vantor
