// The shadow mapper's frame: set-up, caster bounds, fit and caster test.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "gfx/model/shadow/shadow_mapper.h"

namespace mgfx {

namespace {

// Takes a mapper through one frame. setupFrame stores the camera and light and carves the box
// array out of the work buffer, fitProjection merges the collected boxes into one axis-aligned
// box, and casterTest compares further boxes with it. The fitted flag ties these steps together:
// setupFrame clears it, a fit over at least one box sets it, and passSetup, prepareCasterTest and
// casterTest report nothing while it is false. The array stays in the caller's memory, so bounds
// is usable only while that memory is.
constexpr std::size_t kShadowCameraTargetOffset = 16;  // S_CAMERA::target, after eye[4]
constexpr std::size_t kShadowBoundsSlack = 19;

// The box's axis-aligned extent: centre +- the sum of the absolute axis rows.
void shadowBoxExtent(const SShadowCasterBox& box, float lo[3], float hi[3]) {
    for (int k = 0; k < 3; ++k) {
        // Turned axes can have negative components, hence the absolute values: rows (0,0,-1),
        // (0,3,0) and (5,0,0) reach 5 in x, 3 in y and 1 in z.
        const float reach =
            std::fabs(box.m[0 + k]) + std::fabs(box.m[4 + k]) + std::fabs(box.m[8 + k]);
        lo[k] = box.m[12 + k] - reach;
        hi[k] = box.m[12 + k] + reach;
    }
}

}  // namespace

void makeShadowCasterBox(SShadowCasterBox& out, const float minCorner[4], const float maxCorner[4],
                         const float* matrix) {
    float half[3];
    float centre[3];
    for (int k = 0; k < 3; ++k) {
        half[k] = (maxCorner[k] - minCorner[k]) * 0.5f;
        centre[k] = minCorner[k] + half[k];
    }
    // The branch without a matrix writes just the diagonal and row 3, so the other elements rely
    // on this clear.
    std::memset(out.m, 0, sizeof out.m);
    if (matrix != nullptr) {
        for (int row = 0; row < 3; ++row) {
            // A whole row is scaled by its own half extent, which changes the axis length but not
            // its direction.
            for (int k = 0; k < 3; ++k) out.m[row * 4 + k] = matrix[row * 4 + k] * half[row];
            out.m[row * 4 + 3] = matrix[row * 4 + 3] * half[row];
        }
        for (int k = 0; k < 3; ++k) {
            out.m[12 + k] = centre[0] * matrix[0 + k] + centre[1] * matrix[4 + k] +
                            centre[2] * matrix[8 + k] + matrix[12 + k];
        }
        out.m[15] = 1.0f;
    } else {
        for (int k = 0; k < 3; ++k) {
            out.m[k * 4 + k] = half[k];
            out.m[12 + k] = centre[k];
        }
        out.m[15] = minCorner[3] + (maxCorner[3] - minCorner[3]) * 0.5f;
    }
}

bool SShadowCasterBounds::add(const SShadowCasterBox& box) {
    if (boxes == nullptr || count >= capacity) return false;
    boxes[count++] = box;
    return true;
}

void* SShadowWorkBuffer::take(std::size_t bytes, std::size_t align) {
    if (position == nullptr || align == 0) return nullptr;
    const auto address = reinterpret_cast<std::uintptr_t>(position);
    // The outer remainder turns a full align back into 0 for an address already aligned; an
    // address 4 past a 16-byte boundary gives 12.
    const std::size_t padBytes = (align - address % align) % align;
    // Rounds up to whole words: 12 bytes of padding and 20 of data make 35 / 4 = 8 words.
    const std::size_t words = (padBytes + bytes + 3) / 4;
    // Testing used first keeps the unsigned subtraction from wrapping.
    if (used > capacity || words > capacity - used) return nullptr;
    void* result = reinterpret_cast<std::uint8_t*>(position) + padBytes;
    position += words;
    used += static_cast<std::uint32_t>(words);
    return result;
}

bool CShadowMapper::setupFrame(SShadowWorkBuffer& work, std::int32_t casterCapacity,
                               const void* camera, const float lightRecord[8]) {
    if (camera != nullptr) {
        std::memcpy(cameraBlock, camera, sizeof cameraBlock);
    } else {
        std::memset(cameraBlock, 0, sizeof cameraBlock);
    }
    scaleFactors[0] = 1.0f;
    scaleFactors[1] = 1.0f;
    lightCameraCount = 1;
    if (lightRecord != nullptr) {
        std::memcpy(light, lightRecord, sizeof light);
    } else {
        std::memset(light, 0, sizeof light);
    }
    // Reads both the camera block and the light, so it has to follow the two copies above.
    recomputeLightVectors();
    // Reset before the early returns, so after a failed set-up add() refuses boxes instead of
    // writing to the previous frame's array.
    bounds = SShadowCasterBounds{};
    fitted = false;
    if (!isReady()) return false;
    passState = 0;
    const std::uint32_t capacity =
        casterCapacity > 0 ? static_cast<std::uint32_t>(casterCapacity) : 0u;
    // Three boxes ask for 3 x 64 + 19 = 211 bytes; with capacity 0 the slack alone is still
    // requested.
    void* array = work.take(
        static_cast<std::size_t>(capacity) * sizeof(SShadowCasterBox) + kShadowBoundsSlack, 16);
    if (array == nullptr) return false;
    bounds.boxes = static_cast<SShadowCasterBox*>(array);
    bounds.capacity = capacity;
    return true;
}

void CShadowMapper::recomputeLightVectors() {
    float length = 0.0f;
    for (int k = 0; k < 3; ++k) length += light[k] * light[k];
    length = std::sqrt(length);
    // Written as a negation so that a NaN length also falls back to straight down.
    if (!(length > 0.0f)) {
        lightDirection[0] = 0.0f;
        lightDirection[1] = -1.0f;
        lightDirection[2] = 0.0f;
    } else {
        for (int k = 0; k < 3; ++k) lightDirection[k] = light[k] / length;
    }
    lightDirection[3] = 0.0f;
    float focus[3];
    std::memcpy(focus, cameraBlock + kShadowCameraTargetOffset, sizeof focus);
    for (int k = 0; k < 3; ++k) {
        const float value = focus[k] - lightDirection[k] * lightDistance;
        // The camera block is copied in unchecked, so a NaN or infinite coordinate is replaced by
        // 0 on its own axis.
        lightPosition[k] = std::isfinite(value) ? value : 0.0f;
    }
    lightPosition[3] = 1.0f;
}

void CShadowMapper::fitProjection() {
    fitted = false;
    for (std::uint32_t i = 0; i < bounds.count; ++i) {
        float lo[3];
        float hi[3];
        shadowBoxExtent(bounds.boxes[i], lo, hi);
        for (int k = 0; k < 3; ++k) {
            // The first box seeds the limits, because fitMin and fitMax may still hold an earlier
            // fit.
            fitMin[k] = fitted ? std::min(fitMin[k], lo[k]) : lo[k];
            fitMax[k] = fitted ? std::max(fitMax[k], hi[k]) : hi[k];
        }
        // Set after all three axes; inside the loop above, y and z of the first box would be
        // merged with old limits.
        fitted = true;
    }
}

bool CShadowMapper::prepareCasterTest(SShadowWorkBuffer& /*work*/, std::int32_t casterCapacity) {
    return isReady() && fitted && casterCapacity > 0;
}

std::uint32_t CShadowMapper::passSetup() {
    passState = isReady() && fitted ? passCount : 0u;
    return passState;
}

std::uint32_t CShadowMapper::casterTest(const SShadowCasterBox& box) {
    if (!fitted) return 0;
    float lo[3];
    float hi[3];
    shadowBoxExtent(box, lo, hi);
    for (int k = 0; k < 3; ++k) {
        // A gap on one axis is enough to reject. The comparisons are strict, so a box that only
        // touches the fit still counts.
        if (hi[k] < fitMin[k] || lo[k] > fitMax[k]) return 0;
    }
    return 1;
}

void CShadowMapper::closeCollection() {}

// Checks readiness and the pass number only; whether anything was fitted is passSetup's answer,
// which the caller has to respect.
bool CShadowMapper::beginShadowPass(CDX9GraphicsDevice* /*device*/, std::uint32_t pass) {
    return isReady() && pass < passCount;
}

void CShadowMapper::endShadowPass(CDX9GraphicsDevice* /*device*/) {}

}  // namespace mgfx
