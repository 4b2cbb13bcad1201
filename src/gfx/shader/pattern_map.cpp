// The pattern-map and ambient-occlusion accessories, their creators and the pattern projection.
#include "gfx/shader/pattern_map.h"

#include <cmath>
#include <cstring>
#include <new>

#include "gfx/model/gfx_math.h"
#include "gfx/shader/shader.h"
#include "system/mgfx/resource.h"

namespace mgfx {

namespace pattern_map_detail {

// The comparison against this is a strict greater-than, so a depth equal to the limit still counts
// as parallel.
constexpr float kParallelLimit = 1.1920929e-05f;

// Entries stand in the order of the position enum in the header, because slotOf adds a position to
// the node's base; reordering one without the other would send values to the wrong slots. The 2 on
// "fPtnPlSub" makes it an array of two float4, the eight floats of m_planeSub.
const SShaderParamDesc kPatternNames[] = {
    {"mW2Pt", SHADER_PARAM_VERTEX | SHADER_PARAM_PIXEL, SHADER_PARAM_MATRIX, 0},
    {"fPtn", SHADER_PARAM_PIXEL, SHADER_PARAM_FLOAT, 0},
    {"fPtnPlSub", SHADER_PARAM_PIXEL, SHADER_PARAM_FLOAT4, 2},
    {"fPtn1", SHADER_PARAM_PIXEL, SHADER_PARAM_FLOAT2, 0},
};

// The scaler stays first: a node with only the second value points one entry into this table
// instead of using a table of its own.
const SShaderParamDesc kOcclusionNames[] = {
    {"fOccScaler", SHADER_PARAM_PIXEL, SHADER_PARAM_FLOAT, 0},
    {"fDiffuseOcclusion", SHADER_PARAM_PIXEL, SHADER_PARAM_FLOAT2, 0},
};

// Builds the word from single bytes, lowest first, so the record needs no alignment and the host's
// byte order plays no part. Bytes 2, 1, 0, 0 give 258.
std::uint32_t readWord(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}

// A setting's value by name; false when the record lacks it.
bool recordSetting(const std::uint8_t* record, const char* name, std::int32_t& value) {
    if (!record) return false;
    // Records carry hashes rather than names, so the name is hashed once and compared as a number.
    const std::uint32_t hash = hashAccessoryName(name);
    // The entry count sits at byte 8 and the entries follow from byte 12, eight bytes each: hash,
    // then value. Entry 2 starts at 28 with its value at 32. With duplicate hashes the first entry
    // wins.
    const std::uint32_t count = readWord(record + 8);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* e = record + 12 + 8 * std::size_t{i};
        if (readWord(e) != hash) continue;
        // Stored words are read as signed, so 0xFFFFFFFF arrives as -1, which usageOf relies on.
        value = static_cast<std::int32_t>(readWord(e + 4));
        return true;
    }
    // On a miss value keeps what the caller put there.
    return false;
}

// The node behind 'head': base = head's base + count, 0 without a head.
std::uint32_t nextBase(const SShaderParamTable* head) {
    return head ? head->base + head->count : 0;
}

}  // namespace pattern_map_detail

// ---- Projection ------------------------------------------------------------------------------

void buildPatternProjection(float out[16], const float direction[4], const float view[16],
                            float width, float height, float offsetU, float offsetV) {
    float d[3];
    // The direction is a row vector; a w of 0 keeps the view's translation row out of the result.
    for (int c = 0; c < 3; ++c)
        d[c] = direction[0] * view[c] + direction[1] * view[4 + c] + direction[2] * view[8 + c] +
               direction[3] * view[12 + c];
    // r is the direction's depth in view space and divides below. The test is a negated
    // greater-than so that NaN also returns early, before out is written.
    const float r = d[2];
    // Parallel to the plane: the division would give infinite terms.
    if (!(std::fabs(r) > pattern_map_detail::kParallelLimit)) return;
    // A view point (x, y, z) lands at (-x + z * px, -y + z * py). Moving it along d by t adds t *
    // d[0] to x and t * r to z, and the two cancel, so all points on one light ray share a pattern
    // position.
    const float projection[16] = {
        -1.0f,    0.0f,     0.0f,
        0.0f,  //
        0.0f,     -1.0f,    0.0f,
        0.0f,  //
        d[0] / r, d[1] / r, r < 0.0f ? -1.0f : 1.0f,
        0.0f,  //
        0.0f,     0.0f,     0.0f,
        1.0f,
    };
    // Width and height are divisors and must not be zero; a negative one mirrors its axis. The
    // added 0.5 puts the projected origin at the pattern's centre when the offsets are 0.
    const float scale[16] = {
        1.0f / width,   0.0f,           0.0f, 0.0f,  //
        0.0f,           1.0f / height,  0.0f, 0.0f,  //
        0.0f,           0.0f,           1.0f, 0.0f,  //
        offsetU + 0.5f, offsetV + 0.5f, 0.0f, 1.0f,
    };
    float projected[16];
    multiplyMatrix(projected, view, projection);
    multiplyMatrix(out, projected, scale);
}

