// Writer of packed lists.
#include "testing/packed_list_writer.h"

#include <fstream>

#include "testing/byte_writer.h"
#include "testing/chunk_stream_writer.h"

namespace z64test {

namespace {

// Lays out entries in one data buffer, derives the index from their spans and saves the two
// buffers as a pair of files. packedList records a span for each item as it goes and passes the
// finished spans to packedListIndex. Saving goes through savePackedBytes, where a folder error is
// dropped and a file that cannot be opened shows as false from the stream.
bool savePackedBytes(const std::filesystem::path& path, const PackedBytes& bytes) {
    std::error_code error;
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), error);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

}  // namespace

PackedListFiles packedList(const std::vector<PackedListItem>& items, std::uint32_t alignment) {
    // Zero would otherwise be a division by zero in the padding loop's remainder.
    if (alignment == 0) alignment = 1;
    PackedListFiles files;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const PackedListItem& item = items[i];
        // Only earlier spans exist yet, hence the test against i. With alignment 4, items of 5
        // bytes, sameAs 0 and 3 bytes get spans (size, offset) {5,0}, {5,0} and {3,8}.
        if (item.sameAs >= 0 && static_cast<std::size_t>(item.sameAs) < i) {
            files.spans.push_back(files.spans[static_cast<std::size_t>(item.sameAs)]);
            continue;
        }
        const PackedBytes none;
        const PackedBytes& bytes = item.sameAs >= 0 ? none : item.bytes;
        while (files.data.size() % alignment != 0) files.data.push_back(0);
        // The offset is read after the padding and before the insert, so it is where this entry's
        // bytes start.
        files.spans.push_back({static_cast<std::uint32_t>(bytes.size()),
                               static_cast<std::uint32_t>(files.data.size())});
        files.data.insert(files.data.end(), bytes.begin(), bytes.end());
    }
    files.index = packedListIndex(files.spans);
    return files;
}

PackedBytes packedListIndex(const std::vector<PackedListSpan>& spans,
                            std::optional<std::uint32_t> count) {
    PackedBytes index;
    appendWord(index, count.value_or(static_cast<std::uint32_t>(spans.size())));
    for (const PackedListSpan& s : spans) {
        appendWord(index, s.size);
        appendWord(index, s.offset);
    }
    return index;
}

bool savePackedList(const PackedListFiles& files, const std::filesystem::path& base) {
    std::filesystem::path data = base, index = base;
    // Appending keeps dots already in the name: "a.b" becomes "a.b.fp".
    data += ".fp";
    index += ".fpl";
    return savePackedBytes(data, files.data) && savePackedBytes(index, files.index);
}

PackedBytes packedListFuzzData() { return patternBytes(1024, 0x46504C00u); }

}  // namespace z64test
