// Fuzz target of the growth table. The input up to its first NUL byte is the XML text of
// "Saves/grow/GrowData.xml", written as a coded file and read by the growth loader; the bytes
// after it (when there are any) seed the saved growth words. Then every growth operation runs
// over the rows read - affordability, buy, apply, undo, skill states, growth experience - on
// recorded party services, and the table's lists and the words' invariants are checked.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "data/party/growth.h"
#include "data/party/party_member.h"
#include "data/party/party_services.h"
#include "data/party/party_services_test_support.h"
#include "fuzz_decode.h"
#include "testing/coded_file_writer.h"
#include "testing/fuzz_data_root.h"
#include "testing/fuzz_support.h"

namespace z64fuzz_grow_data {

namespace {

constexpr std::size_t kMaxInput = 1 << 15;
constexpr const char* kGrowFuzzFile = "Saves/grow/GrowData.xml";
// Arguments up to this size keep an apply and its undo exact.
constexpr std::int64_t kGrowFuzzExactLimit = 1 << 20;

using vantor::GrowEntry;
using vantor::GrowthTable;
using vantor::GrowthWords;
using vantor::testing_support::RecordingPartyServices;
using vantor::testing_support::ScopedPartyServices;
using z64test::fuzzCheck;

// Writes the XML part as the coded table and reads it; the table starts empty each time.
bool growFuzzLoad(std::string_view xml) {
    vantor::getGrowthTable() = GrowthTable();
    z64test::writeCodedFile(z64test::fuzzDataRoot(), kGrowFuzzFile,
                            std::span<const std::uint8_t>(
                                reinterpret_cast<const std::uint8_t*>(xml.data()), xml.size()));
    return vantor::loadGrowthTable();
}

// The member lists name every row of a member exactly once, in file order, and nothing else.
void growFuzzCheckLists() {
    const GrowthTable& table = vantor::getGrowthTable();
    std::size_t listed = 0;
    for (std::int32_t m = 0; m < vantor::kPartyMembers; ++m) {
        const std::vector<std::int32_t>& list = vantor::growthMemberEntries(m);
        std::int32_t last = -1;
        for (const std::int32_t n : list) {
            fuzzCheck(n > last && static_cast<std::size_t>(n) < table.entries.size());
            fuzzCheck(table.entries[static_cast<std::size_t>(n)].member == m);
            last = n;
        }
        listed += list.size();
    }
    std::size_t members = 0;
    for (const GrowEntry& entry : table.entries)
        members += entry.member >= 0 && entry.member < vantor::kPartyMembers ? 1 : 0;
    fuzzCheck(listed == members);
    fuzzCheck(vantor::growthMemberEntries(-1).empty() &&
              vantor::growthMemberEntries(vantor::kPartyMembers).empty());
}

// Growth words from the seed bytes: earned points, accumulators and entry levels.
void growFuzzSeed(GrowthWords& words, std::string_view seed) {
    for (std::int32_t m = 0; m < vantor::kPartyMembers; ++m) words.earnedPoints[m] = 100;
    if (seed.empty()) return;
    std::size_t at = 0;
    const auto next = [&]() {
        const auto byte = static_cast<std::uint8_t>(seed[at % seed.size()]);
        ++at;
        return byte;
    };
    for (std::int32_t m = 0; m < vantor::kPartyMembers; ++m) {
        words.earnedPoints[m] = static_cast<std::int16_t>((next() << 8) | next());
        words.usedPoints[m] = static_cast<std::int16_t>(next());
        words.accumulator[m] = static_cast<std::int16_t>(next() * 9);
    }
    for (std::int32_t p = 0; p < vantor::kGrowthPositions && at < seed.size(); ++p)
        words.entryLevel[p] = static_cast<std::int8_t>(next() % 8);
}

bool growFuzzTakes(const GrowEntry& entry) {
    return entry.member >= 0 && entry.member < vantor::kPartyMembers && entry.position >= 0 &&
           entry.position < vantor::kGrowthPositions;
}

bool growFuzzSmall(std::int32_t v) { return v > -kGrowFuzzExactLimit && v < kGrowFuzzExactLimit; }

// Every operation on entry n, with what each must do to the words.
void growFuzzEntry(RecordingPartyServices& party, std::int32_t n) {
    const GrowEntry entry = vantor::getGrowthTable().entries[static_cast<std::size_t>(n)];
    const bool takes = growFuzzTakes(entry);
    const std::int32_t levelLimit = entry.maxLevel < 127 ? entry.maxLevel : 127;
    GrowthWords& words = party.growth;
    const auto levelNow = [&]() {
        return takes ? static_cast<std::int32_t>(words.entryLevel[entry.position]) : 0;
    };

    const bool affordable = vantor::growthAffordableAt(n);
    const bool memberValid = entry.member >= 0 && entry.member < vantor::kPartyMembers;
    fuzzCheck(affordable ==
              (memberValid && vantor::freeGrowthPoints(entry.member) >= entry.usePoints));

    // Buy: only when affordable and below the level limit; the level rises by one.
    const std::int32_t before = levelNow();
    const bool bought = vantor::growthBuyAt(n);
    fuzzCheck(bought == (takes && affordable && before < levelLimit));
    fuzzCheck(levelNow() == before + (bought ? 1 : 0));

    // Apply then undo: the level comes back, and so does the bonus block for small arguments.
    if (!takes) {
        fuzzCheck(!vantor::growthApplyAt(n) && !vantor::growthUndoAt(n));
        return;
    }
    const vantor::PartyMember& member = party.members[static_cast<std::size_t>(entry.member)];
    std::int32_t bonus[vantor::kPartyStats];
    for (std::int32_t p = 0; p < vantor::kPartyStats; ++p)
        bonus[p] = member.getParam(vantor::partyBonusParam(p));
    const std::int32_t level = levelNow();
    const bool applied = vantor::growthApplyAt(n);
    fuzzCheck(applied == (level < levelLimit));
    if (applied) {
        fuzzCheck(levelNow() == level + 1);
        fuzzCheck(vantor::growthUndoAt(n));
        fuzzCheck(levelNow() == level);
        if (growFuzzSmall(entry.prm1) && growFuzzSmall(entry.prm2)) {
            for (std::int32_t p = 0; p < vantor::kPartyStats; ++p)
                fuzzCheck(member.getParam(vantor::partyBonusParam(p)) == bonus[p]);
        }
    }
    const bool undone = vantor::growthUndoAt(n);
    fuzzCheck(undone == (level > 0));
    fuzzCheck(levelNow() == (undone ? level - 1 : level));

    for (const std::int32_t skill : {entry.prm1, entry.prm2}) {
        const std::int32_t state = vantor::growthSkillState(entry.member, skill);
        fuzzCheck(state >= -1 && state <= 1);
    }
    // Growth experience from the row's numbers: the accumulator stays within one point.
    vantor::addGrowthExp(entry.member, entry.usePoints);
    vantor::addGrowthExp(entry.member, entry.prm2);
    const std::int32_t rest = vantor::growthValueAt(entry.member);
    fuzzCheck(rest > -2500 && rest < 2500);
    vantor::flushGrowthExp(entry.member);
    fuzzCheck(vantor::growthValueAt(entry.member) == rest);
}

void appendLine(std::vector<std::uint8_t>& out, const std::string& line) {
    out.insert(out.end(), line.begin(), line.end());
    out.push_back('\n');
}

std::string_view growFuzzXml(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return std::string_view();
    const char* text = reinterpret_cast<const char*>(data);
    const void* nul = std::memchr(text, '\0', size);
    return std::string_view(text, nul != nullptr ? static_cast<const char*>(nul) - text : size);
}

}  // namespace

extern "C" int Z64_FUZZ_ENTRY(grow_data)(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return 0;
    const std::string_view xml = growFuzzXml(data, size);
    const std::string_view seed =
        xml.size() < size ? std::string_view(reinterpret_cast<const char*>(data) + xml.size() + 1,
                                             size - xml.size() - 1)
                          : std::string_view();
    const bool loaded = growFuzzLoad(xml);
    if (!loaded) fuzzCheck(vantor::growthEntryCount() == 0);
    growFuzzCheckLists();

    RecordingPartyServices party;
    ScopedPartyServices scope(party);
    growFuzzSeed(party.growth, seed);
    for (vantor::PartyMember& member : party.members) member.recalcParams();
    const std::int32_t count = vantor::growthEntryCount();
    for (std::int32_t n = 0; n < count; ++n) growFuzzEntry(party, n);
    for (const std::int32_t n : {-1, count, count + 1}) {
        fuzzCheck(!vantor::growthAffordableAt(n) && !vantor::growthBuyAt(n));
        fuzzCheck(!vantor::growthApplyAt(n) && !vantor::growthUndoAt(n));
    }
    vantor::getGrowthTable() = GrowthTable();
    return 0;
}

// The rows an input's XML reads: the loader's result and count, each row's texts and numbers,
// then each member's list.
bool decodeForReplay(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out) {
    if (size > kMaxInput) return false;
    const bool loaded = growFuzzLoad(growFuzzXml(data, size));
    const GrowthTable& table = vantor::getGrowthTable();
    out.clear();
    appendLine(out,
               "loaded " + std::to_string(loaded) + " " + std::to_string(table.entries.size()));
    for (const GrowEntry& e : table.entries) {
        appendLine(out, e.name + "|" + e.description);
        std::string line;
        for (const std::int32_t v : {e.kind, e.position, e.member, e.openLevel, e.prm1, e.prm2,
                                     e.usePoints, e.maxLevel, e.icon}) {
            if (!line.empty()) line += ' ';
            line += std::to_string(v);
        }
        appendLine(out, line);
    }
    for (std::int32_t m = 0; m < vantor::kPartyMembers; ++m) {
        std::string line = "member " + std::to_string(m) + ":";
        for (const std::int32_t n : table.memberEntries[m]) line += " " + std::to_string(n);
        appendLine(out, line);
    }
    vantor::getGrowthTable() = GrowthTable();
    return true;
}

}  // namespace z64fuzz_grow_data
