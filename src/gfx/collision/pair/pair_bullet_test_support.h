// Test and benchmark support: Bullet shapes built from our shape descriptions, Bullet's
// distance, penetration and closest-point queries on them, and brute-force deciders for pairs
// on which the two disagree.
//
// Only the collision test program and the collision benchmarks include this header; nothing
// else links Bullet. Bullet's shapes get a zero margin where Bullet allows one; its capsule and
// sphere keep their radius as their margin, which the distance query adds back. A hull is our
// kind-5 description over data written by the hull writer from random points, beside Bullet's
// hull over the same points. Single-threaded use per object.
#pragma once

#include <BulletCollision/NarrowPhaseCollision/btGjkEpa2.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>
#include <btBulletCollisionCommon.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gfx/collision/convex/collision_convex.h"
#include "gfx/collision/shape/collision_point.h"
#include "gfx/collision/shape/collision_shape.h"
#include "gfx/collision/world/collision_data_loader.h"
#include "testing/collision_hull_writer.h"
#include "testing/failing_allocator.h"

namespace mgfx::bulletpeer {

enum class Kind { Box, AABB, Cylinder, Capsule, Segment, Triangle, Sphere, Hull };

// The hull data of a Kind::Hull shape with the points it was made from (hull space) and the
// writer's faces over them, shared by the copies of the shape; the data is released with it.
struct HullPeerData {
    std::vector<std::array<float, 3>> points;
    z64test::CollisionHullSource source;
    CCollisionConvexData* data = nullptr;

