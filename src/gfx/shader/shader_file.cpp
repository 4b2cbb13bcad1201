// The shader file reader, its part-A checks, code access and name helpers.
#include "gfx/shader/shader_file.h"

#include <cstring>
#include <new>

#include "gfx/device/device_resources.h"
#include "gfx/device/graphics_device.h"
#include "platform/d3d9/d3d9.h"
#include "system/mgfx/allocator.h"
#include "system/mgfx/streams.h"

namespace mgfx {

namespace shader_file_detail {

// Loads a compiled shader file and answers lookups in its raw bytes. loadShaderFile reads the
// header, checks tag, version and sizes, then puts part A behind the object in one allocation and
// part B, the shader code, in another. PartAChecker goes through part A's tables before the file
// gets its first reference, and the accessors rely on that when they follow offsets. Offsets into
// part B are checked later, when a shader is made from them. The code can be dropped early with
// releaseCode; part A stays readable until the last reference goes.
constexpr S_ALLOCATION_INFO kShaderFileAllocation{6, 0};
// Part A counts the header as its own first bytes, so its size must exceed the header by at least
// one byte.
constexpr std::uint32_t kMinSizeA = CShaderFile::kHeaderBytes + 1;
// Entry sizes of the six state tables, in the order of the counts at 72 + 4k and the offsets at
// 120 + 4k. entry() indexes this with its Count value, so the two orders must stay the same.
// Variations are not here: their size is a word of the file.
constexpr std::uint32_t kEntryBytes[6] = {48, 4, 16, 8, 40, 4};

// Puts the word together from single bytes, low byte first, so neither alignment nor the host's
// byte order matters: 01 02 00 00 gives 0x201.
std::uint32_t loadWord(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}

std::uint16_t loadHalf(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}

// Reads until size bytes are in or the stream gives nothing more; answers the bytes read.
std::uint32_t readFully(IInputStream* stream, std::uint8_t* buffer, std::uint32_t size) {
    std::uint32_t done = 0;
    while (done < size) {
        const std::uint32_t got = stream->read(buffer, done, size - done);
        // A count above what was asked is treated like the end of the stream, so done cannot pass
        // size and the subtraction cannot wrap.
        if (got == 0 || got > size - done) break;
        done += got;
    }
    return done;
}

// Range checks over part A. Offsets are 64-bit so that no sum of file words wraps.
class PartAChecker {
public:
    // Finds the last zero byte once, which makes each later text check a single comparison. For
    // the bytes 41 42 00 43 it is at 2: a text may start at 0, 1 or 2, but at 3 it would run out
    // of part A.
    PartAChecker(const std::uint8_t* data, std::uint32_t size) : m_data(data), m_size(size) {
        for (std::uint64_t i = size; i > 0; --i) {
            if (data[i - 1] == 0) {
                m_lastZero = i - 1;
                m_hasZero = true;
                break;
            }
        }
    }

    // The first comparison keeps the subtraction from wrapping. With 200 bytes, fits(196, 4)
    // holds, fits(197, 4) does not, and fits(200, 0) does.
    bool fits(std::uint64_t offset, std::uint64_t bytes) const {
        return offset <= m_size && bytes <= m_size - offset;
    }
    // A NUL-terminated text starting at offset ends inside part A.
    bool text(std::uint64_t offset) const { return m_hasZero && offset <= m_lastZero; }
    // Callers check fits(offset, 4) first.
    std::uint32_t word(std::uint64_t offset) const { return loadWord(m_data + offset); }
    std::uint16_t half(std::uint64_t offset) const { return loadHalf(m_data + offset); }
    std::uint32_t size() const { return m_size; }

    // The checks read header words without asking fits, which is allowed because the loader
    // refuses a part A shorter than the header before it gets here.
    bool all() const {
        return name() && stateTables() && techniques() && codeTables() && accessories() &&
               parameters();
    }

private:
    // A nonzero word at 116 is the offset of a long name; otherwise the name is the 36-byte field
    // at 16 and must end inside it. getName makes the same choice.
    bool name() const {
        const std::uint32_t longName = word(116);
        if (longName != 0) return text(longName);
        return std::memchr(m_data + 16, 0, 36) != nullptr;
    }

    bool stateTables() const {
        for (std::uint32_t k = 0; k < 6; ++k) {
            const std::uint64_t n = word(72 + 4 * k);
            // An empty table's offset is ignored, since entry() refuses every index into it. The
            // product is 64-bit because n is.
            if (n != 0 && !fits(word(120 + 4 * k), n * kEntryBytes[k])) return false;
        }
        // The seventh table: its count at 96 and offset at 144 continue the two rows above, but
        // its entry size comes from the file.
        const std::uint64_t variations = word(96);
        return variations == 0 || fits(word(144), variations * word(100));
    }

