// The sample system message tables: 915 messages in the order of the system message list,
// a few information texts and the menu line-help texts.
#include "testing/gen/system_message_writer.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "data/tables/tag_content.h"
#include "data/tables/tag_converters.h"
#include "data/tables/tag_tables.h"
#include "testing/coded_file_writer.h"
#include "testing/gen/sample_tags.h"

namespace z64test {

namespace {

constexpr int kSysMessRows = 915;
constexpr int kSysMessMembers = 9;
constexpr int kSysMessPerMember = 100;

// The notices and questions without a speaker, by message number: the workshop calendar's
// question (541), the present's confirmation (542) and its empty container (700), the field's "no
// room" notice when the basket cannot take an item (565), and the save screens'.
struct SysMessNotice {
    int number;
    const char* text;
};
constexpr SysMessNotice kSysMessNotices[] = {
    {541, "Look at the calendar?"},
    {542, "Give this as a present?"},
    {565, "There is no room left in the basket."},
    {700, "There is nothing in the container to give."},
    {695, "The save data is damaged and cannot be loaded. A new game will begin."},
    {697, "Part of the save data could not be read."},
    {869, "Return to the title screen?"},
    {911, "Quit the game?"},
    {912, "Save your progress?"},
    {913, "Load this save data?"},
    {914, "There is no save data."},
};

// Rows of the party members with a text of their own, by message number: 31 is what a barrel
// without its own message shows, 32 what map 20's message stone shows before it gives its item.
constexpr SysMessNotice kSysMessOwnRemarks[] = {
    {31, "Just an old barrel. It smells of pickles and rain."},
    {32, "A worn stone. Something glints in a crack at its foot."},
};

// What a friend says when asked for a present (771 + the friend's index) and when the last one
// is too recent (813 + the index), the same for each of the fourteen friends.
constexpr int kSysMessPresentAsk = 771;
constexpr int kSysMessPresentRefuse = 813;
constexpr int kSysMessFriends = 14;
constexpr const char* kSysMessPresentAskText = "For me? Let me see what you brought.";
constexpr const char* kSysMessPresentRefuseText = "You gave me something only just now!";

// The other rows without a speaker.
constexpr const char* kSysMessMisc[] = {
    "Now loading...",          "Not enough money.",       "The basket is full.",
    "The container is full.",  "Nothing was found here.", "A new recipe idea!",
    "The quest is complete.",  "Received a reward.",      "Cannot use that here.",
    "The item was sent home.", "A new area is open.",
};

// What the party members say, in turn.
constexpr const char* kSysMessRemarks[] = {
    "Let's see what we can make.",       "That turned out well!",    "Hmm, not quite what I hoped.",
    "Shall we try once more?",           "I'll leave it to you.",    "Careful with that one.",
    "Is there anything else we need?",   "This should sell nicely.", "Let's take a short rest.",
    "I've heard something interesting.",
};

constexpr const char* kSysMessInfo[] = {
    "Now saving. Do not turn off the power.",
    "Now loading. Do not turn off the power.",
    "Checking the save data.",
    "The save data was written.",
    "The save data could not be written.",
    "Not enough free space to save.",
};

constexpr const char* kSysMessLineHelp[] = {
    "Check the items you carry.",
    "Synthesize new items from your materials.",
    "Check the state of the party.",
    "Change the party's equipment.",
    "Read the recipes you have learned.",
    "Check the quests you have accepted.",
    "Look back on the monsters you have met.",
    "Change the game's settings.",
    "Save or load your progress.",
    "Return to the game.",
};

// The tag when the converter knows it; throws otherwise.
std::string sysMessChecked(const std::string& tag, std::int32_t (*convert)(const char*)) {
    if (convert(tag.c_str()) < 0) throw std::runtime_error("tag does not convert: " + tag);
    return tag;
}

XmlRow sysMessSystemRow(const std::string& text) {
    return {{"CharaTag", ""},
            {"NameTag", ""},
            {"BucTag", ""},
            {"BalloonMode", sysMessChecked("BALLOON_MODE_SYSTEM", &vantor::balloonModeTagToIndex)},
            // The system's own messages are not spoken.
            {"VoiceNo", "-1"},
            {"Text", text}};
}

std::string sysMessMessages() {
    if (vantor::contentTagCount(vantor::TagList::SystemMessage) != kSysMessRows)
        throw std::runtime_error("the system message list does not have 915 rows");
    std::vector<XmlRow> rows;
    rows.reserve(kSysMessRows);
    for (int member = 0; member < kSysMessMembers; ++member) {
        // The member's rows follow its character, name plate and system message tags.
        std::string code = sampleTag(vantor::TagList::SystemMessage, member * kSysMessPerMember);
        code = code.substr(0, code.rfind('_'));
        code = code.substr(code.rfind('_') + 1);
        const std::string chara = sysMessChecked("CHARA_" + code, &vantor::charaTagToIndex);
        const std::string name = sysMessChecked("NAME_" + code, &vantor::nameTagToIndex);
        const std::string buc = sysMessChecked("BUC_DEFAULT", &vantor::bucTagToIndex);
        const std::string mode =
            sysMessChecked("BALLOON_MODE_CHARA", &vantor::balloonModeTagToIndex);
        for (int k = 0; k < kSysMessPerMember; ++k) {
            const char* remark = kSysMessRemarks[static_cast<std::size_t>(
                (k + member) % static_cast<int>(std::size(kSysMessRemarks)))];
            const int number = member * kSysMessPerMember + k;
            for (const SysMessNotice& own : kSysMessOwnRemarks)
                if (own.number == number) remark = own.text;
            if (number >= kSysMessPresentAsk && number < kSysMessPresentAsk + kSysMessFriends)
                remark = kSysMessPresentAskText;
            if (number >= kSysMessPresentRefuse && number < kSysMessPresentRefuse + kSysMessFriends)
                remark = kSysMessPresentRefuseText;
            rows.push_back({{"CharaTag", chara},
                            {"NameTag", name},
                            {"BucTag", buc},
                            {"BalloonMode", mode},
                            {"VoiceNo", "0"},
                            {"Text", remark}});
        }
    }
    for (int n = kSysMessMembers * kSysMessPerMember; n < kSysMessRows; ++n) {
        const auto misc = static_cast<std::size_t>(n - kSysMessMembers * kSysMessPerMember);
        rows.push_back(sysMessSystemRow(misc < std::size(kSysMessMisc) ? kSysMessMisc[misc] : ""));
    }
    for (const SysMessNotice& notice : kSysMessNotices)
        rows[static_cast<std::size_t>(notice.number)] = sysMessSystemRow(notice.text);
    return xmlTableText(rows, "SysMess", "Message");
}

template <std::size_t N>
std::string sysMessTexts(const char* const (&texts)[N], const char* root, const char* column) {
    std::vector<XmlRow> rows;
    for (const char* text : texts) rows.push_back({{column, text}});
    return xmlTableText(rows, root, "Row");
}

}  // namespace

std::vector<std::pair<std::string, std::string>> systemMessageSampleFiles() {
    std::vector<std::pair<std::string, std::string>> files;
    files.emplace_back("Saves/systemMessage/SysMess.xml", sysMessMessages());
    files.emplace_back("Saves/systemMessage/SysInfo.xml",
                       sysMessTexts(kSysMessInfo, "SysInfo", "Text"));
    files.emplace_back("Saves/systemMessage/Menu_Line_Help.xml",
                       sysMessTexts(kSysMessLineHelp, "MenuLineHelp", "LineHelp"));
    return files;
}

}  // namespace z64test