    HullPeerData() = default;
    HullPeerData(const HullPeerData&) = delete;
    HullPeerData& operator=(const HullPeerData&) = delete;
    ~HullPeerData() {
        if (data != nullptr) data->release();
    }
};

// One of our shapes, by kind; only the record of its kind is meaningful.
struct Shape {
    Kind kind = Kind::Box;
    SCollisionBox box;
    SCollisionAABB aabb;
    SCollisionCylinder cylinder;
    SCollisionCapsule capsule;
    SCollisionSegment segment;
    SCollisionTriangle triangle;
    SCollisionSphere sphere;
    SCollisionConvex hull;  // hull.hullData is hullPeer's data
    std::shared_ptr<const HullPeerData> hullPeer;
};

// The C runtime's memory for hull data, alive as long as the program.
inline z64test::FailingAllocator& hullPeerAllocator() {
    static z64test::FailingAllocator* allocator = new z64test::FailingAllocator;
    return *allocator;
}

// Hull data over points (hull space, general position) through the writer and the loader;
// null when the points span no solid.
inline std::shared_ptr<const HullPeerData> makeHullPeer(
    const std::vector<std::array<float, 3>>& points) {
    auto peer = std::make_shared<HullPeerData>();
    peer->points = points;
    peer->source = z64test::collisionHullFromPoints(points);
    if (peer->source.triangles.empty()) return nullptr;
    const std::vector<std::uint8_t> block = z64test::collisionHullBlock(peer->source);
    peer->data = createCollisionPolyhedronData(block.data(), block.size(), &hullPeerAllocator());
    if (peer->data == nullptr) return nullptr;
    return peer;
}

// Hull point (hull space) to the world through the hull's matrix, w 1.
inline Vector4 hullPointToWorld(const SCollisionConvex& hull, const std::array<float, 3>& p) {
    const float* m = hull.matrix.m;
    return {p[0] * m[0] + p[1] * m[4] + p[2] * m[8] + m[12],
            p[0] * m[1] + p[1] * m[5] + p[2] * m[9] + m[13],
            p[0] * m[2] + p[1] * m[6] + p[2] * m[10] + m[14], 1.0f};
}

inline btVector3 toBt(const Vector4& v) { return {v.x, v.y, v.z}; }
inline Vector4 fromBt(const btVector3& v, float w = 1.0f) {
    return {static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z()), w};
}
inline float length3(const Vector4& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
inline float dot3(const Vector4& a, const Vector4& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vector4 sub3(const Vector4& a, const Vector4& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z, 0.0f};
}

inline Vector4 centreOf(const Shape& s) {
    switch (s.kind) {
        case Kind::Box:
            return s.box.centre;
        case Kind::AABB:
            return s.aabb.centre();
        case Kind::Cylinder:
            return s.cylinder.centre;
        case Kind::Capsule:
            return s.capsule.centre;
        case Kind::Segment:
            return s.segment.midpoint();
        case Kind::Triangle:
            return s.triangle.centroid();
        case Kind::Sphere:
            return s.sphere.centre;
        case Kind::Hull:
            return s.hull.centre();
    }
    return {0, 0, 0, 0};
}

// The radius of a sphere about centreOf that holds the shape.
inline float boundingRadius(const Shape& s) {
    switch (s.kind) {
        case Kind::Box:
            return length3(s.box.halfExtents);
        case Kind::AABB:
            return length3(sub3(s.aabb.max, s.aabb.min)) * 0.5f;
        case Kind::Cylinder:
            return std::sqrt(s.cylinder.radius * s.cylinder.radius +
                             s.cylinder.halfHeight * s.cylinder.halfHeight);
        case Kind::Capsule:
            return s.capsule.halfLength + s.capsule.radius;
        case Kind::Segment:
            return length3(sub3(s.segment.p1, s.segment.p0)) * 0.5f;
        case Kind::Triangle: {
            const Vector4 c = s.triangle.centroid();
            float r = 0.0f;
            for (const Vector4& v : s.triangle.vertices) r = std::fmax(r, length3(sub3(v, c)));
            return r;
        }
        case Kind::Sphere:
            return s.sphere.radius;
        case Kind::Hull: {
            const Vector4 c = s.hull.centre();
            float r = 0.0f;
            for (const auto& p : s.hullPeer->points)
                r = std::fmax(r, length3(sub3(hullPointToWorld(s.hull, p), c)));
            return r;
        }
    }
    return 0.0f;
}

inline void translate(Shape& s, const Vector4& t) {
    auto move = [&t](Vector4& p) {
        p.x += t.x;
        p.y += t.y;
        p.z += t.z;
    };
    switch (s.kind) {
        case Kind::Box:
            move(s.box.centre);
            break;
        case Kind::AABB:
            move(s.aabb.max);
            move(s.aabb.min);
            break;
        case Kind::Cylinder:
            move(s.cylinder.centre);
            break;
        case Kind::Capsule:
            move(s.capsule.centre);
            break;
        case Kind::Segment:
            move(s.segment.p0);
            move(s.segment.p1);
            break;
        case Kind::Triangle:
            s.triangle.translate({t.x, t.y, t.z, 0.0f});
            break;
        case Kind::Sphere:
            move(s.sphere.centre);
            break;
        case Kind::Hull:
            s.hull.matrix.m[12] += t.x;
            s.hull.matrix.m[13] += t.y;
            s.hull.matrix.m[14] += t.z;
            s.hull.computeBounds(s.hull.worldBounds);
            break;
    }
}

// Distance from p to the segment a..b, a point when a = b.
inline float distanceToSegment(const Vector4& a, const Vector4& b, const Vector4& p) {
    const Vector4 ab = sub3(b, a);
    const float ll = dot3(ab, ab);
    float t = ll > 0.0f ? dot3(sub3(p, a), ab) / ll : 0.0f;
    t = std::fmin(1.0f, std::fmax(0.0f, t));
    const Vector4 q{a.x + ab.x * t, a.y + ab.y * t, a.z + ab.z * t, 0};
    return length3(sub3(p, q));
}

// Distance from p to the shape (0 inside a solid).
inline float distanceToShape(const Shape& s, const Vector4& p) {
    Vector4 q{0, 0, 0, 0};
    switch (s.kind) {
        case Kind::Box:
            if (containsPoint(s.box, p)) return 0.0f;
            closestPoint(s.box, p, q);
            break;
        case Kind::AABB:
            if (containsPoint(s.aabb, p)) return 0.0f;
            closestPoint(s.aabb, p, q);
            break;
        case Kind::Cylinder:
            if (containsPoint(s.cylinder, p)) return 0.0f;
            closestPoint(s.cylinder, p, q);
            break;
        case Kind::Capsule: {
            const SCollisionSegment core = s.capsule.coreSegment();
            return std::fmax(0.0f, distanceToSegment(core.p0, core.p1, p) - s.capsule.radius);
        }
        case Kind::Segment:
            return distanceToSegment(s.segment.p0, s.segment.p1, p);
        case Kind::Triangle:
            closestPoint(s.triangle, p, q);
            break;
        case Kind::Sphere:
            return std::fmax(0.0f, length3(sub3(p, s.sphere.centre)) - s.sphere.radius);
        case Kind::Hull: {
            // Over the writer's faces in the world: inside when behind every face's plane,
            // else the nearest face.
            bool inside = true;
            float best = 3.4e38f;
            for (const auto& f : s.hullPeer->source.triangles) {
                SCollisionTriangle face;
                face.setFromPoints(hullPointToWorld(s.hull, s.hullPeer->source.vertices[f[0]]),
                                   hullPointToWorld(s.hull, s.hullPeer->source.vertices[f[1]]),
                                   hullPointToWorld(s.hull, s.hullPeer->source.vertices[f[2]]));
                const Vector4 n = face.normal();
                if (dot3(n, sub3(p, face.vertices[0])) > 0.0f) inside = false;
                closestPoint(face, p, q);
                best = std::fmin(best, length3(sub3(p, q)));
            }
            return inside ? 0.0f : best;
        }
    }
    return length3(sub3(p, q));
}

inline std::string describe(const Shape& s) {
    char text[320];
    auto v = [](const Vector4& p) {
        char t[64];
        std::snprintf(t, sizeof t, "(%.9g, %.9g, %.9g)", p.x, p.y, p.z);
        return std::string(t);
    };
    switch (s.kind) {
        case Kind::Box:
            std::snprintf(text, sizeof text, "box centre %s axes %s %s %s half %s",
                          v(s.box.centre).c_str(), v(s.box.axes[0]).c_str(),
                          v(s.box.axes[1]).c_str(), v(s.box.axes[2]).c_str(),
                          v(s.box.halfExtents).c_str());
            break;
        case Kind::AABB:
            std::snprintf(text, sizeof text, "aabb max %s min %s", v(s.aabb.max).c_str(),
                          v(s.aabb.min).c_str());
            break;
        case Kind::Cylinder:
            std::snprintf(text, sizeof text, "cylinder centre %s axis %s h %.9g r %.9g",
                          v(s.cylinder.centre).c_str(), v(s.cylinder.axis).c_str(),
                          s.cylinder.halfHeight, s.cylinder.radius);
            break;
        case Kind::Capsule:
            std::snprintf(text, sizeof text, "capsule centre %s axis %s h %.9g r %.9g",
                          v(s.capsule.centre).c_str(), v(s.capsule.axis).c_str(),
                          s.capsule.halfLength, s.capsule.radius);
            break;
        case Kind::Segment:
            std::snprintf(text, sizeof text, "segment %s %s", v(s.segment.p0).c_str(),
                          v(s.segment.p1).c_str());
            break;
        case Kind::Triangle:
            std::snprintf(text, sizeof text, "triangle %s %s %s", v(s.triangle.vertices[0]).c_str(),
                          v(s.triangle.vertices[1]).c_str(), v(s.triangle.vertices[2]).c_str());
            break;
        case Kind::Sphere:
            std::snprintf(text, sizeof text, "sphere centre %s r %.9g", v(s.sphere.centre).c_str(),
                          s.sphere.radius);
            break;
        case Kind::Hull:
            std::snprintf(text, sizeof text, "hull centre %s scale %.9g, %zu points, %zu faces",
                          v(s.hull.centre()).c_str(), s.hull.scale, s.hullPeer->points.size(),
                          s.hullPeer->source.triangles.size());
            break;
    }
    return text;
}

// A Bullet shape with its placement.
struct Body {
    std::unique_ptr<btConvexShape> shape;
    btTransform transform;
    float margin = 0.0f;  // Bullet's distance query measures without it
    // The transform as plain floats (basis row-major), for the brute-force search's supports.
    float basis[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    float origin[3] = {0, 0, 0};
};

inline void bodyCachePlacement(Body& b) {
    const btMatrix3x3& m = b.transform.getBasis();
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) b.basis[3 * i + j] = static_cast<float>(m[i][j]);
        b.origin[i] = static_cast<float>(b.transform.getOrigin()[i]);
    }
}

