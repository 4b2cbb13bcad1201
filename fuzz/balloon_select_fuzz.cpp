// Fuzz target of the choice groups file: the input is the bytes of
// "Event/balloonsel/balloonseldata.bsb". Loading keeps every group within its limits and every
// text within its slot; then every group, and a number outside, is shown in a choice list and
// stepped a few frames. The payload of a loaded file is its groups' texts as the writer prints
// them.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "fuzz_decode.h"
#include "testing/balloon_select_writer.h"
#include "testing/coded_file_writer.h"
#include "testing/fuzz_data_root.h"
#include "testing/fuzz_support.h"
#include "widgets/choice/balloon_select.h"
#include "widgets/choice/balloon_select_data.h"

namespace z64fuzz_balloon_select {

namespace {

constexpr std::size_t kMaxInput = 1 << 16;

using z64test::fuzzCheck;

// The group's texts, checked against the limits.
std::vector<std::string> bsFuzzGroup(std::int32_t group) {
    const char* const* list = getBalloonSelectGroup(group);
    fuzzCheck(list != nullptr);
    std::vector<std::string> texts;
    for (; *list != nullptr; ++list) {
        fuzzCheck(texts.size() < static_cast<std::size_t>(kBalloonSelectGroupTexts));
        fuzzCheck(std::memchr(*list, 0, kBalloonSelectSlotBytes) != nullptr);
        texts.emplace_back(*list);
    }
    return texts;
}

// Shows the group in a list beside the balloon and runs it a few frames.
void bsFuzzShow(std::int32_t group, std::size_t expected) {
    BalloonSelect list(BalloonSelect::PLACE_BALLOON);
    list.setOptionGroup(group, "Select", true);
    fuzzCheck(list.getOptionCount() == expected);
    list.setShown(true);
    for (int frame = 0; frame < 3; ++frame) {
        list.updateInput(1.0f / 60.0f);
        list.update(1.0f / 60.0f);
        list.draw();
    }
    fuzzCheck(expected == 0 ? list.getState() == BalloonSelect::STATE_OPENING
                            : list.getState() == BalloonSelect::STATE_ACTIVE);
}

// Loads the bytes afresh and shows every group; the payload when out is given.
bool bsFuzzLoad(const std::uint8_t* data, std::size_t size, std::string* out) {
    z64test::writeHostFile(z64test::fuzzDataRoot(), "Event/balloonsel/balloonseldata.bsb",
                           std::span<const std::uint8_t>(data, size));
    resetBalloonSelectData();
    const bool read = loadBalloonSelectData();
    // An empty file may not open; then every group is empty.
    fuzzCheck(read == isBalloonSelectDataLoaded());
    fuzzCheck(!read || balloonSelectDataSize() == size);
    const std::int32_t texts = balloonSelectTextCount();
    fuzzCheck(texts >= 0 && texts <= kBalloonSelectGroups * kBalloonSelectGroupTexts);
    std::vector<std::vector<std::string>> groups;
    for (std::int32_t g = 0; g < kBalloonSelectGroups; ++g) {
        groups.push_back(bsFuzzGroup(g));
        bsFuzzShow(g, groups.back().size());
    }
    bsFuzzShow(kBalloonSelectGroups, 1);
    while (!groups.empty() && groups.back().empty()) groups.pop_back();
    if (out != nullptr) *out = z64test::balloonSelectPayload(groups, texts);
    freeBalloonSelectData();
    fuzzCheck(!isBalloonSelectDataLoaded());
    return read;
}

}  // namespace

extern "C" int Z64_FUZZ_ENTRY(balloon_select)(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return 0;
    bsFuzzLoad(data, size, nullptr);
    return 0;
}

bool decodeForReplay(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out) {
    std::string text;
    if (!bsFuzzLoad(data, size, &text)) return false;
    out.assign(text.begin(), text.end());
    return true;
}

}  // namespace z64fuzz_balloon_select
