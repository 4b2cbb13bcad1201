// Fuzz target of the ticker's line builder: the input up to its first NUL byte is a marquee
// record's "Message", the rest the name (also given as an event-management entry's title and
// named by its kind). The line holds at most 127 bytes, ends on a whole code page 932
// character of the uncut line (a lead byte 0x81-0x9F or 0xE0-0xFC takes two bytes), is the
// longest such start of it, and that uncut line is the message with the name in place of its
// first "%s" that starts a character.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "event/screen/event_management_data.h"
#include "field/data/marquee_table.h"
#include "field/hud/fm_marquee_manager.h"
#include "fuzz_decode.h"
#include "testing/fuzz_support.h"

namespace z64fuzz_marquee_line {

namespace {

constexpr std::size_t kMarqueeFuzzMaxInput = 1 << 14;
constexpr std::int32_t kMarqueeFuzzKey = 4;
constexpr std::int32_t kMarqueeFuzzEntry = 0;

using z64test::fuzzCheck;

std::size_t charBytesAt(const std::string& text, std::size_t at) {
    const auto byte = static_cast<unsigned char>(text[at]);
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC) ? 2 : 1;
}

// The message with the name spliced in, uncut.
std::string uncutLine(const std::string& message, const std::string& name) {
    for (std::size_t at = 0; at < message.size(); at += charBytesAt(message, at))
        if (message[at] == '%' && at + 1 < message.size() && message[at + 1] == 's')
            return message.substr(0, at) + name + message.substr(at + 2);
    return message;
}

void checkLine(const std::string& line, const std::string& full) {
    const std::size_t limit = FMMarqueeManager::kLineBytes - 1;
    fuzzCheck(line.size() <= limit);
    fuzzCheck(full.compare(0, line.size(), line) == 0);
    // The cut falls between two whole characters of the uncut line, as late as they fit.
    std::size_t at = 0;
    while (at < line.size()) at += charBytesAt(full, at);
    fuzzCheck(at == line.size());
    if (line.size() < full.size()) {
        const std::size_t next = at + charBytesAt(full, at);
        fuzzCheck(next > limit || next > full.size());
    }
}

// The name: everything after the first NUL byte, NUL bytes and all.
std::string nameAfterMessage(const std::uint8_t* data, std::size_t size, std::size_t messageSize) {
    if (messageSize >= size) return {};
    return std::string(reinterpret_cast<const char*>(data) + messageSize + 1,
                       size - messageSize - 1);
}

std::string buildLine(std::string_view message, std::string_view name) {
    MarqueeTable* table = MarqueeTable::instance();
    if (table == nullptr) return {};
    table->entryOf(kMarqueeFuzzKey) = {-1, -1, std::string(message), 0};
    return FMMarqueeManager::lineOf(kMarqueeFuzzKey, std::string(name));
}

}  // namespace

bool decodeForReplay(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out) {
    if (size > kMarqueeFuzzMaxInput) return false;
    const std::vector<std::string_view> parts = z64test::splitAtNul(data, size);
    const std::string line = buildLine(parts[0], nameAfterMessage(data, size, parts[0].size()));
    out.assign(line.begin(), line.end());
    MarqueeTable::destroy();
    return true;
}

extern "C" int Z64_FUZZ_ENTRY(marquee_line)(const std::uint8_t* data, std::size_t size) {
    if (size > kMarqueeFuzzMaxInput) return 0;
    const std::vector<std::string_view> parts = z64test::splitAtNul(data, size);
    const std::string message(parts[0]);
    // The entry's title stops at the name's first NUL byte.
    const std::string name = nameAfterMessage(data, size, message.size());
    const std::string full = uncutLine(message, name);
    checkLine(buildLine(message, name), full);

    EventManagementEntry entry;
    entry.index = kMarqueeFuzzEntry;
    entry.title = std::string(parts.size() > 1 ? parts[1] : "");
    EventManagementData::instance().setEntries({entry});
    const std::string named =
        FMMarqueeManager::nameOf(FMMarqueeManager::kKindEventManagementText, kMarqueeFuzzEntry);
    fuzzCheck(named == entry.title);
    checkLine(buildLine(message, named), uncutLine(message, named));

    EventManagementData::destroy();
    MarqueeTable::destroy();
    return 0;
}

}  // namespace z64fuzz_marquee_line