// An orthonormal basis whose second column is the unit axis.
inline btMatrix3x3 basisAlongY(const Vector4& axis) {
    const btVector3 y = toBt(axis).normalized();
    const btVector3 helper = std::fabs(y.x()) < 0.6f ? btVector3(1, 0, 0) : btVector3(0, 0, 1);
    const btVector3 x = helper.cross(y).normalized();
    const btVector3 z = x.cross(y);
    return btMatrix3x3(x.x(), y.x(), z.x(), x.y(), y.y(), z.y(), x.z(), y.z(), z.z());
}

inline Body makeBody(const Shape& s) {
    Body b;
    b.transform.setIdentity();
    switch (s.kind) {
        case Kind::Box: {
            auto box = std::make_unique<btBoxShape>(toBt(s.box.halfExtents));
            box->setMargin(0);
            const Vector4* a = s.box.axes;
            b.transform.setBasis(btMatrix3x3(a[0].x, a[1].x, a[2].x, a[0].y, a[1].y, a[2].y, a[0].z,
                                             a[1].z, a[2].z));
            b.transform.setOrigin(toBt(s.box.centre));
            b.shape = std::move(box);
            break;
        }
        case Kind::AABB: {
            auto box = std::make_unique<btBoxShape>(toBt(sub3(s.aabb.max, s.aabb.min)) * 0.5f);
            box->setMargin(0);
            b.transform.setOrigin(toBt(s.aabb.centre()));
            b.shape = std::move(box);
            break;
        }
        case Kind::Cylinder: {
            auto cylinder = std::make_unique<btCylinderShape>(
                btVector3(s.cylinder.radius, s.cylinder.halfHeight, s.cylinder.radius));
            cylinder->setMargin(0);
            b.transform.setBasis(basisAlongY(s.cylinder.axis));
            b.transform.setOrigin(toBt(s.cylinder.centre));
            b.shape = std::move(cylinder);
            break;
        }
        case Kind::Capsule:
            b.shape =
                std::make_unique<btCapsuleShape>(s.capsule.radius, 2.0f * s.capsule.halfLength);
            b.margin = s.capsule.radius;
            b.transform.setBasis(basisAlongY(s.capsule.axis));
            b.transform.setOrigin(toBt(s.capsule.centre));
            break;
        case Kind::Segment: {
            auto hull = std::make_unique<btConvexHullShape>();
            hull->addPoint(toBt(s.segment.p0), false);
            hull->addPoint(toBt(s.segment.p1), true);
            hull->setMargin(0);
            b.shape = std::move(hull);
            break;
        }
        case Kind::Triangle: {
            auto hull = std::make_unique<btConvexHullShape>();
            for (int i = 0; i < 3; ++i) hull->addPoint(toBt(s.triangle.vertices[i]), i == 2);
            hull->setMargin(0);
            b.shape = std::move(hull);
            break;
        }
        case Kind::Sphere:
            // Bullet's sphere is its centre with the radius as margin.
            b.shape = std::make_unique<btSphereShape>(s.sphere.radius);
            b.margin = s.sphere.radius;
            b.transform.setOrigin(toBt(s.sphere.centre));
            break;
        case Kind::Hull: {
            // The same points, scaled; the rotation and translation of the matrix as the
            // placement.
            const float* m = s.hull.matrix.m;
            const float k = s.hull.scale;
            auto hull = std::make_unique<btConvexHullShape>();
            const auto& points = s.hullPeer->points;
            for (std::size_t i = 0; i < points.size(); ++i) {
                hull->addPoint(btVector3(points[i][0] * k, points[i][1] * k, points[i][2] * k),
                               i + 1 == points.size());
            }
            hull->setMargin(0);
            b.transform.setBasis(btMatrix3x3(m[0] / k, m[4] / k, m[8] / k, m[1] / k, m[5] / k,
                                             m[9] / k, m[2] / k, m[6] / k, m[10] / k));
            b.transform.setOrigin(btVector3(m[12], m[13], m[14]));
            b.shape = std::move(hull);
            break;
        }
    }
    bodyCachePlacement(b);
    return b;
}

