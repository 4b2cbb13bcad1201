// Billboard and sprite accessories: their parameter layouts, the matrices each type builds at
// commit, the view-direction turns and the two creators.
#include "gfx/shader/billboard.h"

#include <cmath>
#include <cstring>
#include <new>

#include "gfx/model/camera.h"
#include "gfx/model/gfx_math.h"
#include "gfx/shader/shader.h"
#include "gfx/shader/shader_state_manager.h"
#include "platform/d3d9/d3d9.h"

namespace mgfx {

namespace billboard_detail {

// Fills the shader parameters that turn flat quads towards the camera or a shadow light. A creator
// reads a packed settings record, builds one of the accessory kinds in memory the caller provides,
// and stores its type and switch mode. linkLayout then places the accessory's parameters behind
// those of the previous table, and slotAt turns a position in that layout into a block slot.
// isReady writes neutral values. A commit gathers the world matrix, camera and shadow projection,
// and writes to the block only after its checks have passed, so a commit that gives up leaves the
// earlier values in place.
constexpr std::uint8_t kV = SHADER_PARAM_VERTEX;

// Row order is the position order the accessories use. The base parameters come first, then BbDir,
// then BbStep, because linkLayout shortens the table from the end: with base count 2, mode 0
// exposes two rows, modes such as 1 three, and mode 4 all four.
const SShaderParamDesc kDefaultNames[] = {
    {"mBbL2W", kV, SHADER_PARAM_FLOAT4, 3},
    {"mBbL2P", kV, SHADER_PARAM_FLOAT4, 3},
    {"BbDir", kV, SHADER_PARAM_FLOAT3, 0},
    {"BbStep", kV, SHADER_PARAM_FLOAT4, 0},
};
const SShaderParamDesc kUseW2VNames[] = {
    {"mBbL2W", kV, SHADER_PARAM_FLOAT4, 3}, {"mBbL2P", kV, SHADER_PARAM_FLOAT4, 3},
    {"BbScl", kV, SHADER_PARAM_FLOAT4, 0},  {"BbDir", kV, SHADER_PARAM_FLOAT3, 0},
    {"BbStep", kV, SHADER_PARAM_FLOAT4, 0},
};
const SShaderParamDesc kUsePosNames[] = {
    {"BbPos", kV, SHADER_PARAM_FLOAT3, 0},    {"BbAxisY", kV, SHADER_PARAM_FLOAT3, 0},
    {"BbL2WScl", kV, SHADER_PARAM_FLOAT3, 0}, {"BbDir", kV, SHADER_PARAM_FLOAT3, 0},
    {"BbStep", kV, SHADER_PARAM_FLOAT4, 0},
};

// Base parameter count by type 0..9.
constexpr std::uint32_t kBaseCounts[10] = {3, 2, 3, 2, 2, 2, 2, 2, 3, 0};

constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
// The float 0x37480000.
constexpr float kNearZero = 1.1920929e-05f;
// 1/sqrt(2) rounded to single precision. turnDirection compares with ==, so the constant has to
// keep exactly these bits.
constexpr float kStepMode3 = 0.70710677f;  // 0x3F3504F3

// A setting's value by name, or false when the record lacks it.
bool billboardSetting(const std::uint8_t* record, const char* name, std::int32_t& value) {
    // Assembles the word byte by byte, lowest first, so the record needs no alignment and reads
    // the same on any byte order.
    auto word = [](const std::uint8_t* p) {
        return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
               std::uint32_t{p[3]} << 24;
    };
    const std::uint32_t hash = hashAccessoryName(name);
    const std::uint32_t count = word(record + 8);
    for (std::uint32_t i = 0; i < count; ++i) {
        // The entry count sits at byte 8 and the entries follow from byte 12, each a 4-byte name
        // hash and a 4-byte value, so entry 1 starts at byte 20. With a repeated name the first
        // entry wins. The record must really hold as many entries as its count says.
        const std::uint8_t* e = record + 12 + 8 * std::size_t{i};
        if (word(e) != hash) continue;
        value = static_cast<std::int32_t>(word(e + 4));
        return true;
    }
    return false;
}


// False (out untouched) for a vector of zero, infinite or undefined length.
bool normalize3(float out[3], const float v[3]) {
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // Written as !(length > 0) so that a NaN length fails too. The length is taken before any
    // write, which lets callers pass the same array as input and output.
    if (!(length > 0.0f) || !std::isfinite(length)) return false;
    out[0] = v[0] / length;
    out[1] = v[1] / length;
    out[2] = v[2] / length;
    return true;
}

// Rows 0..2 of m (w 0) and row 3 (0, 0, 0, 1).
void basisRows(float m[16], const float r0[3], const float r1[3], const float r2[3]) {
    const float* rows[3] = {r0, r1, r2};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) m[4 * r + c] = rows[r][c];
        m[4 * r + 3] = 0.0f;
    }
    m[12] = m[13] = m[14] = 0.0f;
    m[15] = 1.0f;
}

