// Fuzz target of the system message tables. The input holds up to three texts separated by NUL
// bytes: "Saves/systemMessage/SysMess.xml", "SysInfo.xml" and "Menu_Line_Help.xml", each
// written as a plain file; a text the input does not reach leaves its file absent. Each load
// runs alone on fresh tables, then loadAll runs over lists that hold a marker row, and what each
// list keeps is checked against the three results; then every message is looked up.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "data/tables/system_messages.h"
#include "fuzz_decode.h"
#include "testing/coded_file_writer.h"
#include "testing/fuzz_data_root.h"
#include "testing/fuzz_support.h"

namespace z64fuzz_system_messages {

namespace {

constexpr std::size_t kMaxInput = 1 << 15;
constexpr const char* kSysMessFuzzMarker = "marker";

using vantor::SystemMessage;
using vantor::SystemMessageTables;
using z64test::fuzzCheck;

const char* const kSysMessFuzzFiles[3] = {SystemMessageTables::kMessagesFile,
                                          SystemMessageTables::kInfoTextsFile,
                                          SystemMessageTables::kLineHelpFile};

// Writes the input's texts as the three files (absent past the input's end).
void sysMessFuzzWrite(const std::uint8_t* data, std::size_t size) {
    const std::filesystem::path& folder = z64test::fuzzDataRoot();
    std::size_t at = 0;
    bool reached = size > 0;
    for (const char* file : kSysMessFuzzFiles) {
        std::error_code ignored;
        std::filesystem::remove(folder / file, ignored);
        if (!reached) continue;
        const void* nul = std::memchr(data + at, '\0', size - at);
        const std::size_t end =
            nul != nullptr ? static_cast<const std::uint8_t*>(nul) - data : size;
        z64test::writeHostFile(folder, file, std::span<const std::uint8_t>(data + at, end - at));
        reached = nul != nullptr;
        at = end + 1;
    }
}

std::vector<std::string> sysMessFuzzTexts(const std::vector<SystemMessage>& messages) {
    std::vector<std::string> out;
    for (const SystemMessage& m : messages) out.push_back(m.text);
    return out;
}

// Every message is found under its number and nothing outside them; tags are -1 or converted.
void sysMessFuzzLookups() {
    const std::vector<SystemMessage>& messages = SystemMessageTables::instance()->messages;
    const auto count = static_cast<std::int32_t>(messages.size());
    for (std::int32_t n = 0; n < count; ++n) {
        const SystemMessage* m = vantor::getSystemMessage(n);
        fuzzCheck(m == &messages[static_cast<std::size_t>(n)]);
        fuzzCheck(m->chara >= -1 && m->name >= -1 && m->buc >= -1);
        fuzzCheck(m->balloonMode >= -1 && m->balloonMode <= 9);
    }
    fuzzCheck(vantor::getSystemMessage(-1) == nullptr);
    fuzzCheck(vantor::getSystemMessage(count) == nullptr);
}

void appendLine(std::vector<std::uint8_t>& out, const std::string& line) {
    out.insert(out.end(), line.begin(), line.end());
    out.push_back('\n');
}

}  // namespace

extern "C" int Z64_FUZZ_ENTRY(system_messages)(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return 0;
    z64test::fuzzDataRoot();
    sysMessFuzzWrite(data, size);

    // Each load alone.
    SystemMessageTables::destroy();
    const bool messagesRead = SystemMessageTables::loadMessages();
    const bool infoRead = SystemMessageTables::loadInfoTexts();
    const bool helpRead = SystemMessageTables::loadLineHelp();
    SystemMessageTables& alone = *SystemMessageTables::instance();
    const std::vector<std::string> messages = sysMessFuzzTexts(alone.messages);
    const std::vector<std::string> info = alone.infoTexts;
    const std::vector<std::string> help = alone.lineHelpTexts;
    if (!messagesRead) fuzzCheck(messages.empty());
    if (!infoRead) fuzzCheck(info.empty());
    if (!helpRead) fuzzCheck(help.empty());

    // All three over marked lists: a failed load stops the rest.
    SystemMessageTables& tables = *SystemMessageTables::instance();
    tables.messages.assign(1, SystemMessage{});
    tables.messages[0].text = kSysMessFuzzMarker;
    tables.infoTexts.assign(1, kSysMessFuzzMarker);
    tables.lineHelpTexts.assign(1, kSysMessFuzzMarker);
    const bool all = SystemMessageTables::loadAll();
    fuzzCheck(all == (messagesRead && infoRead && helpRead));
    const std::vector<std::string> marker{kSysMessFuzzMarker};
    fuzzCheck(sysMessFuzzTexts(tables.messages) == (messagesRead ? messages : marker));
    fuzzCheck(tables.infoTexts == (messagesRead ? info : marker));
    fuzzCheck(tables.lineHelpTexts == (messagesRead && infoRead ? help : marker));
    sysMessFuzzLookups();
    SystemMessageTables::destroy();
    return 0;
}

// The three results, then each message (its numbers and text), then the two text lists.
bool decodeForReplay(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out) {
    if (size > kMaxInput) return false;
    z64test::fuzzDataRoot();
    sysMessFuzzWrite(data, size);
    SystemMessageTables::destroy();
    const bool messagesRead = SystemMessageTables::loadMessages();
    const bool infoRead = SystemMessageTables::loadInfoTexts();
    const bool helpRead = SystemMessageTables::loadLineHelp();
    const SystemMessageTables& tables = *SystemMessageTables::instance();
    out.clear();
    appendLine(out, "read " + std::to_string(messagesRead) + " " + std::to_string(infoRead) + " " +
                        std::to_string(helpRead));
    for (const SystemMessage& m : tables.messages) {
        std::string line;
        for (const std::int32_t v : {m.chara, m.name, m.buc, m.balloonMode, m.voiceNo}) {
            line += std::to_string(v);
            line += ' ';
        }
        line += '|';
        line += m.text;
        appendLine(out, line);
    }
    for (const std::string& text : tables.infoTexts) appendLine(out, "info|" + text);
    for (const std::string& text : tables.lineHelpTexts) appendLine(out, "help|" + text);
    SystemMessageTables::destroy();
    return true;
}

}  // namespace z64fuzz_system_messages
