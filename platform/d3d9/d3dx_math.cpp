// Matrix, quaternion and plane helpers of the D3DX stand-in (row-vector convention).
#include <cmath>
#include <utility>

#include "platform/d3d9/d3d9.h"

namespace d3d9 {

namespace {
// Builds and combines 4x4 matrices for row vectors, and derives planes and quaternions from points
// and matrices. Each public function writes its result through out and returns out, so calls can
// be nested as arguments; inversion can also return null, and then leaves out untouched. The small
// vector helpers supply the differences, cross products and unit vectors behind the view matrix
// and the plane.
D3DXVECTOR3 sub(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
D3DXVECTOR3 cross(const D3DXVECTOR3& a, const D3DXVECTOR3& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float dot(const D3DXVECTOR3& a, const D3DXVECTOR3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
D3DXVECTOR3 normalize(const D3DXVECTOR3& v) {
    float len = std::sqrt(dot(v, v));
    // A zero vector stays zero instead of dividing by zero, which is how three collinear points
    // end up as an all-zero plane.
    if (len == 0.0f) return {0.0f, 0.0f, 0.0f};
    return {v.x / len, v.y / len, v.z / len};
}
}  // namespace

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out->m[r][c] = r == c ? 1.0f : 0.0f;
    return out;
}

D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b) {
    // The product is gathered in a local, so out may be the same matrix as a or b; writing in
    // place would overwrite entries still to be read.
    D3DXMATRIX result;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += a->m[r][k] * b->m[k][c];
            result.m[r][c] = sum;
        }
    *out = result;
    return out;
}

D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, float* determinant, const D3DXMATRIX* m) {
    // Gauss-Jordan elimination with partial pivoting, in double precision.
    double a[4][8];
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) {
            a[r][c] = m->m[r][c];
            a[r][c + 4] = r == c ? 1.0 : 0.0;
        }
    double det = 1.0;
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        // Taking the largest entry on or below the diagonal limits rounding error and moves a zero
        // off the diagonal.
        for (int r = col + 1; r < 4; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
        // A zero here means the whole rest of the column is zero, so the matrix is singular.
        if (a[pivot][col] == 0.0) {
            if (determinant) *determinant = 0.0f;
            return nullptr;
        }
        if (pivot != col) {
            for (int c = 0; c < 8; ++c) std::swap(a[pivot][c], a[col][c]);
            // Exchanging two rows flips the sign of the determinant, which is otherwise the
            // product of the pivots: 2 * 3 * 4 * 1 = 24 for a diagonal matrix.
            det = -det;
        }
        double p = a[col][col];
        det *= p;
        for (int c = 0; c < 8; ++c) a[col][c] /= p;
        // Clearing the column above the diagonal as well as below leaves the identity on the left
        // and the inverse on the right, with no back substitution.
        for (int r = 0; r < 4; ++r) {
            if (r == col || a[r][col] == 0.0) continue;
            double f = a[r][col];
            for (int c = 0; c < 8; ++c) a[r][c] -= f * a[col][c];
        }
    }
    if (determinant) *determinant = static_cast<float>(det);
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out->m[r][c] = static_cast<float>(a[r][c + 4]);
    return out;
}

D3DXMATRIX* D3DXMatrixLookAtRH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at,
                               const D3DXVECTOR3* up) {
    // z points from the target back to the eye, so the view looks down -z. Eye (3,4,5) and target
    // (3,4,0) give z = (0,0,1).
    D3DXVECTOR3 z = normalize(sub(*eye, *at));
    D3DXVECTOR3 x = normalize(cross(*up, z));
    D3DXVECTOR3 y = cross(z, x);
    *out = {{{x.x, y.x, z.x, 0.0f},
             {x.y, y.y, z.y, 0.0f},
             {x.z, y.z, z.z, 0.0f},
             {-dot(x, *eye), -dot(y, *eye), -dot(z, *eye), 1.0f}}};
    return out;
}

D3DXPLANE* D3DXPlaneFromPoints(D3DXPLANE* out, const D3DXVECTOR3* p1, const D3DXVECTOR3* p2,
                               const D3DXVECTOR3* p3) {
    // The order of the points sets the side the normal faces: swapping p2 and p3 negates all four
    // coefficients.
    D3DXVECTOR3 n = normalize(cross(sub(*p2, *p1), sub(*p3, *p1)));
    *out = {n.x, n.y, n.z, -dot(n, *p1)};
    return out;
}

D3DXQUATERNION* D3DXQuaternionRotationMatrix(D3DXQUATERNION* out, const D3DXMATRIX* matrix) {
    const auto& m = matrix->m;
    float trace = m[0][0] + m[1][1] + m[2][2];
    D3DXQUATERNION q;
    // Each branch divides by four times a component that is large enough, to keep the divisor off
    // zero. A half turn about x has diagonal 1,-1,-1 and trace -1, so the next branch gets s = 4
    // and x = 1.
    if (trace > 0.0f) {
        float s = std::sqrt(trace + 1.0f) * 2.0f;  // 4w
        q = {(m[1][2] - m[2][1]) / s, (m[2][0] - m[0][2]) / s, (m[0][1] - m[1][0]) / s, 0.25f * s};
    } else if (m[0][0] > m[1][1] && m[0][0] > m[2][2]) {
        float s = std::sqrt(1.0f + m[0][0] - m[1][1] - m[2][2]) * 2.0f;  // 4x
        q = {0.25f * s, (m[0][1] + m[1][0]) / s, (m[2][0] + m[0][2]) / s, (m[1][2] - m[2][1]) / s};
    } else if (m[1][1] > m[2][2]) {
        float s = std::sqrt(1.0f + m[1][1] - m[0][0] - m[2][2]) * 2.0f;  // 4y
        q = {(m[0][1] + m[1][0]) / s, 0.25f * s, (m[1][2] + m[2][1]) / s, (m[2][0] - m[0][2]) / s};
    } else {
        float s = std::sqrt(1.0f + m[2][2] - m[0][0] - m[1][1]) * 2.0f;  // 4z
        q = {(m[2][0] + m[0][2]) / s, (m[1][2] + m[2][1]) / s, 0.25f * s, (m[0][1] - m[1][0]) / s};
    }
    float len = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (len > 0.0f) q = {q.x / len, q.y / len, q.z / len, q.w / len};
    *out = q;
    return out;
}

}  // namespace d3d9
