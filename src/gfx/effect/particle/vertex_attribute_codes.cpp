// The vertex attribute operations: colour words, extra values, packed camera and quad vectors
// and texture parameters written into the vertices of one sprite, quad or strip vertex.
#include <cmath>
#include <cstring>

#include "gfx/effect/particle/vertex_attributes_detail.h"

namespace mgfx::vattr {
namespace {

// Fourth component w is carried for the quad codes: normalised and quadCorner keep it and packBent
// folds it into an alpha byte. The camera-derived vectors set it to 0, and pack never receives it.
struct Vec {
    float x, y, z, w;
};

// ---- Draw header fields ----------------------------------------------------------------------

std::uint32_t colourOf(const std::uint8_t* header) { return drawRecordU32(header, DRAW_COLOUR); }
// Reads one byte, three past the start of the colour field, and ends up as the alpha of C0 in the
// frame pair, reflection and two-sided codes.
std::uint32_t alphaD(const std::uint8_t* header) { return header[DRAW_COLOUR + 3]; }
// Serves two roles: the C1 alpha in grey, and the whole-number offset added to u in frameB,
// rotFrameB and quadFrameB.
std::uint32_t byteB(const std::uint8_t* header) { return header[DRAW_BYTE_B]; }
// One bit of the 16-bit flags field stands for an extra 128 in the alphas built from DRAW_BYTE_A.
bool alphaTopBit(const std::uint8_t* header) {
    return (drawRecordU16(header, DRAW_FLAGS) & DRAW_FLAG_ALPHA_TOP) != 0;
}
// Adds the flag's 128 to the whole byte and wraps at 256: a byte of 200 gives 200 without the flag
// and 328 & 255 = 72 with it. The mask matters to grey, which multiplies the result by 0x010101
// and would spill a ninth bit into the neighbouring channel.
std::uint32_t alphaS(const std::uint8_t* header) {
    return (header[DRAW_BYTE_A] + (alphaTopBit(header) ? 128u : 0u)) & 0xFFu;
}
// Shifts the byte down to seven bits and puts the flag in the freed top bit, so nothing can
// overflow: 200 gives 100 without the flag and 228 with it, and the largest result is 127 + 128 =
// 255. The lowest bit of the byte is lost.
std::uint32_t alphaH(const std::uint8_t* header) {
    return (header[DRAW_BYTE_A] >> 1) + (alphaTopBit(header) ? 128u : 0u);
}
// The full alpha for render types 49, 56 and 57, the halved one for the others.
std::uint32_t alphaT(const std::uint8_t* header) {
    // The type is the low byte of the 16-bit material field, so 0x0131 counts as type 49 just as
    // 0x0031 does.
    const std::uint32_t type = drawRecordU16(header, DRAW_MATERIAL) & 0xFFu;
    return type == 49 || type == 56 || type == 57 ? alphaS(header) : alphaH(header);
}
// Turns the low 24 bits of the colour into a float by value. A float holds every integer up to
// 2^24 exactly, so no colour bit is lost on the way into extra.
float rgb24f(const std::uint8_t* header) {
    return static_cast<float>(colourOf(header) & 0xFFFFFFu);
}
float halfSize(const std::uint8_t* header) { return drawRecordFloat(header, DRAW_WIDTH) * 0.5f; }
// Rounded up to a whole number because halfU adds it to u, where a fractional part would mix with
// the halved coordinate. A width of 5 gives 2.5 and then 3.
float ceilHalfSize(const std::uint8_t* header) { return std::ceil(halfSize(header)); }
// Reads DRAW_DEPTH as a float and rounds it up for use as halfU's offset, whereas rawW takes the
// same four bytes as an uninterpreted word for setExtraBits.
float ceilW(const std::uint8_t* header) { return std::ceil(drawRecordFloat(header, DRAW_DEPTH)); }
std::uint32_t rawW(const std::uint8_t* header) { return drawRecordU32(header, DRAW_DEPTH); }

// ---- Writers ---------------------------------------------------------------------------------

std::uint32_t withAlpha(std::uint32_t rgb, std::uint32_t alpha) { return (alpha << 24) | rgb; }
// Drops w, so a caller that needs it has to handle it separately, as packBent does.
std::uint32_t packVec(const Vec& v) { return pack(v.x, v.y, v.z); }

// Writes four consecutive vertices, as do the other array helpers here, so the pointer must refer
// to a whole sprite or quad. The single-vertex codes near the end assign their fields directly
// instead.
void setColours(S_EFFECT_VERTEX* vertices, std::uint32_t c0, std::uint32_t c1) {
    for (int i = 0; i < 4; ++i) {
        vertices[i].c0 = c0;
        vertices[i].c1 = c1;
    }
}
void setExtra(S_EFFECT_VERTEX* vertices, float x) {
    for (int i = 0; i < 4; ++i) vertices[i].extra = x;
}
// X as the header's raw 32 bits.
void setExtraBits(S_EFFECT_VERTEX* vertices, std::uint32_t bits) {
    // Copies the bit pattern without numeric conversion; assigning the integer to extra would
    // store its value as a float and change the bits.
    for (int i = 0; i < 4; ++i) std::memcpy(&vertices[i].extra, &bits, sizeof bits);
}
// u = u x 0.5 + k: the shader reads u back as twice the fraction and k as the integer part.
void halfU(S_EFFECT_VERTEX* vertices, float k) {
    // Works in place on the u already in the vertex, so it must run after u is set and just once
    // per vertex. With k = 3, u = 0 becomes 3.0 and u = 1 becomes 3.5; halving keeps a u of 1 from
    // reaching the next integer.
    for (int i = 0; i < 4; ++i) vertices[i].u = vertices[i].u * 0.5f + k;
}

// C0 = first with alpha D, C1 = second with alpha 'alpha', on all four vertices.
void setFramePair(S_EFFECT_VERTEX* vertices, const std::uint8_t* header, std::uint32_t first,
                  std::uint32_t second, std::uint32_t alpha) {
    // Neither word carries the draw colour's red, green and blue, since both hold packed vectors.
    // Codes that still need that colour store rgb24f in extra beside this call. withAlpha merges
    // by OR, so both vectors must arrive with a clear top byte.
    setColours(vertices, withAlpha(first, alphaD(header)), withAlpha(second, alpha));
}

// ---- Rotated camera axes ---------------------------------------------------------------------

struct RotatedAxes {
    Vec right, up;  // R' = cos R + sin U, U' = cos U - sin R
};

// Takes the sine and cosine of one angle, so perpendicular unit camera axes stay perpendicular and
// unit length. Sine 0 with cosine 1 returns R and U unchanged; sine 1 with cosine 0 gives R' = U
// and U' = -R.
RotatedAxes rotateAxes(const S_EFFECT_RENDER_CONTEXT& context, float sine, float cosine) {
    const Vector4& r = context.cameraRight;
    const Vector4& u = context.cameraUp;
    return {{cosine * r.x + sine * u.x, cosine * r.y + sine * u.y, cosine * r.z + sine * u.z, 0},
            {cosine * u.x - sine * r.x, cosine * u.y - sine * r.y, cosine * u.z - sine * r.z, 0}};
}

// Corner i's normal x_i R' + y_i U' + 0.6 V.
Vec rotatedCornerNormal(const S_EFFECT_RENDER_CONTEXT& context, const RotatedAxes& axes, int i) {
    // The corner tables stay unrotated because the rotation is already in the axes. The sum is not
    // rescaled to unit length before it is returned.
    const float x = kCornerX[i];
    const float y = kCornerY[i];
    const Vector4& v = context.cameraForward;
    return {x * axes.right.x + y * axes.up.x + kBend * v.x,
            x * axes.right.y + y * axes.up.y + kBend * v.y,
            x * axes.right.z + y * axes.up.z + kBend * v.z, 0};
}

// n - 2 (n . V) V.
Vec reflectInView(const S_EFFECT_RENDER_CONTEXT& context, const Vec& n) {
    // Flips the part of n along V and keeps the rest, which is a true mirror image as long as V
    // has unit length. With V = (0, 0, 1), n = (0.7, 0, 0.6) has twice = 1.2 and becomes (0.7, 0,
    // -0.6).
    const Vector4& v = context.cameraForward;
    const float twice = 2.0f * (n.x * v.x + n.y * v.y + n.z * v.z);
    return {n.x - twice * v.x, n.y - twice * v.y, n.z - twice * v.z, 0};
}

std::uint32_t packRotatedRight(const RotatedAxes& axes) { return packVec(axes.right); }
// Negates the components before packing, giving the rotated counterpart of the packNegU word that
// the unrotated frame codes take from the context.
std::uint32_t packRotatedNegUp(const RotatedAxes& axes) {
    return pack(-axes.up.x, -axes.up.y, -axes.up.z);
}

// ---- A quad's own frame ----------------------------------------------------------------------

struct QuadAxes {
    Vec nx, ny, nz;  // the axis rows scaled to unit length over x, y and z (w scaled alike)
    float s;         // +1 when the eye is on the normal's side (or in the plane), else -1
};

// Reads four floats, so the argument needs a fourth element even when it is a plain direction.
// Only x, y and z decide the length, and w is divided by it too: (3, 0, 4, 10) has length 5 and
// becomes (0.6, 0, 0.8, 2).
Vec normalised(const float* row) {
    const float length = std::sqrt(row[0] * row[0] + row[1] * row[1] + row[2] * row[2]);
    // Written as a negated comparison so that a NaN length also ends here, along with a zero row.
    // Both return a zero vector instead of dividing.
    if (!(length > 0.0f)) return {0, 0, 0, 0};
    return {row[0] / length, row[1] / length, row[2] / length, row[3] / length};
}

// Expects rows of four floats: the three axes at offsets 0, 4 and 8 and the position at 12, of
// which three components are read. The eye test uses the unscaled Z row, since scaling by a
// positive length cannot change the sign.
QuadAxes quadAxes(const S_EFFECT_RENDER_CONTEXT& context, const float* frame) {
    const Vector4& eye = context.cameraPos;
    const float* z = frame + 8;
    const float* position = frame + 12;
    const float side =
        (eye.x - position[0]) * z[0] + (eye.y - position[1]) * z[1] + (eye.z - position[2]) * z[2];
    // An eye exactly in the plane counts as the front, so s is never 0 and a normal multiplied by
    // it does not vanish.
    return {normalised(frame), normalised(frame + 4), normalised(z), side >= 0.0f ? 1.0f : -1.0f};
}

// The unrotated corner vectors 0.70710677 (+-nX +- nY), signs as the sprite corners.
constexpr float kSignX[4] = {-1.0f, -1.0f, 1.0f, 1.0f};
// Read together with kSignX, the corners run (-,+), (-,-), (+,+), (+,-). Index i must match the
// vertex order, because bentBody and twoSidedBody write corner i to vertex i.
constexpr float kSignY[4] = {1.0f, -1.0f, 1.0f, -1.0f};

// Combines w like the other components, because packBent later adds it to the alpha. With nX = (1,
// 0, 0) and nY = (0, 1, 0), corner 0 comes out as about (-0.707, 0.707, 0).
Vec quadCorner(const QuadAxes& axes, int i) {
    const float sx = kSignX[i];
    const float sy = kSignY[i];
    return {
        kCorner * (sx * axes.nx.x + sy * axes.ny.x), kCorner * (sx * axes.nx.y + sy * axes.ny.y),
        kCorner * (sx * axes.nx.z + sy * axes.ny.z), kCorner * (sx * axes.nx.w + sy * axes.ny.w)};
}

// pack(c + f nZ) with alpha trunc((c.w + f nZ.w) x 127.5 + alpha), every byte clamped.
std::uint32_t packBent(const Vec& c, const Vec& nz, float f, std::uint32_t alpha) {
    // The w part shifts the given alpha: a combined w of 0.2 with alpha 100 gives 25.5 + 100 =
    // 125.5, stored as 125. When both w values are 0 the alpha passes through unchanged.
    return withAlpha(pack(c.x + f * nz.x, c.y + f * nz.y, c.z + f * nz.z),
                     clampByte((c.w + f * nz.w) * 127.5f + static_cast<float>(alpha)));
}

// The quad codes pass s as +1 or -1, which turns an axis to the eye's side before packing without
// changing its length.
std::uint32_t packScaled(const Vec& v, float s) { return pack(s * v.x, s * v.y, s * v.z); }
std::uint32_t packNeg(const Vec& v) { return pack(-v.x, -v.y, -v.z); }

// The alpha a of a view seen at k = |cos| of its angle: 255 when a >= 255 k, else a / k.
std::uint32_t edgeFadedAlpha(std::uint32_t a, float k) {
    // A surface seen at a grazing angle becomes more opaque. With k = 0.5 the limit is 127.5, so
    // an alpha of 100 becomes 200 and one of 128 becomes 255. The comparison must come before the
    // division: at k = 0 the limit is 0, every alpha meets it, and no division by zero takes
    // place.
    const float alpha = static_cast<float>(a);
    if (alpha >= 255.0f * k) return 255;
    return clampByte(alpha / k);
}

// Clears the old alpha first because withAlpha merely ORs the new one in: 0x80112233 with alpha
// 0x40 gives 0x40112233, where a bare OR would leave 0xC0 on top.
std::uint32_t replaceAlpha(std::uint32_t colour, std::uint32_t alpha) {
    return withAlpha(colour & 0xFFFFFFu, alpha);
}

// ---- Shared bodies of the sprite and rotated-sprite codes -------------------------------------

void frameBody(S_EFFECT_VERTEX* v, const std::uint8_t* h, std::uint32_t right,
               std::uint32_t negUp) {
    // The frame bodies take their two axes already packed, so the sprite codes can pass the
    // context's words and the rotated codes freshly rotated ones. This one leaves extra and u
    // alone and drops the draw colour's red, green and blue.
    setFramePair(v, h, right, negUp, alphaH(h));
}
void frameTBody(S_EFFECT_VERTEX* v, const std::uint8_t* h, std::uint32_t right,
                std::uint32_t negUp) {
    setExtra(v, rgb24f(h));
    setFramePair(v, h, right, negUp, alphaT(h));
}
void frameBBody(S_EFFECT_VERTEX* v, const std::uint8_t* h, std::uint32_t right,
                std::uint32_t negUp) {
    // Here the colour goes to extra and byte B to u, so all three header values reach the shader
    // beside the two packed axes.
    setExtra(v, rgb24f(h));
    setFramePair(v, h, right, negUp, alphaH(h));
    halfU(v, static_cast<float>(byteB(h)));
}
void frameSizeBody(S_EFFECT_VERTEX* v, const std::uint8_t* h, std::uint32_t right,
                   std::uint32_t negUp) {
    // Extra holds the half size here, which leaves no place for the colour's red, green and blue.
    setExtra(v, halfSize(h));
    setFramePair(v, h, right, negUp, alphaH(h));
}
void frameTCBody(S_EFFECT_VERTEX* v, const std::uint8_t* h, std::uint32_t right,
                 std::uint32_t negUp) {
    // frameTBody does not touch u, so the halfU that follows is the single one applied.
    frameTBody(v, h, right, negUp);
    halfU(v, ceilHalfSize(h));
}
void viewRightBody(const S_EFFECT_RENDER_CONTEXT& c, S_EFFECT_VERTEX* v, const std::uint8_t* h,
                   std::uint32_t right) {
    setExtra(v, rgb24f(h));
    // C0 holds the packed view vector and C1 the right axis, so the up axis is not passed on. The
    // second alpha is the wrapped one, not the halved one of the frame bodies.
    setFramePair(v, h, c.attributes.packV, right, alphaS(h));
}

void rotatedCorners(const S_EFFECT_RENDER_CONTEXT& c, S_EFFECT_VERTEX* v, const std::uint8_t* h,
                    float sine, float cosine) {
    // The axes are the same for the whole sprite, so they are computed once; only the corner signs
    // differ inside the loop. Extra is left untouched, which lets rotCornerSize set it beforehand.
    const RotatedAxes axes = rotateAxes(c, sine, cosine);
    const std::uint32_t colour = colourOf(h);
    const std::uint32_t alpha = alphaS(h);
    for (int i = 0; i < 4; ++i) {
        v[i].c0 = colour;
        v[i].c1 = withAlpha(packVec(rotatedCornerNormal(c, axes, i)), alpha);
    }
}

void rotatedReflections(const S_EFFECT_RENDER_CONTEXT& c, S_EFFECT_VERTEX* v, const std::uint8_t* h,
                        float sine, float cosine) {
    const RotatedAxes axes = rotateAxes(c, sine, cosine);
    setExtra(v, rgb24f(h));
    for (int i = 0; i < 4; ++i) {
        // The unpacked normal is kept so that the reflection is computed from full precision
        // floats and not from the packed bytes.
        const Vec n = rotatedCornerNormal(c, axes, i);
        v[i].c0 = withAlpha(packVec(n), alphaD(h));
        v[i].c1 = withAlpha(packVec(reflectInView(c, n)), alphaS(h));
    }
}

// ---- Shared bodies of the quad codes ---------------------------------------------------------

void facingBody(const QuadAxes& q, S_EFFECT_VERTEX* v, const std::uint8_t* h) {
    // Multiplying by s makes the normal point to the eye's side, so a quad seen from behind is
    // given the reversed normal.
    setColours(v, colourOf(h), withAlpha(packScaled(q.nz, q.s), alphaS(h)));
}
void bentBody(const QuadAxes& q, S_EFFECT_VERTEX* v, const std::uint8_t* h) {
    const std::uint32_t colour = colourOf(h);
    // The sign bends the corner vectors towards the side the eye is on: with s = -1 the term added
    // to each corner is -kBend times nZ.
    const float f = kBend * q.s;
    for (int i = 0; i < 4; ++i) {
        v[i].c0 = colour;
        v[i].c1 = packBent(quadCorner(q, i), q.nz, f, alphaS(h));
    }
}
void quadFramePair(const QuadAxes& q, S_EFFECT_VERTEX* v, const std::uint8_t* h,
                   std::uint32_t alpha) {
    // Uses the quad's own X and negated Y axes where the sprite codes use camera right and negated
    // up. Neither is multiplied by s, so the pair stays the same from both sides.
    setFramePair(v, h, packVec(q.nx), packNeg(q.ny), alpha);
}
// C0 bent towards f nZ with alpha D, C1 bent away with alpha alphaS.
void twoSidedBody(const QuadAxes& q, S_EFFECT_VERTEX* v, const std::uint8_t* h, float f) {
    // Since C0 and C1 are both taken by vectors, the draw colour travels in extra.
    setExtra(v, rgb24f(h));
    for (int i = 0; i < 4; ++i) {
        // Both words start from the same corner vector and differ in the sign of the nZ term, so
        // swapping the sign of f swaps the two directions.
        const Vec c = quadCorner(q, i);
        v[i].c0 = packBent(c, q.nz, f, alphaD(h));
        v[i].c1 = packBent(c, q.nz, -f, alphaS(h));
    }
}
void facingNormalBody(const QuadAxes& q, S_EFFECT_VERTEX* v, const std::uint8_t* h) {
    setExtra(v, rgb24f(h));
    // Normal and X axis change sign together, which leaves their cross product unchanged: a quad
    // seen from behind gets a frame turned half way round Y, not a mirrored one.
    setFramePair(v, h, packScaled(q.nz, q.s), packScaled(q.nx, q.s), alphaS(h));
}

// The stripFrame colour: the colour's alpha over packR's red, green and blue.
std::uint32_t stripFrameColour(const S_EFFECT_RENDER_CONTEXT& c, std::uint32_t colour) {
    // Red, green and blue of the given colour are discarded here; stripFrameT saves them in extra.
    return (colour & 0xFF000000u) | (c.attributes.packR & 0xFFFFFFu);
}

}  // namespace

// ---- none ------------------------------------------------------------------------------------

void none(const S_EFFECT_RENDER_CONTEXT&, S_EFFECT_VERTEX*, const std::uint8_t*) {}
// One empty overload exists for each parameter list used by the sprite, rotated, quad, point and
// strip codes. They leave the vertices exactly as they were.
void none(const S_EFFECT_RENDER_CONTEXT&, S_EFFECT_VERTEX*, const std::uint8_t*, float, float) {}
void none(const S_EFFECT_RENDER_CONTEXT&, S_EFFECT_VERTEX*, const std::uint8_t*, const float*) {}
void none(const S_EFFECT_RENDER_CONTEXT&, S_EFFECT_VERTEX*, std::uint32_t, const float*) {}
void none(const S_EFFECT_RENDER_CONTEXT&, S_EFFECT_VERTEX*, std::uint32_t, const std::uint8_t*) {}

// ---- Camera-facing sprites -------------------------------------------------------------------

void plain(const S_EFFECT_RENDER_CONTEXT&, S_EFFECT_VERTEX* v, const std::uint8_t* h) {
    // C1 carries nothing but alpha; its red, green and blue are zero.
    setColours(v, colourOf(h), withAlpha(0, alphaS(h)));
}
void view(const S_EFFECT_RENDER_CONTEXT& c, S_EFFECT_VERTEX* v, const std::uint8_t* h) {
    setColours(v, colourOf(h), withAlpha(c.attributes.packV, alphaS(h)));
}
void grey(const S_EFFECT_RENDER_CONTEXT&, S_EFFECT_VERTEX* v, const std::uint8_t* h) {
    setExtraBits(v, rawW(h));
    // The multiplication copies the alpha into three bytes: 0x48 becomes 0x484848. That frees the
    // top byte of C1 for byte B.
    setColours(v, colourOf(h), withAlpha(alphaS(h) * 0x010101u, byteB(h)));
}
void corner(const S_EFFECT_RENDER_CONTEXT& c, S_EFFECT_VERTEX* v, const std::uint8_t* h) {
    for (int i = 0; i < 4; ++i) {
        v[i].c0 = colourOf(h);
        // The corner normals come ready packed from the context, so its attributes must be filled
        // in for the current camera before this runs.
        v[i].c1 = withAlpha(c.attributes.cornerNormal[i], alphaS(h));
    }
}
void size(const S_EFFECT_RENDER_CONTEXT& c, S_EFFECT_VERTEX* v, const std::uint8_t* h) {
    // plain and corner do not write extra, so the half size set here survives the call that
    // follows.
    setExtra(v, halfSize(h));
    plain(c, v, h);
}
void sizeCorner(const S_EFFECT_RENDER_CONTEXT& c, S_EFFECT_VERTEX* v, const std::uint8_t* h) {
    setExtra(v, halfSize(h));
    corner(c, v, h);
}
void frame(const S_EFFECT_RENDER_CONTEXT& c, S_EFFECT_VERTEX* v, const std::uint8_t* h) {
    // The context's packed axes are reused for each sprite; the rotated version has to rotate and
    // pack its own.
    frameBody(v, h, c.attributes.packR, c.attributes.packNegU);
}
void frameT(const S_EFFECT_RENDER_CONTEXT& c, S_EFFECT_VERTEX* v, const std::uint8_t* h) {
    frameTBody(v, h, c.attributes.packR, c.attributes.packNegU);
}
void frameB(const S_EFFECT_RENDER_CONTEXT& c, S_EFFECT_VERTEX* v, const std::uint8_t* h) {
    frameBBody(v, h, c.attributes.packR, c.attributes.packNegU);
}
void frameSize(const S_EFFECT_RENDER_CONTEXT& c, S_EFFECT_VERTEX* v, const std::uint8_t* h) {
    frameSizeBody(v, h, c.attributes.packR, c.attributes.packNegU);
}
void frameTC(const S_EFFECT_RENDER_CONTEXT& c, S_EFFECT_VERTEX* v, const std::uint8_t* h) {
    frameTCBody(v, h, c.attributes.packR, c.attributes.packNegU);
}
void reflect(const S_EFFECT_RENDER_CONTEXT& c, S_EFFECT_VERTEX* v, const std::uint8_t* h) {
    setExtra(v, rgb24f(h));
    for (int i = 0; i < 4; ++i) {
        // The draw colour's red, green and blue are in extra, so C0 is free for the normal and
        // keeps just the colour's alpha.
        v[i].c0 = withAlpha(c.attributes.cornerNormal[i], alphaD(h));
        v[i].c1 = withAlpha(c.attributes.cornerReflection[i], alphaS(h));
    }
}
void reflectC(const S_EFFECT_RENDER_CONTEXT& c, S_EFFECT_VERTEX* v, const std::uint8_t* h) {
    reflect(c, v, h);
    // reflect leaves u alone, so this is its one halving and the size shares u with the texture
    // coordinate.
    halfU(v, ceilHalfSize(h));
}
void viewRight(const S_EFFECT_RENDER_CONTEXT& c, S_EFFECT_VERTEX* v, const std::uint8_t* h) {
    viewRightBody(c, v, h, c.attributes.packR);
}
void viewRightC(const S_EFFECT_RENDER_CONTEXT& c, S_EFFECT_VERTEX* v, const std::uint8_t* h) {
    viewRightBody(c, v, h, c.attributes.packR);
    halfU(v, ceilHalfSize(h));
}

// ---- Rotated sprites -------------------------------------------------------------------------

void plain(const S_EFFECT_RENDER_CONTEXT& c, S_EFFECT_VERTEX* v, const std::uint8_t* h, float,
           float) {
    // The angle is unused because these outputs contain no right or up axis. Leaving it out of the
    // call selects the sprite overload, so this does not call itself; view and size below work the
    // same way.
    plain(c, v, h);
}
void view(const S_EFFECT_RENDER_CONTEXT& c, S_EFFECT_VERTEX* v, const std::uint8_t* h, float,
          float) {
    view(c, v, h);
}
void size(const S_EFFECT_RENDER_CONTEXT& c, S_EFFECT_VERTEX* v, const std::uint8_t* h, float,
          float) {
    size(c, v, h);
}
void rotCorner(const S_EFFECT_RENDER_CONTEXT& c, S_EFFECT_VERTEX* v, const std::uint8_t* h,
               float sine, float cosine) {
    rotatedCorners(c, v, h, sine, cosine);
}
void rotCornerSize(const S_EFFECT_RENDER_CONTEXT& c, S_EFFECT_VERTEX* v, const std::uint8_t* h,
                   float sine, float cosine) {
    // Half size goes to extra and rotatedCorners fills both colours, so neither step overwrites
    // the other.
    setExtra(v, halfSize(h));
    rotatedCorners(c, v, h, sine, cosine);
}
void rotFrame(const S_EFFECT_RENDER_CONTEXT& c, S_EFFECT_VERTEX* v, const std::uint8_t* h,
              float sine, float cosine) {
    // The axes are rotated once per sprite and packed into the same two slots that frame fills
    // from the context.
    const RotatedAxes a = rotateAxes(c, sine, cosine);
    frameBody(v, h, packRotatedRight(a), packRotatedNegUp(a));
}
void rotFrameT(const S_EFFECT_RENDER_CONTEXT& c, S_EFFECT_VERTEX* v, const std::uint8_t* h,
               float sine, float cosine) {
    const RotatedAxes a = rotateAxes(c, sine, cosine);
    frameTBody(v, h, packRotatedRight(a), packRotatedNegUp(a));
}
void rotFrameB(const S_EFFECT_RENDER_CONTEXT& c, S_EFFECT_VERTEX* v, const std::uint8_t* h,
               float sine, float cosine) {
    const RotatedAxes a = rotateAxes(c, sine, cosine);
    frameBBody(v, h, packRotatedRight(a), packRotatedNegUp(a));
}
void rotFrameSize(const S_EFFECT_RENDER_CONTEXT& c, S_EFFECT_VERTEX* v, const std::uint8_t* h,
                  float sine, float cosine) {
    const RotatedAxes a = rotateAxes(c, sine, cosine);
    frameSizeBody(v, h, packRotatedRight(a), packRotatedNegUp(a));
}
void rotFrameTC(const S_EFFECT_RENDER_CONTEXT& c, S_EFFECT_VERTEX* v, const std::uint8_t* h,
                float sine, float cosine) {
    const RotatedAxes a = rotateAxes(c, sine, cosine);
    frameTCBody(v, h, packRotatedRight(a), packRotatedNegUp(a));
}
void rotReflect(const S_EFFECT_RENDER_CONTEXT& c, S_EFFECT_VERTEX* v, const std::uint8_t* h,
                float sine, float cosine) {
    rotatedReflections(c, v, h, sine, cosine);
}
void rotReflectC(const S_EFFECT_RENDER_CONTEXT& c, S_EFFECT_VERTEX* v, const std::uint8_t* h,
                 float sine, float cosine) {
    rotatedReflections(c, v, h, sine, cosine);
    // Must follow no other halfU: rotatedReflections leaves u as it was, so the size is added
    // exactly once.
    halfU(v, ceilHalfSize(h));
}
void rotViewRight(const S_EFFECT_RENDER_CONTEXT& c, S_EFFECT_VERTEX* v, const std::uint8_t* h,
                  float sine, float cosine) {
    // Only R' is needed here; the view vector lies on the rotation's axis and is taken from the
    // context unrotated.
    viewRightBody(c, v, h, packRotatedRight(rotateAxes(c, sine, cosine)));
}
void rotViewRightC(const S_EFFECT_RENDER_CONTEXT& c, S_EFFECT_VERTEX* v, const std::uint8_t* h,
                   float sine, float cosine) {
    viewRightBody(c, v, h, packRotatedRight(rotateAxes(c, sine, cosine)));
    halfU(v, ceilHalfSize(h));
}

// ---- Quads in their own frame ----------------------------------------------------------------

void plain(const S_EFFECT_RENDER_CONTEXT& c, S_EFFECT_VERTEX* v, const std::uint8_t* h,
           const float*) {
    plain(c, v, h);
}
void facing(const S_EFFECT_RENDER_CONTEXT& c, S_EFFECT_VERTEX* v, const std::uint8_t* h,
            const float* f) {
    facingBody(quadAxes(c, f), v, h);
}
void edgeAlpha(const S_EFFECT_RENDER_CONTEXT& c, S_EFFECT_VERTEX* v, const std::uint8_t* h,
               const float* f) {
    const QuadAxes q = quadAxes(c, f);
    const Vector4& forward = c.cameraForward;
    // The absolute value treats both faces alike. At 60 degrees between the view direction and the
    // normal k is 0.5, so a colour alpha of 64 is written as 128.
    const float k = std::fabs(forward.x * q.nz.x + forward.y * q.nz.y + forward.z * q.nz.z);
    const std::uint32_t colour = colourOf(h);
    // The fade applies to C0 alone; C1 keeps the header's own alpha.
    setColours(v, replaceAlpha(colour, edgeFadedAlpha(colour >> 24, k)), withAlpha(0, alphaS(h)));
}
void facingW(const S_EFFECT_RENDER_CONTEXT& c, S_EFFECT_VERTEX* v, const std::uint8_t* h,
             const float* f) {
    // Passes the DRAW_DEPTH word through extra bit for bit; facingBody then writes just the two
    // colours.
    setExtraBits(v, rawW(h));
    facingBody(quadAxes(c, f), v, h);
}
void bent(const S_EFFECT_RENDER_CONTEXT& c, S_EFFECT_VERTEX* v, const std::uint8_t* h,
          const float* f) {
    bentBody(quadAxes(c, f), v, h);
}
void bentW(const S_EFFECT_RENDER_CONTEXT& c, S_EFFECT_VERTEX* v, const std::uint8_t* h,
           const float* f) {
    setExtraBits(v, rawW(h));
    bentBody(quadAxes(c, f), v, h);
}
void quadFrame(const S_EFFECT_RENDER_CONTEXT& c, S_EFFECT_VERTEX* v, const std::uint8_t* h,
               const float* f) {
    quadFramePair(quadAxes(c, f), v, h, alphaH(h));
}
void quadFrameT(const S_EFFECT_RENDER_CONTEXT& c, S_EFFECT_VERTEX* v, const std::uint8_t* h,
                const float* f) {
    setExtra(v, rgb24f(h));
    quadFramePair(quadAxes(c, f), v, h, alphaT(h));
}
void quadFrameB(const S_EFFECT_RENDER_CONTEXT& c, S_EFFECT_VERTEX* v, const std::uint8_t* h,
                const float* f) {
    setExtra(v, rgb24f(h));
    quadFramePair(quadAxes(c, f), v, h, alphaH(h));
    halfU(v, static_cast<float>(byteB(h)));
}
void quadFrameN(const S_EFFECT_RENDER_CONTEXT& c, S_EFFECT_VERTEX* v, const std::uint8_t* h,
                const float* f) {
    const QuadAxes q = quadAxes(c, f);
    // Extra receives the packed normal converted by value, unlike setExtraBits, which copies bits.
    // With extra taken by the normal, the draw colour's red, green and blue are not passed on.
    setExtra(v, static_cast<float>(packScaled(q.nz, q.s)));
    quadFramePair(q, v, h, alphaH(h));
    halfU(v, ceilW(h));
}
void quadFrameView(const S_EFFECT_RENDER_CONTEXT& c, S_EFFECT_VERTEX* v, const std::uint8_t* h,
                   const float* f) {
    const QuadAxes q = quadAxes(c, f);
    setExtra(v, rgb24f(h));
    quadFramePair(q, v, h, alphaT(h));
    halfU(v, ceilW(h));
    const Vector4& eye = c.cameraPos;
    for (int i = 0; i < 4; ++i) {
        // Uses the positions stored in the vertices, so they must be written before this runs. The
        // fourth element is there because normalised reads four floats.
        const float toEye[4] = {eye.x - v[i].x, eye.y - v[i].y, eye.z - v[i].z, 0.0f};
        const Vec d = normalised(toEye);
        // Measured from each corner to the eye, so k can differ across the quad. A corner that
        // coincides with the eye gives a zero vector and k = 0.
        const float k = std::fabs(d.x * q.nz.x + d.y * q.nz.y + d.z * q.nz.z);
        // Packs v the way halfU packs u, with the angle as the whole number: k = 0.5 adds 2048, so
        // v = 1 becomes 2048.5. The ceil keeps a fraction of the angle from disturbing the halved
        // coordinate.
        v[i].v = v[i].v * 0.5f + std::ceil(4096.0f * k);
    }
}
void twoSided(const S_EFFECT_RENDER_CONTEXT& c, S_EFFECT_VERTEX* v, const std::uint8_t* h,
              const float* f) {
    // The bend is fixed to the quad's own +nZ side, so C0 and C1 do not depend on where the eye
    // is.
    twoSidedBody(quadAxes(c, f), v, h, kBend);
}
void twoSidedFacing(const S_EFFECT_RENDER_CONTEXT& c, S_EFFECT_VERTEX* v, const std::uint8_t* h,
                    const float* f) {
    const QuadAxes q = quadAxes(c, f);
    // With s in the factor, C0 is the vector bent towards the eye's side and C1 the one bent away,
    // whichever face is seen.
    twoSidedBody(q, v, h, kBend * q.s);
    halfU(v, ceilW(h));
}
void facingNormal(const S_EFFECT_RENDER_CONTEXT& c, S_EFFECT_VERTEX* v, const std::uint8_t* h,
                  const float* f) {
    facingNormalBody(quadAxes(c, f), v, h);
}
void facingNormalW(const S_EFFECT_RENDER_CONTEXT& c, S_EFFECT_VERTEX* v, const std::uint8_t* h,
                   const float* f) {
    facingNormalBody(quadAxes(c, f), v, h);
    halfU(v, ceilW(h));
}

// ---- Single vertices with a direction --------------------------------------------------------

void point(const S_EFFECT_RENDER_CONTEXT&, S_EFFECT_VERTEX* v, std::uint32_t colour, const float*) {
    v->c0 = colour;
    // Alpha 0x10 with zero red, green and blue; no header is passed to the point codes, so the
    // alpha is a constant.
    v->c1 = 0x10000000u;
}
void pointFacing(const S_EFFECT_RENDER_CONTEXT& c, S_EFFECT_VERTEX* v, std::uint32_t colour,
                 const float* d) {
    const Vector4& forward = c.cameraForward;
    // Turns the direction to agree with the camera's forward vector, with a perpendicular one left
    // as it is. The quad codes choose their sign from the eye position instead.
    const float s = d[0] * forward.x + d[1] * forward.y + d[2] * forward.z >= 0.0f ? 1.0f : -1.0f;
    v->c0 = colour;
    v->c1 = withAlpha(pack(s * d[0], s * d[1], s * d[2]), 0x10);
}
void pointEdgeAlpha(const S_EFFECT_RENDER_CONTEXT& c, S_EFFECT_VERTEX* v, std::uint32_t colour,
                    const float* d) {
    const Vector4& forward = c.cameraForward;
    // The direction is used at the length given, so k is the cosine of the angle only for a unit
    // vector; a shorter one lowers k and raises the alpha.
    const float k = std::fabs(d[0] * forward.x + d[1] * forward.y + d[2] * forward.z);
    v->c0 = replaceAlpha(colour, edgeFadedAlpha(colour >> 24, k));
    v->c1 = 0x10000000u;
}

// ---- Single strip and line vertices ----------------------------------------------------------

void strip(const S_EFFECT_RENDER_CONTEXT&, S_EFFECT_VERTEX* v, std::uint32_t colour,
           const std::uint8_t* h) {
    // The colour comes from the caller for this one vertex, while the C1 alpha is still read from
    // the header.
    v->c0 = colour;
    v->c1 = withAlpha(0, alphaS(h));
}
void stripFrame(const S_EFFECT_RENDER_CONTEXT& c, S_EFFECT_VERTEX* v, std::uint32_t colour,
                const std::uint8_t* h) {
    // The vertex colour contributes its alpha alone, joined to the camera's right axis.
    v->c0 = stripFrameColour(c, colour);
    v->c1 = withAlpha(c.attributes.packNegU, alphaH(h));
}
void stripFrameT(const S_EFFECT_RENDER_CONTEXT& c, S_EFFECT_VERTEX* v, std::uint32_t colour,
                 const std::uint8_t* h) {
    // Keeps the part of the colour that C0 is about to lose: 0x80FF0000 puts 16711680 in extra,
    // and its 0x80 becomes the alpha over packR.
    v->extra = static_cast<float>(colour & 0xFFFFFFu);
    v->c0 = stripFrameColour(c, colour);
    v->c1 = withAlpha(c.attributes.packNegU, alphaT(h));
}

}  // namespace mgfx::vattr
