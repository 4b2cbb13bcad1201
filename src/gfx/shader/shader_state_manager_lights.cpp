// The shader state manager's lights, fog, scattering, shadow terms and texture blend stages.
#include <cfloat>
#include <cmath>
#include <cstring>

#include "gfx/device/device_resources.h"
#include "gfx/device/graphics_device.h"
#include "gfx/model/camera.h"
#include "gfx/shader/shader_state_manager.h"
#include "platform/d3d9/d3d9.h"

namespace mgfx {

namespace {

// Float4 registers of one light record per kind.
constexpr std::uint32_t kLightRecordSize[4] = {2, 4, 6, 3};
// More lights of a kind than this are never uploaded: the largest lighting slot holds 32.
constexpr std::uint32_t kMaxLightsPerKind = 32;

// Direct3D 9 render state numbers. setFog hands them straight to the Direct3D device.
constexpr std::uint32_t kRsFogEnable = 28;
constexpr std::uint32_t kRsFogColor = 34;
constexpr std::uint32_t kRsFogTableMode = 35;

// A float4 array built for one lighting slot, never longer than the slot.
struct LightArray {
    // Only the first count rows are ever written, so nothing may be read past them. A capacity
    // above 32 would let push run off the end.
    float v[32][4];
    std::uint32_t count = 0;
    std::uint32_t capacity;
    explicit LightArray(std::uint32_t cap) : capacity(cap) {}
    void push(const float* x) {
        // Entries past the capacity are dropped silently, so the order of the pushes decides which
        // lights lose their place.
        if (count >= capacity) return;
        std::memcpy(v[count++], x, 16);
    }
};

// Multiplies a row vector by the upper 3x3 part of the matrix, so translation has no effect, and
// passes w through. The out array must not be the in array, since each component is written while
// the input is still being read.
void rotateLightVector(float out[4], const float in[4], const float* matrix, bool normalise) {
    for (int c = 0; c < 3; ++c)
        out[c] = in[0] * matrix[c] + in[1] * matrix[4 + c] + in[2] * matrix[8 + c];
    out[3] = in[3];
    if (normalise) {
        float length = std::sqrt(out[0] * out[0] + out[1] * out[1] + out[2] * out[2]);
        // A zero vector stays zero instead of being divided by its own length.
        if (length > 0) {
            for (int c = 0; c < 3; ++c) out[c] /= length;
        }
    }
}

// Full row-vector product: w = 1 picks up the translation in elements 12 to 14, w = 0 ignores it.
// There is no divide by the resulting w, and out must not overlap in.
void moveLightPoint(float out[4], const float in[4], const float* matrix) {
    for (int c = 0; c < 4; ++c)
        out[c] = in[0] * matrix[c] + in[1] * matrix[4 + c] + in[2] * matrix[8 + c] +
                 in[3] * matrix[12 + c];
}

// Sends one array to the vertex and the pixel stage independently. In each stage a constant table
// handle wins over a raw register; with neither, that stage is skipped. An empty array sends
// nothing, so the registers keep what they held.
void sendLightSlot(const SShaderParamSlot& s, const LightArray& a,
                   const SShaderUploadTarget& target) {
    if (a.count == 0) return;
    const float* data = &a.v[0][0];
    // The smaller of what the shader declares and what was built. A shader with 4 registers gets
    // the first 4 of 10 entries; one with 10 registers and 4 entries has its last 6 left alone.
    auto limit = [&a](std::uint32_t registers) {
        return registers < a.count ? registers : a.count;
    };
    if (s.vertexHandle != 0) {
        if (target.vertexShader && target.vertexShader->m_constants && limit(s.vertexRegisterCount))
            target.vertexShader->m_constants->SetVectorArray(
                target.device, s.vertexHandle, reinterpret_cast<const d3d9::D3DXVECTOR4*>(data),
                limit(s.vertexRegisterCount));
    } else if (s.vertexRegister != kNoShaderRegister && target.device &&
               limit(s.vertexRegisterCount)) {
        // Only the low 12 bits of the stored register serve as the constant index.
        target.device->SetVertexShaderConstantF(s.vertexRegister & 0xFFF, data,
                                                limit(s.vertexRegisterCount));
    }
    if (s.pixelHandle != 0) {
        if (target.pixelShader && target.pixelShader->m_constants && limit(s.pixelRegisterCount))
            target.pixelShader->m_constants->SetVectorArray(
                target.device, s.pixelHandle, reinterpret_cast<const d3d9::D3DXVECTOR4*>(data),
                limit(s.pixelRegisterCount));
    } else if (s.pixelRegister != kNoShaderRegister && target.device &&
               limit(s.pixelRegisterCount)) {
        target.device->SetPixelShaderConstantF(s.pixelRegister & 0xFFF, data,
                                               limit(s.pixelRegisterCount));
    }
}

// Packs an RGBA float colour as 0xAARRGGBB. Fractions are truncated: {1, 0.5, 0, 1} becomes
// 0xFFFF7F00, as 127.5 drops to 127.
std::uint32_t fogColorWord(const float c[4]) {
    auto byte = [](float x) -> std::uint32_t {
        float v = x * 255.0f;
        // Written as a negated test so that NaN also becomes 0 and never reaches the integer cast.
        if (!(v > 0)) return 0;
        return v >= 255.0f ? 255u : static_cast<std::uint32_t>(v);
    };
    return byte(c[3]) << 24 | byte(c[0]) << 16 | byte(c[1]) << 8 | byte(c[2]);
}

}  // namespace

// ---- Local lights and the main light -----------------------------------------------------------

void CShaderStateManager::setLocalLights(ShaderLightKind kind, std::uint32_t count,
                                         const float* records) {
    if (kind > LIGHT_HEMISPHERE) return;
    // Null records mean no lights of this kind, whatever count was passed.
    if (!records) count = 0;
    m_localCounts[kind] = count;
    // The pointer is kept, not the data: buildLights reads the records later, so the caller must
    // keep them alive until they are replaced.
    m_localLights[kind] = records;
    // Summed in 64 bits so that two large counts cannot wrap before the clamp to the signed
    // maximum.
    std::int64_t n = std::int64_t{count} + viewLightCount(kind);
    // m_mainLightKind holds kind + 1, with 0 for no main light. The main light is left out of its
    // kind's count: 3 local and 2 view lights give 4 if one of them is the main light.
    if (m_mainLightKind == kind + 1) --n;
    setCountConstant(kind, static_cast<std::int32_t>(n > 0x7FFFFFFF ? 0x7FFFFFFF : n));
    // The table's bit is set even if the same pointer is passed again, so changed contents behind
    // it are sent by the next buildLights.
    CShaderParameterBlock* table = m_blocks[BLOCK_LIGHT_TABLE];
    if (table->slot(kind)->storage != SHADER_STORAGE_NONE)
        table->m_dirty |= std::uint64_t{1} << kind;
    if (kind == LIGHT_HEMISPHERE || (kind == LIGHT_DIRECTIONAL && viewLightCount(kind) == 0))
        m_scatterDirty = true;
}

void CShaderStateManager::setMainLightKind(std::uint32_t kind) {
    // 1 to 3 select directional, point and spot; anything larger counts as no main light.
    if (kind > 3) kind = 0;
    if (kind == m_mainLightKind) return;
    // The kind being left goes back to its full view light count. The new kind's count is not
    // touched here; setLocalLights takes the main light off when it next runs for that kind.
    if (m_mainLightKind != 0) {
        std::uint32_t previous = m_mainLightKind - 1;
        std::uint32_t n = viewLightCount(previous);
        setCountConstant(previous, static_cast<std::int32_t>(n > 0x7FFFFFFF ? 0x7FFFFFFF : n));
    }
    m_mainLightKind = kind;
}

// ---- Light upload ------------------------------------------------------------------------------

bool CShaderStateManager::lightsDirty() const {
    // Six consecutive slots, L_DIR to L_COS, the same ones buildLights walks. The other lighting
    // slots, such as the fog ones, do not count as lights.
    constexpr std::uint64_t kLightingSlots = 0x3Fu << L_DIR;
    return (m_blocks[BLOCK_LIGHTING]->m_dirty & kLightingSlots) != 0 ||
           (m_blocks[BLOCK_LIGHT_TABLE]->m_dirty & 0xF) != 0;
}

// buildLights leaves the dirty bits set, so this has to follow an upload or the same lights are
// sent again. Only the light bits are cleared; a pending fog change in the lighting block
// survives.
void CShaderStateManager::clearLightsDirty() {
    m_blocks[BLOCK_LIGHTING]->m_dirty &= ~(std::uint64_t{0x3F} << L_DIR);
    // The mask is widened to 64 bits before the complement; a 32-bit one would clear the upper
    // half of the flags too.
    m_blocks[BLOCK_LIGHT_TABLE]->m_dirty &= ~std::uint64_t{0xF};
}

void CShaderStateManager::uploadLights(const std::uint32_t requested[4]) {
    buildLights(requested, nullptr, false);
}

// As uploadLights, but directions are rotated and positions moved by the matrix. The normalise
// flag affects directions only.
void CShaderStateManager::uploadLightsTransformed(const std::uint32_t requested[4],
                                                  const float matrix[16], bool normalise) {
    buildLights(requested, matrix, normalise);
}

// Sorts the fields of the light records into six arrays, one per lighting slot, and sends those
// whose slot is in use and out of date. For each kind the view's lights come first, then the local
// ones, then defaults up to the requested number.
void CShaderStateManager::buildLights(const std::uint32_t requested[4], const float* matrix,
                                      bool normalise) {
    std::uint32_t want[4];
    std::uint32_t fromView[4];
    std::uint32_t fromLocal[4];
    std::uint32_t packed = 0;
    for (std::uint32_t k = 0; k < 4; ++k) {
        want[k] = requested[k] < kMaxLightsPerKind ? requested[k] : kMaxLightsPerKind;
        std::uint32_t inView = viewLightCount(k);
        std::uint32_t local = m_localLights[k] ? m_localCounts[k] : 0;
        // View lights have priority and local ones fill what is left: with 4 requested, 3 in the
        // view and 5 local, 3 and 1 are used.
        fromView[k] = inView < want[k] ? inView : want[k];
        fromLocal[k] = local < want[k] - fromView[k] ? local : want[k] - fromView[k];
        // One byte per kind, which holds the maximum of 32. Two directional, one point and one
        // hemisphere light pack to 0x01000102.
        packed |= (fromView[k] + fromLocal[k]) << (8 * k);
    }
    // Record i of the lights used of kind k, or null for a default place.
    auto record = [&](std::uint32_t k, std::uint32_t i) -> const float* {
        // Records lie end to end, four floats to a register, so spot record 1 starts at float 24.
        if (i < fromView[k]) return viewLights(k) + std::size_t{i} * kLightRecordSize[k] * 4;
        i -= fromView[k];
        if (i < fromLocal[k]) return m_localLights[k] + std::size_t{i} * kLightRecordSize[k] * 4;
        return nullptr;
    };
    // Fallbacks for requested places without a light: direction up, position at the eye, zero
    // colour and an attenuation of {1, 0, 0, 0}. They are pushed as they are, never transformed by
    // the matrix.
    const float up[4] = {0, 1, 0, 0};
    const float zero[4] = {0, 0, 0, 0};
    const float unitAtt[4] = {1, 0, 0, 0};
    const float* eye = m_blocks[BLOCK_VIEW]->slot(V_EYE)->value.f;

    // The capacities leave room for eight lights of each kind an array takes: 24 for three kinds,
    // 32 for all four, 8 for spots alone.
    LightArray dir(24), pos(16), col(32), amb(24), att(16), cone(8);
    auto direction = [&](const float* r, std::uint32_t offset) {
        if (!r) return dir.push(up);
        if (!matrix) return dir.push(r + offset * 4);
        float t[4];
        rotateLightVector(t, r + offset * 4, matrix, normalise);
        dir.push(t);
    };
    auto position = [&](const float* r) {
        if (!r) return pos.push(eye);
        if (!matrix) return pos.push(r);
        float t[4];
        moveLightPoint(t, r, matrix);
        pos.push(t);
    };
    auto field = [](LightArray& a, const float* r, std::uint32_t offset, const float* fallback) {
        a.push(r ? r + offset * 4 : fallback);
    };
    // Each array runs through its kinds in a fixed order, and the loops count requested places,
    // not lights found. A kind therefore starts at the same index however many lights exist: with
    // 2 directional, 1 spot and 1 hemisphere requested, directions 0 and 1 are directional, 2 the
    // spot and 3 the hemisphere.
    for (std::uint32_t i = 0; i < want[LIGHT_DIRECTIONAL]; ++i)
        direction(record(LIGHT_DIRECTIONAL, i), 0);
    // A spot record starts with its position, so its direction is register 1, and its later fields
    // sit one register further on than a point light's.
    for (std::uint32_t i = 0; i < want[LIGHT_SPOT]; ++i) direction(record(LIGHT_SPOT, i), 1);
    for (std::uint32_t i = 0; i < want[LIGHT_HEMISPHERE]; ++i)
        direction(record(LIGHT_HEMISPHERE, i), 0);
    for (std::uint32_t i = 0; i < want[LIGHT_POINT]; ++i) position(record(LIGHT_POINT, i));
    for (std::uint32_t i = 0; i < want[LIGHT_SPOT]; ++i) position(record(LIGHT_SPOT, i));
    for (std::uint32_t i = 0; i < want[LIGHT_DIRECTIONAL]; ++i)
        field(col, record(LIGHT_DIRECTIONAL, i), 1, zero);
    for (std::uint32_t i = 0; i < want[LIGHT_POINT]; ++i)
        field(col, record(LIGHT_POINT, i), 1, zero);
    for (std::uint32_t i = 0; i < want[LIGHT_SPOT]; ++i) field(col, record(LIGHT_SPOT, i), 2, zero);
    for (std::uint32_t i = 0; i < want[LIGHT_HEMISPHERE]; ++i)
        field(col, record(LIGHT_HEMISPHERE, i), 1, zero);
    // Directional lights are absent here because their two-register record ends with the colour.
    for (std::uint32_t i = 0; i < want[LIGHT_POINT]; ++i)
        field(amb, record(LIGHT_POINT, i), 2, zero);
    for (std::uint32_t i = 0; i < want[LIGHT_SPOT]; ++i) field(amb, record(LIGHT_SPOT, i), 3, zero);
    for (std::uint32_t i = 0; i < want[LIGHT_HEMISPHERE]; ++i)
        field(amb, record(LIGHT_HEMISPHERE, i), 2, zero);
    for (std::uint32_t i = 0; i < want[LIGHT_POINT]; ++i)
        field(att, record(LIGHT_POINT, i), 3, unitAtt);
    for (std::uint32_t i = 0; i < want[LIGHT_SPOT]; ++i)
        field(att, record(LIGHT_SPOT, i), 4, unitAtt);
    for (std::uint32_t i = 0; i < want[LIGHT_SPOT]; ++i)
        field(cone, record(LIGHT_SPOT, i), 5, zero);

    CShaderParameterBlock* lighting = m_blocks[BLOCK_LIGHTING];
    // A change in the number of real lights shifts entries within the arrays, so it forces a send
    // even when no dirty bit is set.
    bool lightsChanged =
        (m_blocks[BLOCK_LIGHT_TABLE]->m_dirty & 0xF) != 0 || packed != m_lastLightCounts;
    SShaderUploadTarget target = m_device ? uploadTargetOf(*m_device) : SShaderUploadTarget{};
    // Must stay in the order of the slots from L_DIR to L_COS, because the loop below indexes it
    // by n - L_DIR.
    const LightArray* arrays[6] = {&dir, &pos, &col, &amb, &att, &cone};
    for (std::uint32_t n = L_DIR; n <= L_COS; ++n) {
        std::uint64_t bit = std::uint64_t{1} << n;
        if (!(lighting->m_used & bit)) continue;
        if (!(lighting->m_dirty & bit) && !lightsChanged) continue;
        sendLightSlot(*lighting->slot(n), *arrays[n - L_DIR], target);
    }
    m_lastLightCounts = packed;
}

// ---- Fog and scattering
// --------------------------------------------------------------------------

void CShaderStateManager::updateFog() { setFog(m_fog); }

// Takes over the fog record, sets the device's fog states and derives the shader's fog constants.
// updateFog passes m_fog itself to redo this after a switch or mode change, hence the
// self-assignment test.
void CShaderStateManager::setFog(const SFogRecord& fog) {
    if (&fog != &m_fog) m_fog = fog;
    const SFogRecord& r = m_fog;
    // Fog needs the switch on, a record type and a mode; if any is missing, the neutral or zero
    // terms below are sent.
    bool active = m_fogEnable && r.type != 0 && m_fogMode != 0;
    bool fixedFunction = m_fogTarget == 0;
    // The inverse of the fog range: 10 to 20 gives 0.1. An empty or reversed range gets FLT_MAX
    // rather than a division by zero.
    float f = r.start < r.end ? 1.0f / (r.end - r.start) : FLT_MAX;
    // About -4.32, the power of two that yields 0.05: the exponential forms are scaled to leave 5
    // percent at the end distance.
    const float L = std::log2(0.05f);

    // The device caches no fog states: they go to Direct3D directly, after any pending
    // immediate batch has been drawn with the states it was made under.
    if (m_device) m_device->flushPrimitives();
    d3d9::IDirect3DDevice9* d3d = m_device ? m_device->getD3DDevice() : nullptr;
    auto renderState = [d3d](std::uint32_t state, std::uint32_t value) {
        if (d3d) d3d->SetRenderState(state, value);
    };
    // Scattering replaces the device's fog, and its matrix has to be recomputed from the new
    // record.
    if (active && m_fogMode == 4) {
        renderState(kRsFogEnable, 0);
        renderState(kRsFogTableMode, 0);
        m_scatterDirty = true;
    } else if (active && fixedFunction) {
        renderState(kRsFogEnable, 1);
        renderState(kRsFogTableMode, 0);
        renderState(kRsFogColor, fogColorWord(r.color));
    } else {
        // Also reached by active fog with a nonzero target: there the constants alone carry the
        // fog and the device adds none.
        renderState(kRsFogEnable, 0);
        renderState(kRsFogTableMode, 0);
    }
    CShaderParameterBlock* lighting = m_blocks[BLOCK_LIGHTING];
    setCachedShaderVector(lighting, L_FOG_COLOR, r.color);

    float fogTerms[4] = {0, 0, 0, 0};
    bool threePoint = false;
    // Modes 1 to 3 of the fixed-function form.
    auto fixedTerms = [&](std::uint32_t mode) {
        switch (mode) {
            case 1:
                // Gives (end - d) / (end - start). For 10 to 20 the terms are -0.1 and 2, so 1 at
                // distance 10, 0.5 at 15 and 0 at 20.
                fogTerms[0] = -f;
                fogTerms[1] = r.end * f;
                break;
            case 2:
                // An exponent of 0 at the start and L at the end: for 10 to 20 the terms are about
                // -0.432 and 4.32.
                fogTerms[0] = L * f;
                fogTerms[1] = -r.start * L * f;
                break;
            case 3: {
                // The same idea over squared distance. L is negative, so the fallback for an empty
                // range is negative as well.
                float s = r.start < r.end ? L / (r.end * r.end - r.start * r.start) : -FLT_MAX;
                fogTerms[0] = s;
                fogTerms[1] = -(r.start * r.start) * s;
                break;
            }
            default:
                break;
        }
    };
    if (active && !fixedFunction) {
        // Mode 5 defers to the type in the record; the other modes name the type themselves.
        std::uint32_t t = m_fogMode == 5 ? static_cast<std::uint32_t>(r.type) : m_fogMode;
        if (t == 6) {
            threePoint = true;
        } else {
            // A type past the table has no terms.
            static const float kScale[5] = {0, 1.0f, -L, std::sqrt(-L), 1.0f};
            // The terms give k * (d - start) / (end - start), rising from 0 at the start to k at
            // the end, the opposite direction to the fixed form. Type 3 uses the root of -L, about
            // 2.08, so its square at the end is again 4.32.
            float k = t < 5 ? kScale[t] : 0.0f;
            fogTerms[0] = k * f;
            fogTerms[1] = -(r.start * k * f);
        }
    } else if (active) {
        switch (m_fogMode) {
            case 1:
            case 2:
            case 3:
                fixedTerms(m_fogMode);
                break;
            case 4:
                fogTerms[0] = f;
                fogTerms[1] = -r.start * f;
                break;
            case 5:
                if (r.type == 6)
                    threePoint = true;
                else if (r.type >= 1 && r.type <= 3)
                    fixedTerms(static_cast<std::uint32_t>(r.type));
                break;
            case 6:
                threePoint = true;
                break;
            default:
                break;
        }
    } else if (fixedFunction) {
        // With fog off the terms must be neutral. The linear form needs a constant 1 at any
        // distance; for the exponential forms zero terms already do it, since 2 to the power 0 is
        // 1.
        if (m_fogMode == 1 || (m_fogMode == 5 && r.type == 1)) {
            fogTerms[1] = 1.0f;
        } else if (m_fogMode == 4) {
            // The neutral scattering matrix: no extinction and no added light, with the 1 that
            // computeScattering would give for g = 0. Clearing the flag drops a pending
            // recomputation that would replace it.
            std::memset(m_storage.scat, 0, sizeof m_storage.scat);
            m_storage.scat[3][3] = 1.0f;
            markShaderConstantsDirty(m_blocks[BLOCK_GLOBAL], G_SCAT, 0, 4);
            m_scatterDirty = false;
        }
    }
    // Three-point fog passes distances instead of a scale and offset, and puts the two slopes in
    // G_FOG3PL1. For 10, 14 and 24 these are -0.25 and -0.1. An empty half gets FLT_MAX in place
    // of a division by zero.
    if (threePoint) {
        fogTerms[0] = r.middleDistance;
        fogTerms[1] = r.end;
        float v = r.middleValue < 0 ? 0 : (r.middleValue > 1 ? 1 : r.middleValue);
        float near = r.middleDistance - r.start;
        float far = r.end - r.middleDistance;
        const float p1[4] = {near > 0 ? -1.0f / near : FLT_MAX, far > 0 ? -1.0f / far : FLT_MAX, v,
                             1.0f - v};
        const float p2[4] = {r.color[0] - r.color2[0], r.color[1] - r.color2[1],
                             r.color[2] - r.color2[2], r.color[3] - r.color2[3]};
        setCachedShaderVector(m_blocks[BLOCK_GLOBAL], G_FOG3PL1, p1);
        setCachedShaderVector(m_blocks[BLOCK_GLOBAL], G_FOG3PL2, p2);
    }
    // In mode 5 the fourth term tells the shader which type the record chose; otherwise it stays
    // 0.
    if (m_fogMode == 5) fogTerms[3] = static_cast<float>(r.type);
    setCachedShaderVector(lighting, L_FOG, fogTerms);
}

// Fills the four rows of the scattering matrix: extinction, source light, Rayleigh and Mie. It
// reads the held fog record and the view's lights, so it must run after both are set. It does not
// clear m_scatterDirty.
void CShaderStateManager::computeScattering() {
    const SFogRecord& r = m_fog;
    float sun[3] = {0, 0, 0};
    // Only the first directional light counts, its colour lying after the four direction floats.
    // Without one, the Rayleigh and Mie colours come out zero.
    if (viewLightCount(LIGHT_DIRECTIONAL) > 0)
        std::memcpy(sun, viewLights(LIGHT_DIRECTIONAL) + 4, 12);
    float source[4];
    if (m_scatterFromHemisphere) {
        std::memcpy(source, m_view->ambient, sizeof source);
        const float* hemi = viewLights(LIGHT_HEMISPHERE);
        // Float 8 is register 2 of the hemisphere record, the same field buildLights sends as its
        // ambient term.
        for (std::uint32_t i = 0; i < viewLightCount(LIGHT_HEMISPHERE); ++i)
            for (int c = 0; c < 4; ++c) source[c] += hemi[i * 12 + 8 + c];
    } else {
        std::memcpy(source, r.color, sizeof source);
    }
    const float pi = 3.14159265358979f;
    const float g = r.mieG;
    float(&scat)[4][4] = m_storage.scat;
    for (int c = 0; c < 3; ++c) {
        float beta = r.rayleigh[c] + r.mie[c];
        // An extinction too close to zero is used as it is, to avoid dividing by it.
        float k = std::fabs(beta) <= 0.000011920929f ? beta : r.distanceScale / beta;
        // Dividing by ln 2 turns a natural exponent into a power of two: an extinction of 0.01
        // becomes about -0.0144.
        scat[0][c] = beta * (-1.0f / std::log(2.0f));
        scat[1][c] = source[c] * r.sunIntensity;
        scat[2][c] = sun[c] * k * r.rayleigh[c] * (3.0f / (16.0f * pi));
        scat[3][c] = sun[c] * k * r.mie[c] * ((1.0f - g) * (1.0f - g) / (4.0f * pi));
    }
    scat[0][3] = r.color[3];
    scat[1][3] = source[3];
    // With the last element these form 1 + g * g - 2 * g * cos, the base of the Mie phase
    // function's denominator. For g = 0.5 they are -1 and 1.25.
    scat[2][3] = -2.0f * g;
    scat[3][3] = g * g + 1.0f;
    markShaderConstantsDirty(m_blocks[BLOCK_GLOBAL], G_SCAT, 0, 4);
}

// ---- Shadow terms ------------------------------------------------------------------------------

void CShaderStateManager::setShadowFilter(std::uint32_t mode) {
    m_shadowFilter = mode;
    CShaderParameterBlock* g = m_blocks[BLOCK_GLOBAL];
    std::int32_t sm[3] = {0, 0, 0};
    if (mode & 4) {
        // Modes 4 to 7 give loops of 4, 12, 20 and 28. The sum is done in 64 bits and clamped, as
        // a large mode would overflow an int.
        std::int64_t loop = 8 * std::int64_t{mode} - 28;
        std::int32_t loopValue = static_cast<std::int32_t>(loop > 0x7FFFFFFF ? 0x7FFFFFFF : loop);
        g->setValue(G_SS_LOOP, SHADER_PARAM_INT, &loopValue);
        float jitter[4];
        // Only the third component belongs to the filter; the others are read back so that they
        // survive the write.
        std::memcpy(jitter, g->slot(G_JITTER)->value.f, sizeof jitter);
        // The divisor is twice the loop value plus 8, so the two formulas must change together: 16
        // for mode 4, 32 for mode 5. Bit 4 implies a mode of at least 4, so it is never zero.
        jitter[2] = 1.0f / (16.0f * static_cast<float>(mode) - 48.0f);
        setCachedShaderVector(g, G_JITTER, jitter);
        sm[0] = sm[1] = sm[2] = 1;
    } else if (mode != 0) {
        // Modes 1, 2 and 3 give the switches {1,0,0}, {1,1,0} and {1,0,1}; from 8 up, without bit
        // 4, all three are on.
        std::uint32_t b = mode < 8 ? mode - 1 : 3;
        sm[0] = 1;
        sm[1] = static_cast<std::int32_t>(b & 1);
        sm[2] = static_cast<std::int32_t>((b >> 1) & 1);
    }
    g->setValues(G_SM, SHADER_PARAM_BOOL, 0, 3, sm);
}

// Builds a plane whose value falls from 1 at the near to 0 at the far shadow distance, expressed
// in the space of the first shadow matrix. It reads the stored w2p and w2s[0], so it has to run
// after either changes.
void CShaderStateManager::setDepthPlane() {
    float plane[4] = {0, 0, 0, 1};
    float n = m_shadowNear;
    float f = m_shadowFar;
    if (n < f) {
        const float* w2p = m_storage.w2p;
        // The elements 3, 7, 11 and 15 yield the projected w, so the plane gives (f - w) / (f -
        // n): for 10 and 50, a w of 30 gives 0.5. Without a valid range the plane stays at a
        // constant 1.
        float k = -1.0f / (f - n);
        plane[0] = w2p[3] * k;
        plane[1] = w2p[7] * k;
        plane[2] = w2p[11] * k;
        plane[3] = (w2p[15] - f) * k;
    }
    d3d9::D3DXMATRIX inverse;
    d3d9::D3DXMATRIX shadow;
    std::memcpy(shadow.m, m_storage.w2s[0], sizeof shadow.m);
    // A singular shadow matrix leaves the plane as it was.
    if (!d3d9::D3DXMatrixInverse(&inverse, nullptr, &shadow)) return;
    float out[4];
    // Multiplying the plane by the inverse lets it be evaluated on a shadow-space position with
    // the same result as on the world position.
    for (int i = 0; i < 4; ++i)
        out[i] = inverse.m[i][0] * plane[0] + inverse.m[i][1] * plane[1] +
                 inverse.m[i][2] * plane[2] + inverse.m[i][3] * plane[3];
    setCachedShaderVector(m_blocks[BLOCK_GLOBAL], G_SDPLANE, out);
}

// Stores up to four shadow matrices and, for each, its product with the inverse view matrix, which
// takes view-space positions straight to shadow space.
void CShaderStateManager::setShadowMatrices(const float* matrices, std::uint32_t count) {
    if (!matrices || count == 0) return;
    if (count > 4) count = 4;
    const float* view = m_view && m_view->camera ? m_view->camera->view : m_camera.view;
    d3d9::D3DXMATRIX viewMatrix;
    d3d9::D3DXMATRIX inverse;
    std::memcpy(viewMatrix.m, view, sizeof viewMatrix.m);
    const bool invertible = d3d9::D3DXMatrixInverse(&inverse, nullptr, &viewMatrix) != nullptr;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::memcpy(m_storage.w2s[i], matrices + 16 * i, sizeof m_storage.w2s[i]);
        // With a singular view matrix the w2s matrices are still taken over, while p2s keeps its
        // old contents and is not marked.
        if (!invertible) continue;
        d3d9::D3DXMatrixMultiply(reinterpret_cast<d3d9::D3DXMATRIX*>(m_storage.p2s[i]), &inverse,
                                 reinterpret_cast<const d3d9::D3DXMATRIX*>(matrices + 16 * i));
    }
    markShaderConstantsDirty(m_blocks[BLOCK_TRANSFORM], T_W2S, 0, 4 * count);
    if (invertible) markShaderConstantsDirty(m_blocks[BLOCK_TRANSFORM], T_P2S, 0, 4 * count);
}