// ---- Pattern map -----------------------------------------------------------------------------

CPatternMapAccessory::~CPatternMapAccessory() {
    // Gives back the reference taken in onSetParameter; m_texture carries none of its own.
    if (m_owner) m_owner->release();
}

const SShaderParamTable* CPatternMapAccessory::linkParameterNames(const SShaderParamTable* head) {
    // The base fixed here is what slotOf builds on, so linking has to come before isReady and
    // onCommit. The node is a member, hence the returned pointer is good only while the accessory
    // lives.
    m_node = {head, pattern_map_detail::nextBase(head), 4, pattern_map_detail::kPatternNames};
    return &m_node;
}

bool CPatternMapAccessory::isReady(CShader* shader) {
    CShaderParameterBlock* block = shader->ownBlock();
    static constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // The start values are restored before the block is looked at, so they hold without a block
    // too.
    std::memcpy(m_matrix, kIdentity, sizeof m_matrix);
    for (float& v : m_planeSub) v = 0.0f;
    if (!block) return true;
    // The slot refers to the member array instead of a copy, so the accessory has to outlive the
    // binding.
    block->setDataPointerAlt(slotOf(kMatrix), m_matrix, sizeof m_matrix);
    const float one = 1.0f;
    block->setValue(slotOf(kStrength), SHADER_PARAM_FLOAT, &one);
    block->setDataPointerAlt(slotOf(kPlaneSub), m_planeSub, sizeof m_planeSub);
    return true;
}

void CPatternMapAccessory::onCommit(CShader* shader) {
    if (CShaderParameterBlock* block = shader->ownBlock()) {
        const std::uint32_t first = slotOf(kPlaneSubFirst);
        const std::uint32_t sub = slotOf(kPlaneSub);
        const SShaderParamSlot* s = block->slot(sub);
        // Slots from 64 on are excluded before the shifts, since shifting a 64-bit word by 64 or
        // more is undefined. The copy then needs "fPtn1" in use and "fPtnPlSub" changed since the
        // last upload; otherwise a directly set "fPtn1" stays.
        if (s && first < 64 && sub < 64 && (block->m_used >> first & 1) &&
            (block->m_dirty >> sub & 1)) {
            // The plane values may sit in bound memory or inline in the slot, depending on how
            // they were last set.
            const float* values =
                isBoundToCallerData(*s) ? static_cast<const float*>(s->value.ref.data) : s->value.f;
            const float xy[2] = {values[0], values[1]};
            block->setValue(first, SHADER_PARAM_FLOAT2, xy);
        }
    }
    // Outside the block test, so the texture is bound even when no plane value changed. A null
    // m_texture is passed on as well, which clears the stage.
    const std::int32_t stage = shader->stageOfKind(kPatternKind);
    shader->setTextureSlot(static_cast<std::uint32_t>(stage), m_texture);
}

void CPatternMapAccessory::onSetParameter(std::uint32_t id, const void* value, void* resource,
                                          CShader* /*shader*/) {
    if (id != kPatternKind) return;
    auto* owner = static_cast<CResource*>(resource);
    // The new reference is taken before the old one is dropped: setting the same resource again
    // with one reference left goes 1, 2, 1 instead of touching 0. Null for both pointers clears
    // the texture.
    if (owner) owner->addRef();
    if (m_owner) m_owner->release();
    m_owner = owner;
    m_texture = static_cast<const S_DX9_GD_TEXTURE*>(value);
}

std::uint32_t CPatternMapAccessoryCreator::getParameterCount(const std::uint8_t* /*record*/) const {
    // Has to equal the count linkParameterNames puts in the node.
    return 4;
}

std::size_t CPatternMapAccessoryCreator::getAccessorySize(const std::uint8_t* /*record*/) const {
    return sizeof(CPatternMapAccessory);
}

