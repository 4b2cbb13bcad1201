// Random numbers over the per-thread C runtime generator of the platform layer.
#include "app/memory/random.h"

#include <ctime>

#include "platform/win32/win32.h"

namespace vantor {

namespace {

// Maps draws from the calling thread's generator to floats, bounded integers and chances. The
// float forms scale unitDraw, while the integer and chance forms take a remainder. A call makes at
// most one draw, and the early returns for zero or equal bounds make none, so they leave the
// generator's sequence where it was.
float unitDraw() { return static_cast<float>(win32::rand()) * kRandomUnit; }

// Spans are taken in 64 bits, so that no bound pair overflows.
std::int32_t drawBelow(std::int64_t span) {
    return static_cast<std::int32_t>(win32::rand() % span);
}

}  // namespace

void seedRandom() { win32::srand(static_cast<unsigned>(std::time(nullptr))); }

float randomFloat01() { return unitDraw(); }

float randomFloatScaled(float x) { return unitDraw() * x; }

float randomFloatSigned(float x) {
    const float r = unitDraw();
    // For x = 1 the results run from -1.0001 at r = 0 to 0.9999 at r = 1.
    return r * (x + x) - (x + 0.0001f);
}

float randomFloatRange(float a, float b) {
    if (a > b) {
        const float t = a;
        a = b;
        b = t;
    }
    if (a == b) {
        return b;
    }
    const float r = unitDraw();
    return a + r * (b + 0.0001f - a);
}

std::int32_t randomInt(std::int32_t n) {
    if (n == 0) {
        return 0;
    }
    return win32::rand() % n;
}

std::int32_t randomIntFrom1(std::int32_t n) {
    if (n == 0) {
        return 0;
    }
    return win32::rand() % n + 1;
}

std::int32_t randomIntRange(std::int32_t a, std::int32_t b) {
    if (a > b) {
        const std::int32_t t = a;
        a = b;
        b = t;
    }
    if (a == b) {
        return a;
    }
    const std::int64_t span = static_cast<std::int64_t>(b) - a + 1;
    return static_cast<std::int32_t>(a + static_cast<std::int64_t>(drawBelow(span)));
}

std::int32_t randomIntSigned(std::int32_t n) {
    const std::int64_t span = 2 * static_cast<std::int64_t>(n) + 1;
    return static_cast<std::int32_t>(drawBelow(span) - static_cast<std::int64_t>(n));
}

std::int32_t randomIntSignedOpen(std::int32_t n) {
    const std::int64_t span = 2 * static_cast<std::int64_t>(n) - 1;
    // For n = 3 the span is 5, and draws 0..4 become -2..2. For n = 0 the span is -1, whose
    // remainder is 0, giving 1.
    return static_cast<std::int32_t>(drawBelow(span) - static_cast<std::int64_t>(n) + 1);
}

bool chancePercent(std::int32_t p) { return win32::rand() % 100 < p; }

bool chanceRate(float x) {
    const float product = x * 100.0f;
    std::int32_t limit = INT32_MIN;  // what the processor's conversion gives out of range
    // Converting a float that does not fit is undefined in C++. The upper bound is exclusive
    // because 2147483648 itself does not fit; NaN fails both comparisons.
    if (product >= -2147483648.0f && product < 2147483648.0f) {
        limit = static_cast<std::int32_t>(product);
    }
    return win32::rand() % 100 < limit;
}

}  // namespace vantor
