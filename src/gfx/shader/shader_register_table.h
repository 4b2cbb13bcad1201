// Register tables: one register assignment per parameter of a shader that holds for every
// variation of a group, so that a pass can switch variations without binding its parameter
// blocks again.
//
// A table lives in one allocation (tag 6): the header, then V vertex-side and P pixel-side
// entries in the numbering the state manager binds (the transform, material, lighting and view
// blocks, the global slots of the shader's mask, the own block, the external blocks 0 to 3).
// Entries are constant-map entries without handles: the register word (0xFFFF unassigned) and
// the array length recorded for the parameter (0 for a plain one). A side whose count has bit 15
// set is unusable and is not handed to the state manager. Drawing thread only.
#pragma once

#include <cstdint>

#include "gfx/shader/shader_parameter_block.h"
#include "gfx/shader/shader_register_set.h"
#include "system/mgfx/resource.h"

namespace mgfx {

class CShader;
class CShaderStateManager;
class IMemoryAllocator;

class CShaderRegisterTable : public CResource {
public:
    static constexpr std::uint16_t kUnusable = 0x8000;
    static constexpr std::uint16_t kCountMask = 0x7FFF;

    // Counts V and P over the shader's blocks; null when V + P is 0 (or above a 15-bit count)
    // or memory fails. Count 1, both sides unusable, every entry unassigned. A null allocator
    // means the system's.
    static CShaderRegisterTable* create(CShader* shader, IMemoryAllocator* allocator);

    void onFinalRelease() override { destroy(); }
    // Frees the table through its owner; a state manager still holding it drops it first.
    virtual void destroy();

    // Both sides usable again, every entry unassigned.
    void reset();

    std::uint64_t blockMask() const { return m_blockMask; }
    IMemoryAllocator* owner() const { return m_owner; }
    // The count words as kept: the entry count in bits 0-14, bit 15 unusable.
    std::uint16_t vertexCountWord() const { return m_vertexCount; }
    std::uint16_t pixelCountWord() const { return m_pixelCount; }
    std::uint32_t vertexCount() const { return m_vertexCount & kCountMask; }
    std::uint32_t pixelCount() const { return m_pixelCount & kCountMask; }
    bool vertexUsable() const { return !(m_vertexCount & kUnusable); }
    bool pixelUsable() const { return !(m_pixelCount & kUnusable); }
    void markVertexUnusable();
    void markPixelUnusable();

    SShaderConstantMapEntry* vertexEntries() { return entries(); }
    const SShaderConstantMapEntry* vertexEntries() const { return entries(); }
    SShaderConstantMapEntry* pixelEntries() { return entries() + vertexCount(); }
    const SShaderConstantMapEntry* pixelEntries() const { return entries() + vertexCount(); }

    // The state manager's view of the table: an unusable side has no entries (not covered).
    const SShaderRegisterLayout* layout() const { return &m_layout; }

private:
    CShaderRegisterTable() = default;
    ~CShaderRegisterTable() override = default;
    void refreshLayout();
    SShaderConstantMapEntry* entries() {
        return reinterpret_cast<SShaderConstantMapEntry*>(this + 1);
    }
    const SShaderConstantMapEntry* entries() const {
        return reinterpret_cast<const SShaderConstantMapEntry*>(this + 1);
    }

    std::uint64_t m_blockMask = 0;
    IMemoryAllocator* m_owner = nullptr;
    std::uint16_t m_vertexCount = 0;
    std::uint16_t m_pixelCount = 0;
    SShaderRegisterLayout m_layout{};
};

// What a build walks: the shader's blocks in numbering order, its block mask and side counts,
// and the registers taken so far on each side (sized for the stand-in device's register files:
// 32 booleans, 32 integers, 1024 floats; a span past its file, or in another file, fails).
struct SShaderRegisterScratch {
    static constexpr std::uint32_t kBlocks = 10;  // four fixed, global, own, four external
    const CShaderParameterBlock* blocks[kBlocks] = {};
    std::uint64_t blockMask = 0;
    std::uint32_t vertexCount = 0;
    std::uint32_t pixelCount = 0;
    ShaderRegisterSet vertexUsed;
    ShaderRegisterSet pixelUsed;
    std::int32_t failedEntry = -1;  // the side's entry the last failed merge stopped at, or -1

    // The shader's blocks and counts, registers cleared; false without a state manager.
    bool prepare(const CShader& shader);
};

// Resets the table and merges the compiled shaders of every state-set combination and variation
// whose kind matches (kindFlag: kind 0x1000 only, else every other kind; a variation flags word
// above 0xFFFF always matches). States and variation end at choice 0. False at the first failed
// merge (that side unusable) or when a compiled shader's map cannot be made (both unusable).
bool buildRegisterTable(CShader* shader, CShaderRegisterTable* table, bool kindFlag);

// Merge one compiled shader's constant map into one side; false (and the side unusable) for a
// mismatch of blocks or counts, a register word 0xFFFF, a span past its register file, or a
// placement that differs from or overlaps the table's.
bool mergeVertexMap(CShaderRegisterTable* table, SShaderRegisterScratch& scratch,
                    const SShaderConstantMap* compiled);
bool mergePixelMap(CShaderRegisterTable* table, SShaderRegisterScratch& scratch,
                   const SShaderConstantMap* compiled);

// The one way a pass hands its table to the state manager (null drops the held one); answers
// setRegisterLayout's answer.
bool useRegisterTable(CShaderStateManager* manager, const CShaderRegisterTable* table);

}  // namespace mgfx