CShaderAccessory* CPatternMapAccessoryCreator::createAccessory(void* memory,
                                                               const std::uint8_t* record) {
    // Only the presence of "MapType" counts; its value is read and not used.
    std::int32_t mapType = 0;
    if (!memory || !pattern_map_detail::recordSetting(record, "MapType", mapType)) return nullptr;
    return new (memory) CPatternMapAccessory();
}

// ---- Ambient occlusion -----------------------------------------------------------------------

CAmbientOcclusionAccessory::CAmbientOcclusionAccessory(const std::uint8_t* record)
    : m_usage(usageOf(record)), m_flags(flagsOf(record)) {}

std::uint16_t CAmbientOcclusionAccessory::flagsOf(const std::uint8_t* record) {
    using pattern_map_detail::recordSetting;
    std::uint16_t flags = 0;
    std::int32_t value = 0;
    // Any non-zero value turns the scaler on, negative ones included.
    if (recordSetting(record, "Scaler", value) && value != 0) flags |= kScaler;
    // Only the value 2 counts. The sub setting is consulted when the main one is missing or
    // differs: main 1 with sub 2 still sets the flag.
    if (recordSetting(record, "DiffuseOcclusionMain", value) && value == 2)
        flags |= kDiffuseOcclusion;
    else if (recordSetting(record, "DiffuseOcclusionSub", value) && value == 2)
        flags |= kDiffuseOcclusion;
    return flags;
}

std::int16_t CAmbientOcclusionAccessory::usageOf(const std::uint8_t* record) {
    std::int32_t pack = -1;
    if (!pattern_map_detail::recordSetting(record, "Pack", pack) || pack == -1) return 5;
    return static_cast<std::int16_t>(pack);
}

const SShaderParamTable* CAmbientOcclusionAccessory::linkParameterNames(
    const SShaderParamTable* head) {
    // Without flags the chain passes through unchanged and the accessory takes no slot.
    if (m_flags == 0) return head;
    const bool scaler = (m_flags & kScaler) != 0;
    // The bools add up to 1 or 2 here. Both flags give two names from entry 0, the scaler alone
    // one from entry 0, the diffuse value alone one from entry 1.
    const std::uint32_t count = scaler + ((m_flags & kDiffuseOcclusion) != 0);
    m_node = {head, pattern_map_detail::nextBase(head), count,
              pattern_map_detail::kOcclusionNames + (scaler ? 0 : 1)};
    return &m_node;
}

bool CAmbientOcclusionAccessory::isReady(CShader* shader) {
    CShaderParameterBlock* block = shader->ownBlock();
    if (m_flags == 0 || !block) return true;
    // Walks the slots in name order: the diffuse value lands at base + 1 behind a scaler and at
    // base without one.
    std::uint32_t slot = m_node.base;
    if (m_flags & kScaler) {
        const float one = 1.0f;
        block->setValue(slot++, SHADER_PARAM_FLOAT, &one);
    }
    if (m_flags & kDiffuseOcclusion) {
        const float zero[2] = {0.0f, 0.0f};
        block->setValue(slot, SHADER_PARAM_FLOAT2, zero);
    }
    return true;
}

std::uint32_t CAmbientOcclusionAccessoryCreator::getParameterCount(
    const std::uint8_t* record) const {
    // Works from the record because no accessory exists yet; using the same flagsOf keeps this
    // count equal to the linked node's.
    const std::uint16_t flags = CAmbientOcclusionAccessory::flagsOf(record);
    return (flags & CAmbientOcclusionAccessory::kScaler ? 1u : 0u) +
           (flags & CAmbientOcclusionAccessory::kDiffuseOcclusion ? 1u : 0u);
}

std::size_t CAmbientOcclusionAccessoryCreator::getAccessorySize(
    const std::uint8_t* /*record*/) const {
    return sizeof(CAmbientOcclusionAccessory);
}

CShaderAccessory* CAmbientOcclusionAccessoryCreator::createAccessory(void* memory,
                                                                     const std::uint8_t* record) {
    if (!memory) return nullptr;
    // No setting is required: a null or empty record gives no flags and usage 5.
    return new (memory) CAmbientOcclusionAccessory(record);
}

// The function-local static is constructed on the first call alone, which is what keeps a repeated
// call from adding a second creator.
void registerPatternMapAccessory() {
    // Leaves the registry at program end.
    static CPatternMapAccessoryCreator creator;
}

void registerAmbientOcclusionAccessory() { static CAmbientOcclusionAccessoryCreator creator; }

}  // namespace mgfx
