// Choice groups files: the writer, the sample data's file and the fuzz corpus.
#include "testing/balloon_select_writer.h"

namespace z64test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Goes through uint32 so that shifting a negative value gives its two's complement bytes, lowest
// first: -5 becomes FB FF FF FF.
void putInt(Bytes& out, std::int32_t value) {
    const auto v = static_cast<std::uint32_t>(value);
    for (int b = 0; b < 4; ++b) out.push_back(static_cast<std::uint8_t>(v >> (8 * b)));
}

// Copies the characters without a closing zero; balloonSelectFile adds that byte itself when an
// entry asks for it.
Bytes textBytes(const std::string& text) { return Bytes(text.begin(), text.end()); }

}  // namespace

// Writes the structure in one pass. An override changes just the number written, while the real
// groups and fields still follow, so a wrong count leaves the rest of the bytes as they were. One
// group of "Yes" and "No" takes 23 bytes: count 1, count 2, length 4 with "Yes" and a zero, length
// 3 with "No" and a zero.
std::vector<std::uint8_t> balloonSelectFile(const BalloonSelectWriterFile& file) {
    Bytes out;
    putInt(out, file.count.value_or(static_cast<std::int32_t>(file.groups.size())));
    for (const BalloonSelectWriterGroup& group : file.groups) {
        putInt(out, group.count.value_or(static_cast<std::int32_t>(group.entries.size())));
        for (const BalloonSelectWriterEntry& entry : group.entries) {
            Bytes field = textBytes(entry.text);
            if (entry.terminator) field.push_back(0);
            // Padding goes in before the length is taken, so it counts as part of the field: "A"
            // with a terminator and 40 bytes of padding has length 42.
            field.insert(field.end(), entry.padding, 0);
            putInt(out, entry.length.value_or(static_cast<std::int32_t>(field.size())));
            out.insert(out.end(), field.begin(), field.end());
        }
    }
    return out;
}

// Leaves every override absent, so counts and lengths match the bytes. An empty inner list still
// becomes a group with count 0, which keeps the index of the groups after it.
std::vector<std::uint8_t> balloonSelectGroupsFile(
    const std::vector<std::vector<std::string>>& groups) {
    BalloonSelectWriterFile file;
    for (const std::vector<std::string>& texts : groups) {
        BalloonSelectWriterGroup group;
        for (const std::string& text : texts) group.entries.push_back({text});
        file.groups.push_back(group);
    }
    return balloonSelectFile(file);
}

std::vector<std::pair<std::string, std::vector<std::uint8_t>>> balloonSelectSampleFiles() {
    // Group 0 the plain question's answers, group 3 the workshop calendar's.
    return {{"Event/balloonsel/balloonseldata.bsb",
             balloonSelectGroupsFile({{"Yes", "No"}, {}, {}, {"Open the calendar", "Not now"}})}};
}

// The slot total is passed in, not counted from the groups, because a text can take a slot without
// being listed. For the groups {"A"} and {"D"} with 3 slots the result is "texts 3", "0 0 A", "1 0
// D", one per line. A group without texts gives no line but still uses up its number.
std::string balloonSelectPayload(const std::vector<std::vector<std::string>>& groups,
                                 std::int32_t texts) {
    std::string out = "texts " + std::to_string(texts) + "\n";
    for (std::size_t g = 0; g < groups.size(); ++g) {
        for (std::size_t j = 0; j < groups[g].size(); ++j)
            out += std::to_string(g) + " " + std::to_string(j) + " " + groups[g][j] + "\n";
    }
    return out;
}

std::vector<BalloonSelectCorpusFile> balloonSelectCorpus() {
    std::vector<BalloonSelectCorpusFile> out;
    // The expected groups are written out by hand beside each input, so the payload does not
    // depend on the writer. A change to what a reader keeps means changing these lists and the
    // slot totals too.
    const auto valid = [&out](const std::string& name, const Bytes& bytes,
                              const std::vector<std::vector<std::string>>& groups,
                              std::int32_t texts) {
        const std::string payload = balloonSelectPayload(groups, texts);
        out.push_back({name, bytes, true, textBytes(payload)});
    };
    const auto seed = [&out](const std::string& name, const Bytes& bytes) {
        out.push_back({name, bytes, false, {}});
    };

    valid("two_groups", balloonSelectGroupsFile({{"Yes", "No"}, {"Go on"}}),
          {{"Yes", "No"}, {"Go on"}}, 3);
    // An empty entry ends the group's list; the text after it still takes a slot.
    valid("empty_middle", balloonSelectGroupsFile({{"A", "", "C"}, {"D"}}), {{"A"}, {"D"}}, 3);
    // "Yes" and "No" in Japanese, kept in code page 932.
    valid("code_page",
          balloonSelectGroupsFile(
              {{"\xE3\x81\xAF\xE3\x81\x84", "\xE3\x81\x84\xE3\x81\x84\xE3\x81\x88"}}),
          {{"\x82\xCD\x82\xA2", "\x82\xA2\x82\xA2\x82\xA6"}}, 2);
    // Sixteen groups, group 0 with twelve texts: eleven and fifteen groups kept.
    {
        std::vector<std::vector<std::string>> groups(16);
        std::vector<std::vector<std::string>> kept(15);
        for (int j = 0; j < 12; ++j) groups[0].push_back("t" + std::to_string(j));
        // Eleven texts of group 0 and one each of groups 1 to 14 make the 25 slots given below;
        // "t11" and "g15" are the texts left out.
        kept[0].assign(groups[0].begin(), groups[0].begin() + 11);
        for (int g = 1; g < 16; ++g) groups[g].push_back("g" + std::to_string(g));
        for (int g = 1; g < 15; ++g) kept[g] = groups[g];
        valid("past_limits", balloonSelectGroupsFile(groups), kept, 25);
    }
    // A length past the file, and a field without its zero byte: what came before stays.
    {
        // "B" claims 100 bytes while its field holds two, "B" and the zero, and the file ends
        // there.
        BalloonSelectWriterFile file{{{{{"A"}, {"B", 100}}}}};
        valid("length_past_end", balloonSelectFile(file), {{"A"}}, 1);
        file.groups[0].entries[1] = {"B", std::nullopt, false};
        // This well-formed group follows the bad field, and the expected payload still lists just
        // "A": the stop covers the whole file, not one group.
        file.groups.push_back({{{"C"}}});
        valid("no_terminator", balloonSelectFile(file), {{"A"}}, 1);
    }
    // Texts that do not convert or do not fit a slot are kept empty.
    valid("unfit_texts", balloonSelectGroupsFile({{std::string(300, 'x'), "\xFF\xFE", "ok"}}),
          {{"", "", "ok"}}, 3);

    seed("empty", {});
    // Four bytes in all: a count of 3 with no group after it.
    seed("count_only", balloonSelectFile(BalloonSelectWriterFile{{}, 3}));
    // Claims two groups where one is written, and 0x7FFFFFFF entries where one is written.
    seed("huge_counts", balloonSelectFile(BalloonSelectWriterFile{{{{{"A"}}, 0x7FFFFFFF}}, 2}));
    // Group count -1 and field length -5, each followed by ordinary data.
    seed("negative", balloonSelectFile(BalloonSelectWriterFile{{{{{"A", -5}}}}, -1}));
    // Field lengths 42, 4 and 2. The second field is nothing but zero bytes, so it is an empty
    // entry whose length is not 1.
    seed("padded", balloonSelectFile(BalloonSelectWriterFile{
                       {{{{"A", std::nullopt, true, 40}, {"", std::nullopt, true, 3}, {"B"}}}}}));
    return out;
}

}  // namespace z64test