    // T x every state-table count and the variation count (0 counting as 1); false when the
    // product cannot fit in part A.
    bool recordCount(std::uint64_t& records) const {
        // A technique record takes 8 bytes, so part A cannot hold more than this many.
        const std::uint64_t limit = m_size / 8;
        records = word(60);
        if (records == 0) return true;
        // Seven rounds: the six state tables and the variations. One technique with two variations
        // and empty state tables gives 1 * 2 = 2 records, 16 bytes.
        for (std::uint32_t k = 0; k < 7; ++k) {
            const std::uint64_t n = word(72 + 4 * k);
            records *= n == 0 ? 1 : n;
            // Tested after each factor: what goes into the next product is then below 2^29, and
            // times a 32-bit count it stays within 64 bits.
            if (records > limit) return false;
        }
        return true;
    }

    // A list is a 16-bit count, entries of 12 bytes from offset 4 on, and in each entry a text
    // offset at 8. That offset counts from the start of part A, not from the list.
    bool bindingList(std::uint64_t list) const {
        if (!fits(list, 4)) return false;
        const std::uint64_t entries = half(list);
        if (!fits(list + 4, entries * 12)) return false;
        for (std::uint64_t i = 0; i < entries; ++i)
            if (!text(word(list + 4 + 12 * i + 8))) return false;
        return true;
    }

    bool techniques() const {
        std::uint64_t records = 0;
        if (!recordCount(records)) return false;
        if (records == 0) return true;
        const std::uint64_t table = word(148);
        if (!fits(table, records * 8)) return false;
        // No 32-bit file word can equal this value, so the first list is checked.
        std::uint64_t checked = ~std::uint64_t{0};  // records often share the previous list
        for (std::uint64_t i = 0; i < records; ++i) {
            const std::uint64_t list = word(table + 8 * i + 4);
            if (list == checked) continue;
            if (!bindingList(list)) return false;
            checked = list;
        }
        return true;
    }

    // Covers just the extent of the 8-byte entries; where they point in part B is left to codeOf.
    bool codeTables() const {
        const std::uint64_t vertex = word(104), pixel = word(108);
        return (vertex == 0 || fits(word(152), vertex * 8)) &&
               (pixel == 0 || fits(word(156), pixel * 8));
    }

    bool accessories() const {
        const std::uint64_t count = word(112);
        if (count == 0) return true;
        const std::uint64_t table = word(160);
        if (!fits(table, count * 4)) return false;
        for (std::uint64_t i = 0; i < count; ++i) {
            // Accessory offsets count from the offset table, not from part A; accessory() adds
            // them the same way.
            const std::uint64_t at = table + word(table + 4 * i);
            if (!fits(at, 12)) return false;
            const std::uint64_t settings = word(at + 8);
            // The settings follow the 12-byte head at 8 bytes each, then the text: with 2 settings
            // it starts at 28. The settings' extent is tested first.
            if (!fits(at + 12, settings * 8) || !text(at + 12 + settings * 8)) return false;
        }
        return true;
    }

    // The bytes of a parameter's default value: one float per component and element; a single
    // matrix gives one row.
    static std::uint64_t defaultBytes(std::uint32_t type, std::uint32_t count) {
        static constexpr std::uint32_t kElementBytes[8] = {0, 4, 8, 12, 16, 4, 4, 64};
        const std::uint32_t kind = type & 0xFF;
        const std::uint64_t element = kind < 8 ? kElementBytes[kind] : 0;
        if (element == 0) return 1;  // unknown type: the offset must still lie inside
        // A count of 0 means a single value, not an empty array. Type 3 takes 12 bytes with count
        // 0 and 48 with count 4; type 7 takes 16 with count 0 and 128 with count 2.
        if (count == 0) return kind == 7 ? 16 : element;
        return element * count;
    }

    // An offset list of 'count' words at 'list', each relative to the list, of records of
    // 'bytes' bytes whose text offset (relative to the record) is at 'textField'.
    template <class Extra>
    bool recordList(std::uint64_t list, std::uint64_t count, std::uint64_t bytes,
                    std::uint64_t textField, Extra extra) const {
        if (count == 0) return true;
        if (!fits(list, count * 4)) return false;
        for (std::uint64_t i = 0; i < count; ++i) {
            const std::uint64_t at = list + word(list + 4 * i);
            // The order matters: once the record fits, its text field can be read, and extra may
            // read the record's other fields.
            if (!fits(at, bytes) || !text(at + word(at + textField)) || !extra(at)) return false;
        }
        return true;
    }

