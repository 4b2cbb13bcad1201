// Matrix, quaternion and trigonometric helpers of the graphics library.
#include "gfx/model/gfx_math.h"

#include <cmath>

namespace {

constexpr float kMathPi = 3.1415927f;
constexpr float kMathHalfPi = 1.5707964f;
constexpr float kMathTwoPi = 6.2831855f;

// Arc cosine of x in [0, 1] as sqrt(1 - x) times a degree-7 polynomial (error below 2e-8).
float mathAcosUnit(float x) {
    // Nested evaluation from the highest power down. x = 0 gives about pi / 2 and x = 1 gives 0;
    // above 1 the square root would be NaN, so callers must keep x in range, as quatSlerpFast does
    // by its 0.9 limit.
    const float p =
        1.5707963050f +
        x * (-0.2145988016f +
             x * (0.0889789874f +
                  x * (-0.0501743046f +
                       x * (0.0308918810f +
                            x * (-0.0170881256f + x * (0.0066700901f + x * -0.0012624911f))))));
    return std::sqrt(1.0f - x) * p;
}

float mathLength3(float x, float y, float z) { return std::sqrt(x * x + y * y + z * z); }

}  // namespace

// The translation row is not read, so directions and normals turn without moving.
Vector4 Matrix4::rotateVector(const Vector4& v) const {
    return {v.x * m[0] + v.y * m[4] + v.z * m[8], v.x * m[1] + v.y * m[5] + v.z * m[9],
            v.x * m[2] + v.y * m[6] + v.z * m[10], v.w};
}

// w weights the translation row: 1 moves a point, 0 treats v as a direction. The result is not
// divided by its w, so a projection leaves clip coordinates.
Vector4 Matrix4::transform(const Vector4& v) const {
    return {v.x * m[0] + v.y * m[4] + v.z * m[8] + v.w * m[12],
            v.x * m[1] + v.y * m[5] + v.z * m[9] + v.w * m[13],
            v.x * m[2] + v.y * m[6] + v.z * m[10] + v.w * m[14],
            v.x * m[3] + v.y * m[7] + v.z * m[11] + v.w * m[15]};
}

