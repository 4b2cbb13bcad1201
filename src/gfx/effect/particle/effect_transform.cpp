// Transform nodes: composing a world matrix from attachments or following one, with its inverse
// and the velocity of the frame.
#include "gfx/effect/particle/effect_transform.h"

#include <cmath>
#include <cstring>

#include "gfx/effect/effect_container.h"
#include "gfx/model/model_attachment.h"

namespace mgfx {
namespace effect_transform_impl {

// Builds a node's world matrix, either from the node matrices of up to two attachments or by
// copying a followed matrix, then derives its inverse and velocity. The velocity needs the new
// inverse together with the previous matrix, so matrix is overwritten last. Changing a source
// through setSource1 or rebind runs update(0), which zeroes the velocity so that the switch does
// not count as motion. setSourceMatrix takes a matrix directly and bypasses update. The record
// keeps bare addresses, so whatever they point to must stay alive while the node uses it.
static_assert(sizeof(void*) == 8, "the source fields hold 8-byte pointers");

constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// Compared with squared distances, so it corresponds to a separation of about 0.00345.
constexpr float kNearZero = 1.1920929e-05f;
// Compared with 1 - cosine, so directions within about 2.8 degrees count as parallel or opposite.
constexpr float kCoincident = 0.0011920929f;
constexpr float kUnitLow = 0.9999881f;
constexpr float kUnitHigh = 1.0000119f;

const void* loadPointer(const std::uint8_t* bytes) {
    const void* p = nullptr;
    std::memcpy(&p, bytes, sizeof p);
    return p;
}

void storePointer(std::uint8_t* bytes, const void* p) { std::memcpy(bytes, &p, sizeof p); }

float dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// out must not be a or b, because entries are written while both are still being read.
void cross3(float* out, const float* a, const float* b) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

float length3(const float* a) { return std::sqrt(dot3(a, a)); }

// x, y, z divided by their length, w copied; sign -1 negates all four first.
void normalizedRow(float* out, const float* row, float sign = 1.0f) {
    // The row needs a nonzero length; a zero row would give 0/0, which is NaN.
    const float l = length3(row);
    for (int i = 0; i < 3; ++i) out[i] = sign * row[i] / l;
    out[3] = sign * row[3];
}

// Writes twelve floats only. Row 3 of the destination stays as it was, which compose relies on for
// the translation.
void normalizedRows(float* out, const float* m) {
    for (int i = 0; i < 3; ++i) normalizedRow(out + 4 * i, m + 4 * i);
}

// (I - previous x inverse) / dt, as the product minus the identity times -1/dt.
void frameVelocity(float* velocity, const float* previous, const float* inverse, float dt) {
    float product[16];
    multiplyMatrix(product, previous, inverse);
    // The sign makes forward motion positive: from the origin to x = 4 in 0.5 s the product holds
    // -4, k is -2 and the entry becomes 8. dt must not be zero; both callers check dt > 0 first.
    const float k = -1.0f / dt;
    for (int i = 0; i < 16; ++i) velocity[i] = (product[i] - kIdentity[i]) * k;
}

// Rotation mode 3: the first attachment's z axis turned towards the second.
void turnZTowards(float* rows, const float* s1, const float* s2, bool same, float& distance) {
    if (same) {
        distance = 0.0f;
        normalizedRows(rows, s1);
        return;
    }
    float z[4];
    normalizedRow(z, s1 + 8);
    const float d[3] = {s2[12] - s1[12], s2[13] - s1[13], s2[14] - s1[14]};
    const float q = dot3(d, d);
    if (q < kNearZero) {
        distance = q;
        normalizedRows(rows, s1);
        return;
    }
    const float l = std::sqrt(q);
    distance = l;
    const float n[3] = {d[0] / l, d[1] / l, d[2] / l};
    const float c = dot3(n, z);
    if (1.0f - c < kCoincident) {
        normalizedRows(rows, s1);
        return;
    }
    // Directly behind, the cross product is too short to give a usable axis. Negating x and z is a
    // half turn about y, and flipping two rows keeps the handedness.
    if (c + 1.0f < kCoincident) {
        normalizedRow(rows, s1, -1.0f);
        normalizedRow(rows + 4, s1 + 4);
        normalizedRow(rows + 8, s1 + 8, -1.0f);
        return;
    }
    float axis[3];
    cross3(axis, z, n);
    // z and n are unit vectors, so this length is the sine of the angle between them. It has to be
    // read before axis is normalized.
    const float s = length3(axis);
    for (float& a : axis) a /= s;
    float r[16];
    axisRotationMatrix(r, axis, s, c);
    // These rows are not normalized, so the first attachment's scale stays in them: a z row of (0,
    // 0, 4) with the target along +x becomes (4, 0, 0).
    for (int i = 0; i < 3; ++i) {
        const float* row = s1 + 4 * i;
        for (int j = 0; j < 3; ++j)
            rows[4 * i + j] = row[0] * r[j] + row[1] * r[4 + j] + row[2] * r[8 + j];
        rows[4 * i + 3] = row[3];
    }
}

// Rotation mode 4: turned about the first attachment's y axis towards the second. The target
// exactly on that axis leaves no direction to turn to and is treated like a target too near.
void turnYTowards(float* rows, const float* s1, const float* s2, bool same, float& distance) {
    if (same) {
        distance = 0.0f;
        normalizedRows(rows, s1);
        return;
    }
    const float d[3] = {s2[12] - s1[12], s2[13] - s1[13], s2[14] - s1[14]};
    float y[4];
    normalizedRow(y, s1 + 4);
    float x[4] = {0, 0, 0, 0};
    cross3(x, y, d);
    const float xx = dot3(x, x);
    if (dot3(d, d) < kNearZero || xx == 0.0f) {
        distance = dot3(d, s1 + 8);
        normalizedRows(rows, s1);
        return;
    }
    const float l = std::sqrt(xx);
    for (int i = 0; i < 3; ++i) x[i] /= l;
    float z[4] = {0, 0, 0, 0};
    // x and y are perpendicular unit vectors, so z already has unit length and needs no division.
    cross3(z, x, y);
    std::memcpy(rows, x, sizeof x);
    std::memcpy(rows + 4, y, sizeof y);
    std::memcpy(rows + 8, z, sizeof z);
    // The part of d perpendicular to y, not the straight distance: d = (-2, 4, 0) with y = (-1, 0,
    // 0) gives z = (0, 1, 0) and 4.
    distance = dot3(d, z);
}

}  // namespace effect_transform_impl

IModelAttachment* S_EFFECT_TRANSFORM::source1() const {
    // The cast back from void is valid only if the address was stored from an IModelAttachment
    // pointer, not from a derived class pointer.
    return static_cast<IModelAttachment*>(
        const_cast<void*>(effect_transform_impl::loadPointer(source1Bytes)));
}

IModelAttachment* S_EFFECT_TRANSFORM::source2() const {
    return static_cast<IModelAttachment*>(
        const_cast<void*>(effect_transform_impl::loadPointer(source2Bytes)));
}

const float* S_EFFECT_TRANSFORM::followedMatrix() const {
    return static_cast<const float*>(effect_transform_impl::loadPointer(source1Bytes));
}

void S_EFFECT_TRANSFORM::setSource1Pointer(const void* p) {
    effect_transform_impl::storePointer(source1Bytes, p);
}

void S_EFFECT_TRANSFORM::setSource2Pointer(const void* p) {
    effect_transform_impl::storePointer(source2Bytes, p);
}

void S_EFFECT_TRANSFORM::update(float dt) {
    float local[16];
    // Any kind but the copied one composes: only kind 1 reads source1 as a matrix.
    if (kind == EFFECT_TRANSFORM_COPIED)
        copySource(local);
    else
        compose(local);
    // A matrix that cannot be inverted leaves the previous inverse in place.
    invertAffine(inverse, local);
    if (dt > 0.0f)
        effect_transform_impl::frameVelocity(velocity, matrix, inverse, dt);
    else
        std::memset(velocity, 0, sizeof velocity);
    std::memcpy(matrix, local, sizeof matrix);
}

void S_EFFECT_TRANSFORM::compose(float* out) {
    IModelAttachment* const first = source1();
    IModelAttachment* const second = source2();
    const std::uint32_t scale = scaleSource();
    const std::uint32_t rotation = rotationMode();
    const std::uint32_t position = positionSource();

    float s1[16];
    float s2[16];
    std::memcpy(s1, effect_transform_impl::kIdentity, sizeof s1);
    std::memcpy(s2, effect_transform_impl::kIdentity, sizeof s2);
    // A null attachment leaves its matrix at identity.
    if (first) first->getNodeMatrix(static_cast<std::uint32_t>(source1Node), s1);
    const bool needSecond =
        position == 2 || rotation == 2 || rotation == 3 || rotation == 4 || scale == 2;
    if (second && needSecond) second->getNodeMatrix(static_cast<std::uint32_t>(source2Node), s2);
    // Two null attachments with equal nodes also count as the same source.
    const bool same = first == second && source1Node == source2Node;

    float r[16];
    std::memcpy(r, effect_transform_impl::kIdentity, sizeof r);
    bool scaleRows = true;
    switch (rotation) {
        case 1:
        case 2: {
            const float* s = rotation == 1 ? s1 : s2;
            // Scale and rotation from one source: the copied rows already carry the scale.
            // Multiplying again would turn a length of 5 into 25, hence scaleRows is cleared.
            if (scale == rotation) {
                std::memcpy(r, s, 12 * sizeof(float));
                scaleRows = false;
            } else {
                effect_transform_impl::normalizedRows(r, s);
            }
            break;
        }
        case 3:
            effect_transform_impl::turnZTowards(r, s1, s2, same, distance);
            break;
        case 4:
            effect_transform_impl::turnYTowards(r, s1, s2, same, distance);
            break;
        // Modes 0 and 5 upwards keep identity axes and, like modes 1 and 2, leave distance
        // untouched.
        default:
            break;
    }
    if (scaleRows && (scale == 1 || scale == 2)) {
        const float* s = scale == 1 ? s1 : s2;
        for (int i = 0; i < 3; ++i) {
            const float l = effect_transform_impl::length3(s + 4 * i);
            for (int j = 0; j < 3; ++j) r[4 * i + j] *= l;
        }
    }
    if (position == 1) std::memcpy(r + 12, s1 + 12, 4 * sizeof(float));
    if (position == 2) std::memcpy(r + 12, s2 + 12, 4 * sizeof(float));
    std::memcpy(out, r, sizeof r);
}

void S_EFFECT_TRANSFORM::copySource(float* out) const {
    const float* followed = followedMatrix();
    // memmove, because out may be this node's own matrix when nothing is followed.
    std::memmove(out, followed ? followed : matrix, sizeof matrix);
}

void S_EFFECT_TRANSFORM::setSourceMatrix(const float* m, float dt) {
    float taken[16];
    // Copied before any field is written, so m may point into this record.
    std::memcpy(taken, m, sizeof taken);
    invertAffine(inverse, taken);
    // With a followed matrix and dt > 0, m supplies the values for this call but the followed
    // address stays. Otherwise m becomes the followed address, which later update calls read
    // through.
    if (followedMatrix() && dt > 0.0f) {
        effect_transform_impl::frameVelocity(velocity, matrix, inverse, dt);
    } else {
        std::memset(velocity, 0, sizeof velocity);
        setSource1Pointer(m);
    }
    std::memcpy(matrix, taken, sizeof matrix);
}

void S_EFFECT_TRANSFORM::setSource1(IModelAttachment* attachment) {
    const bool changed = attachment != source1();
    setSource1Pointer(attachment);
    if (changed) update(0.0f);
}

bool S_EFFECT_TRANSFORM::rebind(const CEffectContainer& container) {
    // A copied node's source1 is the matrix it follows, never an attachment.
    IModelAttachment* const first =
        kind != EFFECT_TRANSFORM_COPIED && source1Slot >= 0
            ? container.getContext(static_cast<std::uint32_t>(source1Slot))
            : nullptr;
    IModelAttachment* const second =
        source2Slot >= 0 ? container.getContext(static_cast<std::uint32_t>(source2Slot)) : nullptr;
    // Compares addresses only, so an attachment that moved but stayed in its slot causes no update
    // here.
    if (static_cast<const void*>(first) == effect_transform_impl::loadPointer(source1Bytes) &&
        static_cast<const void*>(second) == effect_transform_impl::loadPointer(source2Bytes))
        return false;
    // Both pointers are stored before update, since compose reads them back from the record. For a
    // copied node this clears the followed matrix, and update then keeps the current one.
    setSource1Pointer(first);
    setSource2Pointer(second);
    update(0.0f);
    return true;
}

float* axisRotationMatrix(float* out, const float* axis, float s, float c) {
    float x = axis[0], y = axis[1], z = axis[2];
    const float q = x * x + y * y + z * z;
    // Skips the square root for axes that are close enough to unit length. A zero axis has no
    // direction and would divide by zero.
    if (q < effect_transform_impl::kUnitLow || q > effect_transform_impl::kUnitHigh) {
        const float l = std::sqrt(q);
        x /= l;
        y /= l;
        z /= l;
    }
    // s and c must belong to the same angle; this is not checked. For axis (0, 0, 1), s = 1 and c
    // = 0, row 0 becomes (0, 1, 0), so x turns to y.
    const float t = 1.0f - c;
    out[0] = x * x * t + c;
    out[1] = x * y * t + z * s;
    out[2] = x * z * t - y * s;
    out[3] = 0.0f;
    out[4] = x * y * t - z * s;
    out[5] = y * y * t + c;
    out[6] = y * z * t + x * s;
    out[7] = 0.0f;
    out[8] = x * z * t + y * s;
    out[9] = y * z * t - x * s;
    out[10] = z * z * t + c;
    out[11] = 0.0f;
    out[12] = 0.0f;
    out[13] = 0.0f;
    out[14] = 0.0f;
    out[15] = 1.0f;
    return out;
}

}  // namespace mgfx
