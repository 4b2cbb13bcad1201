// Stage placement data: what a field stage places on its terrain, read from a placement file.
//
// The file is the object list, then the effect list. A list is a group count and its groups; a
// group is a name (a length word and its bytes), six words, an instance count and its
// instances; an instance is twelve words, a name and 32 bytes. Words are 32-bit little-endian.
// In the object list the six group words are indices into the sub-handles of the stage's object
// package; the twelve instance words (floats kept as their bits: position, rotation, scale, four
// each) and the 32 bytes belong to the stage code. Effect groups are named after effect packs.
//
// The reader trusts no count: a group or instance count that the bytes left cannot hold, or a
// name length of 256 or more, ends the read there, and the object keeps what was read (the
// record being read keeps the fields before the bad one). A file that ends early leaves the
// rest of the counts and words 0. Every count equals the records held. Built on a loading
// channel, read-only afterwards.
#pragma once

#include <bit>
#include <cstdint>

#include "app/memory/std_allocator.h"
#include "system/mgfx/allocator.h"
#include "system/mgfx/resource.h"
#include "system/mgfx/streams.h"

namespace vantor {

class VNResourceOpl2 : public mgfx::CResource {
public:
    // Names are shorter than this.
    static constexpr std::uint32_t kNameLimit = 256;
    static constexpr std::uint32_t kGroupWords = 6;
    static constexpr std::uint32_t kInstanceWords = 12;
    static constexpr std::uint32_t kInstanceBytes = 32;

    struct Instance {
        std::uint32_t words[kInstanceWords] = {};
        std::uint32_t nameLength = 0;
        String name;
        std::uint32_t unread = 0;  // not in the file
        std::uint8_t bytes[kInstanceBytes] = {};
    };
    struct Group {
        std::uint32_t nameLength = 0;
        String name;
        std::uint32_t words[kGroupWords] = {};
        std::uint32_t instanceCount = 0;
        Vector<Instance> instances;
    };
    using GroupList = Vector<Group>;

    // From allocator (the main heap when null), tag 44, count 1; reads the object list, then the
    // effect list, consuming the stream to its end. A null stream gives two empty lists. Null
    // when memory fails (the lists live in the standard-container heap).
    static VNResourceOpl2* create(mgfx::IInputStream* stream, mgfx::IMemoryAllocator* allocator);

    std::uint32_t objectGroupCount() const { return m_objectGroupCount; }
    const GroupList& objectGroups() const { return m_objectGroups; }
    std::uint32_t effectGroupCount() const { return m_effectGroupCount; }
    const GroupList& effectGroups() const { return m_effectGroups; }

    // Empties both lists and gives the object back to its allocator.
    void onFinalRelease() override;

private:
    explicit VNResourceOpl2(mgfx::IMemoryAllocator* allocator) : m_allocator(allocator) {}

    std::uint32_t m_objectGroupCount = 0;
    GroupList m_objectGroups;
    std::uint32_t m_effectGroupCount = 0;
    GroupList m_effectGroups;
    mgfx::IMemoryAllocator* m_allocator;
};

// An instance word as the float it stores.
inline float opl2Float(std::uint32_t word) { return std::bit_cast<float>(word); }

}  // namespace vantor