// Bullet's answer for a pair: signed distance (negative is the depth), points on A and B, and
// the unit normal from A towards B.
struct Answer {
    bool valid = false;
    float distance = 0.0f;
    Vector4 pointA{0, 0, 0, 1};
    Vector4 pointB{0, 0, 0, 1};
    Vector4 normal{0, 0, 0, 0};
};

// btGjkEpaSolver2: its distance (measured between the margin-less shapes, margins taken off
// after) and, on overlap, its penetration.
inline Answer gjkEpa(const Body& a, const Body& b) {
    Answer answer;
    btGjkEpaSolver2::sResults r;
    const btVector3 guess = b.transform.getOrigin() - a.transform.getOrigin();
    if (btGjkEpaSolver2::Distance(a.shape.get(), a.transform, b.shape.get(), b.transform, guess,
                                  r)) {
        const float d = static_cast<float>(r.distance) - a.margin - b.margin;
        if (d > 0.0f) {
            // Bullet's normal is in A's frame and points from B to A.
            const Vector4 n = fromBt(a.transform.getBasis() * -r.normal, 0.0f);
            answer.valid = true;
            answer.distance = d;
            answer.normal = n;
            const Vector4 pa = fromBt(r.witnesses[0]);
            const Vector4 pb = fromBt(r.witnesses[1]);
            answer.pointA = {pa.x + n.x * a.margin, pa.y + n.y * a.margin, pa.z + n.z * a.margin,
                             1};
            answer.pointB = {pb.x - n.x * b.margin, pb.y - n.y * b.margin, pb.z - n.z * b.margin,
                             1};
            return answer;
        }
    }
    if (btGjkEpaSolver2::Penetration(a.shape.get(), a.transform, b.shape.get(), b.transform, guess,
                                     r, true)) {
        answer.valid = true;
        answer.distance = static_cast<float>(r.distance);
        answer.normal = fromBt(a.transform.getBasis() * -r.normal, 0.0f);
        answer.pointA = fromBt(r.witnesses[0]);
        answer.pointB = fromBt(r.witnesses[1]);
    }
    return answer;
}

// btGjkPairDetector's closest points (margins included), with its EPA for overlapping pairs.
inline Answer pairDetector(const Body& a, const Body& b) {
    btVoronoiSimplexSolver simplex;
    btGjkEpaPenetrationDepthSolver epa;
    btGjkPairDetector detector(a.shape.get(), b.shape.get(), &simplex, &epa);
    btDiscreteCollisionDetectorInterface::ClosestPointInput input;
    input.m_transformA = a.transform;
    input.m_transformB = b.transform;
    btPointCollector out;
    detector.getClosestPoints(input, out, nullptr);
    Answer answer;
    if (!out.m_hasResult) return answer;
    answer.valid = true;
    answer.distance = static_cast<float>(out.m_distance);
    answer.normal = fromBt(-out.m_normalOnBInWorld, 0.0f);
    answer.pointB = fromBt(out.m_pointInWorld);
    answer.pointA = fromBt(out.m_pointInWorld + out.m_normalOnBInWorld * out.m_distance);
    return answer;
}