// Columns 0..2 of m (all four rows) times s.
void scaleColumns(float m[16], const float s[3]) {
    // Column 3 is left alone, so the w terms stay as they were. Row 3 is scaled as well, which
    // changes nothing for a matrix from basisRows, whose translation is zero.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) m[4 * r + c] *= s[c];
}

void multiply(float out[16], const float a[16], const float b[16]) {
    // The casts rely on D3DXMATRIX being sixteen consecutive floats. In the row-vector convention
    // of D3DX, a is applied first and b second.
    d3d9::D3DXMatrixMultiply(reinterpret_cast<d3d9::D3DXMATRIX*>(out),
                             reinterpret_cast<const d3d9::D3DXMATRIX*>(a),
                             reinterpret_cast<const d3d9::D3DXMATRIX*>(b));
}

// What a commit reads.
struct Inputs {
    // Not null once gather has returned true; the camera may still be null then, so commits that
    // need it test it separately.
    CShaderParameterBlock* block = nullptr;
    const CCamera* camera = nullptr;          // the view's camera; null when none
    const float* shadowProjection = nullptr;  // the current world-to-projection
    float scale[3] = {};                      // column lengths of the world matrix
    float axis[3] = {};                       // the model's Y axis (column 1)
};

// False without an own block or a state manager.
bool gather(CShader* shader, Inputs& in) {
    CShaderStateManager* manager = shader ? shader->stateManager() : nullptr;
    in.block = shader ? shader->ownBlock() : nullptr;
    if (!manager || !in.block) return false;
    const SViewRecord* view = manager->view();
    in.camera = view ? view->camera : nullptr;
    in.shadowProjection = manager->worldToProjection();
    // Palette row i gives world coordinate i: column j is the model's axis j.
    const float* w = manager->paletteStorage();
    for (int j = 0; j < 3; ++j) {
        const float x = w[j], y = w[4 + j], z = w[8 + j];
        // Each column is one model axis in world space, so its length is the scale along that
        // axis. A column (0, 3, 4) gives scale 5.
        in.scale[j] = std::sqrt(x * x + y * y + z * z);
    }
    in.axis[0] = w[1];
    in.axis[1] = w[5];
    in.axis[2] = w[9];
    return true;
}

// Turns only about the up vector u towards eye - target.
bool axialBasis(float m[16], const float u[3], const CCamera& camera) {
    // r2 ends up as the part of d at right angles to u, so the quad keeps its up axis and only
    // swings round it. With u = (0, 1, 0) and d = (0, 3, 4), r2 is (0, 0, 1). If d is parallel to
    // u, or either is zero, no such direction exists and the result is false.
    const float d[3] = {camera.eye[0] - camera.target[0], camera.eye[1] - camera.target[1],
                        camera.eye[2] - camera.target[2]};
    float r0[3], r1[3], r2[3];
    cross3(r0, u, d);
    if (!normalize3(r0, r0) || !normalize3(r1, u)) return false;
    cross3(r2, r0, r1);
    basisRows(m, r0, r1, r2);
    return true;
}

