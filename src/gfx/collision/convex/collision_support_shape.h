// Support adapters: a shape description seen as its centre, its support point in a direction and
// its point nearest to a query point, and the pair front ends that run the portal solver on two
// adapters.
//
// An adapter keeps a pointer to its description and never copies or changes it; the
// description outlives it. Front ends use only the stack; any thread, descriptions held stable.
#pragma once

#include <cstdint>

#include "gfx/collision/shape/collision_shape.h"

namespace mgfx {

struct SCollisionContact;

class CCollisionSupportShape {
public:
    CCollisionSupportShape() = default;
    CCollisionSupportShape(const CCollisionSupportShape&) = delete;
    CCollisionSupportShape& operator=(const CCollisionSupportShape&) = delete;
    virtual ~CCollisionSupportShape() = default;

    // The base leaves out unchanged in all three.
    virtual void centre(Vector4& out) const;
    // featureOut may be null; only adapters of polyhedral kinds write it.
    virtual void support(Vector4& out, const Vector4& direction, std::int32_t* featureOut) const;
    virtual void closestPoint(Vector4& out, const Vector4& point) const;

protected:
    explicit CCollisionSupportShape(const void* description) : shape(description) {}
    // The description as the adapter's own type.
    template <typename T>
    const T& described() const {
        return *static_cast<const T*>(shape);
    }

    const void* shape = nullptr;
};

class CCollisionSupportCylinder : public CCollisionSupportShape {
public:
    explicit CCollisionSupportCylinder(const SCollisionCylinder* cylinder)
        : CCollisionSupportShape(cylinder) {}
    void centre(Vector4& out) const override;
    void support(Vector4& out, const Vector4& direction, std::int32_t* featureOut) const override;
    void closestPoint(Vector4& out, const Vector4& point) const override;
};

class CCollisionSupportCapsule : public CCollisionSupportShape {
public:
    explicit CCollisionSupportCapsule(const SCollisionCapsule* capsule)
        : CCollisionSupportShape(capsule) {}
    void centre(Vector4& out) const override;
    void support(Vector4& out, const Vector4& direction, std::int32_t* featureOut) const override;
    void closestPoint(Vector4& out, const Vector4& point) const override;
};

class CCollisionSupportSegment : public CCollisionSupportShape {
public:
    explicit CCollisionSupportSegment(const SCollisionSegment* segment)
        : CCollisionSupportShape(segment) {}
    void centre(Vector4& out) const override;
    void support(Vector4& out, const Vector4& direction, std::int32_t* featureOut) const override;
    void closestPoint(Vector4& out, const Vector4& point) const override;
};

class CCollisionSupportTriangle : public CCollisionSupportShape {
public:
    explicit CCollisionSupportTriangle(const SCollisionTriangle* triangle)
        : CCollisionSupportShape(triangle) {}
    void centre(Vector4& out) const override;
    void support(Vector4& out, const Vector4& direction, std::int32_t* featureOut) const override;
    void closestPoint(Vector4& out, const Vector4& point) const override;
};

// Separation: true when apart, outA/outB then the approximate closest points (w 1); untouched
// otherwise. Penetration: true when overlapping, the witness points (w 1) and, when normal is
// not null, the unit direction from A towards B. Overlap: true when overlapping.
bool separationCylinderCylinder(Vector4& outA, Vector4& outB, const SCollisionCylinder& a,
                                const SCollisionCylinder& b);
bool separationCylinderCapsule(Vector4& outA, Vector4& outB, const SCollisionCylinder& a,
                               const SCollisionCapsule& b);
bool separationCylinderSegment(Vector4& outA, Vector4& outB, const SCollisionCylinder& a,
                               const SCollisionSegment& b);
bool separationTriangleCylinder(Vector4& outA, Vector4& outB, const SCollisionTriangle& a,
                                const SCollisionCylinder& b);
bool penetrationCylinderCylinder(Vector4& outA, Vector4& outB, const SCollisionCylinder& a,
                                 const SCollisionCylinder& b, Vector4* normal);
bool penetrationCylinderCapsule(Vector4& outA, Vector4& outB, const SCollisionCylinder& a,
                                const SCollisionCapsule& b, Vector4* normal);
bool penetrationCylinderSegment(Vector4& outA, Vector4& outB, const SCollisionCylinder& a,
                                const SCollisionSegment& b, Vector4* normal);
bool penetrationTriangleCylinder(Vector4& outA, Vector4& outB, const SCollisionTriangle& a,
                                 const SCollisionCylinder& b, Vector4* normal);
bool overlapCylinderCylinder(const SCollisionCylinder& a, const SCollisionCylinder& b);
bool overlapCylinderCapsule(const SCollisionCylinder& a, const SCollisionCapsule& b);
bool overlapCylinderSegment(const SCollisionCylinder& a, const SCollisionSegment& b);
bool overlapTriangleCylinder(const SCollisionTriangle& a, const SCollisionCylinder& b);

// The same with the shapes in the other order: points exchanged, normal negated.
bool separationCapsuleCylinder(Vector4& outA, Vector4& outB, const SCollisionCapsule& a,
                               const SCollisionCylinder& b);
bool separationSegmentCylinder(Vector4& outA, Vector4& outB, const SCollisionSegment& a,
                               const SCollisionCylinder& b);
bool separationCylinderTriangle(Vector4& outA, Vector4& outB, const SCollisionCylinder& a,
                                const SCollisionTriangle& b);
bool penetrationCapsuleCylinder(Vector4& outA, Vector4& outB, const SCollisionCapsule& a,
                                const SCollisionCylinder& b, Vector4* normal);
bool penetrationSegmentCylinder(Vector4& outA, Vector4& outB, const SCollisionSegment& a,
                                const SCollisionCylinder& b, Vector4* normal);
bool penetrationCylinderTriangle(Vector4& outA, Vector4& outB, const SCollisionCylinder& a,
                                 const SCollisionTriangle& b, Vector4* normal);
bool overlapCapsuleCylinder(const SCollisionCapsule& a, const SCollisionCylinder& b);
bool overlapSegmentCylinder(const SCollisionSegment& a, const SCollisionCylinder& b);
bool overlapCylinderTriangle(const SCollisionCylinder& a, const SCollisionTriangle& b);

// 1 with the record filled when the two overlap: the penetration's witness points (w 1), its
// normal from A towards B, and the features of A at pointA facing the normal and of B at pointB
// facing away from it. 0 with the record untouched when apart.
int contactCylinderCylinder(SCollisionContact& contact, const SCollisionCylinder& a,
                            const SCollisionCylinder& b);
int contactCylinderCapsule(SCollisionContact& contact, const SCollisionCylinder& a,
                           const SCollisionCapsule& b);

// Two description pointers and the three queries of the front ends above.
template <typename A, typename B>
struct CPairTestConvex {
    const A* a = nullptr;
    const B* b = nullptr;

    bool separation(Vector4& outA, Vector4& outB) const;
    bool penetration(Vector4& outA, Vector4& outB, Vector4* normal) const;
    bool overlaps() const;
};

extern template struct CPairTestConvex<SCollisionCylinder, SCollisionCylinder>;
extern template struct CPairTestConvex<SCollisionCylinder, SCollisionCapsule>;
extern template struct CPairTestConvex<SCollisionCylinder, SCollisionSegment>;
extern template struct CPairTestConvex<SCollisionTriangle, SCollisionCylinder>;

}  // namespace mgfx
