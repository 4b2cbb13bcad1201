// Register tables: creation, the merge of compiled shaders' constant maps, the build over a
// shader's state-set combinations and variations, and the hand-over to the state manager.
#include "gfx/shader/shader_register_table.h"

#include <cstring>
#include <new>

#include "gfx/shader/shader.h"
#include "gfx/shader/shader_state_manager.h"
#include "system/mgfx/allocator.h"
#include "system/mgfx/system.h"

namespace mgfx {

namespace register_table_detail {

constexpr std::int32_t kRegisterTableTag = 6;
constexpr std::uint32_t kGlobalBlock = 4;
constexpr std::uint32_t kKindMask = 0x7000;
constexpr std::uint32_t kKind1000 = 0x1000;
// The state sets a build walks; 1 and 5 stay as selected.
constexpr std::uint32_t kWalkedSets[4] = {0, 2, 3, 4};

// Calls fn(position, slot) for every parameter of one side in the numbering the state manager
// binds: a plain block's slot at first + its order, the global block's listed slots in mask
// order. Answers the side's entry count, or stops at the first false of fn (answering -1).
template <class Fn>
std::int64_t walkSide(const SShaderRegisterScratch& scratch, bool vertex, Fn fn) {
    std::uint32_t first = 0;
    for (std::uint32_t b = 0; b < SShaderRegisterScratch::kBlocks; ++b) {
        const CShaderParameterBlock* block = scratch.blocks[b];
        if (!block) continue;
        const SShaderParamSlot* slots = block->slots();
        if (b == kGlobalBlock) {
            std::uint32_t listed = 0;
            for (std::uint32_t n = 0;
                 n < CShaderStateManager::G_SLOT_COUNT && n < block->m_slotCount; ++n) {
                if (!((scratch.blockMask >> n) & 1)) continue;
                if ((vertex ? slots[n].vertexOrder : slots[n].pixelOrder) < 0) continue;
                if (!fn(first + listed, slots[n])) return -1;
                ++listed;
            }
            first += listed;
            continue;
        }
        const std::uint32_t count = vertex ? block->m_vertexCount : block->m_pixelCount;
        for (std::uint32_t n = 0; n < block->m_slotCount; ++n) {
            const std::int16_t order = vertex ? slots[n].vertexOrder : slots[n].pixelOrder;
            if (order < 0 || static_cast<std::uint32_t>(order) >= count) continue;
            if (!fn(first + static_cast<std::uint32_t>(order), slots[n])) return -1;
        }
        first += count;
    }
    return first;
}

std::uint32_t registersPerElement(const SShaderParamSlot& slot) {
    return slot.type == SHADER_PARAM_MATRIX ? 4 : 1;
}

std::uint32_t spanOf(const SShaderParamSlot& slot, std::uint32_t length) {
    return registersPerElement(slot) * (length > 0 ? length : 1);
}

// Only the boolean, integer and float files have registers; the set answers a range past its
// file as taken.
bool rangeFree(const ShaderRegisterSet& used, std::uint32_t word, std::uint32_t offset,
               std::uint32_t count) {
    const std::uint32_t file = word >> 12;
    if (file != SHADER_REGISTER_BOOL && file != SHADER_REGISTER_INT &&
        file != SHADER_REGISTER_FLOAT)
        return false;
    const std::uint32_t number = (word & 0xFFF) + offset;
    if (number > 0xFFF) return false;
    return !used.test((file << 12) | number, count);
}

bool mergeSide(CShaderRegisterTable* table, SShaderRegisterScratch& scratch,
               const SShaderConstantMap* compiled, bool vertex) {
    scratch.failedEntry = -1;
    if (!table) return false;
    auto fail = [&] {
        if (vertex)
            table->markVertexUnusable();
        else
            table->markPixelUnusable();
        return false;
    };
    const std::uint32_t count = vertex ? table->vertexCount() : table->pixelCount();
    const std::uint32_t scratchCount = vertex ? scratch.vertexCount : scratch.pixelCount;
    if (scratch.blockMask != table->blockMask() || scratchCount != count) return fail();
    if (!compiled) return true;
    if (compiled->count != count) return fail();

    SShaderConstantMapEntry* entries = vertex ? table->vertexEntries() : table->pixelEntries();
    ShaderRegisterSet& used = vertex ? scratch.vertexUsed : scratch.pixelUsed;
    // Registers the table already holds count as taken, also when they came from another build.
    walkSide(scratch, vertex, [&](std::uint32_t p, const SShaderParamSlot& slot) {
        if (p < count && entries[p].registerWord != kNoShaderRegister)
            used.take(entries[p].registerWord, spanOf(slot, entries[p].elements));
        return true;
    });

    const SShaderConstantMapEntry* map = compiled->entries();
    auto fits = [&](std::uint32_t p, const SShaderParamSlot& slot) {
        if (p >= count) return false;
        const SShaderConstantMapEntry& in = map[p];
        if (in.handle == 0) return true;  // not used by this shader
        const std::uint32_t word = in.registerWord;
        if (word == kNoShaderRegister) return false;
        const std::uint32_t length = slot.declaredCount != 0 ? in.elements : 0;
        SShaderConstantMapEntry& e = entries[p];
        if (e.registerWord == kNoShaderRegister) {
            if (!rangeFree(used, word, 0, spanOf(slot, length))) return false;
            e = {0, static_cast<std::uint16_t>(word), static_cast<std::uint16_t>(length)};
            used.take(word, spanOf(slot, length));
            return true;
        }
        if (e.registerWord != word) return false;
        if (e.elements < length) {
            const std::uint32_t held = spanOf(slot, e.elements);
            const std::uint32_t grown = spanOf(slot, length);
            if (grown > held && !rangeFree(used, word, held, grown - held)) return false;
            e.elements = static_cast<std::uint16_t>(length);
            used.take(word, grown);
        }
        return true;
    };
    const std::int64_t walked =
        walkSide(scratch, vertex, [&](std::uint32_t p, const SShaderParamSlot& slot) {
            if (fits(p, slot)) return true;
            scratch.failedEntry = static_cast<std::int32_t>(p);
            return false;
        });
    return walked >= 0 ? true : fail();
}

std::uint32_t variationFlags(const CShaderFile& data, std::uint32_t i) {
    const std::uint8_t* record = data.entry(CShaderFile::VARIATIONS, i);
    const std::uint32_t bytes = data.variationBytes();
    std::uint32_t word = 0;
    if (record) std::memcpy(&word, record, bytes < 4 ? bytes : 4);
    return word;
}

bool variationMatches(std::uint32_t flags, bool kindFlag) {
    if (flags > 0xFFFF) return true;
    return ((flags & kKindMask) == kKind1000) == kindFlag;
}

// Merges every technique of the shader's current combination.
bool mergeTechniques(CShader& shader, CShaderRegisterTable& table,
                     SShaderRegisterScratch& scratch) {
    if (!shader.bindConstantTables()) {
        table.markVertexUnusable();
        table.markPixelUnusable();
        return false;
    }
    const CShaderFile& data = *shader.data();
    const std::uint8_t* row = shader.techniqueTable();
    if (!row) return true;
    for (std::uint32_t t = 0; t < data.techniqueCount(); ++t) {
        const S_SHADER_TECHNIQUE tech = CShaderFile::readTechnique(row + 8 * t);
        if (tech.vertex >= 0 &&
            static_cast<std::uint32_t>(tech.vertex) < data.vertexShaderCount()) {
            const SShaderConstantMap* map =
                shader.vertexMap(static_cast<std::uint32_t>(tech.vertex));
            if (!map) {
                table.markVertexUnusable();
                return false;
            }
            if (!mergeVertexMap(&table, scratch, map)) return false;
        }
        if (tech.pixel >= 0 && static_cast<std::uint32_t>(tech.pixel) < data.pixelShaderCount()) {
            const SShaderConstantMap* map = shader.pixelMap(static_cast<std::uint32_t>(tech.pixel));
            if (!map) {
                table.markPixelUnusable();
                return false;
            }
            if (!mergePixelMap(&table, scratch, map)) return false;
        }
    }
    return true;
}

}  // namespace register_table_detail

// ---- The table ---------------------------------------------------------------------------------

CShaderRegisterTable* CShaderRegisterTable::create(CShader* shader, IMemoryAllocator* allocator) {
    if (!shader || !shader->data()) return nullptr;
    SShaderRegisterScratch scratch;
    if (!scratch.prepare(*shader)) return nullptr;
    const std::uint32_t total = scratch.vertexCount + scratch.pixelCount;
    if (total == 0 || scratch.vertexCount > kCountMask || scratch.pixelCount > kCountMask)
        return nullptr;
    if (!allocator) {
        CDX9System* system = getSystem();
        allocator = system ? system->getAllocator() : nullptr;
    }
    if (!allocator) return nullptr;
    const S_ALLOCATION_INFO info{register_table_detail::kRegisterTableTag, 0};
    void* memory = allocator->allocate(
        sizeof(CShaderRegisterTable) + std::size_t{total} * sizeof(SShaderConstantMapEntry), &info);
    if (!memory) return nullptr;
    auto* table = new (memory) CShaderRegisterTable();
    table->m_blockMask = scratch.blockMask;
    table->m_owner = allocator;
    table->m_vertexCount = static_cast<std::uint16_t>(scratch.vertexCount);
    table->m_pixelCount = static_cast<std::uint16_t>(scratch.pixelCount);
    table->reset();
    table->m_vertexCount |= kUnusable;
    table->m_pixelCount |= kUnusable;
    table->refreshLayout();
    table->addRef();
    return table;
}

void CShaderRegisterTable::destroy() {
    // The state manager keeps a pointer to the layout inside this memory.
    CShaderStateManager* manager = CShaderStateManager::instance();
    if (manager && manager->registerLayout() == &m_layout) manager->setRegisterLayout(nullptr);
    IMemoryAllocator* owner = m_owner;
    this->~CShaderRegisterTable();
    if (owner) owner->free(this);
}

void CShaderRegisterTable::reset() {
    m_vertexCount &= kCountMask;
    m_pixelCount &= kCountMask;
    SShaderConstantMapEntry* e = entries();
    const std::uint32_t total = vertexCount() + pixelCount();
    for (std::uint32_t i = 0; i < total; ++i) e[i] = {0, kNoShaderRegister, 0};
    refreshLayout();
}

void CShaderRegisterTable::markVertexUnusable() {
    m_vertexCount |= kUnusable;
    refreshLayout();
}

void CShaderRegisterTable::markPixelUnusable() {
    m_pixelCount |= kUnusable;
    refreshLayout();
}

void CShaderRegisterTable::refreshLayout() {
    m_layout.globalMask = m_blockMask;
    m_layout.vertexCount = vertexCount();
    m_layout.pixelCount = pixelCount();
    m_layout.vertexEntries = vertexUsable() ? vertexEntries() : nullptr;
    m_layout.pixelEntries = pixelUsable() ? pixelEntries() : nullptr;
}

// ---- Scratch and merge -------------------------------------------------------------------------

bool SShaderRegisterScratch::prepare(const CShader& shader) {
    *this = SShaderRegisterScratch{};
    const CShaderStateManager* manager = shader.stateManager();
    if (!manager || !shader.data()) return false;
    for (std::uint32_t b = 0; b <= register_table_detail::kGlobalBlock; ++b) {
        blocks[b] = manager->block(CShaderStateManager::BLOCK_TRANSFORM + b);
        if (!blocks[b]) return false;
    }
    blocks[5] = shader.ownBlock();
    for (std::uint32_t i = 0; i < CShader::kExternalBlocks; ++i)
        blocks[6 + i] = shader.externalBlock(i);
    blockMask = shader.data()->globalMask();
    auto any = [](std::uint32_t, const SShaderParamSlot&) { return true; };
    vertexCount = static_cast<std::uint32_t>(register_table_detail::walkSide(*this, true, any));
    pixelCount = static_cast<std::uint32_t>(register_table_detail::walkSide(*this, false, any));
    return true;
}

bool mergeVertexMap(CShaderRegisterTable* table, SShaderRegisterScratch& scratch,
                    const SShaderConstantMap* compiled) {
    return register_table_detail::mergeSide(table, scratch, compiled, true);
}

bool mergePixelMap(CShaderRegisterTable* table, SShaderRegisterScratch& scratch,
                   const SShaderConstantMap* compiled) {
    return register_table_detail::mergeSide(table, scratch, compiled, false);
}

// ---- Build -------------------------------------------------------------------------------------

bool buildRegisterTable(CShader* shader, CShaderRegisterTable* table, bool kindFlag) {
    if (!shader || !table || !shader->data()) return false;
    SShaderRegisterScratch scratch;
    table->reset();
    if (!scratch.prepare(*shader)) {
        table->markVertexUnusable();
        table->markPixelUnusable();
        return false;
    }
    const CShaderFile& data = *shader->data();
    auto choices = [&](std::uint32_t set) {
        return data.count(static_cast<CShaderFile::Count>(set));
    };
    auto loops = [&](std::uint32_t set) {
        const std::uint32_t n = choices(set);
        return n > 0 ? n : 1;  // a set without choices is walked once, nothing selected
    };
    const std::uint32_t variations = data.count(CShaderFile::VARIATIONS);

    bool ok = true;
    std::uint32_t pick[4] = {};
    for (pick[0] = 0; ok && pick[0] < loops(register_table_detail::kWalkedSets[0]); ++pick[0]) {
        for (pick[1] = 0; ok && pick[1] < loops(register_table_detail::kWalkedSets[1]); ++pick[1]) {
            for (pick[2] = 0; ok && pick[2] < loops(register_table_detail::kWalkedSets[2]);
                 ++pick[2]) {
                for (pick[3] = 0; ok && pick[3] < loops(register_table_detail::kWalkedSets[3]);
                     ++pick[3]) {
                    for (std::uint32_t k = 0; k < 4; ++k)
                        if (choices(register_table_detail::kWalkedSets[k]) > 0)
                            shader->selectStateSetIndex(register_table_detail::kWalkedSets[k],
                                                        pick[k]);
                    if (variations == 0) {
                        ok = register_table_detail::mergeTechniques(*shader, *table, scratch);
                        continue;
                    }
                    for (std::uint32_t v = 0; ok && v < variations; ++v) {
                        if (!register_table_detail::variationMatches(
                                register_table_detail::variationFlags(data, v), kindFlag))
                            continue;
                        shader->selectVariationIndex(v);
                        ok = register_table_detail::mergeTechniques(*shader, *table, scratch);
                    }
                }
            }
        }
    }

    for (std::uint32_t set : register_table_detail::kWalkedSets)
        if (choices(set) > 0) shader->selectStateSetIndex(set, 0);
    if (variations > 0) shader->selectVariationIndex(0);
    return ok;
}

// ---- Hand-over -------------------------------------------------------------------------------

bool useRegisterTable(CShaderStateManager* manager, const CShaderRegisterTable* table) {
    if (!manager) return false;
    return manager->setRegisterLayout(table ? table->layout() : nullptr);
}

}  // namespace mgfx
