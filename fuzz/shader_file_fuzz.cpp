// Fuzz target of the compiled shader file reader: an accepted file answers every scan with an
// index inside its table, and every technique record, binding list and text, accessory
// descriptor and name it hands out lies inside part A.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fuzz_decode.h"
#include "gfx/shader/shader_file.h"
#include "system/mgfx/streams.h"
#include "testing/engine_heaps.h"
#include "testing/fuzz_support.h"

namespace z64fuzz_shader_file {

namespace {

constexpr std::size_t kMaxInput = 1 << 20;
// Also caps the variations and the accessories that are checked.
constexpr std::uint32_t kMaxKeysPerTable = 64;
// Together with kMaxTechniques this allows at most 4096 * 64 = 262144 records per file.
constexpr std::uint32_t kMaxRows = 4096;
constexpr std::uint32_t kMaxTechniques = 64;

using mgfx::CShaderFile;
using z64test::fuzzCheck;

// Engine heaps of a fixed size: a file that claims more memory than they hold is refused.
z64test::ScopedEngineHeaps& shaderFuzzHeaps() {
    // Static, so all inputs load into the same heaps; a file not released would leave less room
    // for the inputs after it.
    static z64test::ScopedEngineHeaps heaps(16u << 20);
    return heaps;
}

// Used by both the fuzz entry and the replay, so they accept the same files. The caller owns the
// result and must release it; null means the file was refused.
CShaderFile* loadInput(const std::uint8_t* data, std::size_t size) {
    z64test::ScopedEngineHeaps& heaps = shaderFuzzHeaps();
    mgfx::CByteArrayInputStream stream;
    stream.setBuffer(data, 0, static_cast<std::uint32_t>(size));
    return mgfx::loadShaderFile(&stream, &heaps.main(), &heaps.defaultHeap());
}

// The range from begin up to, but not including, end.
struct Bounds {
    const std::uint8_t* begin;
    const std::uint8_t* end;
    bool holds(const std::uint8_t* p, std::size_t bytes) const {
        // Compares with the room left instead of forming p + bytes, which could run past the
        // range. In a part of 100 bytes, offset 96 holds 4 bytes but not 5, and offset 100 holds
        // 0, as an empty binding list may need.
        return p >= begin && p <= end && bytes <= static_cast<std::size_t>(end - p);
    }
    // A NUL-terminated text that ends inside.
    bool text(const std::uint8_t* p) const {
        // The first test makes sure p is below end, so the search has at least one byte and stops
        // at the end of the part.
        return holds(p, 1) && std::memchr(p, 0, static_cast<std::size_t>(end - p)) != nullptr;
    }
};

// Put together byte by byte, lowest first, so the address needs no alignment: 78 56 34 12 gives
// 0x12345678.
std::uint32_t word(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}

// Scan of table k with the given key bytes (the size of one entry of that table).
std::int32_t scanTable(const CShaderFile& file, std::uint32_t k, const std::uint8_t* key,
                       bool& exact) {
    // The key is raw bytes, copied into the table's structure because an entry in the file need
    // not be aligned for it. Callers pass tables 0 to 5 only, so the default case is table 5.
    switch (k) {
        case 0: {
            mgfx::S_SHADER_STATE0 s;
            std::memcpy(&s, key, sizeof s);
            return file.findStateEntry0(s, exact);
        }
        case 1:
            return file.findStateEntry1(word(key), exact);
        case 2: {
            mgfx::S_SHADER_STATE2 s;
            std::memcpy(&s, key, sizeof s);
            return file.findStateEntry2(s, exact);
        }
        case 3: {
            mgfx::S_SHADER_STATE3 s;
            std::memcpy(&s, key, sizeof s);
            return file.findStateEntry3(s, exact);
        }
        case 4: {
            mgfx::S_SHADER_STATE4 s;
            std::memcpy(&s, key, sizeof s);
            return file.findStateEntry4(s, exact);
        }
        default: {
            mgfx::S_SHADER_STATE5 s;
            std::memcpy(&s, key, sizeof s);
            return file.findStateEntry5(s, exact);
        }
    }
}

// Indexed by table number. The largest size, 48, is also the size of the key buffer in the fuzz
// entry, so a larger entry needs a larger buffer there.
constexpr std::size_t kEntrySizes[6] = {48, 4, 16, 8, 40, 4};

// Calls f(record address, record number) for the technique records of every combination of
// indices in file order, at most kMaxRows rows and kMaxTechniques techniques per row.
template <class F>
void forEachRecord(const CShaderFile& file, F f) {
    const std::uint32_t techniques = file.techniqueCount();
    if (techniques == 0) return;
    std::uint32_t radix[7];
    // An empty table counts as one, so that it adds a single index 0 to the combinations instead
    // of making their number zero.
    for (std::uint32_t k = 0; k < 7; ++k)
        radix[k] = std::max<std::uint32_t>(file.count(static_cast<CShaderFile::Count>(k)), 1);
    std::uint32_t index[7] = {};
    for (std::uint32_t row = 0; row < kMaxRows; ++row) {
        // Gives the first technique of the row; the others follow it at steps of 8 bytes.
        const std::uint8_t* first = file.techniqueRecord(index[0], index[1], index[2], index[3],
                                                         index[4], index[5], index[6]);
        fuzzCheck(first != nullptr);
        // The number uses the full technique count, even when the cap cuts the row short: with 100
        // techniques, row 2 and t = 5 give 205.
        for (std::uint32_t t = 0; t < techniques && t < kMaxTechniques; ++t)
            f(first + 8 * std::size_t{t}, std::uint64_t{row} * techniques + t);
        // Counts up like an odometer with the last index fastest: if the last two radices are 2
        // and 3 and the rest 1, the rows run 00, 01, 02, 10, 11, 12. A carry out of index 0 leaves
        // k at -1, which ends the walk.
        int k = 6;
        while (k >= 0 && ++index[k] == radix[k]) index[k--] = 0;
        if (k < 0) return;
    }
}

}  // namespace

extern "C" int Z64_FUZZ_ENTRY(shader_file)(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return 0;
    CShaderFile* file = loadInput(data, size);
    if (!file) return 0;
    const Bounds partA{file->data(), file->data() + file->sizeA()};
    fuzzCheck(file->sizeA() > CShaderFile::kHeaderBytes);
    // Added in 64 bits, so two large sizes cannot wrap round to a small sum.
    fuzzCheck(std::uint64_t{file->sizeA()} + file->sizeB() <= size);
    fuzzCheck(partA.text(reinterpret_cast<const std::uint8_t*>(file->getName())));

    for (std::uint32_t k = 0; k < 6; ++k) {
        const auto table = static_cast<CShaderFile::Count>(k);
        const std::uint32_t n = file->count(table);
        std::uint8_t key[48] = {};
        // Keys: the entries themselves, then bytes of the input.
        for (std::uint32_t i = 0; i <= n && i < kMaxKeysPerTable; ++i) {
            const std::uint8_t* entry = file->entry(table, i);
            fuzzCheck((entry != nullptr) == (i < n));
            if (entry) {
                fuzzCheck(partA.holds(entry, kEntrySizes[k]));
                std::memcpy(key, entry, kEntrySizes[k]);
            } else {
                // The size is not zero here, since the checks above put a non-empty part A inside
                // the input. For table 2, byte 3 of the key is data[23 % size].
                for (std::size_t b = 0; b < kEntrySizes[k]; ++b) key[b] = data[(b * 7 + k) % size];
            }
            bool exact = false;
            const std::int32_t best = scanTable(*file, k, key, exact);
            // A scan of a table with entries must give a valid index even when nothing matches
            // exactly; -1 is for an empty table alone.
            fuzzCheck(n == 0 ? best == -1 : best >= 0 && static_cast<std::uint32_t>(best) < n);
            // An entry matches itself exactly in the tables compared word for word.
            if (entry && (k == 3 || k == 5)) fuzzCheck(exact);
        }
    }
    for (std::uint32_t v = 0; v < file->count(CShaderFile::VARIATIONS) && v < kMaxKeysPerTable; ++v)
        fuzzCheck(partA.holds(file->entry(CShaderFile::VARIATIONS, v), file->variationBytes()));

    forEachRecord(*file, [&](const std::uint8_t* record, std::uint64_t) {
        // The record is checked before it is read, and the binding entries below before their
        // words are used.
        fuzzCheck(partA.holds(record, 8));
        const mgfx::S_SHADER_TECHNIQUE technique = CShaderFile::readTechnique(record);
        const std::uint16_t bindings = file->bindingCount(technique.bindings);
        const std::uint8_t* entries = file->bindingEntries(technique.bindings);
        fuzzCheck(partA.holds(entries, 12 * std::size_t{bindings}));
        // A binding takes 12 bytes, and its word at offset 8 is the text's offset from the start
        // of part A. For binding 2 that word is at byte 32.
        for (std::uint16_t b = 0; b < bindings; ++b)
            fuzzCheck(partA.text(file->data() + word(entries + 12 * b + 8)));
    });
    for (std::uint32_t a = 0; a < file->accessoryCount() && a < kMaxKeysPerTable; ++a) {
        const std::uint8_t* descriptor = file->accessory(a);
        fuzzCheck(partA.holds(descriptor, 12));
        // The third word is the number of 8-byte settings between the 12-byte head and the name: 3
        // settings put the name at offset 36.
        const std::uint32_t settings = word(descriptor + 8);
        const std::uint8_t* name = descriptor + 12 + 8 * std::size_t{settings};
        fuzzCheck(partA.text(name));
        // Looks the accessory's own name up in its descriptor. Finding nothing is allowed, but an
        // entry that is found must lie inside.
        const std::uint8_t* found =
            mgfx::findNamedEntry(descriptor, reinterpret_cast<const char*>(name));
        fuzzCheck(!found || partA.holds(found, 8));
    }
    const std::uint8_t* parameters = file->parameterTable();
    fuzzCheck(!parameters || partA.holds(parameters, 28));
    (void)file->checkProfiles(nullptr);
    // Comes after the checks that read the tables. From here on, asking for a vertex shader must
    // give null.
    file->releaseCode();
    fuzzCheck(!file->hasCode() && file->getVertexShader(nullptr, 0) == nullptr);
    fuzzCheck(file->release() == 0);
    return 0;
}

namespace {

// Each call adds one line, so the replay output can be compared as text.
void appendLine(std::vector<std::uint8_t>& out, const std::string& line) {
    out.insert(out.end(), line.begin(), line.end());
    out.push_back('\n');
}

}  // namespace

// The name, the counts, each entry's best match as a key, the technique records with their
// binding texts, the code entry sizes and the accessories, as text lines.
bool decodeForReplay(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out) {
    if (size > kMaxInput) return false;
    CShaderFile* file = loadInput(data, size);
    if (!file) return false;
    // Cleared only once the file has loaded, so a refused input leaves out as it was.
    out.clear();
    appendLine(out, std::string("name ") + file->getName());
    std::string line = "counts";
    for (std::uint32_t k = 0; k < 7; ++k)
        line += " " + std::to_string(file->count(static_cast<CShaderFile::Count>(k)));
    appendLine(out, line + " " + std::to_string(file->techniqueCount()));
    for (std::uint32_t k = 0; k < 6; ++k) {
        const auto table = static_cast<CShaderFile::Count>(k);
        // Goes through all entries, without the cap of the fuzz entry.
        for (std::uint32_t i = 0; i < file->count(table); ++i) {
            bool exact = false;
            const std::int32_t best = scanTable(*file, k, file->entry(table, i), exact);
            appendLine(out, "scan " + std::to_string(k) + " " + std::to_string(i) + " " +
                                std::to_string(best));
        }
    }
    // The walk has the same caps as in the fuzz entry, so for very large files the output holds
    // only the first records of each row and the first rows.
    forEachRecord(*file, [&](const std::uint8_t* record, std::uint64_t number) {
        const mgfx::S_SHADER_TECHNIQUE technique = CShaderFile::readTechnique(record);
        std::string text = "record " + std::to_string(number) + " " +
                           std::to_string(technique.vertex) + " " + std::to_string(technique.pixel);
        const std::uint8_t* entries = file->bindingEntries(technique.bindings);
        for (std::uint16_t b = 0; b < file->bindingCount(technique.bindings); ++b)
            text += " " + std::string(reinterpret_cast<const char*>(file->data() +
                                                                    word(entries + 12 * b + 8)));
        appendLine(out, text);
    });
    for (std::uint32_t kind = 0; kind < 2; ++kind) {
        const std::uint32_t count =
            kind == 0 ? file->vertexShaderCount() : file->pixelShaderCount();
        // The header words at 152 and 156 are the offsets of the vertex and pixel code tables.
        // Entries are 8 bytes, and the second word is printed: for n = 2, the one at byte 20 of
        // the table.
        const std::uint8_t* table = file->data() + file->headerWord(kind == 0 ? 152 : 156);
        for (std::uint32_t n = 0; n < count; ++n)
            appendLine(out, std::string("code ") + (kind == 0 ? "v " : "p ") + std::to_string(n) +
                                " " + std::to_string(word(table + 8 * n + 4)));
    }
    for (std::uint32_t a = 0; a < file->accessoryCount(); ++a) {
        const std::uint8_t* descriptor = file->accessory(a);
        const std::uint32_t settings = word(descriptor + 8);
        appendLine(out, std::string("accessory ") +
                            reinterpret_cast<const char*>(descriptor + 12 + 8 * settings) + " " +
                            std::to_string(settings));
    }
    // The lines are copies, so out stays valid after the file is gone.
    file->release();
    return true;
}

}  // namespace z64fuzz_shader_file
