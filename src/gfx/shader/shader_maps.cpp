// The shader object: constant maps, techniques and their sampler bindings, sampler names, and the
// state manager's side of binding the current shader's maps.
#include <cstring>

#include "gfx/device/device_resources.h"
#include "gfx/device/graphics_device.h"
#include "gfx/shader/shader.h"
#include "gfx/shader/shader_state_manager.h"
#include "platform/d3d9/d3dx9.h"

namespace mgfx {

namespace {

constexpr std::int32_t kShaderMapTag = 6;
// The global block has this many slots; higher bits of a file's global mask name nothing.
constexpr std::uint64_t kGlobalMaskBits =
    (std::uint64_t{1} << CShaderStateManager::G_SLOT_COUNT) - 1;

const char* const kStageNames[8] = {"sStage0", "sStage1", "sStage2", "sStage3",
                                    "sStage4", "sStage5", "sStage6", "sStage7"};
const char* const kShadowNames[4] = {"sShadow", "sShadow2", "sShadow3", "sShadow4"};

// The answer lies between 1 and 4, and buildSamplerNames relies on that: it indexes kShadowNames
// with it unchecked and reserves at least one sampler whenever the shadow word is set. A mode with
// more samplers needs more names there.
std::uint32_t shadowSamplersOfMode(std::uint32_t mode) {
    switch (mode) {
        case 13:
        case 16:
            return 2;
        case 14:
        case 17:
            return 3;
        case 15:
        case 18:
            return 4;
        default:
            return 1;
    }
}

// A binding record's sampler register after the 0x40 rule; 16 when it names no sampler.
std::int32_t samplerOfRegister(std::int32_t reg) {
    if (reg < 0) return CShader::kNoSampler;
    if (reg & 0x40) reg = 64 - reg;
    return reg >= 0 && reg < 16 ? reg : CShader::kNoSampler;
}

// Copies the bytes because a record in the file data needn't be aligned for a direct read. The
// result is signed, so callers that want a code cast it back to unsigned, while registers and
// slots use negative values as "none".
std::int16_t shaderHalfAt(const std::uint8_t* p) {
    std::uint16_t v;
    std::memcpy(&v, p, 2);
    return static_cast<std::int16_t>(v);
}

std::uint32_t shaderWordAt(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

// The manager is told first, while the map is still whole, so that it doesn't keep a pointer to
// freed memory. Then the compiled shader's reference taken by makeMap is given back and the map is
// freed. The caller's pointer is cleared through the reference, so a second release does nothing
// and a later bind sees that the map must be made again.
void releaseMap(CShaderStateManager* manager, IMemoryAllocator* allocator,
                SShaderConstantMap*& map) {
    if (!map) return;
    if (manager) manager->dropShaderMap(map);
    if (map->shader) static_cast<CResource*>(map->shader)->release();
    allocator->free(map);
    map = nullptr;
}

}  // namespace

// ---- Constant maps ---------------------------------------------------------------------------

const SShaderConstantMap* CShader::vertexMap(std::uint32_t n) const {
    // Null has two meanings here: the number is out of range, or the map hasn't been made yet. The
    // bounds come from the data, so without data there are no maps to look up.
    return m_data && n < m_data->vertexShaderCount() ? m_vertexMaps[n] : nullptr;
}

const SShaderConstantMap* CShader::pixelMap(std::uint32_t n) const {
    return m_data && n < m_data->pixelShaderCount() ? m_pixelMaps[n] : nullptr;
}

// The numbers of maps come from the data, so this has to run while the shader still holds it. The
// table entries are null afterwards and the maps can be made again.
void CShader::releaseConstantTables() {
    if (!m_data) return;
    for (std::uint32_t i = 0; i < m_data->vertexShaderCount(); ++i)
        releaseMap(m_stateManager, m_allocator, m_vertexMaps[i]);
    for (std::uint32_t i = 0; i < m_data->pixelShaderCount(); ++i)
        releaseMap(m_stateManager, m_allocator, m_pixelMaps[i]);
}

// Writes one entry for each slot the stage uses, in the order of transform to view blocks, global
// block, own block, external blocks. An entry is found later by its position alone, so
// bindAllBlocks and setRegisterLayout must walk the blocks in this same order. Answers false when
// the slots need more entries than the map was made with.
bool CShader::fillMap(SShaderConstantMap* map, void* compiled, bool vertex) {
    const d3d9::ID3DXConstantTable* constants =
        static_cast<CDX9ShaderConstTable*>(static_cast<CResource*>(compiled))->m_constants;
    const std::uint64_t globalMask = m_data->globalMask() & kGlobalMaskBits;
    std::uint32_t position = 0;
    auto fill = [&](const CShaderParameterBlock* block, bool global) {
        const SShaderParamSlot* slots = block->slots();
        for (std::uint32_t n = 0; n < block->m_slotCount; ++n) {
            // A negative order means the stage doesn't use the slot, which then takes no entry.
            // The value itself isn't used here; entries follow slot order.
            const std::int16_t order = vertex ? slots[n].vertexOrder : slots[n].pixelOrder;
            if (order < 0) continue;
            // In the global block a slot also needs its bit in the file's mask. With mask 5, slots
            // 0 and 2 take entries and slot 1 takes none, even if its order is not negative.
            if (global && !((globalMask >> n) & 1)) continue;
            if (position >= map->count) return false;
            SShaderConstantMapEntry& e = map->entries()[position++];
            // The entry is taken and cleared before the lookup. A constant the compiled shader
            // doesn't have keeps its place with no register, so the positions of all later entries
            // stay the same.
            e = {0, kNoShaderRegister, 0};
            const SShaderParamTable* table = block->m_table;
            // The slot's name: walk the chain to the table that holds global index n.
            const char* slotName = nullptr;
            // Slot numbers run through the whole parent chain, and each table covers base up to
            // base + count. For a table with base 4 and count 3, slot 5 is its params[1], while
            // slot 2 is looked up in a parent.
            for (const SShaderParamTable* t = table; t; t = t->parent)
                if (n >= t->base && n < t->base + t->count) {
                    slotName = t->params[n - t->base].name;
                    break;
                }
            if (!constants || !slotName) continue;
            d3d9::D3DXHANDLE h = constants->GetConstantByName(0, slotName);
            if (!h) continue;
            e.handle = static_cast<std::uint32_t>(h);
            d3d9::D3DXCONSTANT_DESC desc{};
            d3d9::UINT got = 1;
            if (d3d9::SUCCEEDED(constants->GetConstantDesc(h, &desc, &got)) && got == 1) {
                // Packs the register set into the top four bits and the index into the low twelve:
                // set 2 with index 5 gives 0x2005. If the description can't be read, the handle
                // stays but the entry keeps kNoShaderRegister.
                e.registerWord = static_cast<std::uint16_t>(
                    (static_cast<std::uint32_t>(desc.RegisterSet) << 12) +
                    (desc.RegisterIndex & 0xFFF));
                e.elements = static_cast<std::uint16_t>(desc.Elements);
            }
        }
        return true;
    };
    for (std::uint32_t b = CShaderStateManager::BLOCK_TRANSFORM;
         b <= CShaderStateManager::BLOCK_VIEW; ++b)
        if (!fill(m_stateManager->block(b), false)) return false;
    if (!fill(m_stateManager->block(CShaderStateManager::BLOCK_GLOBAL), true)) return false;
    // A shader without a block of its own adds nothing here, and empty external slots are skipped.
    // The count in createVertexMap and createPixelMap skips the same ones.
    if (m_ownBlock && !fill(m_ownBlock, false)) return false;
    for (CShaderParameterBlock* block : m_external)
        if (block && !fill(block, false)) return false;
    return true;
}

namespace {

// Allocates the header and its entries in one piece and adds a reference to the compiled shader,
// which releaseMap gives back. The entries are left unset, so fillMap has to run before anyone
// reads them. On failed memory no reference is taken.
template <class Compiled>
SShaderConstantMap* makeMap(IMemoryAllocator* allocator, Compiled* compiled, std::uint32_t count) {
    S_ALLOCATION_INFO info{kShaderMapTag, 0};
    auto* map = static_cast<SShaderConstantMap*>(
        allocator->allocate(SShaderConstantMap::bytesFor(count), &info));
    if (!map) return nullptr;
    map->shader = static_cast<CResource*>(compiled);
    map->count = count;
    map->reserved = 0;
    compiled->addRef();
    return map;
}

}  // namespace

bool CShader::createVertexMap(std::uint32_t n) {
    CDX9HLVertexShader* compiled = m_data->getVertexShader(m_device, static_cast<std::int32_t>(n));
    if (!compiled) return false;
    const std::uint64_t mask = m_data->globalMask() & kGlobalMaskBits;
    // The count has to come from the same mask and the same blocks fillMap walks. If the counted
    // blocks need 40, 3 and 2 entries, the map gets 45 and fillMap ends exactly at the last one.
    std::uint32_t count = m_stateManager->countVertexParameters(mask);
    if (m_ownBlock) count += m_ownBlock->m_vertexCount;
    for (CShaderParameterBlock* block : m_external)
        if (block) count += block->m_vertexCount;
    SShaderConstantMap* map = makeMap<CDX9HLVertexShader>(m_allocator, compiled, count);
    // Drops the reference getVertexShader returned. The map holds its own by now, and if the map
    // couldn't be allocated this leaves nothing behind.
    compiled->release();
    if (!map) return false;
    // Stored before it is filled, so that on failure releaseMap can take it down through the table
    // entry and leave that entry null.
    m_vertexMaps[n] = map;
    if (!fillMap(map, map->shader, true)) {
        releaseMap(m_stateManager, m_allocator, m_vertexMaps[n]);
        return false;
    }
    return true;
}

// Mirrors createVertexMap with the pixel counts and pixel orders. The two must change together,
// because count and fill have to agree for each stage.
bool CShader::createPixelMap(std::uint32_t n) {
    CDX9HLPixelShader* compiled = m_data->getPixelShader(m_device, static_cast<std::int32_t>(n));
    if (!compiled) return false;
    const std::uint64_t mask = m_data->globalMask() & kGlobalMaskBits;
    std::uint32_t count = m_stateManager->countPixelParameters(mask);
    if (m_ownBlock) count += m_ownBlock->m_pixelCount;
    for (CShaderParameterBlock* block : m_external)
        if (block) count += block->m_pixelCount;
    SShaderConstantMap* map = makeMap<CDX9HLPixelShader>(m_allocator, compiled, count);
    compiled->release();
    if (!map) return false;
    m_pixelMaps[n] = map;
    if (!fillMap(map, map->shader, false)) {
        releaseMap(m_stateManager, m_allocator, m_pixelMaps[n]);
        return false;
    }
    return true;
}

bool CShader::bindConstantTables() {
    // The flag is cleared up front and set again below on failure. Maps made before a failure stay
    // in the tables, so the next attempt goes on with the missing ones.
    m_status &= ~MAPS_NEEDED;
    resolveTechniqueTable();
    if (!m_data || !m_techniqueTable) return true;
    bool ok = true;
    const std::uint32_t techniques = m_data->techniqueCount();
    for (std::uint32_t t = 0; t < techniques && ok; ++t) {
        // Each technique record takes 8 bytes, so technique 3 is read at offset 24. A negative
        // shader number means the technique has no shader for that stage. Techniques that share a
        // shader also share its map, since an entry already filled is passed over.
        S_SHADER_TECHNIQUE tech = CShaderFile::readTechnique(m_techniqueTable + 8 * t);
        if (tech.vertex >= 0 &&
            static_cast<std::uint32_t>(tech.vertex) < m_data->vertexShaderCount() &&
            !m_vertexMaps[tech.vertex])
            ok = createVertexMap(static_cast<std::uint32_t>(tech.vertex));
        if (ok && tech.pixel >= 0 &&
            static_cast<std::uint32_t>(tech.pixel) < m_data->pixelShaderCount() &&
            !m_pixelMaps[tech.pixel])
            ok = createPixelMap(static_cast<std::uint32_t>(tech.pixel));
    }
    // A failed row is tried again by the next bind.
    if (!ok) m_status |= MAPS_NEEDED;
    return ok;
}

// Unlike bindConstantTables, this covers every shader in the data, not just those of the selected
// row, and goes on after a failure to make as many maps as it can.
bool CShader::createAllConstantTables() {
    if (!m_data) return true;
    bool ok = true;
    for (std::uint32_t n = 0; n < m_data->vertexShaderCount(); ++n)
        if (!m_vertexMaps[n] && !createVertexMap(n)) ok = false;
    for (std::uint32_t n = 0; n < m_data->pixelShaderCount(); ++n)
        if (!m_pixelMaps[n] && !createPixelMap(n)) ok = false;
    // The code may go only when every map exists, because making a missing map later still needs
    // it.
    if (ok) m_data->releaseCode();
    return ok;
}

// ---- Techniques
// ----------------------------------------------------------------------------------

void CShader::resolveTechniqueTable() {
    // Turns the seven selected values into a row of the technique table, once per change. The
    // bindings are chosen after the row, as they are read from it. A technique number that is
    // still negative counts as technique 0.
    if (!(m_status & TECHNIQUES_STALE)) return;
    if (m_data)
        m_techniqueTable =
            m_data->techniqueRecord(m_selected[0], m_selected[1], m_selected[2], m_selected[3],
                                    m_selected[4], m_selected[5], m_selected[6]);
    selectTechniqueBindings(m_technique >= 0 ? m_technique : 0);
    m_status &= ~TECHNIQUES_STALE;
}

void CShader::selectTechniqueBindings(std::int32_t t) {
    if (!m_data || !m_techniqueTable || t < 0 ||
        static_cast<std::uint32_t>(t) >= m_data->techniqueCount())
        return;
    const std::uint32_t list = CShaderFile::readTechnique(m_techniqueTable + 8 * t).bindings;
    // Techniques often name the same binding list, and then the names and the table are still
    // right. BINDINGS_CHANGED is raised only when a different list is taken.
    if (list == m_bindingList) return;
    // Must be set before the two calls below, since buildSamplerNames and bindTechniqueParameters
    // both read the list from the member.
    m_bindingList = list;
    buildSamplerNames();
    m_bindings.reset();
    bindTechniqueParameters(m_bindings);
    m_status |= BINDINGS_CHANGED;
}

bool CShader::setTechnique(std::int32_t t) {
    // Reading past the row would leave the technique table.
    if (!m_data || t < 0 || static_cast<std::uint32_t>(t) >= m_data->techniqueCount()) return false;
    selectTechniqueBindings(t);
    if (!bindTechniqueShaders(t)) return false;
    // The number is stored only after the shaders are bound, so a failed call leaves the previous
    // technique number in place.
    m_technique = t;
    return true;
}

bool CShader::bindTechniqueShaders(std::int32_t t) {
    // Making the maps also resolves the technique table, so this has to come before the table is
    // read below.
    if ((m_status & MAPS_NEEDED) && !bindConstantTables()) return false;
    const SShaderConstantMap* vertex = nullptr;
    const SShaderConstantMap* pixel = nullptr;
    if (m_data && m_techniqueTable && t >= 0 &&
        static_cast<std::uint32_t>(t) < m_data->techniqueCount()) {
        S_SHADER_TECHNIQUE tech = CShaderFile::readTechnique(m_techniqueTable + 8 * t);
        if (tech.vertex >= 0) vertex = vertexMap(static_cast<std::uint32_t>(tech.vertex));
        if (tech.pixel >= 0) pixel = pixelMap(static_cast<std::uint32_t>(tech.pixel));
    }
    // Both stages are set even when no map was found. A null map takes the shader off the device,
    // so nothing stays bound from the technique before.
    m_stateManager->setVertexShaderMap(vertex);
    m_stateManager->setPixelShaderMap(pixel);
    return true;
}

void CShader::bindTechniqueParameters(SShaderSamplerBindingTable& table) {
    if (!m_data || !m_bindingList) return;
    const std::uint16_t count = m_data->bindingCount(m_bindingList);
    const std::uint8_t* entries = m_data->bindingEntries(m_bindingList);
    if (!entries) return;
    for (std::uint32_t i = 0; i < count; ++i) {
        // A record is 12 bytes: two binding codes at 0 and 2, the register at 4, the slot at 6 and
        // the name's offset at 8. Record 2 thus starts at byte 24.
        const std::uint8_t* r = entries + 12 * i;
        const std::uint16_t codeA = static_cast<std::uint16_t>(shaderHalfAt(r));
        const std::uint16_t codeB = static_cast<std::uint16_t>(shaderHalfAt(r + 2));
        const std::int32_t reg = samplerOfRegister(shaderHalfAt(r + 4));
        const std::int32_t slotValue = shaderHalfAt(r + 6);
        const std::int32_t slot =
            slotValue >= 0 && slotValue < kNoCoordinate ? slotValue : kNoCoordinate;
        // Points into the file's data and isn't copied, so the filled table is usable only as long
        // as the shader holds that data.
        const char* name = reinterpret_cast<const char*>(m_data->data() + shaderWordAt(r + 8));
        auto put = [&](std::uint32_t halfIndex, std::uint16_t code) {
            const std::int32_t at = shaderBindingIndex(code);
            if (at < 0) return;
            // A later record with the same code replaces an earlier one. A code that
            // shaderBindingIndex doesn't know is left out and doesn't switch routing on.
            table.halves[halfIndex][at] = {reg, slot, 0, name};
            // Holds one more than the highest slot used, so slot 3 gives 4. A record without a
            // coordinate slot doesn't raise it.
            if (slot < kNoCoordinate && table.highestSlot < slot + 1)
                table.highestSlot = static_cast<std::uint16_t>(slot + 1);
            table.routingNeeded = 1;
        };
        // Code 0 means no binding. When both codes are equal, the binding goes into the first half
        // only.
        if (codeA != 0) put(0, codeA);
        if (codeB != 0 && codeB != codeA) put(1, codeB);
    }
}

// ---- Sampler names
// -------------------------------------------------------------------------------

void CShader::buildSamplerNames() {
    // Names are laid out as stages, sphere map, shadow maps, jitter map. With 3 stages, flag 0x20,
    // shadow mode 14 and bit 4 of the shadow word, the stages take 0 to 2, the sphere map 3, the
    // shadow maps 4 to 6 and the jitter map 7, a total of 8.
    for (auto& n : m_samplerNames) n = nullptr;
    const std::uint32_t stages = m_state4.count < 8 ? m_state4.count : 8;
    for (std::uint32_t i = 0; i < stages; ++i) m_samplerNames[i] = kStageNames[i];
    const bool sphere = (m_state4.flags & 0x20) != 0;
    if (sphere) m_samplerNames[stages] = "sSpMap";
    const std::uint32_t shadowWord = m_state0.v8;
    if (shadowWord != 0) {
        const std::uint32_t count = shadowSamplersOfMode(m_state0.v9);
        const std::int32_t first = static_cast<std::int32_t>(stages + (sphere ? 1 : 0));
        const bool jitter = (shadowWord & 4) != 0;
        const std::uint32_t total = static_cast<std::uint32_t>(first) + count + (jitter ? 1 : 0);
        if (first != m_firstShadow || count != m_shadowCount || total != m_totalSamplers)
            m_status |= SHADOW_TEXTURES;
        m_firstShadow = first;
        m_shadowCount = count;
        m_totalSamplers = total;
        for (std::uint32_t i = 0; i < count; ++i)
            if (first + i < kTextureSlots) m_samplerNames[first + i] = kShadowNames[i];
        if (jitter && first + count < kTextureSlots) m_samplerNames[first + count] = "sJitter";
    } else {
        m_status &= ~SHADOW_TEXTURES;
        m_firstShadow = -1;
        m_shadowCount = 0;
        m_totalSamplers = stages + (sphere ? 1 : 0);
    }
    // The sphere map counts as a stage sampler only when flags 0x20 and 0x80 are both set. With 3
    // stages that gives 4, while either flag alone leaves 3.
    m_stageSamplers = (m_state4.flags & 0xA0) == 0xA0 ? stages + 1 : stages;
    if (!m_data || !m_bindingList) return;
    const std::uint8_t* list = m_data->data() + m_bindingList;
    m_totalSamplers += static_cast<std::uint16_t>(shaderHalfAt(list + 2));
    const std::uint16_t count = m_data->bindingCount(m_bindingList);
    const std::uint8_t* entries = m_data->bindingEntries(m_bindingList);
    for (std::uint32_t i = 0; entries && i < count; ++i) {
        const std::uint8_t* r = entries + 12 * i;
        const std::int32_t reg = samplerOfRegister(shaderHalfAt(r + 4));
        // Runs last so that a name from the file replaces the standard name at its register. These
        // names also point into the data.
        if (reg < kNoSampler)
            m_samplerNames[reg] =
                reinterpret_cast<const char*>(m_data->data() + shaderWordAt(r + 8));
    }
}

// ---- The state manager's side ----------------------------------------------------------------

void CShaderStateManager::dropShaderMap(const SShaderConstantMap* map) {
    // Besides forgetting the map, a rebind is forced. If the next map set is null too, it would
    // equal the cleared pointer, and the comparison alone could leave the blocks bound to the
    // freed map.
    if (m_vertexMap == map) {
        m_vertexMap = nullptr;
        m_rebindVertex = true;
    }
    if (m_pixelMap == map) {
        m_pixelMap = nullptr;
        m_rebindPixel = true;
    }
}

namespace {

// Hands each block the position of its first entry, in the order fillMap wrote them. Blocks with
// 4, 2 and 3 entries start at 0, 4 and 6. The loop after the global block covers the shader's own
// and external blocks, and empty ones take no positions.
template <class BindPlain, class BindGlobal, class Count>
void bindAllBlocks(CShaderStateManager& m, BindPlain bindPlain, BindGlobal bindGlobal,
                   Count countOf) {
    std::uint32_t first = 0;
    for (std::uint32_t b = CShaderStateManager::BLOCK_TRANSFORM;
         b <= CShaderStateManager::BLOCK_VIEW; ++b) {
        bindPlain(m.block(b), first);
        first += countOf(m.block(b));
    }
    // The global block reports its own advance, because only the listed slots have entries. Its
    // full parameter count would push every later block too far.
    first += bindGlobal(m.block(CShaderStateManager::BLOCK_GLOBAL), first);
    for (std::uint32_t b = CShaderStateManager::BLOCK_SHADER; b < CShaderStateManager::BLOCK_COUNT;
         ++b) {
        CShaderParameterBlock* block = m.block(b);
        if (!block) continue;
        bindPlain(block, first);
        first += countOf(block);
    }
}

// Counts the listed global slots the stage uses, with the same sign test on the order as fillMap.
// The sum has to equal the entries fillMap gave the global block, or the blocks behind it read the
// wrong ones.
std::uint32_t listedCount(const CShaderParameterBlock* global, const SShaderGlobalSlotList& list,
                          bool vertex) {
    std::uint32_t n = 0;
    for (std::uint32_t i = 0; i < list.count && i < kMaxGlobalSlotList; ++i) {
        const SShaderParamSlot* s = global->slot(list.slots[i]);
        if (s && (vertex ? s->vertexOrder : s->pixelOrder) >= 0) ++n;
    }
    return n;
}

}  // namespace

void CShaderStateManager::setVertexShaderMap(const SShaderConstantMap* map) {
    CDX9HLVertexShader* current = m_device ? m_device->getVertexShader() : nullptr;
    // Reads through the map set last, which is why dropShaderMap must run before any map is freed.
    const void* lastShader = m_vertexMap ? m_vertexMap->shader : nullptr;
    // With a register layout that has vertex entries, setRegisterLayout has already bound the
    // blocks, and binding them from the map would overwrite that.
    const bool covered = m_registerLayout && m_registerLayout->vertexEntries;
    // The blocks are bound again for a different map, after a forced rebind, or when the device's
    // shader was changed by someone else since the last call. The current shader is cast to
    // CResource first because the map keeps its pointer as one, and the two addresses must be
    // comparable.
    if (!covered && (map != m_vertexMap || m_rebindVertex ||
                     static_cast<const void*>(static_cast<CResource*>(current)) != lastShader)) {
        const SShaderGlobalSlotList& list = m_globalList;
        bindAllBlocks(
            *this,
            [map](CShaderParameterBlock* b, std::uint32_t first) {
                b->bindVertexConstantTable(map, first, false);
            },
            [map, &list](CShaderParameterBlock* b, std::uint32_t first) {
                b->bindGlobalVertexConstantTable(list, map, first, false);
                return listedCount(b, list, true);
            },
            [](const CShaderParameterBlock* b) { return b->m_vertexCount; });
        m_rebindVertex = false;
    }
    m_vertexMap = map;
    // The pointer was stored as a CResource, so it has to be cast back through that class before
    // the derived one.
    auto* shader =
        map ? static_cast<CDX9HLVertexShader*>(static_cast<CResource*>(map->shader)) : nullptr;
    if (m_device && shader != current) m_device->setVertexShader(shader);
}

// The same steps as for the vertex stage, with the pixel counts and the pixel half of the layout.
// The stages are judged separately, so a layout without pixel entries leaves this one bound
// through its map.
void CShaderStateManager::setPixelShaderMap(const SShaderConstantMap* map) {
    CDX9HLPixelShader* current = m_device ? m_device->getPixelShader() : nullptr;
    const void* lastShader = m_pixelMap ? m_pixelMap->shader : nullptr;
    const bool covered = m_registerLayout && m_registerLayout->pixelEntries;
    if (!covered && (map != m_pixelMap || m_rebindPixel ||
                     static_cast<const void*>(static_cast<CResource*>(current)) != lastShader)) {
        const SShaderGlobalSlotList& list = m_globalList;
        bindAllBlocks(
            *this,
            [map](CShaderParameterBlock* b, std::uint32_t first) {
                b->bindPixelConstantTable(map, first, false);
            },
            [map, &list](CShaderParameterBlock* b, std::uint32_t first) {
                b->bindGlobalPixelConstantTable(list, map, first, false);
                return listedCount(b, list, false);
            },
            [](const CShaderParameterBlock* b) { return b->m_pixelCount; });
        m_rebindPixel = false;
    }
    m_pixelMap = map;
    auto* shader =
        map ? static_cast<CDX9HLPixelShader*>(static_cast<CResource*>(map->shader)) : nullptr;
    if (m_device && shader != current) m_device->setPixelShader(shader);
}

bool CShaderStateManager::setRegisterLayout(const SShaderRegisterLayout* layout) {
    if (layout == m_registerLayout) return true;
    if (!layout) {
        m_registerLayout = nullptr;
        // Without a layout the blocks must be bound from the maps again, even if the next maps and
        // shaders are the ones already set.
        m_rebindVertex = m_rebindPixel = true;
        return true;
    }
    if (!m_shader || !m_shader->data()) return false;
    // The mask decides which global slots have entries. If the layout counted one global slot more
    // than the shader, the positions of all blocks behind the global one would be off by one.
    if (layout->globalMask != m_shader->data()->globalMask()) return false;
    if (layout->vertexEntries && m_vertexMap && layout->vertexCount != m_vertexMap->count)
        return false;
    if (layout->pixelEntries && m_pixelMap && layout->pixelCount != m_pixelMap->count) return false;
    // Set only after all checks, so a refused layout leaves the one before it in use.
    m_registerLayout = layout;
    // Both stages are walked at once with separate positions, as a block may use different numbers
    // of slots in each.
    std::uint32_t firstVertex = 0;
    std::uint32_t firstPixel = 0;
    for (std::uint32_t b = BLOCK_TRANSFORM; b < BLOCK_COUNT; ++b) {
        if (b == BLOCK_LIGHT_TABLE) continue;
        CShaderParameterBlock* block = m_blocks[b];
        if (!block) continue;
        if (b == BLOCK_GLOBAL) {
            // The list is passed along so that only the listed global slots are bound, and
            // listedCount then moves both positions on by the same slots.
            block->bindRegisterLayout(*layout, firstVertex, firstPixel, false, false,
                                      &m_globalList);
            firstVertex += listedCount(block, m_globalList, true);
            firstPixel += listedCount(block, m_globalList, false);
        } else {
            block->bindRegisterLayout(*layout, firstVertex, firstPixel, false, false);
            firstVertex += block->m_vertexCount;
            firstPixel += block->m_pixelCount;
        }
    }
    return true;
}

}  // namespace mgfx