// The largest of n . x over the body (margin included).
inline float supportValue(const Body& body, float nx, float ny, float nz) {
    // n . (B p + o) = (B^T n) . p + n . o, in plain floats: this runs some ten thousand times
    // per brute-force search.
    const float* r = body.basis;
    const float lx = r[0] * nx + r[3] * ny + r[6] * nz;
    const float ly = r[1] * nx + r[4] * ny + r[7] * nz;
    const float lz = r[2] * nx + r[5] * ny + r[8] * nz;
    const btVector3 p = body.shape->localGetSupportingVertex(btVector3(lx, ly, lz));
    const float* o = body.origin;
    return lx * p.x() + ly * p.y() + lz * p.z() + (nx * o[0] + ny * o[1] + nz * o[2]);
}
inline float supportValue(const Body& body, const btVector3& n) {
    return supportValue(body, n.x(), n.y(), n.z());
}

// The gap between A and B along the unit direction n (A's extent towards n, B's away from it):
// positive when n separates them.
inline float gapAlong(const Body& a, const Body& b, float nx, float ny, float nz) {
    return -supportValue(b, -nx, -ny, -nz) - supportValue(a, nx, ny, nz);
}
inline float gapAlong(const Body& a, const Body& b, const btVector3& n) {
    return gapAlong(a, b, n.x(), n.y(), n.z());
}

// A unit vector perpendicular to the unit n.
inline btVector3 perpendicularOf(const btVector3& n) {
    return std::fabs(n.x()) < 0.6f ? n.cross(btVector3(1, 0, 0)).normalized()
                                   : n.cross(btVector3(0, 0, 1)).normalized();
}

// The signed distance of two convex bodies as the largest gap over directions: a distance when
// positive, minus the penetration depth when negative. Fibonacci directions and the given
// candidates, then from each of the best few a pattern search whose compass turns every round
// (the gap has sharp ridges where a fixed compass stalls); accurate to a small fraction of the
// bodies' size. Flat shapes have ridges too sharp for the search: the candidates (see
// separatingCandidates) hold the directions where those lie.
inline float bruteSignedDistance(const Body& a, const Body& b, btVector3* direction = nullptr,
                                 const std::vector<btVector3>* candidates = nullptr) {
    constexpr int kDirections = 4000;
    constexpr int kStarts = 8;
    constexpr int kCompass = 12;
    const float golden = 2.39996323f;
    btVector3 starts[kStarts];
    float startGaps[kStarts];
    for (int k = 0; k < kStarts; ++k) {
        starts[k] = btVector3(1, 0, 0);
        startGaps[k] = -3.4e38f;
    }
    const int extra = candidates ? static_cast<int>(candidates->size()) : 0;
    for (int i = 0; i < kDirections + extra; ++i) {
        btVector3 n;
        if (i < kDirections) {
            const float z = 1.0f - (2.0f * static_cast<float>(i) + 1.0f) / kDirections;
            const float r = std::sqrt(std::fmax(0.0f, 1.0f - z * z));
            const float phi = golden * static_cast<float>(i);
            n = btVector3(r * std::cos(phi), r * std::sin(phi), z);
        } else {
            n = (*candidates)[static_cast<std::size_t>(i - kDirections)];
        }
        float gap = gapAlong(a, b, n);
        btVector3 m = n;
        for (int k = 0; k < kStarts; ++k) {
            if (gap > startGaps[k]) {
                std::swap(gap, startGaps[k]);
                std::swap(m, starts[k]);
            }
        }
    }
    btVector3 best = starts[0];
    float bestGap = startGaps[0];
    int round = 0;
    for (int k = 0; k < kStarts; ++k) {
        btVector3 at = starts[k];
        float atGap = startGaps[k];
        float step = 0.05f;
        int misses = 0;
        while (step > 1e-7f) {
            const btVector3 u = perpendicularOf(at);
            const btVector3 v = at.cross(u);
            const float turn = golden * static_cast<float>(++round);
            bool improved = false;
            // at + (u cos t + v sin t) step, normalised, in plain floats.
            const float ax = at.x(), ay = at.y(), az = at.z();
            const float ux = u.x(), uy = u.y(), uz = u.z();
            const float vx = v.x(), vy = v.y(), vz = v.z();
            for (int j = 0; j < kCompass; ++j) {
                const float t = turn + 0.523598776f * static_cast<float>(j);
                const float c = std::cos(t);
                const float sn = std::sin(t);
                const float x = ax + (ux * c + vx * sn) * step;
                const float y = ay + (uy * c + vy * sn) * step;
                const float z = az + (uz * c + vz * sn) * step;
                const float inverse = 1.0f / std::sqrt(x * x + y * y + z * z);
                const float gap = gapAlong(a, b, x * inverse, y * inverse, z * inverse);
                if (gap > atGap) {
                    atGap = gap;
                    at = btVector3(x * inverse, y * inverse, z * inverse);
                    improved = true;
                }
            }
            if (improved) {
                misses = 0;
            } else if (++misses == 3) {
                step *= 0.5f;
                misses = 0;
            }
        }
        if (atGap > bestGap) {
            bestGap = atGap;
            best = at;
        }
    }
    if (direction) *direction = best;
    return bestGap;
}

