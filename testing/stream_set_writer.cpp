// Writer of "_L9V" stream sets.
#include "testing/stream_set_writer.h"

#include <utility>

namespace z64test {
namespace {

// Builds stream sets in memory. The streams are laid out first, because the header, written
// afterwards field by field with the low byte first, needs their padded offsets and total size.
// Overrides in the description change only the words written, not the layout of the streams. The
// corpus runs this writer on plain sets and on copies of one of them with fields overridden or
// bytes cut off.
void putSetWord(StreamSetBytes& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Always writes four bytes: longer text is cut and shorter text filled with zeros, so "_L" gives
// 5F 4C 00 00.
void putFour(StreamSetBytes& out, const std::string& text) {
    for (std::size_t i = 0; i < 4; ++i) {
        out.push_back(i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0);
    }
}

// Byte i is (i + 1) * seed modulo 256: seed 5 starts 5, 10, 15 and wraps at i = 51, where 260
// becomes 4.
StreamSetBytes pattern(std::size_t size, unsigned seed) {
    StreamSetBytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * seed + seed);
    return bytes;
}

}  // namespace

StreamSetFiles streamSetFiles(const StreamSetDesc& desc) {
    const auto count = static_cast<std::uint32_t>(desc.streams.size());
    // Extra offsets take room in the header, but the count word covers only the streams unless
    // desc.count says otherwise.
    const std::uint32_t offsetCount = count + static_cast<std::uint32_t>(desc.extraOffsets.size());
    // Six four-byte fields come before the offsets: three streams give 24 + 12 = 36.
    const std::uint32_t headerSize = 24 + 4 * offsetCount;
    // 0 is treated as 1, since the padding loop divides by it.
    const std::uint32_t align = desc.alignment == 0 ? 1 : desc.alignment;

    StreamSetFiles files;
    StreamSetBytes data;
    // Offsets and padding count from the file's first byte: with a 36-byte header in the same file
    // and alignment 16, the first stream follows 12 zeros, at offset 48.
    const std::uint32_t base = desc.following ? headerSize : 0;
    for (const StreamSetBytes& stream : desc.streams) {
        while ((base + data.size()) % align != 0) data.push_back(0);
        files.offsets.push_back(base + static_cast<std::uint32_t>(data.size()));
        data.insert(data.end(), stream.begin(), stream.end());
    }

    StreamSetBytes& header = files.header;
    putFour(header, desc.tag.value_or("_L9V"));
    putFour(header, desc.version.value_or("0000"));
    // Uses the real header size, even when desc.headerSize overrides the word written next.
    putSetWord(header,
               desc.totalSize.value_or(headerSize + static_cast<std::uint32_t>(data.size())));
    putSetWord(header, desc.headerSize.value_or(headerSize));
    putSetWord(header, desc.word);
    putSetWord(header, desc.count.value_or(count));
    for (std::uint32_t offset : files.offsets) putSetWord(header, offset);
    for (std::uint32_t offset : desc.extraOffsets) putSetWord(header, offset);
    if (desc.following) {
        header.insert(header.end(), data.begin(), data.end());
    } else {
        files.streams = std::move(data);
    }
    return files;
}

std::vector<StreamSetBytes> sampleStreamSetStreams() {
    return {pattern(7, 3), pattern(300, 5), pattern(64, 11)};
}

std::vector<StreamSetCorpusFile> streamSetCorpus() {
    std::vector<StreamSetCorpusFile> corpus;
    const std::vector<StreamSetBytes> streams = sampleStreamSetStreams();
    StreamSetBytes joined;
    for (const StreamSetBytes& s : streams) joined.insert(joined.end(), s.begin(), s.end());

    StreamSetDesc good;
    good.streams = streams;
    good.following = true;
    corpus.push_back({"three_streams", streamSetFiles(good).header, true, joined});
    StreamSetDesc one;
    one.streams = {streams[1]};
    one.following = true;
    one.word = 0x1234;
    corpus.push_back({"one_stream", streamSetFiles(one).header, true, streams[1]});
    StreamSetDesc none;
    none.following = true;
    corpus.push_back({"no_streams", streamSetFiles(none).header, true, {}});

    // Sets the reader must refuse.
    const auto refused = [&](const char* name, auto change) {
        // Each set starts from a fresh copy of the good one, so changes do not add up.
        StreamSetDesc d = good;
        change(d);
        corpus.push_back({name, streamSetFiles(d).header, false, {}});
    };
    refused("header_below_fixed", [](StreamSetDesc& d) { d.headerSize = 20; });
    // Four offsets would need 24 + 16 = 40 bytes, but the header has 36.
    refused("count_past_header", [](StreamSetDesc& d) { d.count = 4; });
    // Four times this count wraps to 0 in 32 bits, so a size computed that way would look like 24.
    refused("huge_count", [](StreamSetDesc& d) { d.count = 0x40000000u; });
    refused("total_below_header", [](StreamSetDesc& d) { d.totalSize = 30; });
    // The real set has 36 + 371 = 407 bytes.
    refused("total_past_file", [](StreamSetDesc& d) { d.totalSize = 5000; });
    refused("bad_tag", [](StreamSetDesc& d) { d.tag = "_L9W"; });
    refused("bad_version", [](StreamSetDesc& d) { d.version = "0001"; });
    StreamSetBytes cut = streamSetFiles(good).header;
    // Twenty bytes end just before the count word.
    cut.resize(20);
    corpus.push_back({"cut_in_fixed", cut, false, {}});
    // Accepted, but an offset lies past the set: its stream reads nothing.
    StreamSetDesc past = good;
    past.extraOffsets = {0xFFFFFF00u};
    // Counts the extra offset with the three computed ones.
    past.count = 4;
    corpus.push_back({"offset_past_set", streamSetFiles(past).header, false, {}});
    return corpus;
}

}  // namespace z64test
