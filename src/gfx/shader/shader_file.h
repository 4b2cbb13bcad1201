// A compiled shader file: the descriptive part (header, state tables, variations, technique
// table, binding lists, accessories, parameter table) kept whole, and the compiled code until
// the shaders are built.
//
// Part A is checked in full at load: every offset and count it holds, and every structure they
// reach (long name, state tables, variations, technique records with their binding lists and
// texts, code tables, accessory descriptors, a parameter table of a known version), lies inside
// part A, so the accessors below read nothing else. Code entries are checked against part B
// when a shader is created. Numbers are little-endian; records are read byte-wise, so no offset
// needs any alignment. A parameter table is read only when its version bytes are "4000" or
// "5000"; its offset lists are relative to the lists, and the name and default offsets of a
// record (texture entry) relative to that record. The object is a plain CResource: one thread
// at a time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "system/mgfx/resource.h"

namespace mgfx {

class CDX9GraphicsDevice;
class CDX9HLVertexShader;
class CDX9HLPixelShader;
class IInputStream;
class IMemoryAllocator;

// Keys of the best-match scans: the layouts of the state-table entries.
struct S_SHADER_STATE0 {  // lighting, fog and shadow configuration (48 bytes)
    std::uint32_t flags;
    std::uint32_t counts[4];
    std::uint32_t v5, v6, v7, v8, v9, v10;
    std::uint32_t reserved;
};
struct S_SHADER_STATE2 {  // skinning mode (16 bytes)
    std::uint32_t flags, a, b, c;
};
struct S_SHADER_STATE3 {  // draw-state word (8 bytes)
    std::uint32_t flags, word;
};
struct S_SHADER_STATE4 {  // texture-stage layout (40 bytes)
    std::uint32_t flags, count;
    std::uint16_t reserved, h;
    std::uint16_t pairs[14];
};
struct S_SHADER_STATE5 {  // three signed keys (4 bytes)
    std::int8_t k[3];
    std::int8_t reserved;
};

static_assert(sizeof(S_SHADER_STATE0) == 48 && sizeof(S_SHADER_STATE2) == 16 &&
              sizeof(S_SHADER_STATE3) == 8 && sizeof(S_SHADER_STATE4) == 40 &&
              sizeof(S_SHADER_STATE5) == 4);

// One technique record, decoded.
struct S_SHADER_TECHNIQUE {
    std::int16_t vertex;     // -1: none
    std::int16_t pixel;      // -1: none
    std::uint32_t bindings;  // offset of the binding list in part A
};

class CShaderFile : public CResource {
public:
    static constexpr std::uint32_t kHeaderBytes = 184;
    // Part A's counts, in the header order of state tables 0..5 and the variations.
    enum Count { TABLE0, TABLE1, TABLE2, TABLE3, TABLE4, TABLE5, VARIATIONS };

    void onFinalRelease() override;

    // Part A, header first, and its size.
    const std::uint8_t* data() const { return m_partA; }
    std::uint32_t sizeA() const { return m_sizeA; }
    std::uint32_t sizeB() const { return m_sizeB; }
    // A header word (offset a multiple of 4, below kHeaderBytes).
    std::uint32_t headerWord(std::uint32_t offset) const;

    std::uint16_t kindWord() const;
    std::uint32_t vertexProfile() const { return headerWord(52); }
    std::uint32_t pixelProfile() const { return headerWord(56); }
    std::uint32_t techniqueCount() const { return headerWord(60); }
    std::uint64_t globalMask() const;
    std::uint32_t count(Count which) const { return headerWord(72 + 4 * which); }
    std::uint32_t variationBytes() const { return headerWord(100); }
    std::uint32_t vertexShaderCount() const { return headerWord(104); }
    std::uint32_t pixelShaderCount() const { return headerWord(108); }
    std::uint32_t accessoryCount() const { return headerWord(112); }
    // The long name when one is given, else the inline name.
    const char* getName() const;
    // Entry n of state table k (0..5) or variation record n (k 6); null when out of range.
    const std::uint8_t* entry(Count which, std::uint32_t n) const;
    // Accessory descriptor n, or null.
    const std::uint8_t* accessory(std::uint32_t n) const;
    // The parameter table when one of a known version is present, else null.
    const std::uint8_t* parameterTable() const;

