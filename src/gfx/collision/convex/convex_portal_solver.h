// Portal-refinement solver for two convex shapes seen through support adapters: overlap,
// penetration (witness points and normal) and approximate closest points when apart.
//
// The Minkowski difference is B - A; v[i] = onB[i] - onA[i]. Every loop is capped at 128, so a
// query makes a bounded number of support calls. One solver per query, on the caller's stack;
// the adapters are not owned and must outlive it. No allocation, no shared state.
#pragma once

#include <cstdint>

#include "gfx/collision/shape/collision_shape.h"

namespace mgfx {

class CCollisionSupportShape;

class CConvexPortalSolver {
public:
    static constexpr int kMaxIterations = 128;

    // w of every vector 0, hit 0, then bind.
    CConvexPortalSolver(const CCollisionSupportShape& a, const CCollisionSupportShape& b);

    void bind(const CCollisionSupportShape& a, const CCollisionSupportShape& b);
    bool overlap();
    // normal may be null; when given and the result is true, the unit direction from A to B.
    bool penetration(Vector4* outNormal);
    // True when apart: pointA and pointB are then approximate closest points. False on overlap,
    // both points untouched.
    bool separation();
    void clearHit() { hit = 0; }
    // The feature numbers the adapters reported for slots 1, 2 and 3 (the final portal), on A
    // and on B; -1 where an adapter gave none.
    void getSimplexIndices(std::int32_t& a0, std::int32_t& a1, std::int32_t& a2, std::int32_t& b0,
                           std::int32_t& b1, std::int32_t& b2) const {
        a0 = featureA[1];
        a1 = featureA[2];
        a2 = featureA[3];
        b0 = featureB[1];
        b1 = featureB[2];
        b2 = featureB[3];
    }
    // The recentring of penetration on its own: true when the origin projects inside the
    // portal triangle, otherwise v[0] moves onto the normal's line and false.
    bool recentre();

    Vector4 pointA{};
    Vector4 pointB{};
    Vector4 v[5] = {};
    Vector4 onA[5] = {};
    Vector4 onB[5] = {};
    Vector4 normal{};
    const CCollisionSupportShape* adapterA = nullptr;
    const CCollisionSupportShape* adapterB = nullptr;
    std::uint8_t hit = 0;
    std::int32_t featureA[5] = {-1, -1, -1, -1, -1};
    std::int32_t featureB[5] = {-1, -1, -1, -1, -1};

private:
    enum class EDiscovery { Found, Miss };
    void supportInto(int slot, const Vector4& n);
    void copySlot(int to, int from);
    void swapSlots(int i, int j);
    EDiscovery discoverPortal();
    bool computePortalNormal();
    bool expandPortal();
    void choosePortal();
    bool originInsidePortal() const;
    void moveInteriorPoint();
    void computeContact(Vector4* outNormal);
};

}  // namespace mgfx