    bool parameters() const {
        const std::uint64_t table = word(172);
        if (table == 0) return true;
        if (!fits(table, 8)) return false;
        // parameterTable() makes the same comparison and answers null for other versions, so a
        // table passed over here is not handed out. A version added in one place must be added in
        // the other.
        if (std::memcmp(m_data + table + 4, "4000", 4) != 0 &&
            std::memcmp(m_data + table + 4, "5000", 4) != 0)
            return true;  // another version: the table is not read
        if (!fits(table, 28)) return false;
        // The default's offset counts from its own record, and 0 means that there is none.
        const auto defaults = [this](std::uint64_t at) {
            const std::uint32_t offset = word(at + 32);
            return offset == 0 || fits(at + offset, defaultBytes(word(at + 4), word(at + 8)));
        };
        const auto none = [](std::uint64_t) { return true; };
        return recordList(table + word(table + 20), word(table + 8), 36, 16, defaults) &&
               recordList(table + word(table + 24), word(table + 12), 32, 28, none);
    }

    const std::uint8_t* m_data;
    std::uint32_t m_size;
    // Means something just when m_hasZero is set, since 0 is also a valid position.
    std::uint64_t m_lastZero = 0;
    bool m_hasZero = false;
};

}  // namespace shader_file_detail

// Answers the file with one reference, or null with its allocations freed. The stream stays the
// caller's, read as far as loading got.
CShaderFile* loadShaderFile(IInputStream* stream, IMemoryAllocator* allocator,
                            IMemoryAllocator* codeAllocator) {
    namespace d = shader_file_detail;
    if (!stream || !allocator || !codeAllocator) return nullptr;
    // Read to the stack first, because the size of the block to allocate is in the header.
    std::uint8_t header[CShaderFile::kHeaderBytes];
    if (d::readFully(stream, header, sizeof header) != sizeof header) return nullptr;
    if (std::memcmp(header, "BRSZ", 4) != 0 || std::memcmp(header + 4, "7110", 4) != 0)
        return nullptr;
    const std::uint32_t sizeA = d::loadWord(header + 176);
    const std::uint32_t sizeB = d::loadWord(header + 180);
    if (sizeA < d::kMinSizeA || sizeA >= 0x80000000u + d::kMinSizeA) return nullptr;
    // Added in 64 bits so that a wrapped sum cannot match: 0x1000 + 0xFFFFF800 is 0x100000800
    // here, but would be 0x800 in 32 bits.
    if (std::uint64_t{sizeA} + sizeB != d::loadWord(header + 8)) return nullptr;

    // Rounded up to 16, so part A starts at a multiple of 16 from the block: an object of 40 bytes
    // would put it at 48.
    constexpr std::size_t objectBytes = (sizeof(CShaderFile) + 15) & ~std::size_t{15};
    void* block = allocator->allocate(objectBytes + sizeA, &d::kShaderFileAllocation);
    if (!block) return nullptr;
    auto* file = new (block) CShaderFile();
    file->m_allocator = allocator;
    file->m_codeAllocator = codeAllocator;
    file->m_partA = static_cast<std::uint8_t*>(block) + objectBytes;
    file->m_sizeA = sizeA;
    file->m_sizeB = sizeB;
    std::memcpy(file->m_partA, header, sizeof header);
    const std::uint32_t rest = sizeA - CShaderFile::kHeaderBytes;
    // The read has to come first, as the other two conditions look at the bytes it brings. The
    // second refuses kind word 1 together with bit 35 of the global mask, which is bit 3 of the
    // word at 68.
    const bool refused =
        d::readFully(stream, file->m_partA + CShaderFile::kHeaderBytes, rest) != rest ||
        (file->kindWord() == 1 && (file->globalMask() >> 35 & 1) != 0) ||
        !d::PartAChecker(file->m_partA, sizeA).all();
    // No reference has been taken yet, so the object is destroyed and its block freed by hand.
    // After addRef, release() does this and frees the code as well.
    if (refused) {
        file->~CShaderFile();
        allocator->free(block);
        return nullptr;
    }
    file->addRef();
    // A file without part B still loads, but its shader getters answer null, since codeOf finds no
    // room for any code.
    if (sizeB != 0) {
        file->m_code =
            static_cast<std::uint8_t*>(codeAllocator->allocate(sizeB, &d::kShaderFileAllocation));
        if (!file->m_code || d::readFully(stream, file->m_code, sizeB) != sizeB) {
            file->release();
            return nullptr;
        }
    }
    return file;
}

void CShaderFile::onFinalRelease() {
    releaseCode();
    // Copied out before the destructor ends the members' life. Freeing this gives back part A too,
    // as the object is at the start of their common block.
    IMemoryAllocator* allocator = m_allocator;
    this->~CShaderFile();
    allocator->free(this);
}

// May be called again at any time, because the pointer is cleared. From then on getVertexShader
// and getPixelShader answer null.
void CShaderFile::releaseCode() {
    if (m_code) m_codeAllocator->free(m_code);
    m_code = nullptr;
}

std::uint32_t CShaderFile::headerWord(std::uint32_t offset) const {
    return shader_file_detail::loadWord(m_partA + offset);
}

std::uint16_t CShaderFile::kindWord() const { return shader_file_detail::loadHalf(m_partA + 14); }

std::uint64_t CShaderFile::globalMask() const {
    return std::uint64_t{headerWord(64)} | std::uint64_t{headerWord(68)} << 32;
}

// The text lies in part A and lives as long as the file does.
const char* CShaderFile::getName() const {
    const std::uint32_t longName = headerWord(116);
    return reinterpret_cast<const char*>(m_partA + (longName != 0 ? longName : 16));
}

// The pointer leads into part A; null for a bad table or index. Entry 3 of table 2 is 3 * 16 = 48
// bytes past the offset at 128.
const std::uint8_t* CShaderFile::entry(Count which, std::uint32_t n) const {
    if (which > VARIATIONS || n >= count(which)) return nullptr;
    if (which == VARIATIONS) return m_partA + headerWord(144) + std::size_t{n} * variationBytes();
    return m_partA + headerWord(120 + 4 * which) +
           std::size_t{n} * shader_file_detail::kEntryBytes[which];
}

const std::uint8_t* CShaderFile::accessory(std::uint32_t n) const {
    if (n >= accessoryCount()) return nullptr;
    const std::uint8_t* table = m_partA + headerWord(160);
    return table + shader_file_detail::loadWord(table + 4 * std::size_t{n});
}

const std::uint8_t* CShaderFile::parameterTable() const {
    const std::uint32_t offset = headerWord(172);
    if (offset == 0) return nullptr;
    const std::uint8_t* table = m_partA + offset;
    const bool known =
        std::memcmp(table + 4, "4000", 4) == 0 || std::memcmp(table + 4, "5000", 4) == 0;
    return known ? table : nullptr;
}

// The two halves are signed, so 0xFFFF reads as -1, an index for which the shader getters answer
// null.
S_SHADER_TECHNIQUE CShaderFile::readTechnique(const std::uint8_t* record) {
    return {static_cast<std::int16_t>(shader_file_detail::loadHalf(record)),
            static_cast<std::int16_t>(shader_file_detail::loadHalf(record + 2)),
            shader_file_detail::loadWord(record + 4)};
}

// The offset comes from the caller, so it is checked again here. The subtraction cannot wrap, as
// part A is longer than its header.
std::uint16_t CShaderFile::bindingCount(std::uint32_t listOffset) const {
    return listOffset <= m_sizeA - 4 ? shader_file_detail::loadHalf(m_partA + listOffset) : 0;
}

const std::uint8_t* CShaderFile::bindingEntries(std::uint32_t listOffset) const {
    return listOffset <= m_sizeA - 4 ? m_partA + listOffset + 4 : nullptr;
}

namespace shader_file_detail {

// The code of entry n of a code table, or null when it does not lie inside part B (its start a
// multiple of 4, as the code is read as words).
const std::uint32_t* codeOf(const std::uint8_t* table, std::int32_t n, std::uint32_t count,
                            const std::uint8_t* code, std::uint32_t sizeB, std::uint32_t& bytes) {
    // The sign is tested before the cast, which would turn a negative index into a large one.
    if (!code || n < 0 || static_cast<std::uint32_t>(n) >= count) return nullptr;
    const std::uint8_t* entry = table + 8 * static_cast<std::size_t>(n);
    const std::uint32_t offset = loadWord(entry);
    bytes = loadWord(entry + 4);
    // With 100 bytes of code, offset 96 and length 4 pass, while length 8 is refused. bytes is
    // already written by then, so it counts just when the result is not null.
    if (offset % 4 != 0 || bytes == 0 || std::uint64_t{offset} + bytes > sizeB) return nullptr;
    return reinterpret_cast<const std::uint32_t*>(code + offset);
}

}  // namespace shader_file_detail

CDX9HLVertexShader* CShaderFile::getVertexShader(CDX9GraphicsDevice* device, std::int32_t n) const {
    std::uint32_t bytes = 0;
    const std::uint32_t* code = shader_file_detail::codeOf(
        m_partA + headerWord(152), n, vertexShaderCount(), m_code, m_sizeB, bytes);
    return device && code ? device->createVertexShader(code, bytes) : nullptr;
}

CDX9HLPixelShader* CShaderFile::getPixelShader(CDX9GraphicsDevice* device, std::int32_t n) const {
    std::uint32_t bytes = 0;
    const std::uint32_t* code = shader_file_detail::codeOf(
        m_partA + headerWord(156), n, pixelShaderCount(), m_code, m_sizeB, bytes);
    return device && code ? device->createPixelShader(code, bytes) : nullptr;
}

// Without shaders of a sort its profile word is ignored: 0 is passed, which checkShaderProfiles
// accepts on any device whose caps can be read.
bool CShaderFile::checkProfiles(CDX9GraphicsDevice* device) const {
    return checkShaderProfiles(device, vertexShaderCount() != 0 ? vertexProfile() : 0,
                               pixelShaderCount() != 0 ? pixelProfile() : 0);
}

// Multiplies by 27 and adds the next character, modulo 2^32: "ab" gives 97 * 27 + 98 = 2717.
// Characters are taken as signed, so byte 0xE9 adds -23; the cast keeps this the same where plain
// char is unsigned. Null hashes to 0, like an empty text.
std::uint32_t hashShaderName(const char* text) {
    std::uint32_t h = 0;
    if (text)
        for (const char* c = text; *c; ++c)
            h = h * 27u +
                static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(*c)));
    return h;
}

