// Emission shapes: the twelve kinds' operation rows, their defaults and the record checks.
#include "gfx/effect/particle/emission_shape.h"

#include <cmath>
#include <cstring>

#include "gfx/effect/particle/effect_random.h"
#include "system/mgfx/resource.h"

namespace mgfx {

namespace {

// Gives each of the twelve shape kinds a row of functions for measuring, sampling, testing and
// wrapping points, and finds that row through the record's kind. initEmissionShape fills a record,
// binds its row and computes the derived parameters, which the samplers, tests and measures then
// read instead of recomputing them. Samples leave through the shape's matrix, while the
// containment and wrap functions work on local points and never apply it. checkEmissionShape
// screens a raw record by size and kind before it is used as a shape.
constexpr std::uint32_t kEmissionSizes[kEmissionShapeKindCount] = {124, 92,  112, 108, 108, 88,
                                                                   96,  108, 92,  84,  80,  152};
// Four bytes each after the 80-byte head: kind 0 has 11 words, and 80 + 44 = 124 is its size
// above. Kind 11 has no words, yet its 152 bytes hold the texture pointers.
constexpr std::uint32_t kEmissionParameterWords[kEmissionShapeKindCount] = {11, 3, 8, 7, 7, 2,
                                                                            4,  7, 3, 1, 0, 0};
// The first words of the parameters are the user's; the rest are derived. Kind 0 has 6 of 11, so
// words 6 to 10 belong to its derived function.
constexpr std::uint32_t kEmissionUserParameters[kEmissionShapeKindCount] = {6, 3, 5, 5, 4, 2,
                                                                            4, 5, 3, 1, 0, 0};
// Tells which unit a kind's measure is in: 3 a volume, 2 an area, 1 a length, 0 the constant 1 of
// a point.
constexpr std::int32_t kEmissionDimensions[kEmissionShapeKindCount] = {3, 3, 3, 2, 2, 2,
                                                                       2, 2, 1, 1, 0, 0};
// Kind 11's texture pointers.
constexpr std::size_t kEmissionTextureOffsets[2] = {80, 88};

// Single-precision constants of the azimuth test.
constexpr float kEmissionPi = 3.1415927f;
constexpr float kEmissionHalfPi = 1.5707964f;
// Slightly below 2π, so that a range from −π to π counts as complete despite rounding.
constexpr float kEmissionCompleteTurn = 6.2831736f;
// Slightly below 2, the difference of the cosines over the whole polar range (1 − (−1)).
constexpr float kEmissionCompletePolar = 1.9999881f;

inline const float* emissionParams(const S_EMISSION_SHAPE* shape) { return shape->parameters(); }
inline float* emissionParams(S_EMISSION_SHAPE* shape) { return shape->parameters(); }

// A local point (x, y, z, 1) through the full 4 x 4 row-vector product of the shape's matrix.
inline Vector4* emissionPlace(const S_EMISSION_SHAPE* shape, Vector4* out, float x, float y,
                              float z) {
    // Row 3 is added unscaled because the point's w is 1, so m[12] to m[14] are the translation.
    const float* m = shape->matrix;
    *out = {x * m[0] + y * m[4] + z * m[8] + m[12], x * m[1] + y * m[5] + z * m[9] + m[13],
            x * m[2] + y * m[6] + z * m[10] + m[14], x * m[3] + y * m[7] + z * m[11] + m[15]};
    return out;
}

inline float emissionDraw() { return effectRandomUnit(); }

// φ = φMin + u (φMax − φMin), then its sine and cosine.
struct EmissionAzimuth {
    float sine;
    float cosine;
};
// Callers put the sine on x and the cosine on z, so φ = 0 points along local +Z and φ = π/2 along
// +X. The tangent tests below depend on this, as tan φ is then x / z.
inline EmissionAzimuth emissionDrawAzimuth(float phiMin, float phiMax) {
    const float phi = phiMin + emissionDraw() * (phiMax - phiMin);
    EmissionAzimuth a{0.0f, 1.0f};
    fastSinCos(phi, &a.sine, &a.cosine);
    return a;
}

// Only the upper 3 x 3 part counts: it is the factor by which the matrix scales a volume, and
// translation has no part in it. The sign may be negative for a mirrored matrix, hence the
// absolute value at the callers.
inline float emissionDeterminant3(const float* m) {
    return m[0] * (m[5] * m[10] - m[6] * m[9]) - m[1] * (m[4] * m[10] - m[6] * m[8]) +
           m[2] * (m[4] * m[9] - m[5] * m[8]);
}

// The length of a row is the scale along that local axis: row 0 for x, 1 for y, 2 for z.
inline float emissionRowLength(const float* m, int row) {
    const float* r = m + 4 * row;
    return std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
}

inline float emissionCosine(float angle) {
    return static_cast<float>(std::cos(static_cast<double>(angle)));
}
inline float emissionTangent(float angle) {
    return static_cast<float>(std::tan(static_cast<double>(angle)));
}

// A bound brought into [−π, π] by steps of π (not 2π). Non-finite bounds are left alone;
// a bound so large that steps of π no longer change it is first reduced by a remainder.
inline float emissionFoldAngle(float phi) {
    // Subtracting π from an infinity leaves it infinite, so the loops below would not end.
    if (!std::isfinite(phi)) return phi;
    if (std::fabs(phi) > 64.0f * kEmissionPi) phi = std::fmod(phi, kEmissionPi);
    while (phi < -kEmissionPi) phi += kEmissionPi;
    while (phi > kEmissionPi) phi -= kEmissionPi;
    return phi;
}

// The azimuth test of kinds 0, 2 and 4 on the local (x, z).
bool emissionAzimuthInside(float x, float z, float phiMin, float phiMax, float tanMin,
                           float tanMax) {
    const float width = phiMax - phiMin;
    // Negated so that a NaN width also counts as a complete circle.
    if (!(width < kEmissionCompleteTurn)) return true;  // a complete circle: no test
    // Each bound is a line x = tan φ · z through the centre, and which side of it is inside
    // depends on the sign of cos φ. Within π/2 of zero the cosine is positive and the lower bound
    // asks for x >= line; beyond it the comparison turns round.
    const bool lowerNear = std::fabs(emissionFoldAngle(phiMin)) < kEmissionHalfPi;
    const bool upperNear = std::fabs(emissionFoldAngle(phiMax)) < kEmissionHalfPi;
    const float lowerLine = tanMin * z;
    const float upperLine = tanMax * z;
    if (width < kEmissionPi) {
        const bool failsLower = lowerNear ? x < lowerLine : x > lowerLine;
        const bool failsUpper = upperNear ? x > upperLine : x < upperLine;
        return !failsLower && !failsUpper;
    }
    // From half a turn upwards the sector is the union of the half planes, so one is enough. For
    // −3π/4 to 3π/4 the tangents are 1 and −1: x = 0, z = −1 fails both tests and is outside, x =
    // 0, z = 1 passes and is inside.
    const bool passesLower = lowerNear ? x >= lowerLine : x <= lowerLine;
    const bool passesUpper = upperNear ? x <= upperLine : x >= upperLine;
    return passesLower || passesUpper;
}

// Moves a coordinate by one full size 2h at most: with h = 50, 60 becomes −40, but 170 becomes 70
// and is still outside. A value exactly on the face stays.
inline float emissionAxisWrap(float c, float h) {
    if (c > h) return c - 2.0f * h;
    if (c < -h) return c + 2.0f * h;
    return c;
}

// The factor of the radial wrap for distance d.
inline float emissionRadialFactor(float d, float rInner, float rOuter) {
    // Reflects the distance at the radius it crossed. With radii 10 and 100, d = 4 gives 16 / 4 =
    // 4 and so the new distance 16; d = 130 gives 70 / 130 and so 70. The test d > 0 keeps the
    // centre from dividing by zero.
    if (d > 0.0f && d < rInner) return (2.0f * rInner - d) / d;
    if (d > rOuter) return (2.0f * rOuter - d) / d;
    return 1.0f;
}

// --- Rows' shared entries ------------------------------------------------------------------

template <std::uint32_t Kind>
std::int32_t emissionDimension() {
    return kEmissionDimensions[Kind];
}
template <std::uint32_t Kind>
std::uint32_t emissionParameterWordCount() {
    return kEmissionParameterWords[Kind];
}
template <std::uint32_t Kind>
std::uint32_t emissionUserParameterCount() {
    return kEmissionUserParameters[Kind];
}
// The sampler is a template argument, so the loop calls it directly and not through the table. out
// must have room for count points; a count of 0 writes nothing.
template <Vector4* (*Sample)(const S_EMISSION_SHAPE*, Vector4*)>
void emissionSamplePoints(const S_EMISSION_SHAPE* shape, std::uint32_t count, Vector4* out) {
    for (std::uint32_t i = 0; i < count; ++i) Sample(shape, out + i);
}
// Stands in for kinds 3, 6, 7, 8, 10 and 11, which have no containment test, so that callers need
// no null check on the row.
bool emissionNeverContains(const S_EMISSION_SHAPE*, const Vector4&) { return false; }
void emissionNoDerived(S_EMISSION_SHAPE*) {}
// The matching wrap for the kinds that never contain a point: the point comes back unchanged.
Vector4* emissionCopyPoint(const S_EMISSION_SHAPE*, Vector4* out, const Vector4& point) {
    *out = point;
    return out;
}
void emissionNoReferences(S_EMISSION_SHAPE*) {}

// --- Kind 0: spherical shell sector ----------------------------------------------------------
// rInner, rOuter, φMin, φMax, θMin, θMax | rOuter³ − rInner³, cos θMax, cos θMin, tan φMax,
// tan φMin.

float emissionShellMeasure(const S_EMISSION_SHAPE* shape) {
    const float* p = emissionParams(shape);
    // The sector's volume is (rOuter³ − rInner³) / 3 times the cosine difference times the azimuth
    // width. The defaults under an identity matrix give 10⁶ · 2 · 2π / 3, about 4.19 million. The
    // outer absolute value keeps the result positive when bounds are swapped.
    const float d = std::fabs(emissionDeterminant3(shape->matrix));
    return std::fabs(d * p[6] * (p[8] - p[7]) * (p[3] - p[2]) / 3.0f);
}

Vector4* emissionShellSample(const S_EMISSION_SHAPE* shape, Vector4* out) {
    const float* p = emissionParams(shape);
    const EmissionAzimuth a = emissionDrawAzimuth(p[2], p[3]);
    // Draws the cosine evenly, not the angle: equal steps of cos θ cover equal areas of a sphere,
    // whereas even angles would crowd points at the poles.
    const float c = p[7] + emissionDraw() * (p[8] - p[7]);
    const float s = std::sqrt(1.0f - c * c);
    const float ratio = p[0] / p[1];
    const float k = ratio * ratio * ratio;
    // The cube root spreads points evenly by volume between the radii. For radii 50 and 100, k is
    // 0.125; a draw of 0.5 gives the cube root of 0.5625, about 0.825, and so r of about 82.5.
    const float r = p[1] * fastCbrt((1.0f - k) * emissionDraw() + k);
    return emissionPlace(shape, out, r * s * a.sine, r * c, r * s * a.cosine);
}

bool emissionShellContains(const S_EMISSION_SHAPE* shape, const Vector4& q) {
    const float* p = emissionParams(shape);
    const float lengthSquared = q.x * q.x + q.y * q.y + q.z * q.z;
    // Squares are compared to put off the square root until the polar test needs it. Points
    // exactly on either radius are inside.
    if (lengthSquared > p[1] * p[1] || lengthSquared < p[0] * p[0]) return false;
    // θ runs from the +Y axis, so y = d cos θ and the limits are cosines times the distance. With
    // a complete polar range the test is skipped, and rounding cannot reject a point near a pole.
    if (p[8] - p[7] < kEmissionCompletePolar) {
        const float d = std::sqrt(lengthSquared);
        if (q.y < p[7] * d || q.y > p[8] * d) return false;
    }
    // The function takes the lower tangent first, but the parameters store the upper one first,
    // hence p[10] before p[9].
    return emissionAzimuthInside(q.x, q.z, p[2], p[3], p[10], p[9]);
}

// Must run again after any change to the first six words, or sampling and containment would work
// with old bounds. The cosine falls as θ grows, so θMax gives the lower limit p[7].
void emissionShellDerived(S_EMISSION_SHAPE* shape) {
    float* p = emissionParams(shape);
    p[6] = p[1] * p[1] * p[1] - p[0] * p[0] * p[0];
    p[7] = emissionCosine(p[5]);
    p[8] = emissionCosine(p[4]);
    p[9] = emissionTangent(p[3]);
    p[10] = emissionTangent(p[2]);
}

Vector4* emissionShellWrap(const S_EMISSION_SHAPE* shape, Vector4* out, const Vector4& q) {
    const float* p = emissionParams(shape);
    const float d = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
    // The minus signs below carry the point to the opposite side of the centre, so one that left
    // at distance 130 of 100 re-enters across the shell at 70. With factor 1 the point is still
    // mirrored.
    const float f = emissionRadialFactor(d, p[0], p[1]);
    *out = {-f * q.x, -f * q.y, -f * q.z, q.w};
    return out;
}

// --- Kind 1: box ---------------------------------------------------------------------------
// sizeX, sizeY, sizeZ.

float emissionBoxMeasure(const S_EMISSION_SHAPE* shape) {
    const float* p = emissionParams(shape);
    const float d = std::fabs(emissionDeterminant3(shape->matrix));
    return std::fabs(d * p[0] * p[1] * p[2]);
}

Vector4* emissionBoxSample(const S_EMISSION_SHAPE* shape, Vector4* out) {
    const float* p = emissionParams(shape);
    // One draw per statement fixes the order in which the axes take random numbers; inside a
    // single expression C++ would leave that order open. Subtracting 0.5 centres the box on the
    // local origin.
    const float x = (emissionDraw() - 0.5f) * p[0];
    const float y = (emissionDraw() - 0.5f) * p[1];
    const float z = (emissionDraw() - 0.5f) * p[2];
    return emissionPlace(shape, out, x, y, z);
}

bool emissionBoxContains(const S_EMISSION_SHAPE* shape, const Vector4& q) {
    const float* p = emissionParams(shape);
    // Strict comparison: a point exactly on a face is outside, unlike the radii of the round
    // shapes.
    return std::fabs(q.x) < p[0] * 0.5f && std::fabs(q.y) < p[1] * 0.5f &&
           std::fabs(q.z) < p[2] * 0.5f;
}

// The axes wrap independently, so a point that left through a corner is brought back on each axis
// it crossed.
Vector4* emissionBoxWrap(const S_EMISSION_SHAPE* shape, Vector4* out, const Vector4& q) {
    const float* p = emissionParams(shape);
    *out = {emissionAxisWrap(q.x, p[0] * 0.5f), emissionAxisWrap(q.y, p[1] * 0.5f),
            emissionAxisWrap(q.z, p[2] * 0.5f), q.w};
    return out;
}

// --- Kind 2: cylinder shell sector ---------------------------------------------------------
// rInner, rOuter, φMin, φMax, height | rOuter² − rInner², tan φMax, tan φMin.

float emissionCylinderMeasure(const S_EMISSION_SHAPE* shape) {
    const float* p = emissionParams(shape);
    const float d = std::fabs(emissionDeterminant3(shape->matrix));
    // Ring sector area, half the difference of squares times the azimuth width, times the height.
    return std::fabs(d * p[5] * p[4] * (p[3] - p[2]) * 0.5f);
}

Vector4* emissionCylinderSample(const S_EMISSION_SHAPE* shape, Vector4* out) {
    const float* p = emissionParams(shape);
    const EmissionAzimuth a = emissionDrawAzimuth(p[2], p[3]);
    const float y = (emissionDraw() - 0.5f) * p[4];
    // The square root evens out the density, since a ring's area grows with the square of its
    // radius: with radii 0 and 100 a draw of 0.25 gives 50, so a quarter of the points fall in the
    // inner half.
    const float rho = std::sqrt(emissionDraw() * p[5] + p[0] * p[0]);
    return emissionPlace(shape, out, rho * a.sine, y, rho * a.cosine);
}

bool emissionCylinderContains(const S_EMISSION_SHAPE* shape, const Vector4& q) {
    const float* p = emissionParams(shape);
    const float half = p[4] * 0.5f;
    // The height is centred on the local origin, as in the sampler, and both end planes belong to
    // the shape.
    if (q.y < -half || q.y > half) return false;
    const float radial = q.x * q.x + q.z * q.z;
    if (radial > p[1] * p[1] || radial < p[0] * p[0]) return false;
    return emissionAzimuthInside(q.x, q.z, p[2], p[3], p[7], p[6]);
}

// Words 5 to 7 follow from the radii and the azimuth bounds; the height enters none of them and
// can change without a new call.
void emissionCylinderDerived(S_EMISSION_SHAPE* shape) {
    float* p = emissionParams(shape);
    p[5] = p[1] * p[1] - p[0] * p[0];
    p[6] = emissionTangent(p[3]);
    p[7] = emissionTangent(p[2]);
}

Vector4* emissionCylinderWrap(const S_EMISSION_SHAPE* shape, Vector4* out, const Vector4& q) {
    const float* p = emissionParams(shape);
    // Distance from the Y axis only. The height wraps separately, so a point leaving through the
    // top re-enters at the bottom and also changes sides.
    const float d = std::sqrt(q.x * q.x + q.z * q.z);
    const float f = emissionRadialFactor(d, p[0], p[1]);
    *out = {-f * q.x, emissionAxisWrap(q.y, p[4] * 0.5f), -f * q.z, q.w};
    return out;
}

// --- Kind 3: sphere surface sector ---------------------------------------------------------
// radius, φMin, φMax, θMin, θMax | cos θMax, cos θMin.

float emissionSurfaceMeasure(const S_EMISSION_SHAPE* shape) {
    const float* p = emissionParams(shape);
    // Radius squared times the cosine difference times the azimuth width. The matrix is not read,
    // so scaling the shape leaves this measure as it was; kinds 6, 7 and 8 do the same.
    return std::fabs((p[6] - p[5]) * (p[2] - p[1])) * (p[0] * p[0]);
}

Vector4* emissionSurfaceSample(const S_EMISSION_SHAPE* shape, Vector4* out) {
    const float* p = emissionParams(shape);
    const EmissionAzimuth a = emissionDrawAzimuth(p[1], p[2]);
    // Even steps in the cosine again, here with one fixed radius, which is why the azimuth bounds
    // sit one word earlier than in the shell.
    const float c = p[5] + emissionDraw() * (p[6] - p[5]);
    const float s = std::sqrt(1.0f - c * c);
    return emissionPlace(shape, out, p[0] * s * a.sine, p[0] * c, p[0] * s * a.cosine);
}

void emissionSurfaceDerived(S_EMISSION_SHAPE* shape) {
    float* p = emissionParams(shape);
    p[5] = emissionCosine(p[4]);
    p[6] = emissionCosine(p[3]);
}

// --- Kind 4: disc ----------------------------------------------------------------------------
// rInner, rOuter, φMin, φMax | rOuter² − rInner², tan φMax, tan φMin.

float emissionDiscMeasure(const S_EMISSION_SHAPE* shape) {
    const float* p = emissionParams(shape);
    // The disc lies in the local plane y = 0, so only the x and z scales matter. Their product is
    // the area factor as long as those two rows are perpendicular.
    const float area = emissionRowLength(shape->matrix, 0) * emissionRowLength(shape->matrix, 2);
    return std::fabs(area * p[4] * (p[3] - p[2]) * 0.5f);
}

Vector4* emissionDiscSample(const S_EMISSION_SHAPE* shape, Vector4* out) {
    const float* p = emissionParams(shape);
    const EmissionAzimuth a = emissionDrawAzimuth(p[2], p[3]);
    const float rho = std::sqrt(emissionDraw() * p[4] + p[0] * p[0]);
    return emissionPlace(shape, out, rho * a.sine, 0.0f, rho * a.cosine);
}

bool emissionDiscContains(const S_EMISSION_SHAPE* shape, const Vector4& q) {
    const float* p = emissionParams(shape);
    // The height q.y is not tested: any point above or below the ring sector counts as inside.
    const float radial = q.x * q.x + q.z * q.z;
    if (radial > p[1] * p[1] || radial < p[0] * p[0]) return false;
    return emissionAzimuthInside(q.x, q.z, p[2], p[3], p[6], p[5]);
}

// Same quantities as for the cylinder, but one word earlier, as there is no height among the
// parameters.
void emissionDiscDerived(S_EMISSION_SHAPE* shape) {
    float* p = emissionParams(shape);
    p[4] = p[1] * p[1] - p[0] * p[0];
    p[5] = emissionTangent(p[3]);
    p[6] = emissionTangent(p[2]);
}

// Leaves y alone, so a point keeps its height while it crosses the disc.
Vector4* emissionDiscWrap(const S_EMISSION_SHAPE* shape, Vector4* out, const Vector4& q) {
    const float* p = emissionParams(shape);
    const float d = std::sqrt(q.x * q.x + q.z * q.z);
    const float f = emissionRadialFactor(d, p[0], p[1]);
    *out = {-f * q.x, q.y, -f * q.z, q.w};
    return out;
}

// --- Kind 5: rectangle -----------------------------------------------------------------------
// sizeX, sizeZ.

float emissionRectangleMeasure(const S_EMISSION_SHAPE* shape) {
    const float* p = emissionParams(shape);
    const float area = emissionRowLength(shape->matrix, 0) * emissionRowLength(shape->matrix, 2);
    return std::fabs(area * p[0] * p[1]);
}

Vector4* emissionRectangleSample(const S_EMISSION_SHAPE* shape, Vector4* out) {
    // Word 1 is the z size here, not a y size as in the box.
    const float* p = emissionParams(shape);
    const float x = (emissionDraw() - 0.5f) * p[0];
    const float z = (emissionDraw() - 0.5f) * p[1];
    return emissionPlace(shape, out, x, 0.0f, z);
}

bool emissionRectangleContains(const S_EMISSION_SHAPE* shape, const Vector4& q) {
    const float* p = emissionParams(shape);
    // Both edges are exclusive, and y is ignored as with the disc.
    return std::fabs(q.x) < p[0] * 0.5f && std::fabs(q.z) < p[1] * 0.5f;
}

Vector4* emissionRectangleWrap(const S_EMISSION_SHAPE* shape, Vector4* out, const Vector4& q) {
    const float* p = emissionParams(shape);
    *out = {emissionAxisWrap(q.x, p[0] * 0.5f), q.y, emissionAxisWrap(q.z, p[1] * 0.5f), q.w};
    return out;
}

// --- Kind 6: cylinder side sector ----------------------------------------------------------
// radius, φMin, φMax, height.

float emissionSideMeasure(const S_EMISSION_SHAPE* shape) {
    const float* p = emissionParams(shape);
    // The unrolled side: arc length (φMax − φMin) · radius times the height.
    return std::fabs((p[2] - p[1]) * p[3] * p[0]);
}

Vector4* emissionSideSample(const S_EMISSION_SHAPE* shape, Vector4* out) {
    const float* p = emissionParams(shape);
    const EmissionAzimuth a = emissionDrawAzimuth(p[1], p[2]);
    // Height and angle are drawn evenly without any root, because every strip of the side has the
    // same area.
    const float y = (emissionDraw() - 0.5f) * p[3];
    return emissionPlace(shape, out, p[0] * a.sine, y, p[0] * a.cosine);
}

// --- Kind 7: cone side sector --------------------------------------------------------------
// sInner, sOuter, φMin, φMax, halfAngle | sOuter² − sInner², cos halfAngle.

float emissionConeMeasure(const S_EMISSION_SHAPE* shape) {
    const float* p = emissionParams(shape);
    // The radii are distances along the slant from the apex. The defaults, 0 to 100 with a half
    // angle of 30 degrees, give 0.5 · 10000 · 2π · 0.5, about 15708.
    return std::fabs(std::sin(p[4]) * p[5] * (p[3] - p[2]) * 0.5f);
}

Vector4* emissionConeSample(const S_EMISSION_SHAPE* shape, Vector4* out) {
    const float* p = emissionParams(shape);
    const EmissionAzimuth a = emissionDrawAzimuth(p[2], p[3]);
    // The circumference grows with the slant distance, so the root of an even draw keeps the
    // density even over the side.
    const float s = std::sqrt(emissionDraw() * p[5] + p[0] * p[0]);
    // Recovers the sine from the stored cosine. The root is never negative, which matches half
    // angles from 0 to π. The apex is the local origin, and angles below π/2 open towards +Y.
    const float sinHalf = std::sqrt(1.0f - p[6] * p[6]);
    return emissionPlace(shape, out, s * sinHalf * a.sine, s * p[6], s * sinHalf * a.cosine);
}

// Needed after a change to either slant distance or the half angle; the azimuth bounds are read
// directly.
void emissionConeDerived(S_EMISSION_SHAPE* shape) {
    float* p = emissionParams(shape);
    p[5] = p[1] * p[1] - p[0] * p[0];
    p[6] = emissionCosine(p[4]);
}

// --- Kind 8: circle arc ----------------------------------------------------------------------
// radius, φMin, φMax.

float emissionCircleMeasure(const S_EMISSION_SHAPE* shape) {
    const float* p = emissionParams(shape);
    // Arc length: a complete default circle of radius 100 measures about 628.3.
    return std::fabs((p[2] - p[1]) * p[0]);
}

Vector4* emissionCircleSample(const S_EMISSION_SHAPE* shape, Vector4* out) {
    const float* p = emissionParams(shape);
    const EmissionAzimuth a = emissionDrawAzimuth(p[1], p[2]);
    return emissionPlace(shape, out, p[0] * a.sine, 0.0f, p[0] * a.cosine);
}

// --- Kind 9: line segment ------------------------------------------------------------------
// length.

float emissionLineMeasure(const S_EMISSION_SHAPE* shape) {
    // The segment runs along local Y, so the length of row 1 is its only scale.
    return emissionRowLength(shape->matrix, 1) * emissionParams(shape)[0];
}

Vector4* emissionLineSample(const S_EMISSION_SHAPE* shape, Vector4* out) {
    const float y = (emissionDraw() - 0.5f) * emissionParams(shape)[0];
    return emissionPlace(shape, out, 0.0f, y, 0.0f);
}

// Only the position along the line is tested; distance from it in x or z does not matter.
bool emissionLineContains(const S_EMISSION_SHAPE* shape, const Vector4& q) {
    return std::fabs(q.y) < emissionParams(shape)[0] * 0.5f;
}

Vector4* emissionLineWrap(const S_EMISSION_SHAPE* shape, Vector4* out, const Vector4& q) {
    *out = {q.x, emissionAxisWrap(q.y, emissionParams(shape)[0] * 0.5f), q.z, q.w};
    return out;
}

// --- Kinds 10 and 11: points -----------------------------------------------------------------

float emissionPointMeasure(const S_EMISSION_SHAPE*) { return 1.0f; }

Vector4* emissionPointSample(const S_EMISSION_SHAPE* shape, Vector4* out) {
    // The local origin placed by the matrix is just its row 3. No random number is drawn, so
    // points leave the random sequence where it was.
    const float* m = shape->matrix;
    *out = {m[12], m[13], m[14], m[15]};
    return out;
}

// One reference for each bound texture; empty slots are skipped. To be balanced by
// emissionTextureDropReferences.
void emissionTextureAddReferences(S_EMISSION_SHAPE* shape) {
    for (std::uint32_t which = 0; which < 2; ++which) {
        if (CResource* texture = shape->texture(which)) texture->addRef();
    }
}

void emissionTextureDropReferences(S_EMISSION_SHAPE* shape) {
    for (std::uint32_t which = 0; which < 2; ++which) {
        CResource* texture = shape->texture(which);
        // The slot is emptied before the release, so the shape never holds a pointer to a texture
        // that the release may destroy, and a second call finds nothing to release.
        shape->setTexture(which, nullptr);
        if (texture != nullptr) texture->release();
    }
}

// --- The table -----------------------------------------------------------------------------

template <std::uint32_t Kind>
constexpr S_EMISSION_SHAPE_OPS emissionRow(
    float (*measure)(const S_EMISSION_SHAPE*),
    Vector4* (*sample)(const S_EMISSION_SHAPE*, Vector4*),
    void (*samples)(const S_EMISSION_SHAPE*, std::uint32_t, Vector4*),
    bool (*contains)(const S_EMISSION_SHAPE*, const Vector4&), void (*derived)(S_EMISSION_SHAPE*),
    Vector4* (*wrap)(const S_EMISSION_SHAPE*, Vector4*, const Vector4&),
    void (*add)(S_EMISSION_SHAPE*), void (*drop)(S_EMISSION_SHAPE*)) {
    // Filled by position, so the order must follow the members of S_EMISSION_SHAPE_OPS. Some
    // entries, such as add and drop, share a type, and swapping them would compile silently.
    return {&emissionDimension<Kind>,
            measure,
            sample,
            samples,
            contains,
            derived,
            &emissionParameterWordCount<Kind>,
            &emissionUserParameterCount<Kind>,
            wrap,
            add,
            drop};
}

// Indexed by kind: the position of a row and its template argument must agree, because the
// argument selects the dimension and word counts.
constexpr S_EMISSION_SHAPE_OPS kEmissionRows[kEmissionShapeKindCount] = {
    emissionRow<0>(&emissionShellMeasure, &emissionShellSample,
                   &emissionSamplePoints<&emissionShellSample>, &emissionShellContains,
                   &emissionShellDerived, &emissionShellWrap, &emissionNoReferences,
                   &emissionNoReferences),
    emissionRow<1>(&emissionBoxMeasure, &emissionBoxSample,
                   &emissionSamplePoints<&emissionBoxSample>, &emissionBoxContains,
                   &emissionNoDerived, &emissionBoxWrap, &emissionNoReferences,
                   &emissionNoReferences),
    emissionRow<2>(&emissionCylinderMeasure, &emissionCylinderSample,
                   &emissionSamplePoints<&emissionCylinderSample>, &emissionCylinderContains,
                   &emissionCylinderDerived, &emissionCylinderWrap, &emissionNoReferences,
                   &emissionNoReferences),
    emissionRow<3>(&emissionSurfaceMeasure, &emissionSurfaceSample,
                   &emissionSamplePoints<&emissionSurfaceSample>, &emissionNeverContains,
                   &emissionSurfaceDerived, &emissionCopyPoint, &emissionNoReferences,
                   &emissionNoReferences),
    emissionRow<4>(&emissionDiscMeasure, &emissionDiscSample,
                   &emissionSamplePoints<&emissionDiscSample>, &emissionDiscContains,
                   &emissionDiscDerived, &emissionDiscWrap, &emissionNoReferences,
                   &emissionNoReferences),
    emissionRow<5>(&emissionRectangleMeasure, &emissionRectangleSample,
                   &emissionSamplePoints<&emissionRectangleSample>, &emissionRectangleContains,
                   &emissionNoDerived, &emissionRectangleWrap, &emissionNoReferences,
                   &emissionNoReferences),
    emissionRow<6>(&emissionSideMeasure, &emissionSideSample,
                   &emissionSamplePoints<&emissionSideSample>, &emissionNeverContains,
                   &emissionNoDerived, &emissionCopyPoint, &emissionNoReferences,
                   &emissionNoReferences),
    emissionRow<7>(&emissionConeMeasure, &emissionConeSample,
                   &emissionSamplePoints<&emissionConeSample>, &emissionNeverContains,
                   &emissionConeDerived, &emissionCopyPoint, &emissionNoReferences,
                   &emissionNoReferences),
    emissionRow<8>(&emissionCircleMeasure, &emissionCircleSample,
                   &emissionSamplePoints<&emissionCircleSample>, &emissionNeverContains,
                   &emissionNoDerived, &emissionCopyPoint, &emissionNoReferences,
                   &emissionNoReferences),
    emissionRow<9>(&emissionLineMeasure, &emissionLineSample,
                   &emissionSamplePoints<&emissionLineSample>, &emissionLineContains,
                   &emissionNoDerived, &emissionLineWrap, &emissionNoReferences,
                   &emissionNoReferences),
    emissionRow<10>(&emissionPointMeasure, &emissionPointSample,
                    &emissionSamplePoints<&emissionPointSample>, &emissionNeverContains,
                    &emissionNoDerived, &emissionCopyPoint, &emissionNoReferences,
                    &emissionNoReferences),
    emissionRow<11>(&emissionPointMeasure, &emissionPointSample,
                    &emissionSamplePoints<&emissionPointSample>, &emissionNeverContains,
                    &emissionNoDerived, &emissionCopyPoint, &emissionTextureAddReferences,
                    &emissionTextureDropReferences),
};

// The default parameters (the derived values follow from updateDerived).
struct EmissionDefaults {
    // How many of the six values are real. It equals the kind's user parameter count and limits
    // the copy in initEmissionShape.
    std::uint32_t count;
    float values[6];
};
// In the same order as the kinds. Full circles run from −π to π, and the cone's half angle
// 0.5235988 is π/6, or 30 degrees.
constexpr EmissionDefaults kEmissionDefaults[kEmissionShapeKindCount] = {
    {6, {0.0f, 100.0f, -kEmissionPi, kEmissionPi, 0.0f, kEmissionPi}},
    {3, {100.0f, 100.0f, 100.0f}},
    {5, {0.0f, 100.0f, -kEmissionPi, kEmissionPi, 100.0f}},
    {5, {100.0f, -kEmissionPi, kEmissionPi, 0.0f, kEmissionPi}},
    {4, {0.0f, 100.0f, -kEmissionPi, kEmissionPi}},
    {2, {100.0f, 100.0f}},
    {4, {100.0f, -kEmissionPi, kEmissionPi, 100.0f}},
    {5, {0.0f, 100.0f, -kEmissionPi, kEmissionPi, 0.5235988f}},
    {3, {100.0f, -kEmissionPi, kEmissionPi}},
    {1, {100.0f}},
    {0, {}},
    {0, {}},
};

// Copies the bytes, so a record may start at any address, aligned or not.
inline std::uint32_t emissionReadWord(const void* record, std::size_t at) {
    std::uint32_t v = 0;
    std::memcpy(&v, static_cast<const std::uint8_t*>(record) + at, sizeof v);
    return v;
}

}  // namespace

const S_EMISSION_SHAPE_OPS& emissionShapeOps(std::uint32_t kind) {
    // A kind outside 0..11 never passes checkEmissionShape; should one reach here anyway it gets
    // the plain point's row, which reads nothing beyond the 80-byte head.
    return kind < kEmissionShapeKindCount ? kEmissionRows[kind] : kEmissionRows[EMISSION_POINT];
}

// A size of 0 means an unknown kind; no real kind is smaller than 80 bytes.
std::uint32_t emissionShapeSize(std::uint32_t kind) {
    return kind < kEmissionShapeKindCount ? kEmissionSizes[kind] : 0;
}

// Reads kind, so kind has to be set first. What is stored is an address in this process, so a
// record brought in from elsewhere must be bound before operations() is used.
void S_EMISSION_SHAPE::bindOperations() {
    const S_EMISSION_SHAPE_OPS* row = &emissionShapeOps(kind);
    // The pointer lives in a byte field of the record; this stops the build if it would spill into
    // what follows.
    static_assert(sizeof row <= sizeof opsBytes);
    std::memcpy(opsBytes, &row, sizeof row);
}

const S_EMISSION_SHAPE_OPS* S_EMISSION_SHAPE::operations() const {
    const S_EMISSION_SHAPE_OPS* row = nullptr;
    std::memcpy(&row, opsBytes, sizeof row);
    return row;
}

CResource* S_EMISSION_SHAPE::texture(std::uint32_t which) const {
    // Other kinds have no textures, and their parameter words may occupy the same offsets, so the
    // kind is checked before those bytes are taken as a pointer.
    if (kind != EMISSION_TEXTURE_POINT || which > 1) return nullptr;
    CResource* texture = nullptr;
    std::memcpy(&texture,
                reinterpret_cast<const std::uint8_t*>(this) + kEmissionTextureOffsets[which],
                sizeof texture);
    return texture;
}

// Changes the slot only. Reference counts are the caller's concern, and an old pointer is
// overwritten without a release.
void S_EMISSION_SHAPE::setTexture(std::uint32_t which, CResource* texture) {
    if (kind != EMISSION_TEXTURE_POINT || which > 1) return;
    std::memcpy(reinterpret_cast<std::uint8_t*>(this) + kEmissionTextureOffsets[which], &texture,
                sizeof texture);
}

bool initEmissionShape(void* out, std::uint32_t kind) {
    // Nothing is written on failure. Otherwise out must have room for the kind's full size, up to
    // 152 bytes.
    if (out == nullptr || kind >= kEmissionShapeKindCount) return false;
    const std::uint32_t size = kEmissionSizes[kind];
    // Clears the texture slots of kind 11 and any word that the steps below do not set.
    std::memset(out, 0, size);
    auto* shape = static_cast<S_EMISSION_SHAPE*>(out);
    shape->size = size;
    shape->kind = kind;
    shape->bindOperations();
    // Elements 0, 5, 10 and 15 are the diagonal, which makes the cleared matrix the identity.
    for (int i = 0; i < 4; ++i) shape->matrix[5 * i] = 1.0f;
    const EmissionDefaults& defaults = kEmissionDefaults[kind];
    std::memcpy(shape->parameters(), defaults.values, defaults.count * sizeof(float));
    // Comes after the defaults, from which the derived words are computed.
    kEmissionRows[kind].updateDerived(shape);
    return true;
}

bool checkEmissionShape(const void* record, std::uint32_t available) {
    // Eight bytes are needed to read the size and kind words at all.
    if (record == nullptr || available < 8) return false;
    const std::uint32_t size = emissionReadWord(record, 0);
    const std::uint32_t kind = emissionReadWord(record, 4);
    // Must come before kind is used as an index on the next line.
    if (kind >= kEmissionShapeKindCount) return false;
    // A record may be longer than its kind needs but not longer than the data. For kind 1 (92
    // bytes), size 96 passes with 100 available and fails with 94; size 88 always fails.
    if (size < kEmissionSizes[kind] || size > available) return false;
    if (kind == EMISSION_TEXTURE_POINT) {
        // The texture pointers are set only by their binding, never read from the file.
        static const std::uint8_t kZero[16] = {};
        // The 16 bytes from offset 80 cover both slots, and the size check above guarantees that
        // they are present.
        if (std::memcmp(static_cast<const std::uint8_t*>(record) + kEmissionTextureOffsets[0],
                        kZero, sizeof kZero) != 0) {
            return false;
        }
    }
    return true;
}

}  // namespace mgfx