namespace mgfx {

namespace {

// The rotation of q with rows scaled by sx, sy, sz and translation t, each entry written once.
void mathComposeRows(float* out, float sx, float sy, float sz, const float* q, const float* t) {
    // q and t are read completely before the first store, so writing out cannot disturb them. q is
    // taken as unit length; it is not normalised here.
    const float x = q[0], y = q[1], z = q[2], w = q[3];
    const float tx = t[0], ty = t[1], tz = t[2];
    const float xx = x * x, yy = y * y, zz = z * z;
    const float xy = x * y, xz = x * z, yz = y * z;
    const float wx = w * x, wy = w * y, wz = w * z;
    // The factor multiplies a whole row, which is the image of one axis, so scaling acts before
    // the rotation and row 0 has length |sx|.
    out[0] = (1.0f - 2.0f * (yy + zz)) * sx;
    out[1] = 2.0f * (xy + wz) * sx;
    out[2] = 2.0f * (xz - wy) * sx;
    out[3] = 0.0f;
    out[4] = 2.0f * (xy - wz) * sy;
    out[5] = (1.0f - 2.0f * (xx + zz)) * sy;
    out[6] = 2.0f * (yz + wx) * sy;
    out[7] = 0.0f;
    out[8] = 2.0f * (xz + wy) * sz;
    out[9] = 2.0f * (yz - wx) * sz;
    out[10] = (1.0f - 2.0f * (xx + yy)) * sz;
    out[11] = 0.0f;
    out[12] = tx;
    out[13] = ty;
    out[14] = tz;
    out[15] = 1.0f;
}

}  // namespace

float* composeRotationTranslation(float* out, const float* q, const float* t) {
    mathComposeRows(out, 1.0f, 1.0f, 1.0f, q, t);
    return out;
}

float* composeScaleRotationTranslation(float* out, const float* s, const float* q, const float* t) {
    mathComposeRows(out, s[0], s[1], s[2], q, t);
    return out;
}

float* multiplyRotationParts(float* out, const float* a, const float* b) {
    // The products are gathered in r because out may share storage with an input. The rows come
    // from b and the columns from a, so b's rotation is applied first, the reverse of the argument
    // order in multiplyMatrix.
    float r[9];
    for (int row = 0; row < 3; ++row) {
        for (int c = 0; c < 3; ++c) {
            r[3 * row + c] =
                b[4 * row] * a[c] + b[4 * row + 1] * a[4 + c] + b[4 * row + 2] * a[8 + c];
        }
    }
    for (int row = 0; row < 3; ++row) {
        out[4 * row] = r[3 * row];
        out[4 * row + 1] = r[3 * row + 1];
        out[4 * row + 2] = r[3 * row + 2];
        out[4 * row + 3] = 0.0f;
    }
    out[12] = 0.0f;
    out[13] = 0.0f;
    out[14] = 0.0f;
    out[15] = 1.0f;
    return out;
}

float fastCos(float angle) {
    if (angle == 0.0f) return 1.0f;
    float a = std::fabs(angle);
    // The negated comparison matters: NaN fails every ordered comparison, so a plain a > limit
    // would let it through.
    if (!(a <= 3.0e38f)) return std::nanf("");  // infinite or NaN: nothing to reduce
    // Subtracting 2 pi stops changing very large angles; bring them into range first.
    if (a > 65536.0f) a = std::fmod(a, kMathTwoPi);
    float b;
    float c;
    // c and b are refreshed on each pass, so the last pass leaves them matching the reduced a. For
    // 7 the first pass subtracts 2 pi and the second ends with a = b = 0.7168.
    for (;;) {
        c = a >= kMathPi ? a - kMathPi : a;
        b = c >= kMathHalfPi ? kMathPi - c : c;
        if (a >= kMathTwoPi) {
            a -= kMathTwoPi;
            continue;
        }
        break;
    }
    // Cosine is negative in the second and third quadrants, where exactly one of the two folds
    // applied. 4 folds by pi only and is negative; 5 folds twice and is positive.
    const bool negative = (a >= kMathPi) != (c >= kMathHalfPi);
    // Near pi / 2 the cosine is taken as the sine of the small remainder y, where the short
    // polynomial is accurate and the result goes cleanly to 0.
    if (b >= 0.9083185f) {
        const float y = kMathHalfPi - b;
        const float d = y * y;
        return negative ? ((d - 6.0f) * 20.0f - d * d) * y * 0.008333334f
                        : (d * d + (6.0f - d) * 20.0f) * y * 0.008333334f;
    }
    // Multiplied out, the bracket is 720 - 360e + 30e^2 - e^3, which over 720 is the cosine series
    // up to b^6.
    const float e = b * b;
    return negative ? ((e * e + 360.0f) * (e - 30.0f) + 10080.0f) * 0.0013888889f
                    : ((e * e + 360.0f) * (30.0f - e) - 10080.0f) * 0.0013888889f;
}

const float* getDefaultUpVector() {
    // The array has static storage, so the pointer stays valid for the whole run and every caller
    // shares it.
    static const float up[4] = {0.0f, 1.0f, 0.0f, 0.0f};
    return up;
}

}  // namespace mgfx

namespace {

// u - u^3/6 + u^5/120 and its negative, each in one fixed order of operations: callers compare
// results bit for bit.
float fastSinPoly(float u, bool negative) {
    // For u = 0.5, d is 0.25 and the positive form gives (0.0625 + 115) * 0.5 / 120 = 0.47943.
    const float d = u * u;
    if (negative) return ((d - 6.0f) * 20.0f - d * d) * u * mgfx::kFastOver120;
    return (d * d + 20.0f * (6.0f - d)) * u * mgfx::kFastOver120;
}

// 1 - u^2/2 + u^4/24 - u^6/720 and its negative.
float fastCosPoly(float u, bool negative) {
    const float d = u * u;
    if (negative) return ((d * d + 360.0f) * (d - 30.0f) + 10080.0f) * mgfx::kFastOver720;
    return ((d * d + 360.0f) * (30.0f - d) - 10080.0f) * mgfx::kFastOver720;
}

}  // namespace