// Expects a count at 8 and 8-byte entries from 12 on, each starting with a name's hash, the layout
// of an accessory record's settings. Nothing here knows the table's size, so the count must have
// been checked before. The first entry with the hash wins; the names themselves are not compared.
const std::uint8_t* findNamedEntry(const std::uint8_t* table, const char* text) {
    if (!table) return nullptr;
    const std::uint32_t hash = hashShaderName(text);
    const std::uint32_t count = shader_file_detail::loadWord(table + 8);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint8_t* entry = table + 12 + 8 * std::size_t{i};
        if (shader_file_detail::loadWord(entry) == hash) return entry;
    }
    return nullptr;
}

bool checkShaderProfiles(CDX9GraphicsDevice* device, std::uint32_t vertexCode,
                         std::uint32_t pixelCode) {
    if (!device || !device->getD3DDevice()) return false;
    d3d9::D3DCAPS9 caps{};
    if (d3d9::FAILED(device->getD3DDevice()->GetDeviceCaps(&caps))) return false;
    // The low 16 bits hold major and minor version: 0xFFFE0300 becomes 0x300, version 3.0.
    const std::uint32_t vs = caps.VertexShaderVersion & 0xFFFF;
    const std::uint32_t ps = caps.PixelShaderVersion & 0xFFFF;
    bool vertexOk = false;
    switch (vertexCode) {
        case 0:
            vertexOk = true;
            break;
        case 1:
            vertexOk = vs >= 0x101;
            break;
        case 16:
            vertexOk = vs >= 0x200;
            break;
        case 17:
        case 18:
        case 19:
            // Version 2.0 alone is not enough for these codes; the device must also report at
            // least one extended 2.0 capability.
            vertexOk = vs >= 0x200 && caps.VS20Caps.Caps != 0;
            break;
        case 32:
        case 47:
            vertexOk = vs >= 0x300;
            break;
        // A code not listed leaves the flag false, so an unknown profile is refused.
        default:
            break;
    }
    bool pixelOk = false;
    switch (pixelCode) {
        case 0:
            pixelOk = true;
            break;
        case 65537:
        case 65538:
        case 65539:
            pixelOk = ps >= 0x101;
            break;
        case 65541:
            pixelOk = ps >= 0x104;
            break;
        case 65552:
            pixelOk = ps >= 0x200;
            break;
        case 65553:
        case 65554:
        case 65555:
        case 65556:
            // The same rule as for the vertex codes 17 to 19, with the pixel shader's own
            // capability word.
            pixelOk = ps >= 0x200 && caps.PS20Caps.Caps != 0;
            break;
        case 65568:
        case 65583:
            pixelOk = ps >= 0x300;
            break;
        default:
            break;
    }
    return vertexOk && pixelOk;
}

}  // namespace mgfx
