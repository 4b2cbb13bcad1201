// The effect batcher's eighteen geometry builders, indexed by a draw record's kind: sprites,
// rotated sprites, own-frame quads, vertex strips and line lists, callbacks, mesh instances,
// the indirect record and the matrix forms, with the frame cross-fade and the diagonal rule.
//
// Builders never change the record they are given: where a pass draws it changed (a matrix
// applied, a colour scaled, a texture rectangle moved) it draws a copy on the stack.
#include <cmath>
#include <cstddef>
#include <cstring>

#include "gfx/effect/particle/effect_batcher.h"
#include "gfx/model/gfx_math.h"

namespace mgfx {
namespace effect_batcher_builders {
namespace {

using BatchBuilder = bool (*)(CEffectBatcher& batcher, const std::uint8_t* record,
                              const float* matrix);

constexpr float kBasisEpsilon = 1.1920929e-05f;
constexpr float kFrameWrapLimit = 1.0011921f;
constexpr std::uint8_t kColourBlue = DRAW_COLOUR, kColourAlpha = DRAW_COLOUR + 3;

void loadFloats(float* out, const std::uint8_t* record, std::uint32_t at, int count) {
    std::memcpy(out, record + at, sizeof(float) * static_cast<std::size_t>(count));
}

float dot3(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// trunc(clamp(value, 0, 255)); NaN gives 0.
std::uint8_t clampedByte(float value) {
    if (!(value > 0.0f)) return 0;
    if (value >= 255.0f) return 255;
    return static_cast<std::uint8_t>(value);
}

// The float truncated toward zero into an int, clamped to the int range; NaN gives 0.
std::int32_t clampedInt(float value) {
    if (std::isnan(value)) return 0;
    if (value >= 2147483520.0f) return 2147483647;
    if (value <= -2147483648.0f) return -2147483647 - 1;
    return static_cast<std::int32_t>(value);
}

void scaleRecordAlpha(std::uint8_t* record, float weight) {
    record[kColourAlpha] = clampedByte(static_cast<float>(record[kColourAlpha]) * weight);
}

// (x, y, z, 1) x m into out's x, y and z; out's w is left alone. out may be p.
void transformPoint(float* out, const float* p, const float* m) {
    const float x = p[0], y = p[1], z = p[2];
    for (int c = 0; c < 3; ++c) out[c] = x * m[c] + y * m[4 + c] + z * m[8 + c] + m[12 + c];
}

// ---- Bases ------------------------------------------------------------------------------

// v scaled to the length (over x, y and z) that ref has; w 0. v must not be zero.
void scaleToLengthOf(float* v, const float* ref) {
    const float factor = std::sqrt(dot3(ref, ref)) / std::sqrt(dot3(v, v));
    for (int c = 0; c < 3; ++c) v[c] *= factor;
    v[3] = 0.0f;
}

// The drawing frame of an own-frame record from its placement P (rows x axis, y axis, z axis,
// position) and its flags: the placement itself, an axis billboard about P's y axis or P
// turned by the camera. With both billboard bits the axis billboard is drawn.
void drawFrameOf(const S_EFFECT_RENDER_CONTEXT& context, const float* p, std::uint16_t flags,
                 float* f) {
    std::memcpy(f, p, 16 * sizeof(float));
    if (flags & DRAW_FLAG_AXIS_BILLBOARD) {
        const float* axis = p + 4;
        const float* position = p + 12;
        const float toEye[3] = {context.cameraPos.x - position[0],
                                context.cameraPos.y - position[1],
                                context.cameraPos.z - position[2]};
        float x[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        cross3(x, axis, toEye);
        if (dot3(x, x) < kBasisEpsilon) {
            std::memcpy(x, p, sizeof x);
        } else {
            scaleToLengthOf(x, p);
        }
        float z[4] = {0.0f, 0.0f, 0.0f, 0.0f};
        cross3(z, x, axis);
        if (dot3(z, z) > 0.0f) {
            scaleToLengthOf(z, p + 8);
        } else {
            std::memcpy(z, p + 8, sizeof z);
        }
        std::memcpy(f, x, sizeof x);
        std::memcpy(f + 8, z, sizeof z);
    } else if (flags & DRAW_FLAG_CAMERA_BILLBOARD) {
        const float* right = context.cameraRight.data();
        const float* up = context.cameraUp.data();
        const float* forward = context.cameraForward.data();
        for (int row = 0; row < 3; ++row) {
            const float* a = p + 4 * row;
            for (int c = 0; c < 3; ++c)
                f[4 * row + c] = a[0] * right[c] + a[1] * up[c] + a[2] * forward[c];
            f[4 * row + 3] = 0.0f;
        }
        f[15] = 1.0f;
    }
}

// ---- Quads ------------------------------------------------------------------------------

bool usesDiagonalRule(std::uint16_t material) {
    return (material >= 17 && material <= 21 && material != 19) || material == 32 ||
           material == 33 || (material >= 36 && material <= 41);
}

// The four corners c - r + u, c - r - u, c + r + u, c + r - u (four components each) with the
// record's texture rectangle, its colour in C0 and C1 clear.
void quadCorners(S_EFFECT_VERTEX* v, const std::uint8_t* record, const float* c, const float* r,
                 const float* u) {
    float uv[4];
    loadFloats(uv, record, DRAW_UV, 4);
    float p[4][4];
    for (int k = 0; k < 4; ++k) {
        const float left = c[k] - r[k], right = c[k] + r[k];
        p[0][k] = left + u[k];
        p[1][k] = left - u[k];
        p[2][k] = right + u[k];
        p[3][k] = right - u[k];
    }
    const float cornerU[4] = {uv[0], uv[0], uv[2], uv[2]};
    const float cornerV[4] = {uv[1], uv[3], uv[1], uv[3]};
    const std::uint32_t colour = drawRecordU32(record, DRAW_COLOUR);
    for (int i = 0; i < 4; ++i) {
        v[i] = {p[i][0], p[i][1], p[i][2], p[i][3], colour, 0, cornerU[i], cornerV[i]};
    }
}

// Flag bit 3: the colour functions see alpha 255 and the command keeps its inverse.
void applyOpaqueAlpha(CEffectBatcher& batcher, std::uint8_t* record) {
    if (drawRecordU16(record, DRAW_FLAGS) & DRAW_FLAG_OPAQUE_ALPHA) {
        batcher.alphaInvert = static_cast<std::uint8_t>(255 - record[kColourAlpha]);
        record[kColourAlpha] = 255;
    } else {
        batcher.alphaInvert = 0;
    }
}

// The record state and a four-vertex strip; false when either is refused or there is nowhere to
// write.
bool beginQuad(CEffectBatcher& batcher, const std::uint8_t* record) {
    if (!batcher.applyVertexRecordState(record)) return false;
    if (!batcher.allocateRun(4, EFFECT_PRIMITIVE_TRIANGLE_STRIP)) return false;
    return batcher.writeCursor != nullptr;
}

// Writes the corners in the order the diagonal rule gives, then the command.
void finishQuad(CEffectBatcher& batcher, const S_EFFECT_VERTEX* v, std::uint16_t material) {
    static constexpr int kSharedP1P2[4] = {0, 1, 2, 3};
    static constexpr int kSharedP0P3[4] = {1, 0, 3, 2};
    const int* order = kSharedP1P2;
    if (usesDiagonalRule(material)) {
        const float* view = batcher.context.viewDir.data();
        const float d03[3] = {v[3].x - v[0].x, v[3].y - v[0].y, v[3].z - v[0].z};
        const float d12[3] = {v[2].x - v[1].x, v[2].y - v[1].y, v[2].z - v[1].z};
        if (!(std::fabs(dot3(d03, view)) > std::fabs(dot3(d12, view)))) order = kSharedP0P3;
    }
    for (int i = 0; i < 4; ++i) {
        std::memcpy(batcher.writeCursor + i * sizeof(S_EFFECT_VERTEX), &v[order[i]],
                    sizeof(S_EFFECT_VERTEX));
    }
    batcher.commitDraw();
}

bool drawSprite(CEffectBatcher& batcher, const std::uint8_t* source, bool rotated) {
    std::uint8_t record[DRAW_SPRITE_BYTES];
    std::memcpy(record, source, sizeof record);
    if (!beginQuad(batcher, record)) return false;
    applyOpaqueAlpha(batcher, record);
    const S_EFFECT_RENDER_CONTEXT& context = batcher.context;
    float right[4], up[4];
    std::memcpy(right, context.cameraRight.data(), sizeof right);
    std::memcpy(up, context.cameraUp.data(), sizeof up);
    float sine = 0.0f, cosine = 1.0f;
    if (rotated) {
        fastSinCos(drawRecordFloat(record, DRAW_DEPTH), &sine, &cosine);
        for (int k = 0; k < 4; ++k) {
            const float r = right[k], u = up[k];
            right[k] = r * cosine + u * sine;
            up[k] = u * cosine - r * sine;
        }
    }
    const float halfWidth = drawRecordFloat(record, DRAW_WIDTH) * 0.5f;
    const float halfHeight = drawRecordFloat(record, DRAW_HEIGHT) * 0.5f;
    for (int k = 0; k < 4; ++k) {
        right[k] *= halfWidth;
        up[k] *= halfHeight;
    }
    float centre[4];
    loadFloats(centre, record, DRAW_POSITION, 4);
    S_EFFECT_VERTEX v[4];
    quadCorners(v, record, centre, right, up);
    const S_VERTEX_ATTRIBUTE_ROW* row = batcher.colourOps;
    if (rotated) {
        if (row->fillRotatedSprite) row->fillRotatedSprite(context, v, record, sine, cosine);
    } else if (row->fillSprite) {
        row->fillSprite(context, v, record);
    }
    finishQuad(batcher, v, drawRecordU16(record, DRAW_MATERIAL));
    return true;
}

// Every vertex alpha times |n . e|, n the frame's normal and e the direction to the eye; no
// fade where either has no length.
void applyEdgeFade(const S_EFFECT_RENDER_CONTEXT& context, const float* frame, S_EFFECT_VERTEX* v) {
    const float* position = frame + 12;
    const float toEye[3] = {context.cameraPos.x - position[0], context.cameraPos.y - position[1],
                            context.cameraPos.z - position[2]};
    const float eyeLength = std::sqrt(dot3(toEye, toEye));
    const float normalLength = std::sqrt(dot3(frame + 8, frame + 8));
    if (!(eyeLength > 0.0f) || !(normalLength > 0.0f)) return;
    const float e[3] = {toEye[0] / eyeLength, toEye[1] / eyeLength, toEye[2] / eyeLength};
    const float n[3] = {frame[8] / normalLength, frame[9] / normalLength, frame[10] / normalLength};
    const float factor = std::fabs(dot3(n, e));
    for (int i = 0; i < 4; ++i) {
        const std::uint8_t alpha = clampedByte(static_cast<float>(v[i].c0 >> 24) * factor);
        v[i].c0 = (v[i].c0 & 0x00FFFFFFu) | std::uint32_t{alpha} << 24;
    }
}

bool drawQuad(CEffectBatcher& batcher, const std::uint8_t* source) {
    std::uint8_t record[DRAW_QUAD_BYTES];
    std::memcpy(record, source, sizeof record);
    if (!beginQuad(batcher, record)) return false;
    applyOpaqueAlpha(batcher, record);
    const S_EFFECT_RENDER_CONTEXT& context = batcher.context;
    const std::uint16_t flags = drawRecordU16(record, DRAW_FLAGS);
    float placement[16], frame[16];
    loadFloats(placement, record, DRAW_PLACEMENT, 16);
    drawFrameOf(context, placement, flags, frame);
    const float halfWidth = drawRecordFloat(record, DRAW_WIDTH) * 0.5f;
    const float halfHeight = drawRecordFloat(record, DRAW_HEIGHT) * 0.5f;
    float x[4], y[4];
    for (int k = 0; k < 4; ++k) {
        x[k] = frame[k] * halfWidth;
        y[k] = frame[4 + k] * halfHeight;
    }
    S_EFFECT_VERTEX v[4];
    quadCorners(v, record, frame + 12, x, y);
    if (batcher.colourOps->fillQuad) batcher.colourOps->fillQuad(context, v, record, frame);
    if (flags & DRAW_FLAG_EDGE_FADE) applyEdgeFade(context, frame, v);
    finishQuad(batcher, v, drawRecordU16(record, DRAW_MATERIAL));
    return true;
}

// ---- Mesh instances ---------------------------------------------------------------------

bool halvesInstanceByte(std::uint32_t materialLow) {
    return (materialLow >= 146 && materialLow <= 149) || materialLow == 158 ||
           (materialLow >= 161 && materialLow <= 163);
}

std::uint16_t fixedPoint12(float value, bool wrap) {
    const std::int32_t scaled = clampedInt(value * 4096.0f);
    return static_cast<std::uint16_t>(wrap ? scaled & 0xFFF : scaled);
}

// A material whose low byte less 73 is not an instanced blend index (above 54) has no instanced
// technique: it is not drawn (its command would pass for a vertex run).
bool drawMesh(CEffectBatcher& batcher, const std::uint8_t* source) {
    std::uint8_t record[DRAW_QUAD_BYTES];
    std::memcpy(record, source, sizeof record);
    const std::uint16_t material = drawRecordU16(record, DRAW_MATERIAL);
    if ((material & 0xFFu) < 73 || !isInstancedBlendIndex((material & 0xFFu) - 73u)) return false;
    if (!batcher.allocateRun(2, EFFECT_PRIMITIVE_INSTANCE)) return false;
    if (batcher.writeCursor == nullptr) return false;
    const std::uint16_t flags = drawRecordU16(record, DRAW_FLAGS);
    float placement[16], frame[16];
    loadFloats(placement, record, DRAW_PLACEMENT, 16);
    drawFrameOf(batcher.context, placement, flags, frame);
    const float scale[3] = {drawRecordFloat(record, DRAW_WIDTH),
                            drawRecordFloat(record, DRAW_HEIGHT),
                            drawRecordFloat(record, DRAW_DEPTH)};
    batcher.applyRecordState(record);
    applyOpaqueAlpha(batcher, record);

    float rows[12];
    for (int i = 0; i < 3; ++i) {
        for (int axis = 0; axis < 3; ++axis) rows[4 * i + axis] = frame[4 * axis + i] * scale[axis];
        rows[4 * i + 3] = frame[12 + i];
    }
    const std::uint32_t byteA = record[DRAW_BYTE_A];
    const std::uint32_t topBit = (flags & DRAW_FLAG_ALPHA_TOP) ? 0x80u : 0u;
    const std::uint32_t first =
        halvesInstanceByte(material & 0xFFu) ? (byteA >> 1) | topBit : byteA ^ topBit;
    const std::uint32_t instanceWord = drawRecordU16(record, DRAW_INSTANCE_WORD);
    float uv[4];
    loadFloats(uv, record, DRAW_UV, 4);
    const std::uint16_t packed[8] = {
        static_cast<std::uint16_t>(first << 8 | record[kColourBlue + 2]),
        static_cast<std::uint16_t>(std::uint32_t{record[DRAW_BYTE_B]} << 8 |
                                   record[kColourBlue + 1]),
        static_cast<std::uint16_t>(instanceWord << 8 | record[kColourBlue]),
        static_cast<std::uint16_t>((material >> 12 & 1u) << 8 | record[kColourAlpha]),
        fixedPoint12(uv[0], true),
        fixedPoint12(uv[1], true),
        fixedPoint12(uv[2] - uv[0], false),
        fixedPoint12(uv[3] - uv[1], false),
    };
    std::memcpy(batcher.writeCursor, rows, sizeof rows);
    std::memcpy(batcher.writeCursor + sizeof rows, packed, sizeof packed);
    batcher.endRun();
    return true;
}

// ---- Frame cross-fade -------------------------------------------------------------------

bool drawFramed(CEffectBatcher& batcher, std::uint32_t kind, const std::uint8_t* record) {
    switch (kind) {
        case DRAW_KIND_SPRITE:
            return drawSprite(batcher, record, false);
        case DRAW_KIND_ROTATED_SPRITE:
            return drawSprite(batcher, record, true);
        case DRAW_KIND_QUAD:
            return drawQuad(batcher, record);
        default:
            return drawMesh(batcher, record);
    }
}

// Each colour byte (bit 2) or the alpha byte scaled by weight / 256.
void scaleFadeColour(std::uint8_t* record, bool colour, std::uint32_t weight) {
    const int first = colour ? kColourBlue : kColourAlpha;
    const int last = colour ? kColourBlue + 2 : kColourAlpha;
    for (int i = first; i <= last; ++i) {
        record[i] = static_cast<std::uint8_t>(record[i] * weight >> 8);
    }
}

// The texture rectangle one frame on: to the right, else the next row, else the first row.
void advanceFrameRect(std::uint8_t* record) {
    float uv[4];
    loadFloats(uv, record, DRAW_UV, 4);
    const float uMin = uv[0], vMin = uv[1], uMax = uv[2], vMax = uv[3];
    uv[0] = uMax;
    uv[2] = uMax + (uMax - uMin);
    if (uv[2] > kFrameWrapLimit) {
        uv[0] = 0.0f;
        uv[2] = uMax - uMin;
        uv[1] = vMax;
        uv[3] = vMax + (vMax - vMin);
        if (uv[3] > kFrameWrapLimit) {
            uv[1] = 0.0f;
            uv[3] = vMax - vMin;
        }
    }
    std::memcpy(record + DRAW_UV, uv, sizeof uv);
}

void setRecordLayerAtLeastOne(std::uint8_t* record) {
    if (drawRecordU16(record, DRAW_LAYER) < 1) setDrawRecordU16(record, DRAW_LAYER, 1);
}

// Kinds 0, 1, 2 and 6: with flag bit 2 or 4 the texture animation's current and next frames
// are drawn with weights from the fraction of the frame position.
bool drawWithFade(CEffectBatcher& batcher, std::uint32_t kind, const std::uint8_t* source) {
    const std::uint16_t flags = drawRecordU16(source, DRAW_FLAGS);
    const std::uint16_t fadeBits = DRAW_FLAG_FADE_COLOUR | DRAW_FLAG_FADE_FIRST_PASS;
    if ((flags & fadeBits) == 0) return drawFramed(batcher, kind, source);
    const bool sprite = kind == DRAW_KIND_SPRITE || kind == DRAW_KIND_ROTATED_SPRITE;
    const std::size_t size = sprite ? DRAW_SPRITE_BYTES : DRAW_QUAD_BYTES;
    std::uint8_t base[DRAW_QUAD_BYTES];
    std::memcpy(base, source, size);
    setDrawRecordU16(base, DRAW_FLAGS, static_cast<std::uint16_t>(flags & ~fadeBits));
    if (!batcher.frameBlend) return drawFramed(batcher, kind, base);

    const float position = drawRecordFloat(base, sprite ? DRAW_SPRITE_FRAME : DRAW_QUAD_FRAME);
    float fraction = position - std::floor(position);
    if (!(fraction >= 0.0f && fraction <= 1.0f)) fraction = 0.0f;
    const std::uint32_t next = clampedByte(255.0f * fraction);
    const std::uint32_t current = 255 - next;
    const bool colourFade = (flags & DRAW_FLAG_FADE_COLOUR) != 0;
    std::uint8_t pass[DRAW_QUAD_BYTES];

    if ((flags & DRAW_FLAG_FADE_FIRST_PASS) && drawRecordU16(base, DRAW_LAYER) == 0) {
        std::memcpy(pass, base, size);
        pass[kColourBlue] = pass[kColourBlue + 1] = pass[kColourBlue + 2] = 0;
        if (!drawFramed(batcher, kind, pass)) return false;
    }
    std::memcpy(pass, base, size);
    scaleFadeColour(pass, colourFade, current);
    if (!colourFade) setRecordLayerAtLeastOne(pass);
    if (!drawFramed(batcher, kind, pass)) return false;

    std::memcpy(pass, base, size);
    setRecordLayerAtLeastOne(pass);
    advanceFrameRect(pass);
    scaleFadeColour(pass, colourFade, next);
    return drawFramed(batcher, kind, pass);
}

// ---- Vertex lists -----------------------------------------------------------------------

// The record's vertices through its matrix (times m when given, their alphas times weight).
bool drawVertexList(CEffectBatcher& batcher, const std::uint8_t* record, std::uint32_t primitive,
                    const float* m, float weight) {
    if (!batcher.applyVertexRecordState(record)) return false;
    const std::uint32_t count = drawRecordU32(record, DRAW_LIST_COUNT);
    // Too few vertices for one triangle or line: nothing to draw.
    if (count < (primitive == EFFECT_PRIMITIVE_LINE_LIST ? 2u : 3u)) return false;
    if (!batcher.allocateRun(count, primitive)) return false;
    if (batcher.writeCursor == nullptr) return false;
    batcher.alphaInvert = 0;
    float matrix[16];
    loadFloats(matrix, record, DRAW_LIST_MATRIX, 16);
    if (m != nullptr) multiplyMatrix(matrix, matrix, m);
    const S_VERTEX_ATTRIBUTE_ROW* row = batcher.colourOps;
    for (std::uint32_t i = 0; i < count; ++i) {
        S_EFFECT_LIST_VERTEX in;
        std::memcpy(&in, record + DRAW_LIST_VERTICES + i * sizeof in, sizeof in);
        std::uint32_t colour = in.colour;
        if (m != nullptr) {
            const std::uint8_t alpha = clampedByte(static_cast<float>(colour >> 24) * weight);
            colour = (colour & 0x00FFFFFFu) | std::uint32_t{alpha} << 24;
        }
        float p[3];
        transformPoint(p, in.position, matrix);
        S_EFFECT_VERTEX out{p[0], p[1], p[2], in.position[3], colour, 0, in.u, in.v};
        if (row->fillVertex) row->fillVertex(batcher.context, &out, colour, record);
        std::memcpy(batcher.writeCursor + i * sizeof out, &out, sizeof out);
    }
    batcher.commitDraw();
    return true;
}

// ---- The table --------------------------------------------------------------------------

bool buildSprite(CEffectBatcher& b, const std::uint8_t* r, const float*) {
    return drawWithFade(b, DRAW_KIND_SPRITE, r);
}
bool buildRotatedSprite(CEffectBatcher& b, const std::uint8_t* r, const float*) {
    return drawWithFade(b, DRAW_KIND_ROTATED_SPRITE, r);
}
bool buildQuad(CEffectBatcher& b, const std::uint8_t* r, const float*) {
    return drawWithFade(b, DRAW_KIND_QUAD, r);
}
bool buildStrip(CEffectBatcher& b, const std::uint8_t* r, const float*) {
    return drawVertexList(b, r, EFFECT_PRIMITIVE_TRIANGLE_STRIP, nullptr, 1.0f);
}
bool buildLineList(CEffectBatcher& b, const std::uint8_t* r, const float*) {
    return drawVertexList(b, r, EFFECT_PRIMITIVE_LINE_LIST, nullptr, 1.0f);
}
bool buildCallback(CEffectBatcher& b, const std::uint8_t* r, const float* m) {
    EffectDrawCallback callback = nullptr;
    std::memcpy(&callback, r + DRAW_CALLBACK, sizeof callback);
    if (callback == nullptr) return false;
    // The record lives in its particle, which the callback may update.
    callback(const_cast<std::uint8_t*>(r), &b, m);
    return true;
}
bool buildMesh(CEffectBatcher& b, const std::uint8_t* r, const float*) {
    return drawWithFade(b, DRAW_KIND_MESH, r);
}
bool buildNothing(CEffectBatcher&, const std::uint8_t*, const float*) { return true; }
bool buildIndirect(CEffectBatcher& b, const std::uint8_t* r, const float*);

// Kinds 9, 10: the position through m; 11, 15: the placement through m; alpha times weight.
bool buildMovedRecord(CEffectBatcher& b, std::uint32_t kind, const std::uint8_t* r,
                      const float* m) {
    if (m == nullptr) return drawWithFade(b, kind, r);
    const bool sprite = kind == DRAW_KIND_SPRITE || kind == DRAW_KIND_ROTATED_SPRITE;
    std::uint8_t record[DRAW_QUAD_BYTES];
    std::memcpy(record, r, sprite ? DRAW_SPRITE_BYTES : DRAW_QUAD_BYTES);
    float rows[16];
    const int rowCount = sprite ? 1 : 4;
    loadFloats(rows, record, DRAW_POSITION, 4 * rowCount);
    for (int row = 0; row < rowCount; ++row) {
        float* v = rows + 4 * row;
        if (row == rowCount - 1) {
            transformPoint(v, v, m);
        } else {
            const float x = v[0], y = v[1], z = v[2];
            for (int c = 0; c < 3; ++c) v[c] = x * m[c] + y * m[4 + c] + z * m[8 + c];
        }
    }
    std::memcpy(record + DRAW_POSITION, rows, sizeof(float) * 4 * rowCount);
    scaleRecordAlpha(record, effectMatrixWeight(m));
    return drawWithFade(b, kind, record);
}
bool buildMatrixSprite(CEffectBatcher& b, const std::uint8_t* r, const float* m) {
    return buildMovedRecord(b, DRAW_KIND_SPRITE, r, m);
}
bool buildMatrixRotatedSprite(CEffectBatcher& b, const std::uint8_t* r, const float* m) {
    return buildMovedRecord(b, DRAW_KIND_ROTATED_SPRITE, r, m);
}
bool buildMatrixQuad(CEffectBatcher& b, const std::uint8_t* r, const float* m) {
    return buildMovedRecord(b, DRAW_KIND_QUAD, r, m);
}
bool buildMatrixStrip(CEffectBatcher& b, const std::uint8_t* r, const float* m) {
    return drawVertexList(b, r, EFFECT_PRIMITIVE_TRIANGLE_STRIP, m,
                          m != nullptr ? effectMatrixWeight(m) : 1.0f);
}
bool buildMatrixLineList(CEffectBatcher& b, const std::uint8_t* r, const float* m) {
    return drawVertexList(b, r, EFFECT_PRIMITIVE_LINE_LIST, m,
                          m != nullptr ? effectMatrixWeight(m) : 1.0f);
}
bool buildMatrixMesh(CEffectBatcher& b, const std::uint8_t* r, const float* m) {
    return buildMovedRecord(b, DRAW_KIND_MESH, r, m);
}

constexpr BatchBuilder kBatchBuilders[DRAW_KIND_COUNT] = {
    buildSprite,
    buildRotatedSprite,
    buildQuad,
    buildStrip,
    buildLineList,
    buildCallback,
    buildMesh,
    buildNothing,
    buildIndirect,
    buildMatrixSprite,
    buildMatrixRotatedSprite,
    buildMatrixQuad,
    buildMatrixStrip,
    buildMatrixLineList,
    buildCallback,
    buildMatrixMesh,
    buildNothing,
    buildNothing,
};

// A record that points at another record and a matrix: the other record's matrix form. Nested
// indirect records are not followed (entry 17 draws nothing).
bool buildIndirect(CEffectBatcher& b, const std::uint8_t* r, const float*) {
    S_EFFECT_INDIRECT_RECORD indirect;
    std::memcpy(&indirect, r, sizeof indirect);
    if (indirect.record == nullptr) return false;
    const std::uint32_t kind = drawRecordU16(indirect.record, DRAW_KIND);
    if (kind > DRAW_KIND_INDIRECT) return false;
    b.meshPart = indirect.meshPart;
    return kBatchBuilders[DRAW_KIND_MATRIX_BASE + kind](b, indirect.record, indirect.matrix);
}

}  // namespace
}  // namespace effect_batcher_builders

bool CEffectBatcher::buildRecord(std::uint8_t* record) {
    if (record == nullptr) return false;
    const std::uint32_t kind = drawRecordU16(record, DRAW_KIND);
    if (kind >= DRAW_KIND_COUNT) return false;
    return effect_batcher_builders::kBatchBuilders[kind](*this, record, nullptr);
}

}  // namespace mgfx