void fastSinCos(float angle, float* sine, float* cosine) {
    float x = angle;
    // Negative zero compares equal as well, so it also returns a sine of positive 0.
    if (x == 0.0f) {
        *sine = 0.0f;
        *cosine = 1.0f;
        return;
    }
    bool sinNegative = false;
    bool cosNegative = false;
    // Sine is odd and cosine even, so dropping the sign of the angle is remembered for the sine
    // alone.
    if (x < 0.0f) {
        x = -x;
        sinNegative = true;
    }
    if (x < mgfx::kFastReduceBound) {
        while (x >= mgfx::kFastTwoPi) x = x - mgfx::kFastTwoPi;
    } else if (std::isfinite(x)) {
        // Subtracting 2 pi would take too many rounds here and stops changing x from 2^27 on;
        // the remainder by the same constant is exact.
        x = std::fmod(x, mgfx::kFastTwoPi);
    } else {
        *sine = std::nanf("");
        *cosine = std::nanf("");
        return;
    }
    // Taking off pi negates both results. The sine flag is toggled because a negative angle may
    // have set it already; the cosine flag is still false here. For -4, x = 4 becomes 0.8584, the
    // sine flag returns to false and the cosine flag is set: about 0.757 and -0.654.
    if (x >= mgfx::kFastPi) {
        sinNegative = !sinNegative;
        cosNegative = true;
        x = x - mgfx::kFastPi;
    }
    // Mirroring about pi / 2 keeps the sine and negates the cosine.
    if (x >= mgfx::kFastHalfPi) {
        x = mgfx::kFastPi - x;
        cosNegative = !cosNegative;
    }
    // The split points keep the sine polynomial's argument below about 0.67 and the cosine
    // polynomial's below about 0.91. In the middle range both results use the cosine polynomial,
    // with the sine read as the cosine of y.
    const float y = mgfx::kFastHalfPi - x;
    if (x < mgfx::kFastLowSplit) {
        *sine = fastSinPoly(x, sinNegative);
        *cosine = fastCosPoly(x, cosNegative);
    } else if (x < mgfx::kFastHighSplit) {
        *sine = fastCosPoly(y, sinNegative);
        *cosine = fastCosPoly(x, cosNegative);
    } else {
        *sine = fastCosPoly(y, sinNegative);
        *cosine = fastSinPoly(y, cosNegative);
    }
}

float fastSin(float angle) {
    if (angle == 0.0f) return 0.0f;
    bool negative = angle < 0.0f;
    float a = std::fabs(angle);
    // This has to come before the reduction, which has no meaningful remainder to produce for such
    // input.
    if (!std::isfinite(a)) return std::nanf("");  // nothing to reduce
    // Subtracting 2 pi takes too many rounds here, and from 2^27 on stops changing a.
    if (a > 65536.0f) a = std::fmod(a, mgfx::kFastTwoPi);
    while (a >= mgfx::kFastTwoPi) a = a - mgfx::kFastTwoPi;
    if (a >= mgfx::kFastPi) {
        a = a - mgfx::kFastPi;
        negative = !negative;
    }
    // The mirror needs no sign change, because sin(pi - a) equals sin(a).
    if (a >= mgfx::kFastHalfPi) a = mgfx::kFastPi - a;
    float r;
    if (a >= mgfx::kFastLowSplit) {
        const float y = mgfx::kFastHalfPi - a;
        const float c = y * y;
        r = ((c * c + 360.0f) * (30.0f - c) - 10080.0f) * mgfx::kFastOver720;
    } else {
        const float c = a * a;
        r = ((6.0f - c) * 20.0f + c * c) * a * mgfx::kFastOver120;
    }
    return negative ? -r : r;
}

