// ".zvs" stream files for tests: the 32-byte header before an Ogg Vorbis payload whose first 256
// bytes are scrambled with the sound library's own sequence. Header fields default to what the
// payload gives; the optional fields override them so that tests can write files that must be
// refused. Pure functions.
#pragma once

#include <cstdint>
#include <optional>

#include "testing/vorbis_writer.h"

namespace z64test {

struct ZvsFile {
    StreamBytes payload;  // the Ogg Vorbis stream, unscrambled
    std::uint32_t loopStart = 0;
    std::uint32_t channelMask = 0;
    std::uint32_t flags = 0;  // msnd::zvs::FLAG_*
    std::uint8_t trackCount = 0;
    bool scrambled = true;                     // false: the payload is stored as it is
    std::optional<std::uint32_t> payloadSize;  // header field; default the payload's size
    std::optional<std::uint32_t> magic;        // first four bytes as a little-endian word
};

StreamBytes zvsFile(const ZvsFile& file);

// The payload of a ".zvs" file with its first 256 bytes restored (empty when the file is shorter
// than its header). Independent of the reader: tests use it to check what was written.
StreamBytes zvsPayload(const StreamBytes& file);

}  // namespace z64test