// Faces the light of the shadow projection s, h the up hint.
bool facingBasis(float m[16], const float s[16], const float h[3]) {
    float inverse[16];
    if (!d3d9::D3DXMatrixInverse(reinterpret_cast<d3d9::D3DXMATRIX*>(inverse), nullptr,
                                 reinterpret_cast<const d3d9::D3DXMATRIX*>(s)))
        return false;
    const float* r2 = inverse + 8;
    const float* r3 = inverse + 12;
    // For an orthographic projection r2[3] is 0, so k is 0 and f is simply row 2 of the inverse
    // negated, the projection's depth axis turned back. The near-zero test avoids dividing by a
    // vanishing w.
    const float k = std::fabs(r3[3]) > kNearZero ? r2[3] / r3[3] : r2[3];
    const float f[3] = {-(r2[0] + k * r3[0]), -(r2[1] + k * r3[1]), -(r2[2] + k * r3[2])};
    float row0[3], row1[3], row2[3];
    if (!normalize3(row2, f)) return false;
    cross3(row0, h, row2);
    // Fails when the up hint is parallel to the facing direction, for example a world-up hint
    // under a light shining straight down. The hint needs no unit length, since row0 is normalised
    // here.
    if (!normalize3(row0, row0)) return false;
    cross3(row1, row2, row0);
    basisRows(m, row0, row1, row2);
    return true;
}

// The rigid inverse of a view matrix: transposed rotation, translation -(t . row j).
void rigidInverse(float w[16], const float v[16]) {
    // Valid only for a view made of rotation and translation, where the transpose undoes the
    // rotation. An unrotated view with translation (0, 0, 10) gives (0, 0, -10), the eye position.
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) w[4 * r + c] = v[4 * c + r];
        w[4 * r + 3] = 0.0f;
    }
    for (int j = 0; j < 3; ++j)
        w[12 + j] = -(v[12] * v[4 * j] + v[13] * v[4 * j + 1] + v[14] * v[4 * j + 2]);
    w[15] = 1.0f;
}

// Identity in both matrices, the parameters pointed at their first three rows; a matrix that
// was not identity, or a parameter not yet pointed at it, is marked changed.
void resetMatrices(CShaderParameterBlock* block, std::int32_t slotW, std::int32_t slotP,
                   SBillboardMatrices& m) {
    float* matrices[2] = {m.localToWorld, m.localToProjection};
    const std::int32_t slots[2] = {slotW, slotP};
    for (int i = 0; i < 2; ++i) {
        const SShaderParamSlot* s = slots[i] >= 0 ? block->slot(slots[i]) : nullptr;
        if (!s) continue;
        const auto n = static_cast<std::uint32_t>(slots[i]);
        const bool bound = s->value.ref.data == matrices[i] && isBoundToCallerData(*s);
        // Skips a parameter that already points at an identity matrix, so a repeated reset marks
        // no constants changed.
        if (bound && std::memcmp(matrices[i], kIdentity, sizeof kIdentity) == 0) continue;
        std::memcpy(matrices[i], kIdentity, sizeof kIdentity);
        // The 48 bytes are three rows of four floats; the fourth row stays on the CPU side. The
        // block keeps using this storage, so the matrices must stay in place while the parameter
        // is bound.
        if (!bound) block->setDataPointerAlt(n, matrices[i], 48);
        markShaderConstantsDirty(block, n, 0, 3);
    }
}

void storeMatrixPair(CShaderParameterBlock* block, std::int32_t slotW, std::int32_t slotP,
                     SBillboardMatrices& m, const float lw[16], const float lp[16]) {
    float* matrices[2] = {m.localToWorld, m.localToProjection};
    const float* values[2] = {lw, lp};
    const std::int32_t slots[2] = {slotW, slotP};
    for (int i = 0; i < 2; ++i) {
        // The comparison is bitwise, so an object and camera that stand still cause no new upload.
        // A matrix without a slot is still stored, but there is nothing to mark.
        if (std::memcmp(matrices[i], values[i], 16 * sizeof(float)) == 0) continue;
        std::memcpy(matrices[i], values[i], 16 * sizeof(float));
        if (slots[i] >= 0)
            markShaderConstantsDirty(block, static_cast<std::uint32_t>(slots[i]), 0, 3);
    }
}