void rotateMatrixEuler(Matrix4& out, const Matrix4& m, const Vector4& angles) {
    float sx, cx, sy, cy, sz, cz;
    fastSinCos(angles.x, &sx, &cx);
    fastSinCos(angles.y, &sy, &cy);
    fastSinCos(angles.z, &sz, &cz);
    // These are the entries of matrixRotationXYZ written out again; a change to one must be made
    // in both, or out stops being m times that rotation.
    const float r[3][3] = {
        {cy * cz, cy * sz, -sy},
        {sx * sy * cz - cx * sz, sx * sy * sz + cx * cz, sx * cy},
        {cx * sy * cz + sx * sz, cx * sy * sz - sx * cz, cx * cy},
    };
    Matrix4 result;
    for (int row = 0; row < 4; ++row) {
        // The loop covers row 3 too, so the translation of m is turned along with its axes.
        const float m0 = m(row, 0), m1 = m(row, 1), m2 = m(row, 2);
        for (int c = 0; c < 3; ++c) result(row, c) = m0 * r[0][c] + m1 * r[1][c] + m2 * r[2][c];
        result(row, 3) = m(row, 3);
    }
    out = result;
}

Vector4 toRadians4(const Vector4& degrees) {
    constexpr float kDegree = 0.017453292f;
    return {degrees.x * kDegree, degrees.y * kDegree, degrees.z * kDegree, degrees.w * kDegree};
}

float* quatSlerpFast(float* out, const float* a, const float* b, float t) {
    float dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2] + a[3] * b[3];
    float sign = 1.0f;
    // q and -q are the same rotation, so a negative dot means b's negative is nearer; the sign is
    // put on b's weight later to follow the shorter arc.
    if (dot < 0.0f) {
        dot = -dot;
        sign = -1.0f;
    }
    float wa;
    float wb;
    // Below 0.9 sinTheta is at least about 0.43, so the divisions are well conditioned. A dot
    // rounded slightly above 1 takes the linear branch and never reaches mathAcosUnit.
    if (dot < 0.9f) {
        const float theta = mathAcosUnit(dot);
        float sinTheta;
        float unused;
        // All three sines must come from the same function: at t = 1 sinB then equals sinTheta bit
        // for bit and sinA is 0, giving weights of exactly 0 and 1. For dot = 0 and t = 0.5 both
        // weights are about 0.7071.
        fastSinCos(theta, &sinTheta, &unused);
        float sinA;
        float sinB;
        fastSinCos((1.0f - t) * theta, &sinA, &unused);
        fastSinCos(t * theta, &sinB, &unused);
        wa = sinA / sinTheta;
        wb = sinB / sinTheta;
    } else {
        // The blend is a little shorter than unit length: at dot = 0.9 and t = 0.5 it is about
        // 0.975. Callers needing a unit quaternion must normalise.
        wa = 1.0f - t;
        wb = t;
    }
    wb *= sign;
    // All four sums are formed before the first store, since out may be a or b.
    const float r0 = wa * a[0] + wb * b[0];
    const float r1 = wa * a[1] + wb * b[1];
    const float r2 = wa * a[2] + wb * b[2];
    const float r3 = wa * a[3] + wb * b[3];
    out[0] = r0;
    out[1] = r1;
    out[2] = r2;
    out[3] = r3;
    return out;
}

Matrix4 matrixRotationXYZ(float x, float y, float z) {
    float sx, cx, sy, cy, sz, cz;
    fastSinCos(x, &sx, &cx);
    fastSinCos(y, &sy, &cy);
    fastSinCos(z, &sz, &cz);
    // Row vectors meet the x turn first, then y, then z. With only z = pi / 2, row 0 is about (0,
    // 1, 0), so the x axis lands on y.
    return Matrix4{{cz * cy, sz * cy, -sy, 0.0f,                                    //
                    sx * sy * cz - cx * sz, sx * sy * sz + cx * cz, sx * cy, 0.0f,  //
                    cx * sy * cz + sx * sz, cx * sy * sz - sx * cz, cx * cy, 0.0f,  //
                    0.0f, 0.0f, 0.0f, 1.0f}};
}

// A positive angle turns the y axis towards z.
Matrix4 matrixRotationX(float angle) {
    const float s = std::sin(angle), c = std::cos(angle);
    return Matrix4{{1.0f, 0.0f, 0.0f, 0.0f,  //
                    0.0f, c, s, 0.0f,        //
                    0.0f, -s, c, 0.0f,       //
                    0.0f, 0.0f, 0.0f, 1.0f}};
}