// The faces' normals and edges' directions of a polyhedral shape (world), for the search's
// candidates; none for the round kinds.
inline void polyhedralFeatures(const Shape& s, std::vector<btVector3>& faces,
                               std::vector<btVector3>& edges) {
    switch (s.kind) {
        case Kind::Box:
            for (const Vector4& axis : s.box.axes) {
                faces.push_back(toBt(axis));
                edges.push_back(toBt(axis));
            }
            break;
        case Kind::AABB:
            for (const btVector3& axis :
                 {btVector3(1, 0, 0), btVector3(0, 1, 0), btVector3(0, 0, 1)}) {
                faces.push_back(axis);
                edges.push_back(axis);
            }
            break;
        case Kind::Segment:
            edges.push_back(toBt(sub3(s.segment.p1, s.segment.p0)));
            break;
        case Kind::Triangle:
            faces.push_back(toBt(s.triangle.normal()));
            for (int i = 0; i < 3; ++i)
                edges.push_back(
                    toBt(sub3(s.triangle.vertices[(i + 1) % 3], s.triangle.vertices[i])));
            break;
        case Kind::Hull: {
            const auto& source = s.hullPeer->source;
            for (const auto& f : source.triangles) {
                Vector4 p[3];
                for (int k = 0; k < 3; ++k) p[k] = hullPointToWorld(s.hull, source.vertices[f[k]]);
                const btVector3 e1 = toBt(sub3(p[1], p[0]));
                const btVector3 e2 = toBt(sub3(p[2], p[0]));
                faces.push_back(e1.cross(e2));
                // Each edge is shared by two faces: take it from the face where it runs upwards.
                for (int k = 0; k < 3; ++k) {
                    if (f[k] < f[(k + 1) % 3]) edges.push_back(toBt(sub3(p[(k + 1) % 3], p[k])));
                }
            }
            break;
        }
        default:
            break;
    }
}

// Both orientations of each face normal and of each cross product of an edge of A with an edge
// of B (when there are at most 600 of those), unit: the separating axes of two polyhedra, where the
// gap of flat shapes peaks on ridges too narrow for a search to find.
inline std::vector<btVector3> separatingCandidates(const Shape& a, const Shape& b) {
    std::vector<btVector3> faces;
    std::vector<btVector3> edgesA;
    std::vector<btVector3> edgesB;
    polyhedralFeatures(a, faces, edgesA);
    polyhedralFeatures(b, faces, edgesB);
    std::vector<btVector3> out;
    auto add = [&out](const btVector3& v) {
        const btScalar l = v.length();
        if (!(l > 1e-12f)) return;
        out.push_back(v / l);
        out.push_back(-v / l);
    };
    for (const btVector3& f : faces) add(f);
    if (edgesA.size() * edgesB.size() <= 600) {
        for (const btVector3& ea : edgesA) {
            for (const btVector3& eb : edgesB) add(ea.cross(eb));
        }
    }
    return out;
}

// Seeded random pairs, the same for the tests and the benchmarks.

// splitmix64: the same pairs on every machine and library.
struct BulletPairRandom {
    std::uint64_t state;
    explicit BulletPairRandom(std::uint64_t seed) : state(seed) { state = next(); }
    std::uint64_t next() {
        std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    float uniform(float lo, float hi) {
        const float u = static_cast<float>(next() >> 40) / 16777216.0f;
        return lo + (hi - lo) * u;
    }
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }
    Vector4 unitVector() {
        for (;;) {
            const Vector4 v{uniform(-1, 1), uniform(-1, 1), uniform(-1, 1), 0};
            const float l = length3(v);
            if (l > 0.1f && l <= 1.0f) return {v.x / l, v.y / l, v.z / l, 0};
        }
    }
};

