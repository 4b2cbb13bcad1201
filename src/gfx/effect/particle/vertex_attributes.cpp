// The vertex attribute table: per render type, the five operations that fill a quad's or a
// vertex's colour words, extra value and packed vectors; the technique of each render type; and
// the camera packs a frame's operations read.
#include "gfx/effect/particle/vertex_attributes_detail.h"

namespace mgfx {

namespace {
// Rows 9 to 16: the colour, a grey of alphaS and the raw W on sprites only.
constexpr S_VERTEX_ATTRIBUTE_ROW kGreyAttributeRow = {vattr::grey, vattr::none, vattr::none,
                                                      vattr::none, vattr::none};
}  // namespace

// Columns: sprite, rotated sprite, own-frame quad, directed vertex, strip vertex.
// clang-format off
const S_VERTEX_ATTRIBUTE_ROW kVertexAttributeRows[kRenderTypeCount] = {
    /*  0 */ {vattr::plain, vattr::plain, vattr::plain, vattr::point, vattr::strip},
    /*  1 */ {vattr::plain, vattr::plain, vattr::plain, vattr::point, vattr::strip},
    /*  2 */ {vattr::view, vattr::view, vattr::facing, vattr::pointFacing, vattr::strip},
    /*  3 */ {vattr::plain, vattr::plain, vattr::edgeAlpha, vattr::pointEdgeAlpha, vattr::strip},
    /*  4 */ {vattr::plain, vattr::plain, vattr::plain, vattr::point, vattr::strip},
    /*  5 */ {vattr::view, vattr::view, vattr::facing, vattr::pointFacing, vattr::strip},
    /*  6 */ {vattr::plain, vattr::plain, vattr::plain, vattr::point, vattr::strip},
    /*  7 */ {vattr::plain, vattr::plain, vattr::plain, vattr::point, vattr::strip},
    /*  8 */ {vattr::plain, vattr::plain, vattr::plain, vattr::point, vattr::strip},
    /*  9 */ kGreyAttributeRow,
    /* 10 */ kGreyAttributeRow,
    /* 11 */ kGreyAttributeRow,
    /* 12 */ kGreyAttributeRow,
    /* 13 */ kGreyAttributeRow,
    /* 14 */ kGreyAttributeRow,
    /* 15 */ kGreyAttributeRow,
    /* 16 */ kGreyAttributeRow,
    /* 17 */ {vattr::corner, vattr::rotCorner, vattr::bent, vattr::pointFacing, vattr::strip},
    /* 18 */ {vattr::corner, vattr::rotCorner, vattr::bent, vattr::pointFacing, vattr::strip},
    /* 19 */ {vattr::size, vattr::size, vattr::none, vattr::none, vattr::none},
    /* 20 */ {vattr::sizeCorner, vattr::rotCornerSize, vattr::none, vattr::none, vattr::none},
    /* 21 */ {vattr::sizeCorner, vattr::rotCornerSize, vattr::none, vattr::none, vattr::none},
    /* 22 */ {vattr::size, vattr::size, vattr::none, vattr::none, vattr::none},
    /* 23 */ {vattr::frame, vattr::rotFrame, vattr::quadFrame, vattr::none, vattr::stripFrame},
    /* 24 */ {vattr::frameT, vattr::rotFrameT, vattr::quadFrameT, vattr::none, vattr::stripFrameT},
    /* 25 */ {vattr::frameB, vattr::rotFrameB, vattr::quadFrameB, vattr::none, vattr::none},
    /* 26 */ {vattr::none, vattr::none, vattr::facingW, vattr::none, vattr::none},
    /* 27 */ {vattr::none, vattr::none, vattr::facingW, vattr::none, vattr::none},
    /* 28 */ {vattr::none, vattr::none, vattr::facingW, vattr::none, vattr::none},
    /* 29 */ {vattr::none, vattr::none, vattr::facingW, vattr::none, vattr::none},
    /* 30 */ {vattr::none, vattr::none, vattr::facingW, vattr::none, vattr::none},
    /* 31 */ {vattr::none, vattr::none, vattr::facingW, vattr::none, vattr::none},
    /* 32 */ {vattr::none, vattr::none, vattr::bentW, vattr::none, vattr::none},
    /* 33 */ {vattr::none, vattr::none, vattr::bentW, vattr::none, vattr::none},
    /* 34 */ {vattr::size, vattr::size, vattr::none, vattr::none, vattr::none},
    /* 35 */ {vattr::none, vattr::none, vattr::facingW, vattr::none, vattr::none},
    /* 36 */ {vattr::reflect, vattr::rotReflect, vattr::twoSided, vattr::none, vattr::none},
    /* 37 */ {vattr::reflect, vattr::rotReflect, vattr::twoSided, vattr::none, vattr::none},
    /* 38 */ {vattr::reflectC, vattr::rotReflectC, vattr::none, vattr::none, vattr::none},
    /* 39 */ {vattr::reflectC, vattr::rotReflectC, vattr::none, vattr::none, vattr::none},
    /* 40 */ {vattr::none, vattr::none, vattr::twoSidedFacing, vattr::none, vattr::none},
    /* 41 */ {vattr::none, vattr::none, vattr::twoSidedFacing, vattr::none, vattr::none},
    /* 42 */ {vattr::viewRight, vattr::rotViewRight, vattr::facingNormal, vattr::none, vattr::none},
    /* 43 */ {vattr::viewRight, vattr::rotViewRight, vattr::facingNormal, vattr::none, vattr::none},
    /* 44 */ {vattr::viewRightC, vattr::rotViewRightC, vattr::none, vattr::none, vattr::none},
    /* 45 */ {vattr::viewRightC, vattr::rotViewRightC, vattr::none, vattr::none, vattr::none},
    /* 46 */ {vattr::none, vattr::none, vattr::facingNormalW, vattr::none, vattr::none},
    /* 47 */ {vattr::none, vattr::none, vattr::facingNormalW, vattr::none, vattr::none},
    /* 48 */ {vattr::frameT, vattr::rotFrameT, vattr::quadFrameT, vattr::none, vattr::stripFrameT},
    /* 49 */ {vattr::frameT, vattr::rotFrameT, vattr::quadFrameT, vattr::none, vattr::stripFrameT},
    /* 50 */ {vattr::frameSize, vattr::rotFrameSize, vattr::none, vattr::none, vattr::none},
    /* 51 */ {vattr::frameTC, vattr::rotFrameTC, vattr::none, vattr::none, vattr::none},
    /* 52 */ {vattr::frameTC, vattr::rotFrameTC, vattr::none, vattr::none, vattr::none},
    /* 53 */ {vattr::none, vattr::none, vattr::quadFrameN, vattr::none, vattr::none},
    /* 54 */ {vattr::none, vattr::none, vattr::quadFrameView, vattr::none, vattr::none},
    /* 55 */ {vattr::none, vattr::none, vattr::quadFrameView, vattr::none, vattr::none},
    /* 56 */ {vattr::frameTC, vattr::rotFrameTC, vattr::none, vattr::none, vattr::none},
    /* 57 */ {vattr::none, vattr::none, vattr::quadFrameView, vattr::none, vattr::none},
};
// clang-format on

const std::uint32_t kRenderTypeTechniques[kRenderTypeCount] = {
    0,  2,  4,  0,  3,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 4,  5,  17,
    19, 20, 21, 29, 30, 33, 22, 24, 25, 26, 27, 28, 24, 25, 18, 23, 43, 44, 45, 46,
    47, 48, 49, 50, 51, 52, 53, 54, 31, 34, 35, 36, 37, 38, 39, 40, 41, 42,
};

// Low bytes 58 to 72 have no technique; from 73 on the technique is the byte minus 73.
std::int32_t techniqueOfRenderType(std::uint32_t renderType) {
    // Bits above the low byte do not affect the result: 0x117 has the low byte 0x17, which is 23,
    // and so gives technique 29 just as 23 does.
    const std::uint32_t c = renderType & 0xFFu;
    // The range test has to come before the lookup, because the table ends at kRenderTypeCount
    // entries. The technique is the low half of an entry; the mask drops anything kept in the
    // upper 16 bits.
    if (c < kRenderTypeCount) return static_cast<std::int32_t>(kRenderTypeTechniques[c] & 0xFFFFu);
    // Bytes 73 to 255 map straight onto techniques 0 to 182, so 92 gives 19. The subtraction
    // cannot go below zero here because of the test before it.
    if (c >= 73) return static_cast<std::int32_t>(c - 73);
    // What is left is the gap between the table and byte 73. The result is then no index, so a
    // caller has to compare it with kNoTechnique before using it.
    return kNoTechnique;
}

// Reads world as sixteen floats, four rows of four: right, up, forward and position, with the
// fourth entry of each row kept as it is. viewDir is stored as given and is neither derived from
// the rows nor checked against them. The context is ready for the vertex operations on return,
// because the packs are refreshed as well.
void setRenderContextCamera(S_EFFECT_RENDER_CONTEXT& context, const float* world,
                            const Vector4& viewDir) {
    context.viewDir = viewDir;
    context.cameraRight = {world[0], world[1], world[2], world[3]};
    context.cameraUp = {world[4], world[5], world[6], world[7]};
    context.cameraForward = {world[8], world[9], world[10], world[11]};
    context.cameraPos = {world[12], world[13], world[14], world[15]};
    // This has to come after the rows are stored, as the packs are computed from them; called
    // earlier it would encode the previous camera.
    prepareCameraAttributes(context);
}

// Computes the packed vectors from the right, up and forward rows alone; the position and viewDir
// play no part. Code that changes one of those three rows directly must call this again, or the
// packs keep describing the old axes. The rows are expected to be unit length and perpendicular,
// since nothing here normalises them.
void prepareCameraAttributes(S_EFFECT_RENDER_CONTEXT& context) {
    const Vector4& r = context.cameraRight;
    const Vector4& u = context.cameraUp;
    const Vector4& v = context.cameraForward;
    S_EFFECT_CAMERA_ATTRIBUTES& a = context.attributes;
    a.packV = vattr::pack(v.x, v.y, v.z);
    a.packR = vattr::pack(r.x, r.y, r.z);
    a.packR2 = a.packR;
    // The axis is negated before packing rather than by inverting the packed bytes: a component of
    // 0 packs to 127 either way, whereas inverting 127 would give 128.
    a.packNegU = vattr::pack(-u.x, -u.y, -u.z);
    for (int i = 0; i < 4; ++i) {
        const float x = vattr::kCornerX[i];
        const float y = vattr::kCornerY[i];
        // Corner i's normal leans outwards along the right and up axes and is bent along the
        // forward row by kBend. For an identity camera, corner 0 is (-0.707, 0.707, 0.6) and packs
        // to 0x25D9CC. The sum is not normalised: its length is the root of 0.5 + 0.5 + 0.36,
        // about 1.17, so a component can exceed 1, and the clamp in pack keeps it inside its byte.
        const float nx = x * r.x + y * u.x + vattr::kBend * v.x;
        const float ny = x * r.y + y * u.y + vattr::kBend * v.y;
        const float nz = x * r.z + y * u.z + vattr::kBend * v.z;
        // Mirrors the normal in the plane perpendicular to v by n - 2(n . v)v, which holds for a
        // unit v only. With perpendicular axes n . v is 0.6, so twice is 1.2 and the part along v
        // goes from 0.6 to -0.6, while the parts along r and u stay as they are.
        const float twice = 2.0f * (nx * v.x + ny * v.y + nz * v.z);
        a.cornerNormal[i] = vattr::pack(nx, ny, nz);
        a.cornerReflection[i] = vattr::pack(nx - twice * v.x, ny - twice * v.y, nz - twice * v.z);
    }
}

// Blends two packed colours byte by byte, from a at t = 0 to b at t = 1. t is not limited to that
// range: beyond it the blend extrapolates and each byte saturates at 0 or 255. Fractions are cut
// off, not rounded, so halfway between 0 and 255 is 127.
std::uint32_t lerpColour(std::uint32_t a, std::uint32_t b, float t) {
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const float from = static_cast<float>((a >> shift) & 0xFFu);
        const float to = static_cast<float>((b >> shift) & 0xFFu);
        // Clamping before the shift keeps a byte from spilling into its neighbour: 0 and 0x80 at t
        // = 2 give 256, which would otherwise carry into the next byte.
        out |= vattr::clampByte(from * (1.0f - t) + to * t) << shift;
    }
    return out;
}

}  // namespace mgfx