void setFloat3(CShaderParameterBlock* block, std::int32_t slot, float x, float y, float z) {
    if (slot < 0) return;
    const float v[3] = {x, y, z};
    block->setValue(static_cast<std::uint32_t>(slot), SHADER_PARAM_FLOAT3, v);
}

void setFloat4(CShaderParameterBlock* block, std::int32_t slot, const float v[4]) {
    if (slot < 0) return;
    block->setValue(static_cast<std::uint32_t>(slot), SHADER_PARAM_FLOAT4, v);
}

}  // namespace billboard_detail

namespace bd = billboard_detail;

// ---- The accessory base ---------------------------------------------------------------------

const SShaderParamTable* CBillboardAccessory::linkLayout(const SShaderParamTable* previous,
                                                         const SShaderParamDesc* names,
                                                         std::uint32_t baseCount) {
    // Any non-zero mode adds the direction parameter, and mode 4 also adds the step parameter. A
    // base count of 2 therefore becomes 3 in mode 1 and 4 in mode 4.
    std::uint32_t count = baseCount;
    if (m_switchMode != 0) ++count;
    if (m_switchMode == 4) ++count;
    m_names.parent = previous;
    // Numbering continues where the previous table ends: a table with base 4 and count 6 puts this
    // one at base 10, so position 1 is slot 11. The returned table is a member and links to the
    // previous one, so this accessory must outlive the use of the chain.
    m_names.base = previous ? previous->base + previous->count : 0;
    m_names.count = count;
    m_names.params = names;
    return &m_names;
}

std::int32_t CBillboardAccessory::slotAt(std::uint32_t position) const {
    // Parameters cut off by the current mode give -1, which setFloat3 and setFloat4 ignore. That
    // lets callers name an optional position without checking the mode first.
    if (position >= m_names.count) return -1;
    const std::uint32_t n = m_names.base + position;
    return n < kMaxShaderParamSlots ? static_cast<std::int32_t>(n) : -1;
}

bool CBillboardAccessory::inUse(const CShaderParameterBlock* block, std::uint32_t position) const {
    const std::int32_t n = slotAt(position);
    // The slot must exist in the layout and in the block, and its bit in m_used must be set;
    // commits use this to avoid work for parameters the shader does not read.
    return n >= 0 && block->slot(static_cast<std::uint32_t>(n)) && ((block->m_used >> n) & 1) != 0;
}

void CBillboardAccessory::resetDirection(CShaderParameterBlock* block,
                                         std::uint32_t dirPosition) const {
    if (m_switchMode == 0) return;
    bd::setFloat3(block, slotAt(dirPosition), 0.0f, 0.0f, 0.0f);
    if (m_switchMode == 4) {
        // A step of 3 matches none of the values turnDirection looks for, so mode 4 starts out
        // without a turn.
        const float step[4] = {3.0f, 3.0f, 3.0f, 3.0f};
        bd::setFloat4(block, slotAt(dirPosition + 1), step);
    }
}

