// The contact record of every pair test and the feature identifiers it carries.
//
// A feature identifier is 64 bits in two 32-bit words w0, w1: bits 0-7 the kind (0 face, 1 edge,
// 2 vertex, 4 cylinder cap, 5 hull triangle by its vertices), bits 8-21 the first code, bits
// 22-36 (w0 22-31, then w1 0-4) the second code; a face's code spans bits 8-36. Plain data.
#pragma once

#include <cstdint>

#include "gfx/model/gfx_math.h"

namespace mgfx {

struct SCollisionFeatureId {
    std::uint32_t w0 = 0;
    std::uint32_t w1 = 0;

    std::uint32_t kind() const { return w0 & 0xFFu; }
};

// pointA on A and pointB on B (w 1), normal unit from A towards B (w 0), and the features of A
// and B that touch.
struct SCollisionContact {
    Vector4 pointA{0, 0, 0, 1};
    Vector4 pointB{0, 0, 0, 1};
    Vector4 normal{0, 0, 0, 0};
    SCollisionFeatureId featureA;
    SCollisionFeatureId featureB;

    // Exchanges the points and the features and negates x, y and z of the normal.
    void swapSides();
};

// Four contacts and the number in use; the hull queries fill the first.
struct SCollisionContactSet {
    SCollisionContact contacts[4];
    std::int32_t count = 0;
    // swapSides on each of the first count contacts (count clamped to 0..4).
    void swapAll();
};

// A vertex (kind 2) keeps only its kind and first code (w0 bits 0-21) and gets w1 0; other
// kinds are unchanged.
void trimVertexFeatureId(SCollisionFeatureId& id);

// The last steps of every contact query: pointA and pointB (w 1), the normal as given, both
// features trimmed by trimVertexFeatureId. Returns 1.
int fillPairContact(SCollisionContact& contact, const Vector4& onA, const Vector4& onB,
                    const Vector4& normal, SCollisionFeatureId featureA,
                    SCollisionFeatureId featureB);

}  // namespace mgfx