// Three orthonormal rows: a random rotation, or (one time in eight) the identity, where Bullet's
// solvers meet their exactly aligned cases.
inline void bulletPairFrame(BulletPairRandom& rng, Vector4 rows[3]) {
    if (rng.below(8) == 0) {
        rows[0] = {1, 0, 0, 0};
        rows[1] = {0, 1, 0, 0};
        rows[2] = {0, 0, 1, 0};
        return;
    }
    float q[4];
    float l = 0.0f;
    do {
        for (float& c : q) c = rng.uniform(-1, 1);
        l = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    } while (l < 0.1f || l > 1.0f);
    const float x = q[0] / l, y = q[1] / l, z = q[2] / l, w = q[3] / l;
    rows[0] = {1 - 2 * (y * y + z * z), 2 * (x * y + w * z), 2 * (x * z - w * y), 0};
    rows[1] = {2 * (x * y - w * z), 1 - 2 * (x * x + z * z), 2 * (y * z + w * x), 0};
    rows[2] = {2 * (x * z + w * y), 2 * (y * z - w * x), 1 - 2 * (x * x + y * y), 0};
}

// A shape of the kind centred at the origin, of the given scale; capsules may have point cores.
inline Shape bulletPairShape(Kind kind, BulletPairRandom& rng, float scale, bool pointCores) {
    Shape s;
    s.kind = kind;
    Vector4 rows[3];
    bulletPairFrame(rng, rows);
    const Vector4 zero{0, 0, 0, 0};
    switch (kind) {
        case Kind::Box:
            s.box.setFromAxes(zero, rows[0], rows[1], rows[2],
                              {scale * rng.uniform(0.2f, 1), scale * rng.uniform(0.2f, 1),
                               scale * rng.uniform(0.2f, 1), 0});
            break;
        case Kind::AABB: {
            const Vector4 h{scale * rng.uniform(0.2f, 1), scale * rng.uniform(0.2f, 1),
                            scale * rng.uniform(0.2f, 1), 0};
            s.aabb.set(h, {-h.x, -h.y, -h.z, 0});
            break;
        }
        case Kind::Cylinder:
            s.cylinder.set(zero, rows[1], scale * rng.uniform(0.1f, 1),
                           scale * rng.uniform(0.1f, 1));
            break;
        case Kind::Capsule: {
            // One core in ten has zero length: a sphere.
            const bool point = rng.below(10) == 0 && pointCores;
            const float h = point ? 0.0f : scale * rng.uniform(0.05f, 1.2f);
            s.capsule.set(zero, rows[1], h, scale * rng.uniform(0.1f, 1));
            break;
        }
        case Kind::Segment: {
            const float h = scale * rng.uniform(0.1f, 1.2f);
            s.segment.p0 = {-rows[1].x * h, -rows[1].y * h, -rows[1].z * h, 0};
            s.segment.p1 = {rows[1].x * h, rows[1].y * h, rows[1].z * h, 0};
            break;
        }
        case Kind::Triangle: {
            Vector4 p[3];
            do {
                for (Vector4& v : p) {
                    const Vector4 u = rng.unitVector();
                    const float r = scale * rng.uniform(0.3f, 1);
                    v = {u.x * r, u.y * r, u.z * r, 0};
                }
            } while (!SCollisionTriangle::isValidTriangle(p[0], p[1], p[2]));
            s.triangle.setFromPoints(p[0], p[1], p[2]);
            const Vector4 c = s.triangle.centroid();
            s.triangle.translate({-c.x, -c.y, -c.z, 0});
            break;
        }
        case Kind::Sphere:
            // One sphere in twenty has radius 0: a point.
            s.sphere.radius = rng.below(20) == 0 ? 0.0f : scale * rng.uniform(0.1f, 1);
            break;
        case Kind::Hull: {
            // 8 to 32 points about an ellipsoid's surface (random floats: general position),
            // moved so that their mean is the hull's origin, under a uniform scale (1 in one
            // hull of three) and the frame's rotation. The queries take the origin for a point
            // inside, as a hull's data has it: hulls with the origin near a face are drawn again.
            const float k = rng.below(3) == 0 ? 1.0f : rng.uniform(0.5f, 2.0f);
            const float axes[3] = {scale * rng.uniform(0.3f, 1) / k,
                                   scale * rng.uniform(0.3f, 1) / k,
                                   scale * rng.uniform(0.3f, 1) / k};
            const float least = 0.05f * std::fmin(axes[0], std::fmin(axes[1], axes[2]));
            const int count = 8 + rng.below(25);
            std::vector<std::array<float, 3>> points;
            for (;;) {
                points.clear();
                float mean[3] = {0, 0, 0};
                for (int i = 0; i < count; ++i) {
                    const Vector4 u = rng.unitVector();
                    const float r = rng.uniform(0.7f, 1);
                    points.push_back({u.x * r * axes[0], u.y * r * axes[1], u.z * r * axes[2]});
                    for (int j = 0; j < 3; ++j) mean[j] += points.back()[j] / count;
                }
                for (auto& p : points) {
                    for (int j = 0; j < 3; ++j) p[j] -= mean[j];
                }
                s.hullPeer = makeHullPeer(points);
                if (!s.hullPeer) continue;
                bool deep = true;
                const auto& source = s.hullPeer->source;
                for (const auto& f : source.triangles) {
                    const Vector4 p0{source.vertices[f[0]][0], source.vertices[f[0]][1],
                                     source.vertices[f[0]][2], 0};
                    SCollisionTriangle face;
                    face.setFromPoints(p0,
                                       {source.vertices[f[1]][0], source.vertices[f[1]][1],
                                        source.vertices[f[1]][2], 0},
                                       {source.vertices[f[2]][0], source.vertices[f[2]][1],
                                        source.vertices[f[2]][2], 0});
                    const Vector4 n = face.normal();
                    if (dot3(n, p0) < least * length3(n)) deep = false;
                }
                if (deep) break;
            }
            float* m = s.hull.matrix.m;
            for (int i = 0; i < 3; ++i) {
                m[4 * i] = rows[i].x * k;
                m[4 * i + 1] = rows[i].y * k;
                m[4 * i + 2] = rows[i].z * k;
                m[4 * i + 3] = 0.0f;
            }
            m[12] = m[13] = m[14] = 0.0f;
            m[15] = 1.0f;
            s.hull.scale = k;
            s.hull.setData(s.hullPeer->data);
            break;
        }
    }
    return s;
}

