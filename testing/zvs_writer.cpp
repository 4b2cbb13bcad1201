// The ".zvs" writer: header fields, flags, track byte and the payload scramble.
#include "testing/zvs_writer.h"

#include "sound/msnd/msnd_zvs.h"
#include "testing/byte_writer.h"

namespace z64test {

StreamBytes zvsFile(const ZvsFile& file) {
    StreamBytes out;
    if (file.magic) {
        appendWord(out, *file.magic);
    } else {
        out.insert(out.end(), msnd::zvs::kMagic, msnd::zvs::kMagic + 4);
    }
    appendWord(out, file.payloadSize.value_or(static_cast<std::uint32_t>(file.payload.size())));
    appendWord(out, file.loopStart);
    appendWord(out, file.channelMask);
    appendWord(out, file.flags);
    out.push_back(file.trackCount);
    out.resize(msnd::zvs::kHeaderBytes, 0);
    const std::size_t at = out.size();
    out.insert(out.end(), file.payload.begin(), file.payload.end());
    if (file.scrambled) msnd::zvs::scramble(out.data() + at, 0, file.payload.size());
    return out;
}

StreamBytes zvsPayload(const StreamBytes& file) {
    if (file.size() < msnd::zvs::kHeaderBytes) return {};
    StreamBytes payload(file.begin() + msnd::zvs::kHeaderBytes, file.end());
    msnd::zvs::scramble(payload.data(), 0, payload.size());
    return payload;
}

}  // namespace z64test
