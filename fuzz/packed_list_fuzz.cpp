// Fuzz target of the packed-list index (".fpl" of the stream sound-effect list and the voice
// series): the input is read as an index, then every entry (and the indexes just outside the
// list) is looked up against a data file of a fixed 1024 bytes. An accepted index holds exactly
// the entries its bytes back; an accepted entry lies inside the data file, and its first and last
// bytes are read from a block of exactly the file's size.
#include <cstdint>
#include <vector>

#include "fuzz_decode.h"
#include "sound/calls/packed_list.h"
#include "testing/fuzz_support.h"
#include "testing/packed_list_writer.h"

namespace {

constexpr std::size_t kMaxInput = 1 << 16;

using z64test::fuzzCheck;

const std::vector<std::uint8_t>& dataFile() {
    static const std::vector<std::uint8_t> data = z64test::packedListFuzzData();
    return data;
}

std::uint32_t wordOf(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}

// Parses and looks every entry up; answers whether the index was accepted, with the bytes of
// the accepted entries appended to payload (when given) and refused set when one was not.
bool walkList(const std::uint8_t* bytes, std::size_t size, std::vector<std::uint8_t>* payload,
              bool* refused) {
    std::vector<vantor::PackedListEntry> entries;
    const bool parsed = vantor::parsePackedList(bytes, size, &entries);
    const bool backed = size >= 4 && wordOf(bytes) <= (size - 4) / 8;
    fuzzCheck(parsed == backed);
    if (!parsed) {
        fuzzCheck(entries.empty());
        return false;
    }
    fuzzCheck(entries.size() == wordOf(bytes));
    const std::vector<std::uint8_t>& data = dataFile();
    *refused = false;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        fuzzCheck(entries[i].size == wordOf(bytes + 4 + 8 * i));
        fuzzCheck(entries[i].offset == wordOf(bytes + 8 + 8 * i));
        std::uint32_t entrySize = 0, offset = 0;
        const bool found = vantor::packedListEntry(static_cast<std::int32_t>(i), entries,
                                                   data.size(), &entrySize, &offset);
        fuzzCheck(found == (std::uint64_t{entries[i].offset} + entries[i].size <= data.size()));
        if (!found) {
            *refused = true;
            continue;
        }
        if (entrySize != 0) {
            volatile std::uint8_t edge = data[offset];
            edge = data[offset + entrySize - 1];
            (void)edge;
        }
        if (payload != nullptr)
            payload->insert(payload->end(), data.begin() + offset,
                            data.begin() + offset + entrySize);
    }
    std::uint32_t entrySize = 0, offset = 0;
    fuzzCheck(!vantor::packedListEntry(-1, entries, data.size(), &entrySize, &offset));
    fuzzCheck(!vantor::packedListEntry(static_cast<std::int32_t>(entries.size()), entries,
                                       data.size(), &entrySize, &offset));
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return 0;
    // Copied at its exact size, so a read past the index is caught.
    const std::vector<std::uint8_t> index(data, data + size);
    bool refused = false;
    walkList(index.data(), index.size(), nullptr, &refused);
    return 0;
}

bool z64fuzz::decodeForReplay(const std::uint8_t* data, std::size_t size,
                              std::vector<std::uint8_t>& out) {
    if (size > kMaxInput) return false;
    const std::vector<std::uint8_t> index(data, data + size);
    bool refused = false;
    out.clear();
    return walkList(index.data(), index.size(), &out, &refused) && !refused;
}
