// The shader's variation keys as words, and the material record read from the stage layout.
#include <cstring>

#include "gfx/device/device_resources.h"
#include "gfx/shader/shader.h"

namespace mgfx {

namespace {

// At most 16 records of 12 bytes follow an 8-byte header, so record reads bounded by the clamped
// counts end before byte 200 of the layout.
constexpr std::uint32_t kMaterialMaxRecords = 16;
constexpr std::uint32_t kMaterialRecordsAt = 8;
constexpr std::uint32_t kMaterialRecordBytes = 12;

// Joins two bytes, low byte first, so the layout needs no alignment: 0x34, 0x12 gives 0x1234.
std::uint16_t materialHalf(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

std::uint32_t materialCount(const std::uint8_t* layout, std::uint32_t at) {
    const std::uint32_t n = materialHalf(layout + at);
    return n < kMaterialMaxRecords ? n : kMaterialMaxRecords;
}

const std::uint8_t* materialRecord(const std::uint8_t* layout, std::uint32_t r) {
    return layout + kMaterialRecordsAt + kMaterialRecordBytes * r;
}

}  // namespace

// A null record, absent data or a word index past the variation size gives 0, which the caller
// cannot tell from a stored 0.
std::uint32_t CShader::keyOf(const std::uint8_t* record, std::uint32_t k) const {
    const std::uint32_t bytes = m_data ? m_data->variationBytes() : 0;
    std::uint32_t value = 0;
    if (record && k < bytes / 4) std::memcpy(&value, record + 4 * k, 4);
    return value;
}

// True means the word changed and a new variation was requested; false covers an equal value as
// well as an index out of range.
bool CShader::setPendingKey(std::uint32_t k, std::uint32_t value) {
    const std::uint32_t bytes = m_data ? m_data->variationBytes() : 0;
    if (!m_pendingKeys || k >= bytes / 4 || pendingKey(k) == value) return false;
    std::memcpy(m_pendingKeys + 4 * k, &value, 4);
    requestVariation();
    return true;
}

void CShader::settleVariation() {
    if (m_status & VARIATION_PENDING) selectBestVariation();
    resolveTechniqueTable();
}

std::uint32_t CShader::materialFlags() const { return materialHalf(m_layout + 6); }

CShader::SMaterialTexture CShader::materialTexture(std::uint32_t kind) const {
    SMaterialTexture found{-1, 0, 0, nullptr};
    const std::uint32_t records = materialCount(m_layout, 0);
    // The second count is where the search starts: counts 5 and 2 visit records 2, 3 and 4, and a
    // second count not below the first visits none.
    for (std::uint32_t r = materialCount(m_layout, 2); r < records; ++r) {
        const std::uint8_t* record = materialRecord(m_layout, r);
        if (materialHalf(record + 4) != kind && materialHalf(record + 6) != kind) continue;
        found.record = static_cast<std::int32_t>(r);
        // The cast keeps the sign, so 0xFFFF becomes -1 and the range test below leaves the
        // texture null.
        found.index = static_cast<std::int16_t>(materialHalf(record));
        found.type = materialHalf(record + 8);
        const CDX9TexContext* set = m_textureSet;
        if (set && set->m_textures && found.index >= 0 &&
            static_cast<std::uint32_t>(found.index) < set->m_count)
            found.texture = set->m_textures[found.index];
        // The first match ends the search even if its texture is null; only a record of -1 means
        // no match.
        return found;
    }
    return found;
}

std::int32_t CShader::materialReferenceValue() const {
    if (materialHalf(m_layout) == 0) return 0;
    return static_cast<std::int16_t>(materialHalf(materialRecord(m_layout, 0)));
}

std::int32_t CShader::stageOfKind(std::uint32_t kind) const {
    const std::int32_t entry = shaderBindingIndex(kind);
    if (entry < 0) return kNoSampler;
    const std::int32_t stage = m_bindings.halves[0][entry].samplerRegister;
    return stage >= 0 && stage < static_cast<std::int32_t>(kTextureSlots) ? stage : kNoSampler;
}

}  // namespace mgfx