    // Creates vertex (pixel) shader n from its code; null when the code is released, n is out
    // of range, the entry does not lie inside part B, or the device refuses the code.
    CDX9HLVertexShader* getVertexShader(CDX9GraphicsDevice* device, std::int32_t n) const;
    CDX9HLPixelShader* getPixelShader(CDX9GraphicsDevice* device, std::int32_t n) const;
    // Frees part B; part A stays.
    void releaseCode();
    bool hasCode() const { return m_code != nullptr; }

    // The profile check of this file: a profile is tested only when its shader count is not 0.
    bool checkProfiles(CDX9GraphicsDevice* device) const;

    // Best-match scans: the index of the best entry of state table k for the key, or -1 when
    // the table is empty; exact tells whether a perfect entry was found. findStateEntry4 also
    // gives the key flags as they were normalised for the match.
    std::int32_t findStateEntry0(const S_SHADER_STATE0& key, bool& exact) const;
    std::int32_t findStateEntry1(std::uint32_t key, bool& exact) const;
    std::int32_t findStateEntry2(const S_SHADER_STATE2& key, bool& exact) const;
    std::int32_t findStateEntry3(const S_SHADER_STATE3& key, bool& exact) const;
    std::int32_t findStateEntry4(const S_SHADER_STATE4& key, bool& exact,
                                 std::uint32_t* normalisedFlags = nullptr) const;
    std::int32_t findStateEntry5(const S_SHADER_STATE5& key, bool& exact) const;

    // The address of technique 0's record for the combination; techniques 1..T-1 follow it.
    // Null when the file has no technique or an index is not below its count (0 counting as 1).
    const std::uint8_t* techniqueRecord(std::uint32_t i0, std::uint32_t i1, std::uint32_t i2,
                                        std::uint32_t i3, std::uint32_t i4, std::uint32_t i5,
                                        std::uint32_t v) const;
    // A record at an address that techniqueRecord gave (or one of the T - 1 after it).
    static S_SHADER_TECHNIQUE readTechnique(const std::uint8_t* record);
    // The binding list at an offset of part A: its entry count, and the address of entry 0
    // (12-byte entries: code A, code B, two signed values, offset of the entry's text).
    std::uint16_t bindingCount(std::uint32_t listOffset) const;
    const std::uint8_t* bindingEntries(std::uint32_t listOffset) const;

private:
    friend CShaderFile* loadShaderFile(IInputStream*, IMemoryAllocator*, IMemoryAllocator*);
    CShaderFile() = default;
    ~CShaderFile() override = default;

    IMemoryAllocator* m_allocator = nullptr;
    IMemoryAllocator* m_codeAllocator = nullptr;
    std::uint8_t* m_code = nullptr;   // part B, or null once released
    std::uint8_t* m_partA = nullptr;  // follows the object in its allocation
    std::uint32_t m_sizeA = 0;
    std::uint32_t m_sizeB = 0;
};

// Reads a shader file from the stream: the object with part A from 'allocator' (tag 6), part B
// from 'codeAllocator'. Answers the file with count 1, or null (nothing kept) for a wrong tag or
// version, sizes that do not add up, a short read, a part A that fails its checks, kind word 1
// with global slot 35, or failed memory.
CShaderFile* loadShaderFile(IInputStream* stream, IMemoryAllocator* allocator,
                            IMemoryAllocator* codeAllocator);

// h = h x 27 + byte over a NUL-terminated text (bytes signed), from 0, wrapping at 32 bits: the
// one hash of accessory and setting names.
std::uint32_t hashShaderName(const char* text);
// In a table of {a word, a word, count, then 8-byte entries whose first word is a hash}, the
// first entry with the text's hash, or null.
const std::uint8_t* findNamedEntry(const std::uint8_t* table, const char* text);

// Whether the device runs shaders of these profile codes (0: no shaders of that kind).
bool checkShaderProfiles(CDX9GraphicsDevice* device, std::uint32_t vertexCode,
                         std::uint32_t pixelCode);

}  // namespace mgfx
