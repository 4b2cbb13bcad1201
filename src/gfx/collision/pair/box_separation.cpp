// The fifteen-axis separating test of two oriented boxes and the axis-aligned overlap test.
#include "gfx/collision/pair/box_separation.h"

#include <cmath>

#include "gfx/collision/shape/collision_vector.h"

namespace mgfx {

namespace {

// Decides whether two boxes overlap by looking for an axis on which their projections part. For
// oriented boxes, test fills the cosines and up to fifteen overlaps and leaves at the first
// negative one; chooseAxis can follow a true result to find the smallest overlap. Positive values
// mean overlap here. Mixed pairs turn the axis-aligned box into an oriented one, while two
// axis-aligned boxes compare their bounds directly.
float boxSeparationDot3(const Vector4& a, const Vector4& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

}  // namespace

SBoxPairSeparation::SBoxPairSeparation(const SCollisionBox* a, const SCollisionBox* b)
    : boxA(a), boxB(b) {
    // Axes not reached keep this marker. chooseAxis looks for the smallest entry, so the marker
    // has to exceed any real overlap.
    for (float& s : separations) s = kBoxSeparationSkipped;
}

bool SBoxPairSeparation::test(const Vector4& d) {
    const float* ea = boxA->halfExtents.data();
    const float* eb = boxB->halfExtents.data();

    // Face axes of A; each row of cosines is computed once here.
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            cosines[i][j] = boxSeparationDot3(boxA->axes[i], boxB->axes[j]);
            absCosines[i][j] = std::fabs(cosines[i][j]);
        }
        centreInA[i] = boxSeparationDot3(d, boxA->axes[i]);
        separations[i] = eb[0] * absCosines[i][0] + ea[i] + eb[1] * absCosines[i][1] +
                         eb[2] * absCosines[i][2] - std::fabs(centreInA[i]);
        // Aligned boxes of half extent 1 with centres 3 apart along x give 1 + 1 - 3 = -1 and stop
        // here; 0 means touching and goes on.
        if (separations[i] < 0.0f) return false;
    }

    // Face axes of B.
    for (int j = 0; j < 3; ++j) {
        separations[3 + j] = ea[0] * absCosines[0][j] + ea[1] * absCosines[1][j] +
                             ea[2] * absCosines[2][j] + eb[j] -
                             std::fabs(boxSeparationDot3(d, boxB->axes[j]));
        if (separations[3 + j] < 0.0f) return false;
    }

    // Edge axes A_i x B_j. One near-zero cosine makes the axis nearly parallel to a face
    // axis of A, which has been tested already.
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3;
        const int i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3;
            const int j2 = (j + 2) % 3;
            float& s = separations[6 + 3 * i + j];
            // Aligned boxes skip all nine edge axes this way.
            if (withinSymmetric(cosines[i1][j], kCollisionTolerance) ||
                withinSymmetric(cosines[i2][j], kCollisionTolerance)) {
                s = kBoxSeparationSkipped;
                continue;
            }
            // The axis isn't unit length, which leaves the sign right; chooseAxis divides by the
            // length.
            s = ea[i1] * absCosines[i2][j] + ea[i2] * absCosines[i1][j] +
                eb[j1] * absCosines[i][j2] + eb[j2] * absCosines[i][j1] -
                std::fabs(centreInA[i2] * cosines[i1][j] - centreInA[i1] * cosines[i2][j]);
            if (s < 0.0f) return false;
        }
    }
    return true;
}

// Rescales the edge entries in place, so it must run once per test.
float SBoxPairSeparation::chooseAxis() {
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3;
        const int i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            float& s = separations[6 + 3 * i + j];
            if (s == kBoxSeparationSkipped) continue;
            const float length =
                std::sqrt(cosines[i1][j] * cosines[i1][j] + cosines[i2][j] * cosines[i2][j]);
            s = s / length * kBoxSeparationEdgeBias;
        }
    }
    axis = 0;
    float best = separations[0];
    for (unsigned k = 1; k < 15; ++k) {
        // Strict, so a tie keeps the lower index and faces come before edges. Index 10 is the edge
        // pair i 1, j 1.
        if (best > separations[k]) {
            axis = k;
            best = separations[k];
        }
    }
    return best;
}

bool overlapAABBAABB(const SCollisionAABB& a, const SCollisionAABB& b) {
    if (a.min.x > b.max.x || b.min.x > a.max.x) return false;
    if (a.min.y > b.max.y || b.min.y > a.max.y) return false;
    if (a.min.z > b.max.z || b.min.z > a.max.z) return false;
    return true;
}

bool overlapBoxBox(const SCollisionBox& boxA, const SCollisionBox& boxB) {
    const Vector4 d{boxB.centre.x - boxA.centre.x, boxB.centre.y - boxA.centre.y,
                    boxB.centre.z - boxA.centre.z, 0.0f};
    SBoxPairSeparation pair(&boxA, &boxB);
    return pair.test(d);
}

bool overlapBoxAABB(const SCollisionBox& box, const SCollisionAABB& aabb) {
    SCollisionBox other;
    other.fromAABB(aabb);
    return overlapBoxBox(box, other);
}

bool overlapAABBBox(const SCollisionAABB& aabb, const SCollisionBox& box) {
    SCollisionBox other;
    other.fromAABB(aabb);
    return overlapBoxBox(other, box);
}

int indexOfLargest4(const float* v) {
    int best = 0;
    for (int k = 1; k < 4; ++k) {
        // An equal later entry wins: {2, 5, 5, 1} gives 2.
        if (v[k] >= v[best]) best = k;
    }
    return best;
}

}  // namespace mgfx
