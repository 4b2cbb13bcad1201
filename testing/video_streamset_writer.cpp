// Video stream-set headers for tests and the fuzz corpus.
#include "testing/video_streamset_writer.h"

#include "testing/byte_writer.h"

namespace z64test {

namespace {

// Lays out stream-set headers from a description and pairs them with the payload expected from a
// reader. videoStreamsetFile writes the fields, entries and data in file order; an optional
// override changes only the number written, not the bytes that follow, so a header can disagree
// with its contents. videoStreamsetPayload repeats the entries and data alone, and
// videoStreamsetSeeds attaches that to the valid files.
void appendText4(std::vector<std::uint8_t>& out, const std::string& text) {
    for (std::size_t i = 0; i < 4; ++i)
        out.push_back(i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0);
}

std::vector<std::uint8_t> bytesOf(const std::string& text) {
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

}  // namespace

std::vector<std::uint8_t> videoStreamsetFile(const VideoStreamsetDesc& set) {
    const auto entries = static_cast<std::uint32_t>(set.entries.size());
    const std::uint32_t headerSize = set.headerSize;
    // For two entries and 16 data bytes under the default header this is 24 + 16 + 16 = 56.
    const std::uint32_t total = set.totalSize.value_or(headerSize + 8 * entries +
                                                       static_cast<std::uint32_t>(set.data.size()));
    std::vector<std::uint8_t> out;
    appendText4(out, set.tag);
    appendText4(out, set.version);
    appendWord(out, total);
    appendWord(out, headerSize);
    appendWord(out, set.word);
    appendWord(out, set.count.value_or(entries));
    while (out.size() < headerSize) out.push_back(0);
    for (const VideoStreamsetEntry& e : set.entries) {
        appendWord(out, e.base);
        appendWord(out, e.second);
    }
    out.insert(out.end(), set.data.begin(), set.data.end());
    return out;
}

// Ignores the header size, so "two_entries_with_data" and "wide_header" share the same 32-byte
// payload.
std::vector<std::uint8_t> videoStreamsetPayload(const VideoStreamsetDesc& set) {
    std::vector<std::uint8_t> out;
    for (const VideoStreamsetEntry& e : set.entries) {
        appendWord(out, e.base);
        appendWord(out, e.second);
    }
    out.insert(out.end(), set.data.begin(), set.data.end());
    return out;
}

std::vector<VideoStreamsetSeed> videoStreamsetSeeds() {
    std::vector<VideoStreamsetSeed> seeds;
    const auto valid = [&](const std::string& name, const VideoStreamsetDesc& set) {
        seeds.push_back({name, videoStreamsetFile(set), videoStreamsetPayload(set)});
    };
    const auto broken = [&](const std::string& name, const VideoStreamsetDesc& set) {
        seeds.push_back({name, videoStreamsetFile(set), std::nullopt});
    };

    // The header the movie player builds for a file.
    VideoStreamsetDesc file;
    file.entries = {{0, 0}};
    valid("one_entry", file);
    VideoStreamsetDesc held;
    held.entries = {{0, 16}, {4096, 32}};
    held.data = bytesOf("Z64M movie bytes");
    held.word = 0x12345678;
    valid("two_entries_with_data", held);
    VideoStreamsetDesc wide = held;
    wide.headerSize = 40;
    valid("wide_header", wide);

    // Starting again from held before each change leaves one altered setting per seed.
    VideoStreamsetDesc bad = held;
    bad.tag = "_L9V";
    broken("bad_tag", bad);
    bad = held;
    // The 24 fixed bytes are still written, while the total follows the field: 20 + 16 + 16 = 52
    // in a file of 56 bytes.
    bad.headerSize = 20;
    broken("header_below_24", bad);
    bad = held;
    // Times 8 bytes per entry this is 2^32, which becomes 0 in 32-bit arithmetic.
    bad.count = 0x20000000;
    broken("count_past_total", bad);
    bad = held;
    bad.totalSize = 16;
    broken("total_below_header", bad);
    bad = held;
    bad.totalSize = 0xFFFFFFF0u;
    broken("data_past_end", bad);
    return seeds;
}

}  // namespace z64test