int CBillboardAccessory::turnDirection(const CShaderParameterBlock* block,
                                       std::uint32_t dirPosition, float x, float y,
                                       float out[3]) const {
    // Returns 0 when there is no direction to write, -1 when x and y give no usable direction, and
    // 1 when out is filled. Callers stop on a negative result before writing anything, and must
    // not read out unless the result is positive.
    if (m_switchMode < 1 || !inUse(block, dirPosition)) return 0;
    const float length = std::sqrt(x * x + y * y);
    if (!(length > 0.0f) || !std::isfinite(length)) return -1;
    x /= length;
    y /= length;
    std::int32_t mode = m_switchMode;
    // Mode 4 takes the turn from the w component of the step parameter at commit time: 2 selects
    // mode 1, 4 selects mode 2, kStepMode3 selects mode 3, and any other value, or an unused
    // parameter, means no turn.
    if (mode == 4) {
        mode = 0;
        if (inUse(block, dirPosition + 1)) {
            const float w =
                block->slot(static_cast<std::uint32_t>(slotAt(dirPosition + 1)))->value.f[3];
            if (w == 2.0f)
                mode = 1;
            else if (w == 4.0f)
                mode = 2;
            else if (w == bd::kStepMode3)
                mode = 3;
        }
    }
    float rx = x, ry = y;
    // Modes 1, 2 and 3 rotate (x, y) by 90, 135 and 157.5 degrees. From (1, 0) they give (0, 1),
    // about (-0.707, 0.707) and about (-0.924, 0.383). Modes above 4 yield a zero direction.
    switch (mode) {
        case 0:
            break;
        case 1:
            rx = -y;
            ry = x;
            break;
        case 2:
            rx = -0.70710677f * (x + y);
            ry = 0.70710677f * (x - y);
            break;
        case 3:
            rx = -0.9238795f * x - 0.38268343f * y;
            ry = 0.38268343f * x - 0.9238795f * y;
            break;
        default:
            rx = 0.0f;
            ry = 0.0f;
            break;
    }
    // The first two components are always opposite: a turned (1, 0) is stored as (1, -1, 0).
    out[0] = rx;
    out[1] = -rx;
    out[2] = ry;
    return 1;
}

void CBillboardAccessory::writeDirection(CShaderParameterBlock* block, std::uint32_t dirPosition,
                                         const float direction[3]) const {
    bd::setFloat3(block, slotAt(dirPosition), direction[0], direction[1], direction[2]);
}

// ---- Layouts --------------------------------------------------------------------------------

const SShaderParamTable* CBillboardDefaultParamAccessoryImplement::linkParameterNames(
    const SShaderParamTable* head) {
    return linkLayout(head, bd::kDefaultNames, 2);
}

// Reports ready even without an own block; the neutral values are just not written then.
bool CBillboardDefaultParamAccessoryImplement::isReady(CShader* shader) {
    if (CShaderParameterBlock* block = shader ? shader->ownBlock() : nullptr) {
        bd::resetMatrices(block, slotAt(L2W), slotAt(L2P), m_matrices);
        resetDirection(block, DIR);
    }
    return true;
}

void CBillboardDefaultParamAccessoryImplement::storeMatrices(CShaderParameterBlock* block,
                                                             const float lw[16],
                                                             const float lp[16]) {
    bd::storeMatrixPair(block, slotAt(L2W), slotAt(L2P), m_matrices, lw, lp);
}

const SShaderParamTable* CBillboardUseW2VParamAccessoryImplement::linkParameterNames(
    const SShaderParamTable* head) {
    return linkLayout(head, bd::kUseW2VNames, 3);
}

