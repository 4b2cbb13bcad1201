// Low-polygon shapes for the sample models.
#include "testing/gen/sample_mesh_shapes.h"

#include <cmath>
#include <utility>

namespace z64test {
namespace sample_shape_detail {

// Each append function builds one shape in local coordinates and hands its corners to a Placer,
// which turns them by the yaw, moves them to the centre and adds them to the caller's SamplePart.
// Vertices go in first and return their 16-bit index; triangles are then made from those indices,
// so a part may already hold other shapes when a new one is appended. The winding is settled in
// one place, Placer::triangle, by comparing the face with its vertex normals, which makes the
// normals decide the visible side. Round shapes repeat their first column of vertices at the end,
// so that the texture can close without running backwards.
constexpr float kPi = 3.14159265358979f;

struct Vec3 {
    float x, y, z;
};

Vec3 sub(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
// A vector of length zero has no direction; it becomes straight up, which avoids a division by
// zero.
Vec3 normalise(Vec3 v) {
    const float l = std::sqrt(dot(v, v));
    return l > 0.0f ? Vec3{v.x / l, v.y / l, v.z / l} : Vec3{0, 1, 0};
}

// Places local shape points: a turn about y by the yaw, then the centre.
class Placer {
public:
    // The sine and cosine are taken once here, since every vertex of the shape uses the same yaw.
    Placer(SamplePart& part, const SampleShapePlace& at)
        : m_part(part), m_at(at), m_cos(std::cos(at.yaw)), m_sin(std::sin(at.yaw)) {}

    // A vertex at local p with local normal n and texture fraction (s, t) of the rectangle.
    std::uint16_t vertex(Vec3 p, Vec3 n, float s, float t) {
        SampleVertex v;
        const Vec3 q = turn(p);
        const Vec3 m = turn(normalise(n));
        v.position[0] = q.x + m_at.centre[0];
        v.position[1] = q.y + m_at.centre[1];
        v.position[2] = q.z + m_at.centre[2];
        v.normal[0] = m.x;
        v.normal[1] = m.y;
        v.normal[2] = m.z;
        // Maps the fraction into the rectangle: with u0 = 0.5 and u1 = 1, s = 0.5 gives 0.5 + 0.5
        // * 0.5 = 0.75.
        v.uv[0] = m_at.uv[0] + (m_at.uv[2] - m_at.uv[0]) * s;
        v.uv[1] = m_at.uv[1] + (m_at.uv[3] - m_at.uv[1]) * t;
        // Only the first bone slot is set; the other slots and the weights keep the defaults of
        // SampleVertex.
        v.bones[0] = m_at.bone;
        m_part.vertices.push_back(v);
        return static_cast<std::uint16_t>(m_part.vertices.size() - 1);
    }

    // A triangle, wound counter-clockwise seen from the side its vertex normals face: its face's
    // cross product points to that side. The scene culls clockwise triangles.
    void triangle(std::uint16_t a, std::uint16_t b, std::uint16_t c) {
        const Vec3 pa = at(a), pb = at(b), pc = at(c);
        const Vec3 face = cross(sub(pb, pa), sub(pc, pa));
        // The squared length of the cross product is tested, so triangles with an area up to about
        // 5e-7 are dropped. Shapes rely on this where an edge shrinks to a point, as at the tip of
        // a cone.
        if (dot(face, face) <= 1e-12f) return;  // degenerate
        const Vec3 n = add3(normalOf(a), normalOf(b), normalOf(c));
        // Only the sign matters, so the sum of the three normals is not normalised. Swapping two
        // corners reverses the winding and leaves the vertices as they are.
        if (dot(face, n) < 0.0f) std::swap(b, c);
        m_part.indices.push_back(a);
        m_part.indices.push_back(b);
        m_part.indices.push_back(c);
    }
    // A quad a b c d around its edge.
    void quad(std::uint16_t a, std::uint16_t b, std::uint16_t c, std::uint16_t d) {
        triangle(a, b, c);
        triangle(a, c, d);
    }

private:
    // A yaw of a quarter turn takes local +z to +x: (0, 0, 1) becomes (1, 0, 0).
    Vec3 turn(Vec3 p) const { return {p.x * m_cos + p.z * m_sin, p.y, -p.x * m_sin + p.z * m_cos}; }
    Vec3 at(std::uint16_t i) const {
        const float* p = m_part.vertices[i].position;
        return {p[0], p[1], p[2]};
    }
    Vec3 normalOf(std::uint16_t i) const {
        const float* n = m_part.vertices[i].normal;
        return {n[0], n[1], n[2]};
    }
    static Vec3 add3(Vec3 a, Vec3 b, Vec3 c) {
        return {a.x + b.x + c.x, a.y + b.y + c.y, a.z + b.z + c.z};
    }

    // Both are references: the part and the place must outlive the Placer, and vertices land
    // directly in the caller's part.
    SamplePart& m_part;
    const SampleShapePlace& m_at;
    float m_cos, m_sin;
};

// A flat face over four corners (in order around it) with one normal.
void flatQuad(Placer& p, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n) {
    // The face gets four vertices of its own, so neighbouring faces keep separate normals and the
    // edge between them stays sharp. Corners a and b take the t = 1 side of the texture, c and d
    // the t = 0 side.
    const std::uint16_t ia = p.vertex(a, n, 0, 1);
    const std::uint16_t ib = p.vertex(b, n, 1, 1);
    const std::uint16_t ic = p.vertex(c, n, 1, 0);
    const std::uint16_t id = p.vertex(d, n, 0, 0);
    p.quad(ia, ib, ic, id);
}

void flatTriangle(Placer& p, Vec3 a, Vec3 b, Vec3 c) {
    // The normal follows from the order of the corners, so exchanging two of them turns the face
    // round.
    const Vec3 n = normalise(cross(sub(b, a), sub(c, a)));
    // The order in which the three vertices are appended is up to the compiler. That does no harm,
    // as each call returns the index of its own corner.
    p.triangle(p.vertex(a, n, 0, 1), p.vertex(b, n, 1, 1), p.vertex(c, n, 0.5f, 0));
}

// The outward normal of a flat triangle seen from the point inside.
Vec3 outward(Vec3 a, Vec3 b, Vec3 c, Vec3 inside) {
    Vec3 n = normalise(cross(sub(b, a), sub(c, a)));
    // Corner a lies in the plane, so a negative product means that the normal points towards the
    // inside point. That point must not lie in the plane itself.
    if (dot(n, sub(a, inside)) < 0.0f) n = {-n.x, -n.y, -n.z};
    return n;
}

// A fan round a centre vertex. It needs segments above zero for the modulo; appendCylinder raises
// the number to at least 3 before calling.
void cap(Placer& p, float radius, float y, std::uint32_t segments, bool up) {
    if (radius <= 0.0f) return;
    const Vec3 n{0, up ? 1.0f : -1.0f, 0};
    const std::uint16_t centre = p.vertex({0, y, 0}, n, 0.5f, 0.5f);
    std::uint16_t previous = 0;
    for (std::uint32_t i = 0; i <= segments; ++i) {
        const float a =
            2.0f * kPi * static_cast<float>(i % segments) / static_cast<float>(segments);
        const float c = std::cos(a), s = std::sin(a);
        const std::uint16_t v =
            p.vertex({radius * c, y, radius * s}, n, 0.5f + 0.5f * c, 0.5f + 0.5f * s);
        if (i > 0) p.triangle(centre, previous, v);
        previous = v;
    }
}

}  // namespace sample_shape_detail

void appendBox(SamplePart& part, const SampleShapePlace& at, float sizeX, float sizeY,
               float sizeZ) {
    sample_shape_detail::Placer p(part, at);
    // The local origin is the middle of the box on all three axes, so half of sizeY lies below the
    // given centre.
    const float x = sizeX / 2, y = sizeY / 2, z = sizeZ / 2;
    sample_shape_detail::flatQuad(p, {-x, -y, z}, {x, -y, z}, {x, y, z}, {-x, y, z}, {0, 0, 1});
    sample_shape_detail::flatQuad(p, {x, -y, -z}, {-x, -y, -z}, {-x, y, -z}, {x, y, -z},
                                  {0, 0, -1});
    sample_shape_detail::flatQuad(p, {x, -y, z}, {x, -y, -z}, {x, y, -z}, {x, y, z}, {1, 0, 0});
    sample_shape_detail::flatQuad(p, {-x, -y, -z}, {-x, -y, z}, {-x, y, z}, {-x, y, -z},
                                  {-1, 0, 0});
    sample_shape_detail::flatQuad(p, {-x, y, z}, {x, y, z}, {x, y, -z}, {-x, y, -z}, {0, 1, 0});
    sample_shape_detail::flatQuad(p, {-x, -y, -z}, {x, -y, -z}, {x, -y, z}, {-x, -y, z},
                                  {0, -1, 0});
}

void appendCylinder(SamplePart& part, const SampleShapePlace& at, float bottomRadius,
                    float topRadius, float height, std::uint32_t segments, bool capped) {
    if (segments < 3) segments = 3;
    sample_shape_detail::Placer p(part, at);
    // The side's normal leans by the slope of the radius.
    const float lean = height != 0.0f ? (bottomRadius - topRadius) / height : 0.0f;
    std::uint16_t previousBottom = 0, previousTop = 0;
    for (std::uint32_t i = 0; i <= segments; ++i) {
        const float f = static_cast<float>(i) / static_cast<float>(segments);
        // The modulo brings the last column back to exactly angle 0 while f reaches 1. With 8
        // segments, column 8 has the positions of column 0 but u at the far end, which closes the
        // surface without a gap.
        const float a = 2.0f * sample_shape_detail::kPi * static_cast<float>(i % segments) /
                        static_cast<float>(segments);
        const float c = std::cos(a), s = std::sin(a);
        const sample_shape_detail::Vec3 n{c, lean, s};
        const std::uint16_t bottom = p.vertex({bottomRadius * c, 0, bottomRadius * s}, n, f, 1);
        const std::uint16_t top = p.vertex({topRadius * c, height, topRadius * s}, n, f, 0);
        if (i > 0) {
            p.triangle(previousBottom, bottom, top);
            p.triangle(previousBottom, top, previousTop);
        }
        previousBottom = bottom;
        previousTop = top;
    }
    // The caps add their own rim vertices, since their normals point along y and not sideways.
    if (capped) {
        sample_shape_detail::cap(p, bottomRadius, 0, segments, false);
        sample_shape_detail::cap(p, topRadius, height, segments, true);
    }
}

void appendCone(SamplePart& part, const SampleShapePlace& at, float radius, float height,
                std::uint32_t segments) {
    // With a top radius of zero the upper rim falls onto the tip, so the second triangle of each
    // segment is dropped as degenerate and cap() skips the top. The tip still has one vertex per
    // column, each with its own normal.
    appendCylinder(part, at, radius, 0.0f, height, segments, true);
}

void appendRoof(SamplePart& part, const SampleShapePlace& at, float sizeX, float sizeZ,
                float height, bool gable) {
    sample_shape_detail::Placer p(part, at);
    const float x = sizeX / 2, z = sizeZ / 2;
    // A point under the ridge at a third of the height, against which outward() orients the two
    // slopes.
    const sample_shape_detail::Vec3 inside{0, height / 3, 0};
    const sample_shape_detail::Vec3 a{-x, 0, -z}, b{x, 0, -z}, c{x, 0, z}, d{-x, 0, z};
    sample_shape_detail::flatQuad(p, a, b, c, d, {0, -1, 0});
    if (gable) {
        const sample_shape_detail::Vec3 r0{-x, height, 0}, r1{x, height, 0};
        // The eaves corners come first, so t = 1 lies along the eaves and t = 0 along the ridge.
        sample_shape_detail::flatQuad(p, d, c, r1, r0,
                                      sample_shape_detail::outward(d, c, r1, inside));
        sample_shape_detail::flatQuad(p, b, a, r0, r1,
                                      sample_shape_detail::outward(b, a, r0, inside));
        sample_shape_detail::flatTriangle(p, a, d, r0);
        sample_shape_detail::flatTriangle(p, c, b, r1);
    } else {
        const sample_shape_detail::Vec3 apex{0, height, 0};
        sample_shape_detail::flatTriangle(p, a, b, apex);
        sample_shape_detail::flatTriangle(p, b, c, apex);
        sample_shape_detail::flatTriangle(p, c, d, apex);
        sample_shape_detail::flatTriangle(p, d, a, apex);
    }
}

void appendDome(SamplePart& part, const SampleShapePlace& at, float radius, std::uint32_t rings,
                std::uint32_t segments, bool full, bool inward) {
    if (rings < 1) rings = 1;
    if (segments < 3) segments = 3;
    sample_shape_detail::Placer p(part, at);
    // Ring 0 is the top pole; the last ring the equator, or the bottom pole for a full sphere.
    const float span = full ? sample_shape_detail::kPi : sample_shape_detail::kPi / 2;
    // Flipping the normals is enough for an inward dome: triangle() then reverses the winding as
    // well, and the positions stay the same.
    const float sign = inward ? -1.0f : 1.0f;
    std::uint16_t first = 0;
    for (std::uint32_t r = 0; r <= rings; ++r) {
        const float polar = span * static_cast<float>(r) / static_cast<float>(rings);
        const float ry = std::cos(polar), rr = std::sin(polar);
        for (std::uint32_t i = 0; i <= segments; ++i) {
            const float a = 2.0f * sample_shape_detail::kPi * static_cast<float>(i % segments) /
                            static_cast<float>(segments);
            const sample_shape_detail::Vec3 d{rr * std::cos(a), ry, rr * std::sin(a)};
            // Each ring has segments + 1 vertices, even at the top pole, where they coincide but
            // differ in s. The half sphere stays open at the equator.
            const std::uint16_t v = p.vertex({radius * d.x, radius * d.y, radius * d.z},
                                             {sign * d.x, sign * d.y, sign * d.z},
                                             static_cast<float>(i) / static_cast<float>(segments),
                                             static_cast<float>(r) / static_cast<float>(rings));
            if (r == 0 && i == 0) first = v;
        }
    }
    const std::uint32_t row = segments + 1;
    for (std::uint32_t r = 0; r < rings; ++r) {
        for (std::uint32_t i = 0; i < segments; ++i) {
            const auto v = [&](std::uint32_t rr, std::uint32_t ii) {
                // Finds a vertex by ring and column after whatever the part held before. With 8
                // segments a row has 9 vertices, so ring 1, column 2 is first + 11.
                return static_cast<std::uint16_t>(first + rr * row + ii);
            };
            // In ring 0 the first two corners are both the pole, so this triangle is dropped there
            // and only the second one remains.
            p.triangle(v(r, i), v(r, i + 1), v(r + 1, i + 1));
            p.triangle(v(r, i), v(r + 1, i + 1), v(r + 1, i));
        }
    }
}

}  // namespace z64test