// ---- Texture blend stages
// ------------------------------------------------------------------------

void CShaderStateManager::setTextureBlendStages(const std::uint8_t* layout, std::size_t bytes) {
    // Five terms per blend code. Codes above 5 fall back to row 0.
    static const float kBlendTerms[6][5] = {
        {0, 0, 1, 0, 0},  {1, 0, 0, 0, 0}, {1, 0, 1, 0, 0},
        {0, 1, 1, -1, 0}, {0, 0, 0, 0, 1}, {0, 1, 1, 0, 0},
    };
    if (!layout || bytes < 16) return;
    // The stage count is little-endian at byte 2 of a 16-byte header, followed by 12-byte records.
    // The count is cut to the records that fit: 52 bytes hold 3.
    std::uint32_t stages = layout[2] | std::uint32_t{layout[3]} << 8;
    std::size_t fit = (bytes - 16) / 12;
    if (stages > fit) stages = static_cast<std::uint32_t>(fit);
    // "texBlend" holds 7 pairs: stages past the eighth are not drawn with blend terms.
    if (stages > 8) stages = 8;
    // Stage 0 has no blend terms, so a single stage leaves the constants and pairs as they were.
    if (stages < 2) return;
    for (std::uint32_t stage = 1; stage < stages; ++stage) {
        const std::uint8_t* rec = layout + 16 + std::size_t{stage} * 12;
        std::uint16_t a = static_cast<std::uint16_t>(rec[0] | rec[1] << 8);
        std::uint16_t b = static_cast<std::uint16_t>(rec[2] | rec[3] << 8);
        // The raw codes are kept, even those above 5 that use the fallback row.
        m_blendPairs[stage * 2] = a;
        m_blendPairs[stage * 2 + 1] = b;
        const float* A = kBlendTerms[a <= 5 ? a : 0];
        const float* B = kBlendTerms[b <= 5 ? b : 0];
        // Three rows per stage from stage 1: stage 2 writes rows 3 to 5.
        float(*out)[4] = &m_storage.texBlend[3 * (stage - 1)];
        // Interleaves the terms of both codes. Codes 0 and 3 give {0,0,1,0}, {1,1,-1,0} and
        // {0,0,0,0}.
        const float rows[3][4] = {
            {A[0], B[0], B[1], A[1]}, {A[2], B[2], B[3], A[3]}, {A[4], A[4], A[4], B[4]}};
        std::memcpy(out, rows, sizeof rows);
    }
    markShaderConstantsDirty(m_blocks[BLOCK_GLOBAL], G_TEX_BLEND, 0, 3 * (stages - 1));
}

}  // namespace mgfx
