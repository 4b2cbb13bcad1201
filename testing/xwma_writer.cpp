// The xWMA writer and its faults.
#include "testing/xwma_writer.h"

#include <cstring>

#include "testing/byte_writer.h"

namespace z64test {

// Builds xWMA files in memory for tests on top of the shared RIFF and format code. xwmaStream
// makes a consistent description with matching packet table and packet bytes, xwmaFile serialises
// it as "fmt ", "dpds" and "data", and xwmaFaults breaks copies of one good stream. Overrides
// change the stated sizes, not the bytes.
StreamBytes xwmaTableBytes(const std::vector<std::uint32_t>& table) {
    StreamBytes out;
    for (std::uint32_t v : table) appendWord(out, v);
    return out;
}

StreamBytes xwmaFile(const XwmaFile& file) {
    std::vector<RiffChunk> chunks = file.leadingChunks;
    chunks.push_back({"fmt ", waveFormatBlock(file.format), std::nullopt});
    chunks.push_back({"dpds", xwmaTableBytes(file.table), file.tableSize});
    chunks.push_back({"data", file.data, file.dataSize});
    return riffFile("XWMA", chunks, file.riffSize);
}

XwmaFile xwmaStream(std::uint16_t channels, std::uint32_t rate, std::uint16_t packetSize,
                    std::uint32_t packetCount, std::uint32_t framesPerPacket,
                    std::uint32_t lastFrames, std::uint32_t seed) {
    XwmaFile file;
    file.format.tag = 0x161;
    file.format.channels = channels;
    file.format.rate = rate;
    file.format.bits = 16;
    file.format.blockAlign = packetSize;
    file.format.bytesPerSecond = 6000u * channels;  // a nominal encoded rate
    file.format.extensionField = true;
    const std::uint32_t frameBytes = 2u * channels;
    std::uint32_t total = 0;
    for (std::uint32_t p = 0; p < packetCount; ++p) {
        // The table is a running total. With 2 channels, 8 packets, 2048 frames and 700 last
        // frames, seven packets add 8192 bytes each and the last adds 2800, so it ends at 57344 +
        // 2800 = 60144.
        total += (p + 1 == packetCount ? lastFrames : framesPerPacket) * frameBytes;
        file.table.push_back(total);
    }
    std::uint32_t x = seed;
    file.data.resize(std::size_t{packetSize} * packetCount);
    for (std::uint8_t& b : file.data) {
        // Unsigned wraparound is intended, and the same seed gives the same bytes on each run.
        x = x * 1664525u + 1013904223u;
        b = static_cast<std::uint8_t>(x >> 24);
    }
    return file;
}

std::vector<NamedStreamFile> xwmaFaults() {
    const XwmaFile good = xwmaStream(2, 44100, 2048, 8, 2048, 700);
    std::vector<NamedStreamFile> out;
    auto add = [&out](const char* name, const XwmaFile& f) { out.push_back({name, xwmaFile(f)}); };
    XwmaFile f = good;
    // Puts 32768 ahead of 24576 in a table that must not decrease.
    std::swap(f.table[2], f.table[3]);
    add("dpds_decreasing", f);
    f = good;
    f.format.blockAlign = 0;
    f.data.clear();
    add("packet_size_zero", f);
    f = good;
    f.data.resize(f.data.size() - 100);
    add("data_not_whole_packets", f);
    f = good;
    // One whole extra packet is claimed, so the stated size stays a multiple of 2048 and just the
    // missing bytes are at fault.
    f.dataSize = static_cast<std::uint32_t>(good.data.size() + 2048);
    add("data_past_end", f);
    f = good;
    f.tableSize = 1u << 20;
    // With no packet bytes behind the table, the file ends long before the stated 1048576 table
    // bytes.
    f.data.clear();
    f.dataSize = 0;
    add("dpds_past_end", f);
    f = good;
    f.tableSize = 6;
    add("dpds_size_not_words", f);
    f = good;
    // The block align is set explicitly, so it stays 2048 while the bits drop to 0.
    f.format.bits = 0;
    add("frame_size_zero", f);
    f = good;
    f.format.channels = 7;
    add("seven_channels", f);
    f = good;
    f.format.tag = 1;
    add("pcm_tag", f);
    StreamBytes bytes = xwmaFile(good);
    std::memcpy(bytes.data() + 8, "WAVE", 4);
    out.push_back({"not_xwma", bytes});
    return out;
}

}  // namespace z64test
