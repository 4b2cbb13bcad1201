// xWMA files for tests: "fmt " (tag 0x161 or 0x162, or the extensible form), the "dpds" table
// of cumulative decoded bytes and "data" of packet bytes. The packets are arbitrary seeded bytes:
// nothing here or in the audio stand-in decodes them. Optional fields override computed sizes
// so that tests can write files that must be refused. Pure functions.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "testing/wave_writer.h"

namespace z64test {

struct XwmaFile {
    WaveFormat format;                     // block align = the packet size
    std::vector<std::uint32_t> table;      // decoded bytes after each packet
    StreamBytes data;                      // the packets
    std::vector<RiffChunk> leadingChunks;  // before "fmt ", skipped by readers
    std::optional<std::uint32_t> tableSize, dataSize, riffSize;
};
StreamBytes xwmaFile(const XwmaFile& file);

// A consistent stream: packetCount packets of packetSize seeded bytes, each decoding to
// framesPerPacket frames of 16-bit samples except the last, which decodes to lastFrames.
XwmaFile xwmaStream(std::uint16_t channels, std::uint32_t rate, std::uint16_t packetSize,
                    std::uint32_t packetCount, std::uint32_t framesPerPacket,
                    std::uint32_t lastFrames, std::uint32_t seed = 1);

// The "dpds" table as little-endian words (the known answer of an xWMA file).
StreamBytes xwmaTableBytes(const std::vector<std::uint32_t>& table);

// Files a reader must refuse, one fault each.
std::vector<NamedStreamFile> xwmaFaults();

}  // namespace z64test