inline float bulletPairSigned(const Shape& a, const Shape& b) {
    const Body ba = makeBody(a);
    const Body bb = makeBody(b);
    const Answer r = gjkEpa(ba, bb);
    if (r.valid) return r.distance;
    return bruteSignedDistance(ba, bb);
}

// Whether A and B's signed distance is below target: as bulletPairSigned(a, b) < target,
// without the depth when Bullet finds them overlapping and target is positive.
inline bool bulletPairBelow(const Shape& a, const Shape& b, float target) {
    const Body ba = makeBody(a);
    const Body bb = makeBody(b);
    if (target > 0.0f) {
        btGjkEpaSolver2::sResults r;
        const btVector3 guess = bb.transform.getOrigin() - ba.transform.getOrigin();
        if (!btGjkEpaSolver2::Distance(ba.shape.get(), ba.transform, bb.shape.get(), bb.transform,
                                       guess, r) ||
            static_cast<float>(r.distance) - ba.margin - bb.margin <= 0.0f)
            return true;
    }
    const Answer r = gjkEpa(ba, bb);
    return (r.valid ? r.distance : bruteSignedDistance(ba, bb)) < target;
}

struct BulletPairCase {
    std::uint64_t seed = 0;
    Shape a;
    Shape b;
    float size = 0.0f;  // the sum of the two bounding radii
};

// Pair `seed` of A's and B's kinds: B of a size ratio from 1:10 to 10:1, placed along a random
// direction so that Bullet finds it apart, touching, shallow or deep.
inline BulletPairCase bulletPairMake(Kind ka, Kind kb, std::uint64_t seed, bool pointCores = true) {
    BulletPairRandom rng(seed);
    BulletPairCase c;
    c.seed = seed;
    const float ratio =
        std::pow(10.0f, 0.5f * static_cast<float>(rng.below(5) - 2)) * rng.uniform(0.8f, 1.25f);
    c.a = bulletPairShape(ka, rng, 1.0f, pointCores);
    c.b = bulletPairShape(kb, rng, ratio, pointCores);
    const Vector4 offset{rng.uniform(-3, 3), rng.uniform(-3, 3), rng.uniform(-3, 3), 0};
    translate(c.a, offset);
    translate(c.b, offset);
    c.size = boundingRadius(c.a) + boundingRadius(c.b);
    const Vector4 dir = rng.unitVector();
    float target = 0.0f;
    // The depth of the pair as placed (its centres together) is needed by the last choice only.
    switch (rng.below(4)) {
        case 0:
            target = c.size * rng.uniform(0.002f, 0.3f);
            break;
        case 1:
            target = c.size * rng.uniform(-1e-3f, 1e-3f);
            break;
        case 2:
            target = -c.size * rng.uniform(1e-3f, 2e-2f);
            break;
        default:
            target = bulletPairSigned(c.a, c.b) * rng.uniform(0.1f, 0.9f);
            break;
    }
    float lo = 0.0f;
    float hi = c.size * 1.05f;
    for (int i = 0; i < 30; ++i) {
        const float t = 0.5f * (lo + hi);
        Shape moved = c.b;
        translate(moved, {dir.x * t, dir.y * t, dir.z * t, 0});
        if (bulletPairBelow(c.a, moved, target))
            lo = t;
        else
            hi = t;
    }
    const float t = 0.5f * (lo + hi);
    translate(c.b, {dir.x * t, dir.y * t, dir.z * t, 0});
    return c;
}

}  // namespace mgfx::bulletpeer
