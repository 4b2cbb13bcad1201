// The ".zvs" writer: header fields, flags, track byte and the payload scramble.
#include "testing/zvs_writer.h"

#include <algorithm>

#include "sound/msnd/msnd_zvs.h"
#include "testing/byte_writer.h"

namespace z64test {

// Builds a ".zvs" file in memory and takes its payload back out. The writer lays 21 header bytes
// into a zeroed buffer, copies the payload to byte 32 and scrambles it in place unless told not
// to. The reverse function drops the header and makes the same scramble call.
StreamBytes zvsFile(const ZvsFile& file) {
    StreamBytes header;
    header.reserve(msnd::zvs::kHeaderBytes);
    if (file.magic) {
        appendWord(header, *file.magic);
    } else {
        for (const char c : msnd::zvs::kMagic) header.push_back(static_cast<std::uint8_t>(c));
    }
    appendWord(header, file.payloadSize.value_or(static_cast<std::uint32_t>(file.payload.size())));
    appendWord(header, file.loopStart);
    appendWord(header, file.channelMask);
    appendWord(header, file.flags);
    header.push_back(file.trackCount);
    // Bytes 21 to 31 are not read; the payload follows at 32.
    StreamBytes out(msnd::zvs::kHeaderBytes + file.payload.size(), 0);
    std::copy(header.begin(), header.end(), out.begin());
    std::copy(file.payload.begin(), file.payload.end(),
              out.begin() + static_cast<std::ptrdiff_t>(msnd::zvs::kHeaderBytes));
    if (file.scrambled)
        msnd::zvs::scramble(out.data() + msnd::zvs::kHeaderBytes, 0, file.payload.size());
    return out;
}

StreamBytes zvsPayload(const StreamBytes& file) {
    if (file.size() < msnd::zvs::kHeaderBytes) return {};
    StreamBytes payload(file.begin() + msnd::zvs::kHeaderBytes, file.end());
    // A second scramble undoes the first, so this fits files written with scrambled set; a payload
    // stored as it is would come out scrambled.
    msnd::zvs::scramble(payload.data(), 0, payload.size());
    return payload;
}

}  // namespace z64test
