// Fuzz target of the six friendship tables. The input is split at NUL bytes into the XML texts of
// point.xml, present_base.xml, present_ex.xml, return.xml, fluctuate.xml and mess.xml (a file
// without a part is not written); each is written as a coded file under "Saves/Friend/" and the
// tables are loaded, then each reader runs alone. Every lookup and rule then runs over what was
// read - rows, caps, grades, messages, present values and reactions, return gifts - on recorded
// party services and a small item store, and their results are checked against their ranges.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <limits>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "data/items/item_data.h"
#include "data/party/friendship.h"
#include "data/party/party_services.h"
#include "data/party/party_services_test_support.h"
#include "fuzz_decode.h"
#include "platform/win32/win32.h"
#include "testing/coded_file_writer.h"
#include "testing/fuzz_data_root.h"
#include "testing/fuzz_support.h"

namespace z64fuzz_friendship {

namespace {

constexpr std::size_t kMaxInput = 1 << 16;
constexpr const char* kFriendFuzzFiles[] = {
    "Saves/Friend/point.xml",  "Saves/Friend/present_base.xml", "Saves/Friend/present_ex.xml",
    "Saves/Friend/return.xml", "Saves/Friend/fluctuate.xml",    "Saves/Friend/mess.xml"};
constexpr std::size_t kFriendFuzzFileCount = std::size(kFriendFuzzFiles);

using vantor::FriendshipData;
using vantor::FriendshipManager;
using vantor::testing_support::RecordingPartyServices;
using vantor::testing_support::ScopedPartyServices;
using z64test::fuzzCheck;

// A "ROOT:" folder, heaps and an item store of every kind that live as long as the process; only
// the folder is removed at exit.
struct FriendFuzzSetup {
    FriendFuzzSetup() : folder(z64test::fuzzDataRoot()) {
        vantor::ItemData::destroy();
        vantor::ItemData::create();
        std::vector<vantor::ItemRecord>& items = vantor::itemData().items;
        items.resize(vantor::ItemData::kItems);
        // Kinds -1..13 in turn.
        for (std::size_t i = 0; i < items.size(); ++i)
            items[i].base = static_cast<std::int32_t>(i % 15) - 1;
    }
    const std::filesystem::path& folder;
};

FriendFuzzSetup& friendFuzzSetup() {
    static FriendFuzzSetup setup;
    return setup;
}

// The input's parts up to the first six NUL bytes.
std::vector<std::string_view> friendFuzzParts(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string_view> parts;
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    while (!rest.empty() && parts.size() < kFriendFuzzFileCount) {
        const std::size_t nul = rest.find('\0');
        parts.push_back(rest.substr(0, nul));
        if (nul == std::string_view::npos) break;
        rest.remove_prefix(nul + 1);
    }
    return parts;
}

// Writes the parts as the coded files (removing those without a part) and loads the tables from
// an empty object; true when all six loaded.
bool friendFuzzLoad(const std::vector<std::string_view>& parts) {
    const std::filesystem::path& folder = friendFuzzSetup().folder;
    for (std::size_t i = 0; i < kFriendFuzzFileCount; ++i) {
        if (i < parts.size()) {
            z64test::writeCodedFile(folder, kFriendFuzzFiles[i], std::string(parts[i]));
        } else {
            std::error_code ignored;
            std::filesystem::remove(folder / (std::string(kFriendFuzzFiles[i]) + ".e"), ignored);
        }
    }
    FriendshipData::destroy();
    return vantor::loadFriendshipTables();
}

void friendFuzzCheckKeys() {
    const FriendshipData& data = FriendshipData::instance();
    for (const auto& entry : data.pointRows) fuzzCheck(entry.first >= -1 && entry.first < 14);
    for (const auto& entry : data.presentBaseRows) fuzzCheck(entry.first >= -1 && entry.first < 14);
    for (const auto& entry : data.returnRows) fuzzCheck(entry.first >= -1 && entry.first < 14);
    for (const auto& entry : data.presentBaseRows) {
        for (const std::int32_t kind : {6, 7, 8, 9, 13}) fuzzCheck(entry.second[kind] == 0.0f);
    }
}

// Every lookup and rule of friend f.
void friendFuzzFriend(RecordingPartyServices& party, std::int32_t f) {
    FriendshipData& data = FriendshipData::instance();
    const FriendshipManager manager;
    const bool valid = f >= 0 && f < vantor::kFriends;
    fuzzCheck((data.friendPointRow(f) != nullptr) == valid);
    fuzzCheck((data.friendPresentBaseRow(f) != nullptr) == valid);
    fuzzCheck((data.friendReturnRow(f) != nullptr) == valid);
    fuzzCheck((data.messageRow(f) != nullptr) == valid);
    if (!valid) fuzzCheck(data.presentExceptions(f).empty());

    const float limit = vantor::friendshipLimit(f);
    const float points = vantor::friendDefaultPoints(f);
    fuzzCheck(!std::isnan(limit) && points >= 0.0f);
    for (std::int32_t g = -1; g <= vantor::kFriendGrades; ++g) {
        const std::int32_t message = manager.reactionMessage(f, g);
        fuzzCheck(message >= -1 && message < 915);
    }
    // Items of every kind, the exceptions' items and ids outside the items.
    std::vector<std::int32_t> items = {-1, 0, 1, 8, 9, 14, 946, 947};
    for (const vantor::FriendPresentException& entry : data.presentExceptions(f))
        items.push_back(entry.item);
    for (const std::int32_t item : items) {
        const float value = manager.presentValue(f, item);
        const std::int32_t reaction = manager.presentReaction(f, item);
        fuzzCheck(reaction >= 0 && reaction <= 2);
        if (!valid || item < 0 || item >= vantor::ItemData::kItems) fuzzCheck(value == 0.0f);
    }

    // Return gifts: the friend ready since long ago at points around its entries'.
    if (!valid) {
        fuzzCheck(!manager.canReturnGift(f) && vantor::friendshipReturnGift(f, 100) == -1);
        return;
    }
    const vantor::FriendReturnRow& row = *data.friendReturnRow(f);
    party.friendPresented[static_cast<std::size_t>(f)] = true;
    party.friendDays[static_cast<std::size_t>(f)] = party.day - 5;
    for (const vantor::FriendReturnEntry& entry : row) {
        for (const std::int64_t delta : {-1, 0, 1}) {
            const std::int64_t p = static_cast<std::int64_t>(entry.friendPoints) + delta;
            if (p < std::numeric_limits<std::int32_t>::min() ||
                p > std::numeric_limits<std::int32_t>::max())
                continue;
            const auto points32 = static_cast<std::int32_t>(p);
            party.friendPoints[static_cast<std::size_t>(f)] = static_cast<float>(points32);
            const std::int32_t gift = vantor::friendshipReturnGift(f, points32);
            bool known = gift == -1;
            for (const vantor::FriendReturnEntry& other : row) known |= other.collectId == gift;
            fuzzCheck(known);
            manager.canReturnGift(f);
        }
    }
    party.friendPresented[static_cast<std::size_t>(f)] = false;
}

void appendLine(std::vector<std::uint8_t>& out, const std::string& line) {
    out.insert(out.end(), line.begin(), line.end());
    out.push_back('\n');
}

std::string friendFuzzFloat(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}

}  // namespace

extern "C" int Z64_FUZZ_ENTRY(friendship)(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return 0;
    const std::vector<std::string_view> parts = friendFuzzParts(data, size);
    const bool loaded = friendFuzzLoad(parts);
    if (loaded) fuzzCheck(parts.size() == kFriendFuzzFileCount);
    // Each reader alone, over what the others left.
    FriendshipData& tables = FriendshipData::instance();
    tables.readMessages();
    tables.readFluctuate();
    tables.readReturns();
    tables.readPresentExceptions();
    tables.readPresentBase();
    tables.readPoints();
    friendFuzzCheckKeys();

    RecordingPartyServices party;
    ScopedPartyServices scope(party);
    party.day = 100;
    party.events = {vantor::kFriendshipStartEvent};
    win32::srand(static_cast<unsigned>(size));
    const FriendshipManager manager;
    for (std::int32_t f = -1; f <= vantor::kFriends; ++f) friendFuzzFriend(party, f);
    for (std::int32_t i = 0; i < vantor::kFriendFluctuateRanges; ++i) {
        const vantor::FriendFluctuateRange& range = *tables.fluctuateRange(i);
        for (const float x : {range.lower, range.upper, 0.0f, -1e30f, 1e30f}) {
            const std::int32_t grade = manager.gradeOf(x);
            fuzzCheck(grade >= 0 && grade <= 10);
        }
    }
    fuzzCheck(tables.fluctuateRange(-1) == nullptr &&
              tables.fluctuateRange(vantor::kFriendFluctuateRanges) == nullptr);

    // Every friend ready: the chosen one is a friend whose entries give the result.
    for (std::int32_t f = 0; f < vantor::kFriends; ++f) {
        party.friendPresented[static_cast<std::size_t>(f)] = true;
        party.friendPoints[static_cast<std::size_t>(f)] = static_cast<float>(f * 50);
    }
    for (const std::int32_t period : {0, 3}) {
        party.period = period;
        std::int32_t chosen = -2;
        const std::int32_t gift = manager.chooseReturnGift(chosen);
        fuzzCheck(chosen >= -1 && chosen < vantor::kFriends);
        if (period == 3) fuzzCheck(gift == -1 && chosen == -1);
        if (chosen >= 0 && gift != -1) {
            bool known = false;
            for (const vantor::FriendReturnEntry& entry : *tables.friendReturnRow(chosen))
                known |= entry.collectId == gift;
            fuzzCheck(known);
        }
    }
    FriendshipData::destroy();
    return 0;
}

// The tables an input's six texts give: the load's result, the three maps by key, the
// exception lists, the eleven ranges and the fourteen message rows.
bool decodeForReplay(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out) {
    if (size > kMaxInput) return false;
    const bool loaded = friendFuzzLoad(friendFuzzParts(data, size));
    const FriendshipData& tables = FriendshipData::instance();
    out.clear();
    appendLine(out, "loaded " + std::to_string(loaded));
    for (const auto& [key, row] : tables.pointRows) {
        std::string line = "point " + std::to_string(key) + ": " + std::to_string(row.charaId) +
                           " " + std::to_string(row.defaultPoints) + " " +
                           std::to_string(row.defaultLimit);
        for (std::size_t i = 0; i < row.passEvents.size(); ++i)
            line +=
                " " + std::to_string(row.passEvents[i]) + "/" + std::to_string(row.limitPoints[i]);
        appendLine(out, line);
    }
    for (const auto& [key, row] : tables.presentBaseRows) {
        std::string line = "base " + std::to_string(key) + ":";
        for (const float value : row) line += " " + friendFuzzFloat(value);
        appendLine(out, line);
    }
    for (std::size_t f = 0; f < tables.presentExceptionLists.size(); ++f) {
        for (const vantor::FriendPresentException& entry : tables.presentExceptionLists[f])
            appendLine(out, "ex " + std::to_string(f) + ": " + std::to_string(entry.item) + " " +
                                friendFuzzFloat(entry.value));
    }
    for (const auto& [key, row] : tables.returnRows) {
        std::string line = "return " + std::to_string(key) + ":";
        for (const vantor::FriendReturnEntry& entry : row)
            line += " " + std::to_string(entry.collectId) + "/" +
                    std::to_string(entry.friendPoints) + "/" + std::to_string(entry.percent);
        appendLine(out, line);
    }
    std::string ranges = "ranges:";
    for (const vantor::FriendFluctuateRange& range : tables.fluctuateRanges)
        ranges += " " + friendFuzzFloat(range.lower) + ".." + friendFuzzFloat(range.upper);
    appendLine(out, ranges);
    for (std::size_t f = 0; f < tables.messageRows.size(); ++f) {
        std::string line = "mess " + std::to_string(f) + ":";
        for (std::size_t g = 0; g < vantor::kFriendGrades; ++g)
            line += " " + std::to_string(tables.messageRows[f][g]);
        appendLine(out, line);
    }
    FriendshipData::destroy();
    return true;
}

}  // namespace z64fuzz_friendship
