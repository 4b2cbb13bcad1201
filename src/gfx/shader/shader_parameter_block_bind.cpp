// Parameter blocks: binding to a shader's constant map or a register layout, and the register
// fit of several blocks in one shader.
#include "gfx/shader/shader_parameter_block.h"
#include "gfx/shader/shader_register_set.h"

namespace mgfx {

namespace {

// The fields of one shader kind in a slot.
struct SlotSide {
    // Pointers to members let bindSlot, bindSide and fitSide be written once and run for either
    // shader kind.
    std::uint32_t SShaderParamSlot::*handle;
    std::uint16_t SShaderParamSlot::*registerWord;
    std::uint16_t SShaderParamSlot::*registerCount;
    std::int16_t SShaderParamSlot::*order;
    // Picks the block's vertex or pixel parameter count in bindSide, which is not a slot field.
    bool vertex;
};

constexpr SlotSide kVertexSide{&SShaderParamSlot::vertexHandle, &SShaderParamSlot::vertexRegister,
                               &SShaderParamSlot::vertexRegisterCount,
                               &SShaderParamSlot::vertexOrder, true};
constexpr SlotSide kPixelSide{&SShaderParamSlot::pixelHandle, &SShaderParamSlot::pixelRegister,
                              &SShaderParamSlot::pixelRegisterCount, &SShaderParamSlot::pixelOrder,
                              false};

// Looks at both kinds, so a slot that the vertex side drops keeps its used bit while the pixel
// side still holds a handle or register.
bool slotIsUsed(const SShaderParamSlot& s) {
    return s.vertexHandle != 0 || s.vertexRegister != kNoShaderRegister || s.pixelHandle != 0 ||
           s.pixelRegister != kNoShaderRegister;
}

// One slot against one entry (null: the shader kind has no entry for it). With byRegister the
// entry's handle is ignored and its register stands for it.
void bindSlot(CShaderParameterBlock& block, std::uint32_t n, const SlotSide& side,
              const SShaderConstantMapEntry* entry, bool force, bool byRegister) {
    SShaderParamSlot& s = block.slots()[n];
    std::uint64_t bit = std::uint64_t{1} << n;
    // A register bind stores 0 here as well, so a handle left from an earlier constant map does
    // not survive it.
    std::uint32_t handle = entry && !byRegister ? entry->handle : 0;
    bool present = entry && (byRegister ? entry->registerWord != kNoShaderRegister : handle != 0);
    s.*side.handle = handle;
    if (present) {
        // A single value has 0 usable elements whatever the entry says, so it never takes the
        // growth branch below; only a moved register or force marks it.
        std::uint32_t usable = s.declaredCount != 0 ? entry->elements : 0;
        std::uint32_t previous = s.*side.registerCount;
        // A register that moved holds none of this slot's data, so the range restarts at element
        // 0. An entry with a handle but no register cannot be compared and is marked on each bind.
        if (force || entry->registerWord == kNoShaderRegister ||
            entry->registerWord != s.*side.registerWord) {
            s.dirtyStart = 0;
            // Clipped to what the slot holds: a shader declaring 7 elements of a 16-element array
            // gives 0..7, while a caller array of 4 gives 0..4.
            s.dirtyCount =
                static_cast<std::uint16_t>(usable < s.elementCount ? usable : s.elementCount);
            // Without storage there is nothing to send, so the bit stays as it was although the
            // range is recorded.
            if (s.storage != SHADER_STORAGE_NONE) block.m_dirty |= bit;
            s.*side.registerWord = entry->registerWord;
        } else if (usable > previous) {
            // Only the elements the new shader adds.
            std::uint32_t end = usable < s.elementCount ? usable : s.elementCount;
            // With 4 elements reached before, 7 now and 16 held, elements 4..7 are added. If the
            // slot holds only 4, end is 4 and nothing is new.
            if (end > previous) {
                // An empty range is replaced, not widened: widening 0..0 to cover 4..7 would send
                // elements 0 to 3 again.
                if (s.dirtyCount == 0) {
                    s.dirtyStart = static_cast<std::uint16_t>(previous);
                    s.dirtyCount = static_cast<std::uint16_t>(end - previous);
                } else {
                    widenDirtyRange(&s, previous, end - previous);
                }
                if (s.storage != SHADER_STORAGE_NONE) block.m_dirty |= bit;
            }
        }
        // Stored unclipped, and also when it shrinks, so later growth is measured from what the
        // last bound shader declared.
        s.*side.registerCount = static_cast<std::uint16_t>(usable);
    } else {
        // Forgetting the register makes the next bind that has one see a move and mark the slot
        // from element 0.
        s.*side.registerWord = kNoShaderRegister;
        s.*side.registerCount = 0;
    }
    // Must follow the updates above, because it reads the handle and register just written.
    if (slotIsUsed(s))
        block.m_used |= bit;
    else
        block.m_used &= ~bit;
}

// Binds every slot of one shader kind to entries[first + position]; the global block walks its
// slot list and counts positions over the listed slots only.
void bindSide(CShaderParameterBlock& block, const SlotSide& side,
              const SShaderConstantMapEntry* entries, std::uint32_t entryCount, std::uint32_t first,
              bool force, bool byRegister, const SShaderGlobalSlotList* list) {
    SShaderParamSlot* s = block.slots();
    std::uint32_t needed = 0;
    if (list) {
        // Counts by the same conditions as the binding loop below; if the two differed, the length
        // check would not match the entries really read.
        for (std::uint32_t i = 0; i < list->count && i < kMaxGlobalSlotList; ++i)
            if (list->slots[i] < block.m_slotCount && s[list->slots[i]].*side.order >= 0) ++needed;
    } else {
        needed = side.vertex ? block.m_vertexCount : block.m_pixelCount;
    }
    // The sum is 64 bits wide, so a large 'first' cannot wrap and pass. A short map then drops
    // every slot of this kind instead of binding some of them.
    if (entries && std::uint64_t{first} + needed > entryCount) entries = nullptr;  // too short

    auto entryAt = [&](std::uint32_t position) {
        return entries ? entries + first + position : nullptr;
    };
    if (list) {
        std::uint32_t position = 0;
        for (std::uint32_t i = 0; i < list->count && i < kMaxGlobalSlotList; ++i) {
            std::uint32_t n = list->slots[i];
            // Skipped slots use up no position: with slots 1, 2 and 43 listed and 2 lacking an
            // order, slot 43 takes the second entry.
            if (n >= block.m_slotCount || s[n].*side.order < 0) continue;
            bindSlot(block, n, side, entryAt(position++), force, byRegister);
        }
        // Slots outside the list are not visited above; they keep their handles and registers but
        // lose the used bit.
        block.m_used &= list->mask;
    } else {
        for (std::uint32_t n = 0; n < block.m_slotCount; ++n) {
            std::int16_t order = s[n].*side.order;
            if (order >= 0)
                bindSlot(block, n, side, entryAt(static_cast<std::uint32_t>(order)), force,
                         byRegister);
        }
    }
}

void bindMap(CShaderParameterBlock& block, const SlotSide& side, const SShaderConstantMap* map,
             std::uint32_t first, bool force, const SShaderGlobalSlotList* list) {
    // A null map becomes null entries, which clears this kind's handle and register in each slot
    // visited.
    bindSide(block, side, map ? map->entries() : nullptr, map ? map->count : 0, first, force, false,
             list);
    // Both kinds share this one field, so the later bind wins. A register layout goes straight to
    // bindSide and leaves it alone.
    block.m_map = map;
}

// A register range inside its file's numbering (the set answers whether it is free).
bool blockRangeTaken(const ShaderRegisterSet& set, std::uint32_t word, std::uint32_t offset,
                     std::uint32_t count) {
    // The low 12 bits are the register number and the top 4 its file. Without the limit, 0x0FFF
    // plus offset 1 would carry into file 1.
    std::uint32_t number = (word & 0xFFF) + offset;
    if (number > 0xFFF) return true;
    return set.test((word & 0xF000) | number, count);
}

// An element count of 0 stands for a single value, which still takes one element's registers.
std::uint32_t blockSlotSpan(const SShaderParamSlot& s, std::uint32_t elements) {
    return shaderParamRegisters(s.type) * (elements > 0 ? elements : 1);
}

// True when [number, number + count) of the word's file meets another slot's registered range.
bool overlapsOtherSlot(const CShaderParameterBlock& block, const SlotSide& side, std::uint32_t self,
                       std::uint32_t word, std::uint32_t offset, std::uint32_t count) {
    std::uint32_t file = word >> 12;
    std::uint32_t start = (word & 0xFFF) + offset;
    const SShaderParamSlot* s = block.slots();
    for (std::uint32_t n = 0; n < block.m_slotCount; ++n) {
        std::uint16_t other = s[n].*side.registerWord;
        // Equal numbers in different files are different registers, so only slots of the same file
        // can collide.
        if (n == self || other == kNoShaderRegister || (other >> 12) != file) continue;
        std::uint32_t otherStart = other & 0xFFF;
        std::uint32_t otherEnd = otherStart + blockSlotSpan(s[n], s[n].*side.registerCount);
        // Both ranges are half-open: 15..16 meets 10..18, while 18..22 only touches it.
        if (start < otherEnd && otherStart < start + count) return true;
    }
    return false;
}

// The check accumulates over calls: accepted registers are written to the slots and taken in the
// set, so each further shader must agree with those before it. On a refusal, slots already passed
// stay recorded.
std::int32_t fitSide(CShaderParameterBlock& block, const SlotSide& side,
                     const SShaderConstantMap* map, std::uint32_t first, ShaderRegisterSet& set) {
    if (!map) return -1;
    SShaderParamSlot* s = block.slots();
    for (std::uint32_t n = 0; n < block.m_slotCount; ++n) {
        std::int16_t order = s[n].*side.order;
        if (order < 0) continue;
        std::uint64_t position = std::uint64_t{first} + static_cast<std::uint32_t>(order);
        // Here a short map is a refusal at the first slot without an entry, whereas binding drops
        // the slots.
        if (position >= map->count) return static_cast<std::int32_t>(n);
        const SShaderConstantMapEntry& entry = map->entries()[position];
        if (entry.handle == 0) continue;
        std::uint32_t word = entry.registerWord;
        if (word == kNoShaderRegister) return static_cast<std::int32_t>(n);
        std::uint32_t elements = s[n].declaredCount != 0 ? entry.elements : 0;
        std::uint32_t span = blockSlotSpan(s[n], elements);
        std::uint16_t& registerWord = s[n].*side.registerWord;
        std::uint16_t& registerCount = s[n].*side.registerCount;
        // First placement: the whole span must be free in the set, and the start must not lie in a
        // range recorded by another slot of the block.
        if (registerWord == kNoShaderRegister) {
            if (blockRangeTaken(set, word, 0, span)) return static_cast<std::int32_t>(n);
            if (overlapsOtherSlot(block, side, n, word, 0, 1)) return static_cast<std::int32_t>(n);
            registerCount = static_cast<std::uint16_t>(elements);
        } else {
            // Once placed, a slot has to keep its register in every later shader.
            if (registerWord != word) return static_cast<std::int32_t>(n);
            if (elements > registerCount) {
                // The held registers are already in the set, so only the added ones are tested:
                // growing from 4 to 13 float4 elements at 18 tests 22 to 30.
                std::uint32_t held = blockSlotSpan(s[n], registerCount);
                if (blockRangeTaken(set, word, held, span - held))
                    return static_cast<std::int32_t>(n);
                if (overlapsOtherSlot(block, side, n, word, held, span - held))
                    return static_cast<std::int32_t>(n);
                registerCount = static_cast<std::uint16_t>(elements);
            }
        }
        registerWord = static_cast<std::uint16_t>(word);
        // Uses the recorded count, which a shader with fewer elements does not reduce.
        set.take(word, blockSlotSpan(s[n], registerCount));
    }
    return -1;
}

}  // namespace

void CShaderParameterBlock::bindVertexConstantTable(const SShaderConstantMap* map,
                                                    std::uint32_t first, bool force) {
    bindMap(*this, kVertexSide, map, first, force, nullptr);
}

void CShaderParameterBlock::bindPixelConstantTable(const SShaderConstantMap* map,
                                                   std::uint32_t first, bool force) {
    bindMap(*this, kPixelSide, map, first, force, nullptr);
}

void CShaderParameterBlock::bindGlobalVertexConstantTable(const SShaderGlobalSlotList& list,
                                                          const SShaderConstantMap* map,
                                                          std::uint32_t first, bool force) {
    bindMap(*this, kVertexSide, map, first, force, &list);
}

void CShaderParameterBlock::bindGlobalPixelConstantTable(const SShaderGlobalSlotList& list,
                                                         const SShaderConstantMap* map,
                                                         std::uint32_t first, bool force) {
    bindMap(*this, kPixelSide, map, first, force, &list);
}

void CShaderParameterBlock::bindRegisterLayout(const SShaderRegisterLayout& layout,
                                               std::uint32_t firstVertex, std::uint32_t firstPixel,
                                               bool forceVertex, bool forcePixel,
                                               const SShaderGlobalSlotList* list) {
    // A side without entries is skipped, so its slots keep their bindings; a null constant map
    // would drop them.
    if (layout.vertexEntries)
        bindSide(*this, kVertexSide, layout.vertexEntries, layout.vertexCount, firstVertex,
                 forceVertex, true, list);
    if (layout.pixelEntries)
        bindSide(*this, kPixelSide, layout.pixelEntries, layout.pixelCount, firstPixel, forcePixel,
                 true, list);
}

std::int32_t CShaderParameterBlock::checkVertexRegisterFit(const SShaderConstantMap* map,
                                                           std::uint32_t first,
                                                           ShaderRegisterSet& set) {
    return fitSide(*this, kVertexSide, map, first, set);
}

std::int32_t CShaderParameterBlock::checkPixelRegisterFit(const SShaderConstantMap* map,
                                                          std::uint32_t first,
                                                          ShaderRegisterSet& set) {
    return fitSide(*this, kPixelSide, map, first, set);
}

}  // namespace mgfx