bool CBillboardUseW2VParamAccessoryImplement::isReady(CShader* shader) {
    if (CShaderParameterBlock* block = shader ? shader->ownBlock() : nullptr) {
        bd::resetMatrices(block, slotAt(L2W), slotAt(L2P), m_matrices);
        // Neutral scale until the first commit replaces it with values from the projection.
        const float one[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        bd::setFloat4(block, slotAt(SCL), one);
        resetDirection(block, DIR);
    }
    return true;
}

void CBillboardUseW2VParamAccessoryImplement::storeMatrices(CShaderParameterBlock* block,
                                                            const float lw[16],
                                                            const float lp[16]) {
    bd::storeMatrixPair(block, slotAt(L2W), slotAt(L2P), m_matrices, lw, lp);
}

const SShaderParamTable* CBillboardUsePosParamAccessoryImplement::linkParameterNames(
    const SShaderParamTable* head) {
    return linkLayout(head, bd::kUsePosNames, 3);
}

bool CBillboardUsePosParamAccessoryImplement::isReady(CShader* shader) {
    if (CShaderParameterBlock* block = shader ? shader->ownBlock() : nullptr) {
        bd::setFloat3(block, slotAt(POS), 0.0f, 0.0f, 0.0f);
        bd::setFloat3(block, slotAt(AXIS_Y), 0.0f, 1.0f, 0.0f);
        bd::setFloat3(block, slotAt(L2W_SCL), 1.0f, 1.0f, 1.0f);
        resetDirection(block, DIR);
    }
    return true;
}

void CBillboardUsePosParamAccessoryImplement::commitEyeOrient(CShader* shader, bool direction) {
    bd::Inputs in;
    if (!bd::gather(shader, in) || !in.camera) return;
    // Either parameter being read is enough to go on, and both are then written together.
    if (!inUse(in.block, POS) && !inUse(in.block, AXIS_Y)) return;
    float axis[3];
    // The gathered axis still carries the model's scale, so it is normalised here; a model
    // flattened to nothing along Y ends the commit.
    if (!bd::normalize3(axis, in.axis)) return;
    float dir[3];
    // The starting direction is fixed because the shader builds its own basis here: (0, 1) gives
    // (0, 0, 1) unturned and (-1, 1, 0) in mode 1.
    const int turned = direction ? turnDirection(in.block, DIR, 0.0f, 1.0f, dir) : 0;
    if (turned < 0) return;
    bd::setFloat3(in.block, slotAt(POS), in.camera->eye[0], in.camera->eye[1], in.camera->eye[2]);
    bd::setFloat3(in.block, slotAt(AXIS_Y), axis[0], axis[1], axis[2]);
    if (inUse(in.block, L2W_SCL))
        bd::setFloat3(in.block, slotAt(L2W_SCL), in.scale[0], in.scale[1], in.scale[2]);
    if (turned > 0) writeDirection(in.block, DIR, dir);
}

// ---- The implementations --------------------------------------------------------------------

void CSpriteAccessoryImplement::onCommit(CShader* shader) {
    bd::Inputs in;
    if (!bd::gather(shader, in) || !in.camera) return;
    if (!inUse(in.block, L2W) && !inUse(in.block, L2P) && !inUse(in.block, SCL)) return;
    const float* v = in.camera->view;
    float m[16];
    // Transposing the view undoes the camera's rotation, which makes the quad parallel to the
    // screen.
    transposeMatrix(m, v);
    bd::scaleColumns(m, in.scale);
    float x = v[2], y = v[10];
    // Looking straight up or down leaves no horizontal part in view column 2, so the x and z of
    // column 0 crossed with column 2 stand in. Columns (1, 0, 0) and (0, -1, 0) give (0, -1).
    if (x == 0.0f && y == 0.0f) {
        x = v[4] * v[10] - v[8] * v[6];
        y = v[6] * v[0] - v[4] * v[2];
    }
    float dir[3];
    const int turned = turnDirection(in.block, DIR, x, y, dir);
    if (turned < 0) return;
    float lp[16];
    bd::multiply(lp, m, in.camera->viewProjection);
    storeMatrices(in.block, m, lp);
    const float* pr = in.camera->projection;
    // Combines the model's scale with the projection's diagonal. The last component, pr[11], is 0
    // for an orthographic projection and non-zero for a perspective one.
    const float scl[4] = {in.scale[0] * pr[0], in.scale[1] * pr[5], in.scale[2] * pr[10], pr[11]};
    bd::setFloat4(in.block, slotAt(SCL), scl);
    if (turned > 0) writeDirection(in.block, DIR, dir);
}

void CBillboardAccessoryImplement::onCommit(CShader* shader) {
    bd::Inputs in;
    if (!bd::gather(shader, in) || !in.camera) return;
    if (!inUse(in.block, L2W) && !inUse(in.block, L2P)) return;
    float m[16];
    if (!bd::axialBasis(m, in.axis, *in.camera)) return;
    bd::scaleColumns(m, in.scale);
    // The direction comes from the horizontal part of row 2, the side facing the eye. When that
    // row is vertical, the x and z of row 0 crossed with row 2 replace it, much as in the sprite
    // commit.
    float x = m[8], y = m[10];
    if (x == 0.0f && y == 0.0f) {
        x = m[1] * m[10] - m[2] * m[9];
        y = m[0] * m[9] - m[1] * m[8];
    }
    float dir[3];
    const int turned = turnDirection(in.block, DIR, x, y, dir);
    // Tested before storeMatrices so that the matrices and the direction change together or not at
    // all.
    if (turned < 0) return;
    float lp[16];
    bd::multiply(lp, m, in.camera->viewProjection);
    storeMatrices(in.block, m, lp);
    if (turned > 0) writeDirection(in.block, DIR, dir);
}

void CEyeOrientBillboardAccessoryImplement::onCommit(CShader* shader) {
    commitEyeOrient(shader, true);
}

void CSpriteShadowAccessoryImplement::onCommit(CShader* shader) {
    bd::Inputs in;
    // No camera is needed, since the basis comes from the shadow projection alone.
    if (!bd::gather(shader, in)) return;
    if (!inUse(in.block, L2W) && !inUse(in.block, L2P)) return;
    static constexpr float kWorldUp[3] = {0.0f, 1.0f, 0.0f};
    float m[16];
    if (!bd::facingBasis(m, in.shadowProjection, kWorldUp)) return;
    bd::scaleColumns(m, in.scale);
    float lp[16];
    bd::multiply(lp, m, in.shadowProjection);
    storeMatrices(in.block, m, lp);
}

void CBillboardShadowAccessoryImplement::onCommit(CShader* shader) {
    bd::Inputs in;
    if (!bd::gather(shader, in)) return;
    if (!inUse(in.block, L2W) && !inUse(in.block, L2P)) return;
    float m[16];
    // The model's own Y axis is the up hint, so the quad leans with the model while facing the
    // light; an axis pointing along the light leaves the old matrices.
    if (!bd::facingBasis(m, in.shadowProjection, in.axis)) return;
    bd::scaleColumns(m, in.scale);
    float lp[16];
    bd::multiply(lp, m, in.shadowProjection);
    storeMatrices(in.block, m, lp);
}

void CSpriteShadowTypeCAccessoryImplement::onCommit(CShader* shader) {
    bd::Inputs in;
    if (!bd::gather(shader, in) || !in.camera) return;
    if (!inUse(in.block, L2W) && !inUse(in.block, L2P)) return;
    float lw[16];
    transposeMatrix(lw, in.camera->view);
    bd::scaleColumns(lw, in.scale);
    float w[16], lp[16];
    // The two matrices differ on purpose in their source: lp goes through the full inverse of the
    // view, eye position included, and on into the shadow projection.
    bd::rigidInverse(w, in.camera->view);
    bd::multiply(lp, w, in.shadowProjection);
    bd::scaleColumns(lp, in.scale);
    storeMatrices(in.block, lw, lp);
}

void CBillboardShadowTypeCAccessoryImplement::onCommit(CShader* shader) {
    bd::Inputs in;
    if (!bd::gather(shader, in) || !in.camera) return;
    if (!inUse(in.block, L2W) && !inUse(in.block, L2P)) return;
    float m[16];
    if (!bd::axialBasis(m, in.axis, *in.camera)) return;
    bd::scaleColumns(m, in.scale);
    float lp[16];
    // The quad turns towards the camera, as in the visible pass, but is projected with the shadow
    // projection.
    bd::multiply(lp, m, in.shadowProjection);
    storeMatrices(in.block, m, lp);
}

void CEyeOrientBillboardShadowTypeCAccessoryImplement::onCommit(CShader* shader) {
    // Passing false leaves the direction parameter as isReady set it.
    commitEyeOrient(shader, false);
}

// ---- The creators ---------------------------------------------------------------------------

std::uint32_t CBillboardAccessoryCreator::getParameterCount(const std::uint8_t* record) const {
    std::int32_t type = -1, mode = 0;
    // A missing or unknown type counts as no parameters. Type 0 with Switch 4 gives 3 + 2 = 5.
    if (!record || !bd::billboardSetting(record, "Type", type) || type < 0 || type > 9) return 0;
    std::uint32_t count = bd::kBaseCounts[type];
    if (bd::billboardSetting(record, "Switch", mode) && mode != 0) {
        ++count;
        if (mode == 4) ++count;
    }
    return count;
}

std::size_t CBillboardAccessoryCreator::getAccessorySize(const std::uint8_t* record) const {
    std::int32_t type = -1;
    if (!record || !bd::billboardSetting(record, "Type", type)) type = -1;
    // The sizes must match the classes createAccessory builds for the same type, because that
    // method constructs into memory of this size. A new type has to be added to both switches.
    switch (type) {
        case 0:
            return sizeof(CSpriteAccessoryImplement);
        case 1:
            return sizeof(CBillboardAccessoryImplement);
        case 2:
            return sizeof(CEyeOrientBillboardAccessoryImplement);
        case 3:
            return sizeof(CSpriteShadowAccessoryImplement);
        case 4:
        case 5:
            return sizeof(CBillboardShadowAccessoryImplement);
        case 6:
            return sizeof(CSpriteShadowTypeCAccessoryImplement);
        case 7:
            return sizeof(CBillboardShadowTypeCAccessoryImplement);
        case 8:
            return sizeof(CEyeOrientBillboardShadowTypeCAccessoryImplement);
        case 9:
            return sizeof(CNoRotationBillboardAccessoryImplement);
        default:
            // Not zero, so that the shader still asks createAccessory, which refuses.
            return sizeof(CBillboardAccessory);
    }
}

CShaderAccessory* CBillboardAccessoryCreator::createAccessory(void* memory,
                                                              const std::uint8_t* record) {
    std::int32_t type = -1;
    if (!memory || !record || !bd::billboardSetting(record, "Type", type) || type < 0 || type > 9)
        return nullptr;
    std::int32_t mode = 0, stereo = 0;
    bool readStereo = true;
    // Types 0 to 2 read Switch, and only when it is present must S3D be there too; without Switch
    // they get mode 0 and no stereo. Types 3 to 9 never read Switch and always require S3D. A
    // required S3D that is missing means no accessory.
    if (type < 3) readStereo = bd::billboardSetting(record, "Switch", mode);
    if (readStereo && !bd::billboardSetting(record, "S3D", stereo)) return nullptr;
    CBillboardAccessory* accessory = nullptr;
    switch (type) {
        case 0:
            accessory = new (memory) CSpriteAccessoryImplement();
            break;
        case 1:
            accessory = new (memory) CBillboardAccessoryImplement();
            break;
        case 2:
            accessory = new (memory) CEyeOrientBillboardAccessoryImplement();
            break;
        case 3:
            accessory = new (memory) CSpriteShadowAccessoryImplement();
            break;
        case 4:
        case 5:
            accessory = new (memory) CBillboardShadowAccessoryImplement();
            break;
        case 6:
            accessory = new (memory) CSpriteShadowTypeCAccessoryImplement();
            break;
        case 7:
            accessory = new (memory) CBillboardShadowTypeCAccessoryImplement();
            break;
        case 8:
            accessory = new (memory) CEyeOrientBillboardShadowTypeCAccessoryImplement();
            break;
        default:
            accessory = new (memory) CNoRotationBillboardAccessoryImplement();
            break;
    }
    // Set after construction, as the constructors take no settings. linkLayout reads the switch
    // mode, so these values have to be in place before the parameters are linked.
    accessory->m_type = type;
    accessory->m_switchMode = type < 3 ? mode : 0;
    accessory->m_stereo = readStereo && stereo != 0;
    return accessory;
}

void registerBillboardAccessories() {
    // Both leave the registry at program end.
    static CBillboardAccessoryCreator billboard;
    // Function-local statics are constructed on the first call only, so calling this again creates
    // no second pair of creators.
    static CBillboardShadowAccessoryCreator shadow;
}

}  // namespace mgfx
