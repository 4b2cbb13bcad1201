// The four pair operations on two proxies: overlap, closest points, penetration and contacts.
//
// The pair of shape kinds is looked up among 34 kind pairs (every unordered pair of the eight
// kinds but mesh-mesh and height field-height field); the registered test runs with the proxy of
// the smaller kind first, and its answer comes back in the caller's order (points exchanged,
// normal negated, contact sides exchanged). A pair not in the list is never tested: false, or 0
// contacts with both flags clear. Stateless; any thread, the proxies held stable.
#pragma once

#include <cstdint>

#include "gfx/collision/pair/collision_contact.h"
#include "gfx/model/gfx_math.h"

namespace mgfx {

class CCollisionProxy;

inline constexpr int kCollisionPairCount = 34;

// Pair index i holds (larger kind << 16) | smaller kind.
extern const std::uint32_t kCollisionPairCodes[kCollisionPairCount];

// A contact job's output: the contacts, then whether the larger kind is a mesh or a height field
// and whether any contact was found.
struct SShapePairContactOutput {
    SCollisionContactSet contacts;
    std::uint8_t meshOrHeightField = 0;
    std::uint8_t touching = 0;
};

// The index of the pair of kinds (-1 when it is not in the list); swapped is set when kindA is
// the larger.
int findCollisionPairIndex(bool& swapped, int kindA, int kindB);
int findCollisionPairIndex(bool& swapped, const CCollisionProxy& a, const CCollisionProxy& b);

bool testShapePairOverlap(const CCollisionProxy& a, const CCollisionProxy& b);
// The closest points of two separated shapes (false when they overlap): onA on a, onB on b.
bool findShapePairClosestPoints(Vector4& onA, Vector4& onB, const CCollisionProxy& a,
                                const CCollisionProxy& b);
// The deepest points of two overlapping shapes and, when normal is given, the normal from a
// towards b (false when apart).
bool findShapePairPenetration(Vector4& onA, Vector4& onB, const CCollisionProxy& a,
                              const CCollisionProxy& b, Vector4* normal);
// Fills out (contacts with pointA on a) and its flags; the number of contacts (0 to 4).
int generateShapePairContacts(SShapePairContactOutput& out, const CCollisionProxy& a,
                              const CCollisionProxy& b);

}  // namespace mgfx
