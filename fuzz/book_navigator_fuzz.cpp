// Fuzz target of the book navigator table. The input up to its first NUL byte is the XML text of
// "Saves/bookNavi/bookNavigator.xml", written as a coded file and read by the navigator; the
// bytes after it (when there are any) set the run events, recipe idea states, alchemy level and
// field map. Then hints are picked, and each pick is checked against the rules: an eligible
// hint of the top priority, never the one shown last while another competes.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "data/items/item_services_test_support.h"
#include "data/party/party_services_test_support.h"
#include "data/tables/book_navigator.h"
#include "fuzz_decode.h"
#include "platform/win32/win32.h"
#include "testing/coded_file_writer.h"
#include "testing/fuzz_data_root.h"
#include "testing/fuzz_support.h"

namespace z64fuzz_book_navigator {

namespace {

constexpr std::size_t kMaxInput = 1 << 15;
constexpr int kNaviFuzzPicks = 8;

using vantor::BookNavigator;
using vantor::BookNaviHint;
using vantor::testing_support::RecordingItemServices;
using vantor::testing_support::RecordingPartyServices;
using z64test::fuzzCheck;

// A fresh navigator loaded from the XML part.
bool naviFuzzLoad(std::string_view xml) {
    BookNavigator::destroy();
    z64test::writeCodedFile(z64test::fuzzDataRoot(), BookNavigator::kFile,
                            std::span<const std::uint8_t>(
                                reinterpret_cast<const std::uint8_t*>(xml.data()), xml.size()));
    return BookNavigator::loadAll();
}

std::string_view naviFuzzXml(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return std::string_view();
    const char* text = reinterpret_cast<const char*>(data);
    const void* nul = std::memchr(text, '\0', size);
    return std::string_view(text, nul != nullptr ? static_cast<const char*>(nul) - text : size);
}

// The world from the seed bytes: the events and idea states the hints name, by turns set.
void naviFuzzSeed(const std::vector<BookNaviHint>& hints, std::string_view seed,
                  RecordingPartyServices& party, RecordingItemServices& items) {
    if (seed.empty()) return;
    std::size_t at = 0;
    const auto next = [&]() { return static_cast<std::uint8_t>(seed[at++ % seed.size()]); };
    items.alchemy = next() % 60;
    party.onMapZero = (next() & 1) != 0;
    for (const BookNaviHint& hint : hints) {
        const std::uint8_t bits = next();
        if ((bits & 1) != 0) party.events.insert(hint.startEvent);
        if ((bits & 2) != 0) party.events.insert(hint.endEvent);
        if (hint.storyHint == 0) party.ideaStates[hint.recipeIdea] = (bits >> 2) % 8;
    }
}

// The rule's eligibility, restated from the services.
bool naviFuzzEligible(const BookNaviHint& hint, RecordingPartyServices& party,
                      RecordingItemServices& items) {
    const auto run = [&](std::int32_t e) { return e >= 0 && party.events.count(e) != 0; };
    if (hint.storyHint != 0) return run(hint.startEvent) && !run(hint.endEvent);
    const std::int32_t s = party.recipeIdeaState(hint.recipeIdea);
    return s < hint.endLearnState && s == hint.startLearnState &&
           items.alchemy >= hint.alchemyLevelMin && items.alchemy <= hint.alchemyLevelMax &&
           (hint.startLearnState != 5 || party.onMapZero);
}

void naviFuzzPicks(RecordingPartyServices& party, RecordingItemServices& items) {
    BookNavigator* navigator = BookNavigator::existing();
    fuzzCheck(navigator != nullptr);
    const std::vector<BookNaviHint>& hints = navigator->hints();
    std::int32_t best = -1;
    std::size_t competing = 0;
    for (const BookNaviHint& hint : hints) {
        if (!naviFuzzEligible(hint, party, items) || hint.priority < best) continue;
        competing = hint.priority > best ? 1 : competing + 1;
        best = hint.priority;
    }
    for (int i = 0; i < kNaviFuzzPicks; ++i) {
        const std::int32_t last = navigator->lastShown();
        const BookNaviHint* hint = navigator->pickHint();
        if (competing == 0) {
            fuzzCheck(hint == nullptr && navigator->lastShown() == last);
            continue;
        }
        fuzzCheck(hint != nullptr && hint >= hints.data() && hint < hints.data() + hints.size());
        fuzzCheck(hint->index == hint - hints.data());
        fuzzCheck(naviFuzzEligible(*hint, party, items) && hint->priority == best);
        if (competing == 1) {
            fuzzCheck(navigator->lastShown() == last);
        } else {
            fuzzCheck(hint->index != last && navigator->lastShown() == hint->index);
        }
    }
}

void appendLine(std::vector<std::uint8_t>& out, const std::string& line) {
    out.insert(out.end(), line.begin(), line.end());
    out.push_back('\n');
}

}  // namespace

extern "C" int Z64_FUZZ_ENTRY(book_navigator)(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return 0;
    const std::string_view xml = naviFuzzXml(data, size);
    const std::string_view seed =
        xml.size() < size ? std::string_view(reinterpret_cast<const char*>(data) + xml.size() + 1,
                                             size - xml.size() - 1)
                          : std::string_view();
    const bool loaded = naviFuzzLoad(xml);
    const BookNavigator* navigator = BookNavigator::existing();
    fuzzCheck(navigator != nullptr);
    if (!loaded) fuzzCheck(navigator->hints().empty());
    for (const BookNaviHint& hint : navigator->hints()) {
        fuzzCheck(hint.storyHint == (hint.recipeIdea < 0 || hint.recipeIdea > 555 ? 1 : 0));
        fuzzCheck(hint.startLearnState >= -1 && hint.startLearnState <= 7);
        fuzzCheck(hint.endLearnState >= -1 && hint.endLearnState <= 7);
    }

    RecordingPartyServices party;
    vantor::testing_support::ScopedPartyServices partyScope(party);
    RecordingItemServices items;
    vantor::testing_support::ScopedItemServices itemScope(items);
    win32::srand(static_cast<unsigned>(size));
    naviFuzzSeed(navigator->hints(), seed, party, items);
    naviFuzzPicks(party, items);
    BookNavigator::destroy();
    return 0;
}

// The hints an input's XML reads: the load's result and count, then per hint its text and its
// numbers (story flag, events, idea, states, priority, levels).
bool decodeForReplay(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out) {
    if (size > kMaxInput) return false;
    const bool loaded = naviFuzzLoad(naviFuzzXml(data, size));
    const std::vector<BookNaviHint>& hints = BookNavigator::existing()->hints();
    out.clear();
    appendLine(out, "loaded " + std::to_string(loaded) + " " + std::to_string(hints.size()));
    for (const BookNaviHint& h : hints) {
        appendLine(out, h.text);
        std::string line;
        for (const std::int32_t v : {h.index, static_cast<std::int32_t>(h.storyHint), h.startEvent,
                                     h.endEvent, h.recipeIdea, h.startLearnState, h.endLearnState,
                                     h.priority, h.alchemyLevelMin, h.alchemyLevelMax}) {
            if (!line.empty()) line += ' ';
            line += std::to_string(v);
        }
        appendLine(out, line);
    }
    BookNavigator::destroy();
    return true;
}

}  // namespace z64fuzz_book_navigator
