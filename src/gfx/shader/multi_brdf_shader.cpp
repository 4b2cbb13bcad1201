// The multi-BRDF shader: its table, slots, BRDF selection by index or name, and variation keys.
#include "gfx/shader/multi_brdf_shader.h"

#include <cstdio>
#include <cstring>

#include "system/mgfx/allocator.h"
#include "system/mgfx/streams.h"

namespace mgfx {

namespace multi_brdf_shader_detail {

constexpr std::int32_t kLineTag = 6;
constexpr std::uint32_t kNoTexture = 0xFFFFFFFFu;  // key value -1

// Copies through memcpy, so the record needs no particular alignment; the word is taken in host
// byte order.
std::uint32_t recordWord(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// Candidate equal to the required key, or 1 where 0 is asked.
bool servesKey(std::uint32_t candidate, std::uint32_t required) {
    // The rule works in one direction only: a candidate with 0 does not serve a required 1, and -1
    // is served by -1 alone.
    return candidate == required || (candidate == 1 && required == 0);
}

}  // namespace multi_brdf_shader_detail

CMultiBRDFShader::~CMultiBRDFShader() { setBRDFData(nullptr); }

void CMultiBRDFShader::destroy() {
    // The table is dropped before the base class tears the shader down. The member is null
    // afterwards, so a further setBRDFData(nullptr), such as the destructor's, returns at once.
    setBRDFData(nullptr);
    CShader::destroy();
}

void CMultiBRDFShader::setBRDFData(CMultiBRDFData* data) {
    // Setting the same table again must leave its count alone. Otherwise the new table is
    // referenced and stored before the old one is released, so the member never points at a table
    // whose reference is already gone.
    if (data == m_brdfData) return;
    if (data) data->addRef();
    CMultiBRDFData* old = m_brdfData;
    m_brdfData = data;
    if (old) old->release();
}

void CMultiBRDFShader::setBRDFSlot(std::uint32_t slot, const SMultiBRDFEntry* entry) {
    if (slot >= kSlots) return;
    if (entry) {
        std::memcpy(m_brdfOffset[slot], entry->offset, sizeof entry->offset);
        std::memcpy(m_brdfSize[slot], entry->size, sizeof entry->size);
        std::memcpy(m_brdfScale[slot], entry->scale, sizeof entry->scale);
        std::memcpy(m_brdfAmbient[slot], entry->ambient, sizeof entry->ambient);
    } else {
        for (float& v : m_brdfAmbient[slot]) v = 0.0f;
        for (float& v : m_brdfSize[slot]) v = 0.0f;
        m_brdfScale[slot][0] = m_brdfScale[slot][1] = m_brdfScale[slot][2] = 0.0f;
        m_brdfScale[slot][3] = 1.0f;
    }
    // The block is given pointers to these arrays in isReady, and the copies above bypass its
    // setters, so the changed element of all four parameters has to be marked here. Without a
    // block the arrays are still updated.
    if (m_ownBlock)
        for (std::uint32_t p : {MB_OFF, MB_SIZ, MB_SC, MB_AMB})
            markShaderConstantsDirty(m_ownBlock, p, slot, 1);
}

// ---- Readiness ---------------------------------------------------------------------------------

void CMultiBRDFShader::loadBRDFData() {
    if (!m_data) return;
    const std::uint32_t offset = m_data->headerWord(kMultiBRDFBlockOffsetWord);
    const std::uint32_t size = m_data->headerWord(kMultiBRDFBlockSizeWord);
    // A size of zero means the shader file carries no table. The sum is taken in 64 bits so that a
    // large offset cannot wrap past the check.
    if (size == 0 || std::uint64_t{offset} + size > m_data->sizeA()) return;
    CByteArrayInputStream stream;
    if (!stream.setBuffer(m_data->data(), offset, size)) return;
    CMultiBRDFData* data = loadMultiBRDFData(&stream, m_device, m_allocator,
                                             m_data->headerWord(kMultiBRDFNamesWord) != 0, size);
    // A failed load leaves the current table, if there is one, in place.
    if (!data) return;
    setBRDFData(data);
    // The loader returned one reference and setBRDFData took its own, so the loader's is given
    // back and the shader is left holding exactly one.
    data->release();
}

bool CMultiBRDFShader::isReady() {
    if (!CShader::isReady()) return false;
    // The outcome is not reported: a shader without a table still becomes ready. Its selection
    // step then does nothing, and commit passes a null texture for the BRDF stage.
    loadBRDFData();
    if (m_ownBlock) {
        // The block receives the addresses of the member arrays, so later changes to them must go
        // through setBRDFSlot, which also marks them dirty.
        m_ownBlock->setDataPointer(MB_OFF, m_brdfOffset, sizeof m_brdfOffset);
        m_ownBlock->setDataPointer(MB_SIZ, m_brdfSize, sizeof m_brdfSize);
        m_ownBlock->setDataPointer(MB_SC, m_brdfScale, sizeof m_brdfScale);
        m_ownBlock->setDataPointer(MB_AMB, m_brdfAmbient, sizeof m_brdfAmbient);
        const float dirt = 1.0f;
        m_ownBlock->setValue(R_DIRT, SHADER_PARAM_FLOAT, &dirt);
        // Together with the zero indices below, this default selects entry 0 in slot 0 for a
        // material that sets neither MBNum nor MBIdx.
        const std::int32_t one = 1;
        m_ownBlock->setValue(MB_NUM, SHADER_PARAM_INT, &one);
        const std::int32_t none[kSlots] = {};
        m_ownBlock->setValues(MB_IDX, SHADER_PARAM_INT, 0, kSlots, none);
    }
    return true;
}

void CMultiBRDFShader::bindTechniqueParameters(SShaderSamplerBindingTable& table) {
    CShader::bindTechniqueParameters(table);
    const std::int32_t stage = table.halves[0][shaderBindingIndex(kBRDFKind)].samplerRegister;
    // A register outside 0..kTextureSlots - 1 is stored as kNoSampler, so m_brdfStage holds either
    // a usable slot number or that one value.
    m_brdfStage =
        stage >= 0 && stage < static_cast<std::int32_t>(kTextureSlots) ? stage : kNoSampler;
}

// ---- Value lists -------------------------------------------------------------------------------

bool CMultiBRDFShader::isIndexList(const std::uint8_t* record) const {
    if (!record) return false;
    // An offset of zero means the record has no name; without the test the record's own first
    // bytes would be compared as text.
    const std::uint32_t offset = multi_brdf_shader_detail::recordWord(record + 16);
    return offset != 0 && shaderNamesEqual(reinterpret_cast<const char*>(record + offset),
                                           kMultiBRDFShaderParams[MB_IDX].name);
}

std::uint32_t CMultiBRDFShader::getListItemCount(const std::uint8_t* record) const {
    if (!isIndexList(record)) return CShader::getListItemCount(record);
    return m_brdfData ? m_brdfData->count() : 0;
}

std::uint32_t CMultiBRDFShader::getListItem(char* dst, std::size_t dstSize,
                                            const std::uint8_t* record, std::uint32_t n) const {
    if (!isIndexList(record)) return CShader::getListItem(dst, dstSize, record, n);
    // Emptied up front, so an index out of range or a buffer that is too small leaves an empty
    // string and not old contents.
    if (dst && dstSize) dst[0] = 0;
    if (!m_brdfData || n >= m_brdfData->count()) return 0;
    // Room for the ten digits of the largest 32-bit value and its terminating zero.
    char number[12];
    const char* text = number;
    std::size_t length;
    if (m_brdfData->hasNames()) {
        text = m_brdfData->nameOf(n);
        length = m_brdfData->nameLength(n);
    } else {
        length = static_cast<std::size_t>(std::snprintf(number, sizeof number, "%u", n));
    }
    // Text is copied whole or not at all, and the strict comparison leaves room for the zero. A
    // name of 5 bytes needs dstSize 6; with 5, dst stays empty. The length is returned either way,
    // so a caller can pass a null dst to learn the size it needs.
    if (dst && length < dstSize) {
        std::memcpy(dst, text, length);
        dst[length] = 0;
    }
    return static_cast<std::uint32_t>(length);
}

// ---- Names -------------------------------------------------------------------------------------

void CMultiBRDFShader::setParameters(std::uint32_t count, SShaderParamRequest* requests) {
    CShader::setParameters(count, requests);
    if (!m_brdfData || !m_brdfData->hasNames() || !requests || !m_ownBlock) return;
    const SShaderParamRequest* indices = nullptr;
    const char* text = nullptr;
    // When a name occurs more than once among the requests, the last one counts.
    for (std::uint32_t i = 0; i < count; ++i) {
        if (shaderNamesEqual(requests[i].name, "MBIdx"))
            indices = &requests[i];
        else if (shaderNamesEqual(requests[i].name, "MBName"))
            text = static_cast<const char*>(requests[i].callerData);
    }
    if (!indices || !indices->callerData || !text) return;
    // Limits the count to the four slots, which is also the size of the local array filled below.
    const std::uint32_t n = indices->callerWord < kSlots ? indices->callerWord : kSlots;
    if (n == 0) return;
    std::int32_t values[kSlots];
    // Starts from the material's own indices, so a slot whose name is missing or unknown keeps its
    // number.
    std::memcpy(values, indices->callerData, n * sizeof values[0]);

    // Sized for the whole text, so any single line fits with its zero. If the allocation fails, no
    // names are resolved.
    const std::size_t textBytes = std::strlen(text) + 1;
    S_ALLOCATION_INFO info{multi_brdf_shader_detail::kLineTag, 0};
    char* line =
        m_allocator ? static_cast<char*>(m_allocator->allocate(textBytes, &info)) : nullptr;
    if (!line) return;
    const char* c = text;
    for (std::uint32_t j = 0; j < n && *c; ++j) {
        std::size_t length = 0;
        while (c[length] && c[length] != '\n') ++length;
        // A carriage return is dropped only in front of a line feed. Testing length first keeps
        // c[length - 1] from reading before the line when it is empty.
        const std::size_t kept =
            length && c[length] == '\n' && c[length - 1] == '\r' ? length - 1 : length;
        std::memcpy(line, c, kept);
        line[kept] = 0;
        const std::int32_t found = m_brdfData->indexOf(line);
        if (found >= 0) values[j] = found;
        c += length;
        if (*c == '\n') ++c;
    }
    m_allocator->free(line);
    m_ownBlock->setValues(MB_IDX, SHADER_PARAM_INT, 0, n, values);
}

// ---- Commit ------------------------------------------------------------------------------------

void CMultiBRDFShader::applyBRDFSelection() {
    if (!m_brdfData || !m_ownBlock) return;
    // Each parameter's enum value is its bit number in m_dirty, so this mask is 3. The bits are
    // only read here, not cleared.
    const std::uint64_t changed = (std::uint64_t{1} << MB_NUM) | (std::uint64_t{1} << MB_IDX);
    if ((m_ownBlock->m_dirty & changed) == 0) return;
    const SShaderParamSlot* num = m_ownBlock->slot(MB_NUM);
    const SShaderParamSlot* idx = m_ownBlock->slot(MB_IDX);
    const std::int32_t asked = num->value.i[0];
    // Clamps the requested count to 0..4: -2 gives 0 and 7 gives 4. The result becomes variation
    // key 0, which acceptVariation compares.
    const std::uint32_t used =
        asked <= 0 ? 0 : (asked > static_cast<std::int32_t>(kSlots) ? kSlots : asked);
    setPendingKey(0, used);
    for (std::uint32_t i = 0; i < used; ++i) {
        const std::int32_t at = idx->value.i[i];
        // A negative index and one past the end of the table both arrive as a null entry, which
        // clears the slot. Slots from 'used' upward are not touched and keep their earlier
        // contents.
        setBRDFSlot(i, at < 0 ? nullptr : m_brdfData->entryAt(static_cast<std::uint32_t>(at)));
    }
}

void CMultiBRDFShader::updateTextureKey(std::uint32_t key, std::uint32_t kind) {
    const SMaterialTexture texture = materialTexture(kind);
    std::uint32_t value = 0;
    // Gives -1 when the material has no such texture, and 1 when its index differs from the
    // reference value or the option bit is set. The 0 remains only when the index equals the
    // reference and the bit is off.
    if (texture.record < 0)
        value = multi_brdf_shader_detail::kNoTexture;
    else if (texture.index != materialReferenceValue() || materialOptionBit8())
        value = 1;
    setPendingKey(key, value);
}

bool CMultiBRDFShader::commit() {
    // Runs before settleVariation so that key 0 already holds the current BRDF count when the
    // variation is settled.
    applyBRDFSelection();
    if (materialSwitchesByTextures()) {
        settleVariation();
        updateTextureKey(2, kSelectKind);
        updateTextureKey(1, kSecondKind);
        settleVariation();
    }
    // The texture slot and the slot constants are set before CShader::commit, which comes last.
    // Without a table the stage is given a null texture.
    if (m_brdfStage < static_cast<std::int32_t>(kTextureSlots))
        setTextureSlot(static_cast<std::uint32_t>(m_brdfStage),
                       m_brdfData ? m_brdfData->firstTexture() : nullptr);
    applyBRDFSelection();
    return CShader::commit();
}

// ---- Variations --------------------------------------------------------------------------------

bool CMultiBRDFShader::acceptVariation(const std::uint8_t* record, const std::uint8_t* pending) {
    using multi_brdf_shader_detail::kNoTexture;
    using multi_brdf_shader_detail::servesKey;
    if (!CShader::acceptVariation(record, pending)) return false;
    // When both sides have -1 in key 2, the BRDF count is ignored: a record with key 0 = 4 can
    // then serve a pending 1. In every other case the counts must be equal.
    const bool anyCount = keyOf(record, 2) == kNoTexture && keyOf(pending, 2) == kNoTexture;
    if (!anyCount && keyOf(record, 0) != keyOf(pending, 0)) return false;
    // Keys 1 and 2 follow the looser servesKey rule, so a record made for a used texture is
    // accepted where 0 is pending, but not the reverse.
    return servesKey(keyOf(record, 1), keyOf(pending, 1)) &&
           servesKey(keyOf(record, 2), keyOf(pending, 2));
}

bool CMultiBRDFNormalMapShader::acceptVariation(const std::uint8_t* record,
                                                const std::uint8_t* pending) {
    // Key 3 needs exact equality; the allowance of 1 for 0 does not apply to it.
    return CNormalMapShaderTemplate<CMultiBRDFShader>::acceptVariation(record, pending) &&
           keyOf(record, 3) == keyOf(pending, 3);
}

}  // namespace mgfx
