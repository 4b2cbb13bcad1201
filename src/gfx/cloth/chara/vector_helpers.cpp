// Quaternion, look-direction, decomposition and sphere helpers.
#include "gfx/cloth/chara/vector_helpers.h"

#include <cmath>
#include <cstring>

#include "platform/d3d9/d3d9.h"

namespace {

// Builds, multiplies and takes apart row-vector matrices, makes quaternions between directions and
// intersects a segment with the unit sphere. Products go through mgfx::multiplyMatrix and the
// general inverse through D3DX. Decomposition measures the row lengths first, then rebuilds the
// frame and reads the angles from it.
constexpr float kHelpersParallelBound = 1.1920929e-5f;
constexpr float kHelpersHalfTurnDot = -0.998807907f;

float helpersLength3(float x, float y, float z) { return std::sqrt(x * x + y * y + z * z); }

}  // namespace

Matrix4 matrixTranslation(const Vector4& t) {
    Matrix4 m = matrixIdentity();
    m.m[12] = t.x;
    m.m[13] = t.y;
    m.m[14] = t.z;
    return m;
}

Matrix4 matrixFromQuaternion(const Vector4& q) {
    static constexpr float kNoTranslation[3] = {0, 0, 0};
    Matrix4 m;
    mgfx::composeRotationTranslation(m.m, &q.x, kNoTranslation);
    return m;
}

void matrixOrthonormalize(Matrix4& m) { matrixOrthonormalize(m, m); }

void matrixOrthonormalize(Matrix4& out, const Matrix4& source) {
    // All three rows are copied before out is written, so out and source may be the same matrix.
    // Row 0 is not read; it is rebuilt from the others.
    const Vector4 d{source.m[8], source.m[9], source.m[10], source.m[11]};
    const Vector4 u{source.m[4], source.m[5], source.m[6], source.m[7]};
    const Vector4 p{source.m[12], source.m[13], source.m[14], source.m[15]};
    out = matrixLookDirection(d, u, p);
}

Vector4 quaternionFromTo(const Vector4& a, const Vector4& b) {
    const float cx = a.y * b.z - a.z * b.y;
    const float cy = a.z * b.x - a.x * b.z;
    const float cz = a.x * b.y - a.y * b.x;
    const float d = a.x * b.x + a.y * b.y + a.z * b.z;
    if (d > 1.0f) return {0, 0, 0, 1};
    const bool parallel = std::fabs(cx) <= kHelpersParallelBound &&
                          std::fabs(cy) <= kHelpersParallelBound &&
                          std::fabs(cz) <= kHelpersParallelBound;
    // A zero vector also ends here, with a zero cross product and d = 0.
    if (parallel && d >= 0.0f) return {0, 0, 0, 1};
    // Near a half turn w approaches 0 and the division by 2w loses accuracy, so those cases go to
    // the fixed half turn below.
    if (!parallel && !(d < kHelpersHalfTurnDot)) {
        // w is the cosine of half the angle, and the cross product's length is 2w times its sine.
        // At 90 degrees d = 0, w = 0.7071 and a unit cross product scales to 0.7071.
        const float w = std::sqrt((d + 1.0f) * 0.5f);
        const float w2 = 2.0f * w;
        return {cx / w2, cy / w2, cz / w2, w};
    }
    // A half turn about an axis perpendicular to a.
    const float ax = std::fabs(a.x), ay = std::fabs(a.y), az = std::fabs(a.z);
    // e becomes the axis of a's smallest component, which keeps e x a well away from zero length.
    // For a = (1, 0, 0), e = (0, 0, 1) and the turn axis is (0, 1, 0).
    float ex = 0, ey = 0, ez = 0;
    if (ay > ax) {
        (az > ax ? ex : ez) = 1.0f;
    } else {
        (az > ay ? ey : ez) = 1.0f;
    }
    const float nx = ey * a.z - ez * a.y;
    const float ny = ez * a.x - ex * a.z;
    const float nz = ex * a.y - ey * a.x;
    const float nl = helpersLength3(nx, ny, nz);
    return {nx / nl, ny / nl, nz / nl, 0.0f};
}

Vector4 matrixAxisScales(const Matrix4& m) {
    return {helpersLength3(m.m[0], m.m[1], m.m[2]), helpersLength3(m.m[4], m.m[5], m.m[6]),
            helpersLength3(m.m[8], m.m[9], m.m[10]), 1.0f};
}

Matrix4 matrixRotationPart(const Matrix4& m) {
    Matrix4 r = matrixIdentity();
    for (int row = 0; row < 3; ++row) {
        for (int c = 0; c < 3; ++c) r.m[4 * row + c] = m.m[4 * row + c];
    }
    return r;
}

void matrixDecompose(const Matrix4& m, Vector4* translation, Vector4* angles, Vector4* scales) {
    Matrix4 c = m;
    c.m[3] = 0.0f;
    c.m[7] = 0.0f;
    c.m[11] = 0.0f;
    c.m[15] = 1.0f;
    // Taken before the rows are rebuilt, which loses their lengths. Lengths are never negative, so
    // a mirrored axis does not show here.
    const Vector4 s = matrixAxisScales(c);
    *scales = {s.x, s.y, s.z, 0.0f};
    matrixOrthonormalize(c);
    *angles = matrixToEulerXYZ(c);
    *translation = {c.m[12], c.m[13], c.m[14], 0.0f};
}

bool segmentHitsUnitSphere(const Vector4& s, const Vector4& v, float* t) {
    const float a = v.x * v.x + v.y * v.y + v.z * v.z;
    // Written as a negation so that a NaN length is refused as well as zero.
    if (!(a > 0.0f)) return false;
    const float b = 2.0f * (s.x * v.x + s.y * v.y + s.z * v.z);
    const float c = s.x * s.x + s.y * s.y + s.z * s.z - 1.0f;
    const float d = b * b - 4.0f * a * c;
    if (d < 0.0f) return false;
    const float root = std::sqrt(d);
    float r1 = (root - b) / (2.0f * a);
    float r2 = (-b - root) / (2.0f * a);
    // r1 is the larger root. A negative root gives way to the other one: from the centre with
    // delta (0, 0, 4) the roots 0.25 and -0.25 both become 0.25, the exit.
    if (r1 < 0.0f) r1 = r2;
    if (r2 < 0.0f) r2 = r1;
    const float hit = r1 < r2 ? r1 : r2;
    *t = hit;
    return hit >= 0.0f && hit <= 1.0f;
}

Matrix4 matrixMultiplyAB(const Matrix4& a, const Matrix4& b) {
    Matrix4 r;
    mgfx::multiplyMatrix(r.m, a.m, b.m);
    return r;
}

Matrix4 matrixPreMultiplied(const Matrix4& a, const Matrix4& b) { return matrixMultiplyAB(b, a); }

void matrixPreMultiply(Matrix4& a, const Matrix4& b) { mgfx::multiplyMatrix(a.m, b.m, a.m); }

Matrix4 matrixInverse(const Matrix4& m) {
    d3d9::D3DXMATRIX in;
    std::memcpy(&in.m[0][0], m.m, sizeof m.m);
    d3d9::D3DXMATRIX out;
    // The inverse call's result is not checked; this preset identity is what a singular matrix
    // returns.
    d3d9::D3DXMatrixIdentity(&out);
    d3d9::D3DXMatrixInverse(&out, nullptr, &in);
    Matrix4 r;
    std::memcpy(r.m, &out.m[0][0], sizeof r.m);
    return r;
}
