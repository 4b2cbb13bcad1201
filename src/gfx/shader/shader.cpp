// The shader object: creation memory, initialisation, destruction, state-table and variation
// selection, and the queries.
#include "gfx/shader/shader.h"

#include <cstring>

#include "gfx/device/device_resources.h"
#include "gfx/device/graphics_device.h"
#include "gfx/shader/shader_state_manager.h"
#include "system/mgfx/system.h"

namespace mgfx {

namespace {

// Sets up and tears down a shader, and selects one entry from each of six state tables plus one
// variation of the shader file. Selecting copies the entry into the shader and marks the constant
// maps and techniques stale, so the costly look-up can wait; only a variation change may resolve
// the technique at once, when RESOLVE_AT_ONCE is set. The references that initialize takes are
// dropped by the destructor, and destroy then returns the memory to the allocator initialize was
// given.
constexpr std::int32_t kShaderTag = 6;
const char kUnmanagedMarker = 0;

// Bytes of a selected entry of table k, as kept in the shader.
constexpr std::size_t kSelectedBytes[6] = {48, 4, 16, 8, 40, 4};

// The count changes under the system lock when there is a system; without one it changes unlocked.
void lockedAddRef(CResource* r) {
    CDX9System* system = getSystem();
    if (system) system->lockSystem();
    r->addRef();
    if (system) system->unlockSystem();
}

// If this was the last reference, the object is destroyed while the lock is still held.
void lockedRelease(CResource* r) {
    CDX9System* system = getSystem();
    if (system) system->lockSystem();
    r->release();
    if (system) system->unlockSystem();
}

}  // namespace

namespace shader_detail {

// The allocator is passed by reference: a null one is replaced by the system's, so the caller
// learns which allocator it must later free with. Returns null when there is neither.
void* allocateShader(IMemoryAllocator*& allocator, std::size_t bytes) {
    if (!allocator) {
        CDX9System* system = getSystem();
        allocator = system ? system->getAllocator() : nullptr;
    }
    if (!allocator) return nullptr;
    S_ALLOCATION_INFO info{kShaderTag, 0};
    return allocator->allocateAligned(bytes, 16, &info);
}

void freeShaderMemory(IMemoryAllocator* allocator, void* memory) {
    if (allocator && memory) allocator->free(memory);
}

}  // namespace shader_detail

// Gives a non-null pointer that equals no real texture record, which keeps a stage nobody manages
// apart from one set to no texture (null). Only one char lies behind it, so it may be compared but
// not read as a record.
const S_DX9_GD_TEXTURE* CShader::unmanaged() {
    return reinterpret_cast<const S_DX9_GD_TEXTURE*>(&kUnmanagedMarker);
}

void SShaderSamplerBindingTable::reset() {
    // The sampler name is passed back into the new value, so a reset clears the routes but keeps
    // the names.
    for (auto& half : halves)
        for (SShaderSamplerRoute& e : half)
            e = {CShader::kNoSampler, CShader::kNoCoordinate, 0, e.name};
    highestSlot = 0;
    routingNeeded = 0;
}

// Starts with everything marked changed, so no binding is taken for one that is already in place.
CShader::CShader() {
    m_status = STAGE_TEXTURES_STALE | STAGE_LAYOUT_CHANGED | BINDINGS_CHANGED | COORDINATES_DIRTY;
    for (auto& t : m_textures) t = unmanaged();
    m_bindings.reset();
}

CShader::~CShader() {
    if (m_data) {
        // The constant tables go first, while m_data is still set. The member is then cleared
        // before the release, so nothing reached from there finds a dying file through this
        // shader.
        releaseConstantTables();
        CShaderFile* data = m_data;
        m_data = nullptr;
        data->release();
    }
    // Cleared with or without an own block: the manager must not keep a freed shader.
    if (m_stateManager && m_stateManager->currentShader() == this)
        m_stateManager->setShader(nullptr, SShaderBindings{});
    for (CShaderParameterBlock*& block : m_external) {
        if (block) block->release();
        block = nullptr;
    }
    if (m_textureSet) {
        CDX9TexContext* set = m_textureSet;
        m_textureSet = nullptr;
        set->release();
    }
    // Released only after the check above, which still needs the manager to ask for its current
    // shader.
    if (m_stateManager) {
        CShaderStateManager* manager = m_stateManager;
        m_stateManager = nullptr;
        lockedRelease(manager);
    }
    if (m_device) {
        CDX9GraphicsDevice* device = m_device;
        m_device = nullptr;
        lockedRelease(device);
    }
}

// The allocator and address are copied out first, because the destructor ends the life of the
// members. The cast to void* yields the start of the most derived object, which can differ from
// this when the shader is a base of a larger class.
void CShader::destroy() {
    IMemoryAllocator* allocator = m_allocator;
    void* memory = dynamic_cast<void*>(this);
    this->~CShader();
    shader_detail::freeShaderMemory(allocator, memory);
}

// Takes its references step by step and returns false at the first failure. Those already taken
// stay in the members for the destructor to drop, so a failed shader must still be destroyed. The
// map arrays need room for the file's vertex and pixel shader counts, and keyMemory, if given, for
// two variation records.
bool CShader::initialize(CDX9GraphicsDevice* device, IMemoryAllocator* allocator, CShaderFile* data,
                         void* ownMemory, const SShaderParamTable* ownTable,
                         std::uint32_t externalCount, CShaderParameterBlock* const* externals,
                         SShaderConstantMap** vertexMaps, SShaderConstantMap** pixelMaps,
                         std::uint8_t* keyMemory, CShaderStateManager* stateManager) {
    m_allocator = allocator;
    if (device) {
        lockedAddRef(device);
        m_device = device;
    }
    if (data) {
        data->addRef();
        m_data = data;
    }
    m_vertexMaps = vertexMaps;
    m_pixelMaps = pixelMaps;
    const std::uint32_t vertexCount = data ? data->vertexShaderCount() : 0;
    const std::uint32_t pixelCount = data ? data->pixelShaderCount() : 0;
    // Cleared before the first early return, so a shader that fails later holds null maps and not
    // leftover memory.
    for (std::uint32_t i = 0; i < vertexCount; ++i) m_vertexMaps[i] = nullptr;
    for (std::uint32_t i = 0; i < pixelCount; ++i) m_pixelMaps[i] = nullptr;

    if (stateManager) {
        lockedAddRef(stateManager);
        m_stateManager = stateManager;
    } else {
        // No reference is added here, yet the destructor releases the manager in both cases, so
        // getInstance has to hand over a counted one.
        m_stateManager = CShaderStateManager::getInstance(device, allocator);
        if (!m_stateManager) return false;
    }
    if (ownTable) {
        m_ownBlock = CShaderParameterBlock::createAt(ownMemory, ownTable);
        if (!m_ownBlock) return false;
    }
    if (externalCount > kExternalBlocks) return false;
    for (std::uint32_t i = 0; i < kExternalBlocks; ++i) {
        // Slots beyond externalCount become null, which the destructor skips.
        m_external[i] = i < externalCount && externals ? externals[i] : nullptr;
        if (m_external[i]) m_external[i]->addRef();
    }
    if ((vertexCount != 0 || pixelCount != 0) &&
        !checkShaderProfiles(device, vertexCount ? data->vertexProfile() : 0,
                             pixelCount ? data->pixelProfile() : 0))
        return false;

    for (auto& t : m_textures) t = unmanaged();
    for (auto& n : m_samplerNames) n = nullptr;
    m_presence = 0;
    if (data) {
        for (std::uint32_t k = 0; k < 6; ++k) {
            const std::uint32_t n = data->count(static_cast<CShaderFile::Count>(k));
            if (n == 0) continue;
            // Each table owns two bits: the lower says it has entries, the upper that there is a
            // choice. Table 3 with one entry sets 0x40, with four entries 0xC0.
            m_presence |= 1u << (2 * k);
            if (n > 1) m_presence |= 2u << (2 * k);
            applyEntry(k, 0);
        }
        const std::uint32_t variations = data->count(CShaderFile::VARIATIONS);
        if (variations != 0) {
            m_presence |= 1u << 12;
            if (variations > 1) m_presence |= 1u << 13;
            const std::uint32_t bytes = data->variationBytes();
            if (bytes != 0 && keyMemory) {
                // One block holds both key records back to back: with 8 bytes per variation the
                // pending keys start at byte 8. They begin equal, so no change is waiting.
                m_currentKeys = keyMemory;
                m_pendingKeys = keyMemory + bytes;
                std::memcpy(m_currentKeys, data->entry(CShaderFile::VARIATIONS, 0), bytes);
                std::memcpy(m_pendingKeys, m_currentKeys, bytes);
            }
        }
        // Index 0 in each of the seven places matches the entries applied above and the m_selected
        // values set below.
        m_techniqueTable = data->techniqueRecord(0, 0, 0, 0, 0, 0, 0);
        m_bindingList =
            m_techniqueTable ? CShaderFile::readTechnique(m_techniqueTable).bindings : 0;
        buildSamplerNames();
    } else {
        m_firstShadow = -1;
        m_totalSamplers = 16;
    }

    m_status |= MAPS_NEEDED | TECHNIQUES_STALE;
    // The layout is zeroed before the two 0xFF bytes are written; the other order would wipe them.
    std::memset(m_layout, 0, sizeof m_layout);
    m_layout[4] = 0xFF;  // special record -1
    m_layout[5] = 0xFF;
    for (auto& s : m_selected) s = 0;
    m_technique = -1;

    if (!isReady()) return false;
    m_bindings.reset();
    bindTechniqueParameters(m_bindings);
    m_status |= BINDINGS_CHANGED;
    return true;
}

// ---- State tables and variations ------------------------------------------------------------

void CShader::applyEntry(std::uint32_t k, std::uint32_t n) {
    // A missing entry leaves the earlier copy in place.
    const std::uint8_t* entry =
        m_data ? m_data->entry(static_cast<CShaderFile::Count>(k), n) : nullptr;
    if (!entry) return;
    // The order must match kSelectedBytes, since both are indexed by k: table 4 copies 40 bytes
    // into m_state4.
    void* target[6] = {&m_state0, &m_state1, &m_state2, &m_state3, &m_state4, &m_state5};
    std::memcpy(target[k], entry, kSelectedBytes[k]);
}

// Does not check n; the selecting methods compare it with the table's count first. The sampler
// names are rebuilt here and for set 4, but not for the other sets.
bool CShader::applyStateSet0(std::uint32_t n) {
    m_selected[0] = n;
    applyEntry(0, n);
    m_status |= MAPS_NEEDED | TECHNIQUES_STALE;
    buildSamplerNames();
    return true;
}
bool CShader::applyStateSet1(std::uint32_t n) {
    m_selected[1] = n;
    applyEntry(1, n);
    m_status |= MAPS_NEEDED | TECHNIQUES_STALE;
    return true;
}
bool CShader::applyStateSet2(std::uint32_t n) {
    m_selected[2] = n;
    applyEntry(2, n);
    m_status |= MAPS_NEEDED | TECHNIQUES_STALE;
    return true;
}
bool CShader::applyStateSet3(std::uint32_t n) {
    m_selected[3] = n;
    applyEntry(3, n);
    m_status |= MAPS_NEEDED | TECHNIQUES_STALE;
    return true;
}
bool CShader::applyStateSet4(std::uint32_t n) {
    m_selected[4] = n;
    applyEntry(4, n);
    m_status |= MAPS_NEEDED | TECHNIQUES_STALE;
    buildSamplerNames();
    return true;
}
bool CShader::applyStateSet5(std::uint32_t n) {
    m_selected[5] = n;
    applyEntry(5, n);
    m_status |= MAPS_NEEDED | TECHNIQUES_STALE;
    return true;
}

namespace {

// Applies a found index when it is valid, new and below the table's count.
template <class Apply>
CShader::Selection applyFound(const CShaderFile* data, std::uint32_t k, std::int32_t index,
                              bool exact, std::uint32_t selected, Apply apply) {
    // An inexact match is applied like an exact one; only the returned flag tells them apart.
    // Finding the entry already selected applies nothing, so the techniques do not go stale for no
    // change.
    if (index >= 0 && static_cast<std::uint32_t>(index) != selected &&
        static_cast<std::uint32_t>(index) < data->count(static_cast<CShaderFile::Count>(k)))
        apply(static_cast<std::uint32_t>(index));
    return {index, exact};
}

}  // namespace

// The file looks up the key and applyFound decides whether to switch. Without a file the result is
// index -1, not exact. The five methods below work the same way on their own tables.
CShader::Selection CShader::selectStateSet0(const S_SHADER_STATE0& key) {
    if (!m_data) return {-1, false};
    bool exact = false;
    std::int32_t i = m_data->findStateEntry0(key, exact);
    return applyFound(m_data, 0, i, exact, m_selected[0],
                      [this](std::uint32_t n) { applyStateSet0(n); });
}
CShader::Selection CShader::selectStateSet1(std::uint32_t key) {
    if (!m_data) return {-1, false};
    bool exact = false;
    std::int32_t i = m_data->findStateEntry1(key, exact);
    return applyFound(m_data, 1, i, exact, m_selected[1],
                      [this](std::uint32_t n) { applyStateSet1(n); });
}
CShader::Selection CShader::selectStateSet2(const S_SHADER_STATE2& key) {
    if (!m_data) return {-1, false};
    bool exact = false;
    std::int32_t i = m_data->findStateEntry2(key, exact);
    return applyFound(m_data, 2, i, exact, m_selected[2],
                      [this](std::uint32_t n) { applyStateSet2(n); });
}
CShader::Selection CShader::selectStateSet3(const S_SHADER_STATE3& key) {
    if (!m_data) return {-1, false};
    bool exact = false;
    std::int32_t i = m_data->findStateEntry3(key, exact);
    return applyFound(m_data, 3, i, exact, m_selected[3],
                      [this](std::uint32_t n) { applyStateSet3(n); });
}
CShader::Selection CShader::selectStateSet4(const S_SHADER_STATE4& key) {
    if (!m_data) return {-1, false};
    bool exact = false;
    std::int32_t i = m_data->findStateEntry4(key, exact);
    return applyFound(m_data, 4, i, exact, m_selected[4],
                      [this](std::uint32_t n) { applyStateSet4(n); });
}
CShader::Selection CShader::selectStateSet5(const S_SHADER_STATE5& key) {
    if (!m_data) return {-1, false};
    bool exact = false;
    std::int32_t i = m_data->findStateEntry5(key, exact);
    return applyFound(m_data, 5, i, exact, m_selected[5],
                      [this](std::uint32_t n) { applyStateSet5(n); });
}

bool CShader::selectStateSetIndex(std::uint32_t table, std::uint32_t index) {
    if (!m_data || table > 5 || index >= m_data->count(static_cast<CShaderFile::Count>(table)))
        return false;
    // Choosing the current entry counts as success but leaves the stale flags alone.
    if (index == m_selected[table]) return true;
    switch (table) {
        case 0:
            return applyStateSet0(index);
        case 1:
            return applyStateSet1(index);
        case 2:
            return applyStateSet2(index);
        case 3:
            return applyStateSet3(index);
        case 4:
            return applyStateSet4(index);
        // Only table 5 gets here, as larger numbers were refused above.
        default:
            return applyStateSet5(index);
    }
}

bool CShader::selectVariationIndex(std::uint32_t index) {
    if (!m_data || index >= m_data->count(CShaderFile::VARIATIONS)) return false;
    if (index == m_selected[6]) return true;
    // An explicit choice replaces any waiting key request; selectVariation also overwrites the
    // pending keys.
    m_status &= ~VARIATION_PENDING;
    return selectVariation(index);
}

// Copies the record into both the current and the pending keys, so they agree again afterwards.
// The index is stored unchecked, so callers must keep it below the variation count.
bool CShader::selectVariation(std::uint32_t n) {
    m_selected[6] = n;
    const std::uint32_t bytes = m_data ? m_data->variationBytes() : 0;
    const std::uint8_t* record = m_data ? m_data->entry(CShaderFile::VARIATIONS, n) : nullptr;
    if (record && bytes && m_currentKeys) {
        std::memcpy(m_currentKeys, record, bytes);
        std::memcpy(m_pendingKeys, m_currentKeys, bytes);
    }
    m_status &= ~VARIATION_PENDING;
    m_status |= MAPS_NEEDED | TECHNIQUES_STALE;
    if (m_status & RESOLVE_AT_ONCE) resolveTechniqueTable();
    return true;
}

void CShader::selectBestVariation() {
    m_status &= ~VARIATION_PENDING;
    if (!m_data) return;
    const std::uint32_t count = m_data->count(CShaderFile::VARIATIONS);
    // The current variation is tried first, so it stays selected while it is still acceptable,
    // even if an earlier record in the file would also match.
    if (m_selected[6] < count && acceptVariation(m_currentKeys, m_pendingKeys)) return;
    for (std::uint32_t i = 0; i < count; ++i) {
        // Otherwise the first acceptable record in file order wins, not the closest.
        if (!acceptVariation(m_data->entry(CShaderFile::VARIATIONS, i), m_pendingKeys)) continue;
        if (i != m_selected[6]) selectVariation(i);
        return;
    }
    // Nothing fits: the selection stays, and the pending keys are set back to the current ones so
    // the failed request does not linger.
    onNoVariation();
    if (m_currentKeys && m_pendingKeys)
        std::memcpy(m_pendingKeys, m_currentKeys, m_data->variationBytes());
}

// ---- Queries -----------------------------------------------------------------------------------

std::uint32_t CShader::getTechniqueCount() const { return m_data ? m_data->techniqueCount() : 0; }

const char* CShader::getName() const { return m_data ? m_data->getName() : ""; }

namespace {

// The four bytes at 36 hold the text's offset from the start of the record, with 0 for no list.
// They are read by memcpy because the record need not be aligned.
const char* listText(const std::uint8_t* record) {
    if (!record) return nullptr;
    std::uint32_t offset;
    std::memcpy(&offset, record + 36, 4);
    return offset ? reinterpret_cast<const char*>(record + offset) : nullptr;
}

}  // namespace

// Counts separators plus one, less one for a closing separator: "a;b" and "a;b;" both give 2,
// "a;;b" gives 3. An empty text that is present counts as 1, a missing one as 0.
std::uint32_t CShader::getListItemCount(const std::uint8_t* record) const {
    const char* text = listText(record);
    if (!text) return 0;
    std::uint32_t n = 1;
    const char* c = text;
    for (; *c; ++c)
        if (*c == ';') ++n;
    // The first test keeps c[-1] from reading before an empty text.
    if (c != text && c[-1] == ';') --n;
    return n;
}

// Returns the item's full length even when it does not fit, and dst is then left empty, not cut
// short. For "ab;cde" and n = 1 the result is 3, but dst needs 4 bytes to receive "cde". A result
// of 0 can mean an empty item, a missing list or an n past the end.
std::uint32_t CShader::getListItem(char* dst, std::size_t dstSize, const std::uint8_t* record,
                                   std::uint32_t n) const {
    if (dst && dstSize) dst[0] = 0;
    const char* c = listText(record);
    if (!c) return 0;
    // Skips n separators; reaching the end of the text first means there is no such item.
    for (std::uint32_t i = 0; i < n; ++i) {
        while (*c && *c != ';') ++c;
        if (!*c) return 0;
        ++c;
    }
    std::size_t length = 0;
    while (c[length] && c[length] != ';') ++length;
    // Strictly less, to leave a byte for the terminator.
    if (dst && length < dstSize) {
        std::memcpy(dst, c, length);
        dst[length] = 0;
    }
    return static_cast<std::uint32_t>(length);
}

}  // namespace mgfx