// Height is ignored. The result is the angle for which matrixRotationY turns +x onto the heading:
// from the origin to (1, 0, 1) it is atan2(-0.7071, 0.7071) = -pi / 4.
float angleYFromTo(const Vector4& from, const Vector4& to, float fallback) {
    float dx = to.x - from.x;
    float dz = to.z - from.z;
    const float length = std::sqrt(dx * dx + dz * dz);
    if (length == 0.0f) return fallback;
    dx /= length;
    dz /= length;
    // The axis directions are answered exactly, so that -x is pi and never -pi.
    if (dx == 0.0f && dz != 0.0f) return dz > 0.0f ? -kMathHalfPi : kMathHalfPi;
    if (dz == 0.0f) return dx > 0.0f ? 0.0f : kMathPi;
    return std::atan2(-dz, dx);
}

// A positive angle turns the z axis towards x, and x towards -z.
Matrix4 matrixRotationY(float angle) {
    const float s = std::sin(angle), c = std::cos(angle);
    return Matrix4{{c, 0.0f, -s, 0.0f,       //
                    0.0f, 1.0f, 0.0f, 0.0f,  //
                    s, 0.0f, c, 0.0f,        //
                    0.0f, 0.0f, 0.0f, 1.0f}};
}

Matrix4 makeRotationZ(float angle) {
    const float s = std::sin(angle), c = std::cos(angle);
    return Matrix4{{c, s, 0.0f, 0.0f,        //
                    -s, c, 0.0f, 0.0f,       //
                    0.0f, 0.0f, 1.0f, 0.0f,  //
                    0.0f, 0.0f, 0.0f, 1.0f}};
}

Vector4 matrixToEulerXYZ(const Matrix4& m) {
    constexpr float kPoleLow = 0.9999881f;
    constexpr float kPoleHigh = 1.0000119f;
    constexpr float kTiny = 1.1920929e-5f;
    constexpr float kSmallSquare = 0.0011920929f;
    const float m00 = m.m[0], m01 = m.m[1], m02 = m.m[2];
    const float m10 = m.m[4], m11 = m.m[5], m12 = m.m[6];
    const float m20 = m.m[8], m21 = m.m[9], m22 = m.m[10];
    // m02 is -sin(y). Rounding can push it just past 1 in magnitude, where asin would return NaN,
    // hence the limits.
    float s = -m02;
    if (s > 1.0f) s = 1.0f;
    if (s < -1.0f) s = -1.0f;
    const float absS = std::fabs(s);
    if (absS >= kPoleLow && absS <= kPoleHigh) {
        // y at +-90 degrees: only one turn about the remaining axis is defined; z takes none.
        const float y = s >= 0.0f ? kMathHalfPi : -kMathHalfPi;
        float x;
        // At the poles cos(y) is 0 and only x - z (upper pole) or x + z (lower pole) can be
        // recovered. x = 0.5, z = 0.2 at y = pi / 2 comes back as x = 0.3, z = 0, which is the
        // same rotation.
        if (std::fabs(m11) <= kTiny) {
            x = -m21 >= 0.0f ? kMathHalfPi : -kMathHalfPi;
        } else {
            x = std::atan2(-m21, m11);
        }
        return {x, y, 0.0f, 0.0f};
    }
    const float y = std::asin(s);
    float z;
    // m00 and m01 are cos(y) times the cosine and sine of z; cos(y) is positive here, so it
    // cancels without changing the quadrant.
    if (std::fabs(m00) <= kTiny) {
        z = m01 >= 0.0f ? kMathHalfPi : -kMathHalfPi;
    } else {
        z = std::atan2(m01, m00);
    }
    float x;
    if (std::fabs(m22) <= kTiny) {
        x = m12 >= 0.0f ? kMathHalfPi : -kMathHalfPi;
    } else if (m12 * m12 + m22 * m22 > kSmallSquare) {
        x = std::atan2(m12, m22);
    } else {
        // Rows 1 and 2 nearly without z component: take x from their first entries instead.
        const float sz = std::sin(z), cz = std::cos(z);
        // With s = sin(y), the two arguments reduce to the sine and cosine of x times one positive
        // factor, s^2 cos^2(z) + sin^2(z), so their ratio stays reliable where m12 and m22 have
        // nearly vanished.
        x = std::atan2(m10 * cz * s + m20 * sz, m20 * cz * s - m10 * sz);
    }
    return {x, y, z, 0.0f};
}

Vector4 getDirAll(const Vector4& from, const Vector4& to) {
    constexpr float kDirLimit = 0.0011920929f;
    const float dx = to.x - from.x;
    const float dy = to.y - from.y;
    const float dz = to.z - from.z;
    const bool flat = std::fabs(dx) < kDirLimit && std::fabs(dz) < kDirLimit;
    if (flat && std::fabs(dy) < kDirLimit) return {0.0f, 0.0f, 0.0f, 0.0f};
    // Straight above or below: the same pitch for both.
    if (flat) return {1.5707964f, 0.0f, 0.0f, 0.0f};
    // Positive pitch points down and yaw 0 is +z, unlike angleYFromTo, whose 0 is +x. A step of
    // (1, -1, 0) gives pitch pi / 4 and yaw pi / 2.
    return {std::atan2(-dy, std::sqrt(dx * dx + dz * dz)), std::atan2(dx, dz), 0.0f, 0.0f};
}

Matrix4 matrixLookDirection(const Vector4& d, const Vector4& u, const Vector4& p) {
    const float dl = mathLength3(d.x, d.y, d.z);
    float zx = 0, zy = 0, zz = 1;
    if (dl > 0.0f) {
        zx = d.x / dl;
        zy = d.y / dl;
        zz = d.z / dl;
    }
    // u x d with the unnormalised direction.
    float cx = u.y * d.z - u.z * d.y;
    float cy = u.z * d.x - u.x * d.z;
    float cz = u.x * d.y - u.y * d.x;
    float cl = mathLength3(cx, cy, cz);
    // This catches a zero up vector, one parallel to the direction, and a NaN length.
    if (!(cl > 0.0f)) {
        // No usable up: cross with the axis least aligned with the direction.
        const float ax = std::fabs(zx), ay = std::fabs(zy), az = std::fabs(zz);
        // Exactly one of ex, ey, ez is 1, with ties going to x and then y. The smallest component
        // of a unit vector is at most 0.577, so the new cross product has length 0.816 or more.
        // Direction +z picks x and yields row 0 = (0, -1, 0).
        const float ex = (ax <= ay && ax <= az) ? 1.0f : 0.0f;
        const float ey = (ex == 0.0f && ay <= az) ? 1.0f : 0.0f;
        const float ez = (ex == 0.0f && ey == 0.0f) ? 1.0f : 0.0f;
        cx = ey * zz - ez * zy;
        cy = ez * zx - ex * zz;
        cz = ex * zy - ey * zx;
        cl = mathLength3(cx, cy, cz);
    }
    // Dividing by cl removes the lengths of both up and direction. Up (0, 1, 0) with direction (0,
    // 0, 5) gives c = (5, 0, 0), row 0 = (1, 0, 0) and row 1 = (0, 1, 0).
    const float xx = cx / cl, xy = cy / cl, xz = cz / cl;
    return Matrix4{{xx, xy, xz, 0.0f,                                               //
                    zy * xz - zz * xy, zz * xx - zx * xz, zx * xy - zy * xx, 0.0f,  //
                    zx, zy, zz, 0.0f,                                               //
                    p.x, p.y, p.z, 1.0f}};
}

float* mgfx::composeMatrixSRT(float* out, const float* scale, const float* angles, const float* t) {
    const Matrix4 r = matrixRotationXYZ(angles[0], angles[1], angles[2]);
    for (int row = 0; row < 3; ++row) {
        // scale and t are still being read while out is written, so neither may overlap out.
        for (int c = 0; c < 3; ++c) out[4 * row + c] = r.m[4 * row + c] * scale[row];
        out[4 * row + 3] = 0.0f;
    }
    out[12] = t[0];
    out[13] = t[1];
    out[14] = t[2];
    out[15] = 1.0f;
    return out;
}
