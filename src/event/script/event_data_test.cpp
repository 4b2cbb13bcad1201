// Event script data: the ".ebd" reader over writer-made files, fetching, labels, variables and
// the building of command lists.
#include "event/script/event_data.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "system/files/data/coded_file_test_support.h"
#include "testing/coded_file_writer.h"
#include "testing/event_script_writer.h"

namespace {

using ScriptWords = std::vector<std::int32_t>;
using z64test::eventCommand;
using z64test::eventEnd;
using z64test::eventLabel;
using z64test::EventScript;
using z64test::EventScriptField;
using z64test::EventScriptOptions;
using z64test::eventWords;

// All three words lie between 0x70000001 and 0x7F000001, the edges that the opcode case in
// FetchTable probes, so a fetch takes each as the start of a command. Small values such as 30 or
// 601 stay operands of the command before them.
constexpr std::int32_t kScriptWait = 0x75000001;
constexpr std::int32_t kScriptCall = 0x77000001;
constexpr std::int32_t kScriptMove = 0x73000010;

// An absent id yields a shared empty sequence, so a failed lookup shows up as a mismatch instead
// of a null dereference. Absent and empty therefore look alike here; tests that care about absence
// compare data.sequence(id) with nullptr.
const EventSequenceData& scriptSequenceOf(const EventData& data, std::int32_t id) {
    static const EventSequenceData kNone;
    const EventSequenceData* s = data.sequence(id);
    return s != nullptr ? *s : kNone;
}

// Two sequences, words after sequence 0's end word, two post blocks and two strings.
EventScript scriptStory() {
    // The story gives each part of the format something to lose: trailing words, an empty header,
    // empty texts, and a post block with a doubled end word.
    EventScript script;
    script.sequences.push_back({{1, 2, 3},
                                "opening",
                                "room",
                                eventWords({eventLabel(10), eventCommand(kScriptWait, {30}),
                                            eventCommand(kScriptCall, {1}), eventEnd(),
                                            eventCommand(kScriptWait, {5}), eventEnd()})});
    script.sequences.push_back(
        {{}, "", "", eventWords({eventCommand(kScriptMove, {601, 100, 200}), eventEnd()})});
    // Both blocks go to the same post sequence, so their opcodes differ to show which one stands
    // after loading.
    script.postBlocks = {eventWords({eventCommand(0x75000002, {1}), eventEnd()}),
                         eventWords({eventCommand(0x75000011), eventEnd(), eventEnd()})};
    // Two is the smallest count that reads back at all; StringCountsAndLengths shows a count of 1
    // giving nothing.
    script.strings = {"first", "second"};
    return script;
}

class EventScriptFileTest : public z64test::RootFolderTest {
protected:
    // The host path gets an "Event/" prefix that the load calls leave out: "s.ebd" is written to
    // "Event/s.ebd" and loaded as "s.ebd", so the loader has to resolve names below that folder.
    void write(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        z64test::writeHostFile(folder, "Event/" + name, bytes);
    }
    // The untouched state of an event's data: only sequence 999 with the end word.
    static void expectUntouched(const EventData& data, const std::string& what) {
        // A fatal assertion leaves only this helper, and the calling test goes on to its next
        // case; what names the case in the output.
        ASSERT_EQ(data.sequences().size(), 1u) << what;
        EXPECT_EQ(scriptSequenceOf(data, kEventPostSequence).commandWords(), eventEnd()) << what;
        EXPECT_TRUE(data.strings().empty()) << what;
        EXPECT_EQ(data.sequenceText1(0), "") << what;
    }
};

// One round trip through writer and reader covers all the parts together, so a part that consumes
// too many or too few bytes also upsets those read after it.
TEST_F(EventScriptFileTest, ReadsBackSequencesTextsPostBlockAndStrings) {
    const EventScript script = scriptStory();
    write("event/MM01/story.ebd", z64test::eventScriptFile(script));
    EventData data;
    ASSERT_TRUE(loadEventScript("event/MM01/story.ebd", &data));

    const EventSequenceData& first = scriptSequenceOf(data, 0);
    EXPECT_EQ(first.headerWords(), (ScriptWords{1, 2, 3}));
    // The words after the first end word are dropped.
    EXPECT_EQ(first.commandWords(), eventWords({eventLabel(10), eventCommand(kScriptWait, {30}),
                                                eventCommand(kScriptCall, {1}), eventEnd()}));
    // A label maps its id to the index of the label word, not of the word behind the id: label 10
    // occupies words 0 and 1 and is stored as 0.
    EXPECT_EQ(first.labels(), (std::map<std::int32_t, std::int32_t>{{10, 0}}));
    // Loading scans the words for labels but leaves the read position at the start, ready for the
    // first fetch.
    EXPECT_EQ(first.readPosition(), 0);
    EXPECT_EQ(data.sequenceText1(0), "opening");
    EXPECT_EQ(data.sequenceText2(0), "room");

    const EventSequenceData& second = scriptSequenceOf(data, 1);
    EXPECT_TRUE(second.headerWords().empty());
    EXPECT_EQ(second.commandWords(),
              eventWords({eventCommand(kScriptMove, {601, 100, 200}), eventEnd()}));
    EXPECT_EQ(data.sequenceText1(1), "");

    // The last post block stands, up to its first end word.
    EXPECT_EQ(scriptSequenceOf(data, kEventPostSequence).commandWords(),
              eventWords({eventCommand(0x75000011), eventEnd()}));
    EXPECT_EQ(data.strings(), (std::map<std::int32_t, std::string>{{0, "first"}, {1, "second"}}));
    // The three are sequences 0 and 1 from the file and the post sequence that construction
    // already made.
    EXPECT_EQ(data.sequences().size(), 3u);
    // Loading fills the sequences without starting one; a caller has to push an id before commands
    // can be fetched.
    EXPECT_FALSE(data.hasSequence());
}

TEST_F(EventScriptFileTest, StringCountsAndLengths) {
    using StringMap = std::map<std::int32_t, std::string>;
    // The negative length counts as an empty string and takes no bytes, or "c" would not follow
    // intact. The string with a zero byte is cut to "ab", yet all five of its bytes are consumed,
    // since "x" still reads correctly.
    const struct {
        const char* name;
        std::vector<std::string> strings;
        // The first member lists patches as {field, item, value}: {StringLength, 1, -4} overwrites
        // the length of the second string. The second member, used in the refusal test, cuts the
        // file to that many bytes.
        EventScriptOptions options;
        StringMap expected;
    } cases[] = {
        {"none", {}, {}, {}},
        // A count of 1 reads nothing, though the file holds the string.
        {"one", {"lonely"}, {}, {}},
        {"two", {"a", "bc"}, {}, {{0, "a"}, {1, "bc"}}},
        {"negative length",
         {"a", "", "c"},
         {{{EventScriptField::StringLength, 1, -4}}, {}},
         {{0, "a"}, {1, ""}, {2, "c"}}},
        {"zero byte inside", {std::string("ab\0cd", 5), "x"}, {}, {{0, "ab"}, {1, "x"}}},
    };
    // The same file name is rewritten for each case, while a fresh EventData keeps the strings of
    // one case out of the next.
    for (const auto& c : cases) {
        EventScript script;
        script.strings = c.strings;
        write("s.ebd", z64test::eventScriptFile(script, c.options));
        EventData data;
        ASSERT_TRUE(loadEventScript("s.ebd", &data)) << c.name;
        EXPECT_EQ(data.strings(), c.expected) << c.name;
    }
}

TEST_F(EventScriptFileTest, PostBlocksAndEmptyItems) {
    // The starting end word survives when there is no block, and an empty block leaves the words
    // of the block before it in place. Only a block with words replaces the post sequence.
    const struct {
        const char* name;
        std::vector<ScriptWords> blocks;
        ScriptWords expected;
    } cases[] = {
        {"no block keeps the end word", {}, eventEnd()},
        {"an empty block reads nothing",
         {eventWords({eventCommand(kScriptWait, {1}), eventEnd()}), {}},
         eventWords({eventCommand(kScriptWait, {1}), eventEnd()})},
        {"a block without an end word is kept whole", {{kScriptWait, 4}}, {kScriptWait, 4}},
    };
    for (const auto& c : cases) {
        EventScript script;
        script.sequences.push_back({});  // all four counts 0: no sequence made
        script.postBlocks = c.blocks;
        write("p.ebd", z64test::eventScriptFile(script));
        EventData data;
        ASSERT_TRUE(loadEventScript("p.ebd", &data)) << c.name;
        EXPECT_EQ(scriptSequenceOf(data, kEventPostSequence).commandWords(), c.expected) << c.name;
        // This asks for the pointer directly, because scriptSequenceOf would show an absent
        // sequence as an empty one.
        EXPECT_EQ(data.sequence(0), nullptr) << c.name;
    }
}

TEST_F(EventScriptFileTest, MalformedFilesAreRefusedWhole) {
    using F = EventScriptField;
    // The unpatched story loads in the first test, so a refusal here comes from the one changed
    // number.
    const EventScript script = scriptStory();
    const struct {
        const char* name;
        // The values go from just too large to extreme. A length of 7 is one more than the letters
        // of "second", while 0x40000001 words of four bytes come to 0x100000004, which wraps to 4
        // in 32 bits and would pass a size check done in that width.
        EventScriptOptions options;
    } cases[] = {
        {"sequence count past the bytes", {{{F::SequenceCount, 0, 3}}, {}}},
        {"huge sequence count", {{{F::SequenceCount, 0, 0x7FFFFFFF}}, {}}},
        {"header count past the bytes", {{{F::HeaderCount, 1, 300}}, {}}},
        {"text length past the bytes", {{{F::Text1Length, 0, 4000}}, {}}},
        {"second text past the bytes", {{{F::Text2Length, 1, 0x7FFFFFFF}}, {}}},
        {"command count past the bytes", {{{F::CommandCount, 1, 64}}, {}}},
        {"huge command count", {{{F::CommandCount, 0, 0x40000001}}, {}}},
        {"post block count past the bytes", {{{F::PostBlockCount, 0, 9}}, {}}},
        {"post word count past the bytes", {{{F::PostWordCount, 1, 90}}, {}}},
        {"string count past the bytes", {{{F::StringCount, 0, 5}}, {}}},
        {"string length past the bytes", {{{F::StringLength, 1, 7}}, {}}},
    };
    for (const auto& c : cases) {
        write("bad.ebd", z64test::eventScriptFile(script, c.options));
        EventData data;
        EXPECT_FALSE(loadEventScript("bad.ebd", &data)) << c.name;
        // Some patches hit late parts, such as the strings, after valid sequences have been
        // decoded. The target must still show nothing of them, so a reader may not store parts as
        // it goes.
        expectUntouched(data, c.name);
    }

    // Cut at every length short of the whole file.
    const std::vector<std::uint8_t> whole = z64test::eventScriptFile(script);
    // The loop starts with nothing kept and stops one byte short, since the whole file is valid. A
    // cut can fall inside a number, between two items or inside a text.
    for (std::size_t keep = 0; keep < whole.size(); ++keep) {
        write("cut.ebd", z64test::eventScriptFile(script, {{}, keep}));
        EventData data;
        EXPECT_FALSE(loadEventScript("cut.ebd", &data)) << keep;
        expectUntouched(data, "cut at " + std::to_string(keep));
    }

    EventData data;
    EXPECT_FALSE(loadEventScript("missing.ebd", &data));
    expectUntouched(data, "missing");
}

// These defaults are what expectUntouched and the fetch cases build on: a post sequence holding
// just the end word, an empty stack and no waiting.
TEST(EventDataTest, ConstructionState) {
    EventData data;
    ASSERT_EQ(data.sequences().size(), 1u);
    EXPECT_EQ(scriptSequenceOf(data, kEventPostSequence).commandWords(), eventEnd());
    EXPECT_FALSE(data.hasSequence());
    EXPECT_FALSE(data.isWaiting());
    // The default is -1, which cannot be mistaken for a variable, as indices start at 0.
    EXPECT_EQ(data.choiceVariable(), -1);
    for (std::int32_t i = 0; i < EventData::kVariableCount; ++i) EXPECT_EQ(data.variable(i), 0);
    for (const EventData::SoundEffectSlot& slot : data.soundEffectRing())
        EXPECT_EQ(slot.playedId, -1);
    EXPECT_EQ(data.nextSoundEffectSlot(), 0);
}

// What one fetch sees: the data prepared, the fetch, and what it gives.
struct ScriptFetchCase {
    const char* name;
    // Runs on a newly constructed EventData, so a case has to add its words and push its sequence
    // itself.
    std::function<void(EventData&)> prepare;
    bool advance;
    bool fetched;
    // Empty when the fetch fails: the output is cleared then, not left as it was.
    ScriptWords out;
    std::int32_t positionAfter;  // of the current sequence (when it exists)
};

TEST(EventDataTest, FetchTable) {
    // Three words, so the positions in the cases read as 0 at the start, 2 after the command with
    // its operand, and 3 after the end word.
    const ScriptWords waitThenEnd = eventWords({eventCommand(kScriptWait, {30}), eventEnd()});
    // The words are captured by value, so the std::function objects in the table hold their own
    // copies.
    const auto withSequence = [waitThenEnd](EventData& d) {
        d.addCommandWords(0, waitThenEnd.data(), -1);
        d.pushSequence(0);
    };
    // Takes two successful fetches, the command and then the end word; the third returns false and
    // ends the loop with the position at 3.
    const auto fetchAll = [withSequence](EventData& d) {
        withSequence(d);
        ScriptWords scratch;
        while (d.fetchCommand(scratch, true)) {
        }
    };
    const ScriptFetchCase cases[] = {
        {"empty stack", [](EventData&) {}, true, false, {}, 0},
        {"waiting",
         [withSequence](EventData& d) {
             withSequence(d);
             // Waiting blocks the fetch before it touches the sequence: the position stays 0
             // though a command is ready.
             d.setWaiting(1);
         },
         true,
         false,
         {},
         0},
        {"at the end, advance", fetchAll, true, false, {}, 3},
        {"at the end, no advance", fetchAll, false, false, {}, 3},
        {"a command before the end word", withSequence, true, true, {kScriptWait, 30}, 2},
        {"no advance keeps the position", withSequence, false, true, {kScriptWait, 30}, 0},
        {"then the end word alone",
         [withSequence](EventData& d) {
             withSequence(d);
             ScriptWords scratch;
             d.fetchCommand(scratch, true);
         },
         true, true, eventEnd(), 3},
        {"pushed again after its end word",
         [fetchAll](EventData& d) {
             fetchAll(d);
             // Popping and pushing changes the stack alone. The position belongs to the sequence
             // and stays at 3, so a finished sequence does not restart when it is pushed again.
             d.popSequence();
             d.pushSequence(0);
         },
         true,
         false,
         {},
         3},
        {"the top of the stack is current",
         [withSequence](EventData& d) {
             // Sequence 0 is pushed first and also has a command ready, so getting the words of
             // sequence 5 proves that the last pushed id is read.
             withSequence(d);
             const ScriptWords call = eventWords({eventCommand(kScriptMove, {1, 2}), eventEnd()});
             d.addCommandWords(5, call.data(), -1);
             d.pushSequence(5);
         },
         true,
         true,
         {kScriptMove, 1, 2},
         3},
        {"an absent sequence gives the end word", [](EventData& d) { d.pushSequence(42); }, true,
         true, eventEnd(), 0},
        {"a leading operand is fetched with its run",
         [](EventData& d) {
             // A run ends before the next opcode, whatever it began with: 7 and 8 come out
             // together and the position stops at 2, on the opcode.
             const ScriptWords words{7, 8, kScriptWait, kEventEndWord};
             d.addCommandWords(0, words.data(), 4);
             d.pushSequence(0);
         },
         true,
         true,
         {7, 8},
         2},
        {"a list without an end word runs to its last word",
         [](EventData& d) {
             // The count is given as 3 because -1 copies up to an end word, and this list has
             // none.
             const ScriptWords words{kScriptWait, 1, 2};
             d.addCommandWords(0, words.data(), 3);
             d.pushSequence(0);
         },
         true,
         true,
         {kScriptWait, 1, 2},
         3},
        {"opcode range edges",
         [](EventData& d) {
             // 0x70000001 opens the command. 0x70000000 and 0x7F000002 lie one outside the range
             // at either end and are taken as operands; 0x7F000001 is still an opcode, so the run
             // stops before it at position 3.
             const ScriptWords words{0x70000001, 0x70000000, 0x7F000002, 0x7F000001, -1};
             d.addCommandWords(0, words.data(), 5);
             d.pushSequence(0);
         },
         true,
         true,
         {0x70000001, 0x70000000, 0x7F000002},
         3},
    };
    for (const ScriptFetchCase& c : cases) {
        EventData data;
        c.prepare(data);
        // Filled beforehand so that leftovers show: a fetch must replace the contents, and a
        // failed one must empty them.
        ScriptWords out = {99, 99};
        EXPECT_EQ(data.fetchCommand(out, c.advance), c.fetched) << c.name;
        EXPECT_EQ(out, c.out) << c.name;
        // The case with sequence 42 has an id on the stack but no sequence behind it, so both are
        // checked before the position is read.
        if (data.hasSequence() && data.sequence(data.sequenceStack().back()) != nullptr) {
            EXPECT_EQ(data.sequence(data.sequenceStack().back())->readPosition(), c.positionAfter)
                << c.name;
        }
    }
}

TEST(EventDataTest, StackPushPopAndWaitingFlag) {
    EventData data;
    // Popping an empty stack is allowed and does nothing.
    data.popSequence();
    EXPECT_FALSE(data.hasSequence());
    // Neither sequence exists yet: the stack holds bare ids, and the words added to sequence 0
    // below are found when the fetch looks it up.
    data.pushSequence(0);
    data.pushSequence(1);
    EXPECT_EQ(data.sequenceStack(), (std::deque<std::int32_t>{0, 1}));
    data.popSequence();
    EXPECT_EQ(data.sequenceStack(), (std::deque<std::int32_t>{0}));

    const ScriptWords words = eventWords({eventCommand(kScriptWait, {2}), eventEnd()});
    data.addCommandWords(0, words.data(), -1);
    data.setWaiting(1);
    ScriptWords out;
    // The refused fetch must not move the position, or the command could not come out whole once
    // waiting is cleared.
    EXPECT_FALSE(data.fetchCommand(out, true));
    data.setWaiting(0);
    EXPECT_TRUE(data.fetchCommand(out, true));
    EXPECT_EQ(out, (ScriptWords{kScriptWait, 2}));
}

TEST(EventDataTest, LabelTable) {
    // Labels are found by testing each word, without skipping the id behind a label word. In the
    // third case word 0 defines the label word itself as an id, and word 1 then defines 9. A label
    // word in the last place has no id after it and is passed over.
    const struct {
        const char* name;
        ScriptWords words;
        std::map<std::int32_t, std::int32_t> labels;
        std::int32_t jumpTo;
        bool jumped;
        std::int32_t positionAfter;  // after one fetch and the jump
    } cases[] = {
        {"the later of equal ids wins",
         eventWords({eventLabel(5), eventCommand(kScriptWait, {1}), eventLabel(5), eventEnd()}),
         {{5, 4}},
         5,
         true,
         4},
        {"an earlier label",
         eventWords({eventLabel(3), eventCommand(kScriptWait, {1}), eventEnd()}),
         {{3, 0}},
         3,
         true,
         0},
        {"every word is scanned, the ids too",
         {kEventLabelWord, kEventLabelWord, 9, kEventEndWord},
         {{kEventLabelWord, 0}, {9, 1}},
         9,
         true,
         1},
        {"a label after operands",
         eventWords({eventCommand(kScriptMove, {601, 5}), eventLabel(4), eventEnd()}),
         {{4, 3}},
         4,
         true,
         3},
        {"a label word in the last place defines nothing",
         {kScriptWait, 1, 2, kEventEndWord, kEventLabelWord},
         {},
         kEventEndWord,
         false,
         3},
        {"an undefined label keeps the position",
         eventWords({eventLabel(1), eventCommand(kScriptWait, {1}), eventEnd()}),
         {{1, 0}},
         2,
         false,
         2},
    };
    for (const auto& c : cases) {
        EventData data;
        // The full size is passed because -1 would stop at the first end word and drop the label
        // word that one case places behind it.
        data.addCommandWords(0, c.words.data(), static_cast<std::int32_t>(c.words.size()));
        data.pushSequence(0);
        EXPECT_EQ(scriptSequenceOf(data, 0).labels(), c.labels) << c.name;
        ScriptWords out;
        // Moves the position off the start first, so a jump back to word 0 can be told from a jump
        // that did nothing.
        data.fetchCommand(out, true);
        EXPECT_EQ(data.jumpToLabel(c.jumpTo), c.jumped) << c.name;
        EXPECT_EQ(scriptSequenceOf(data, 0).readPosition(), c.positionAfter) << c.name;
    }

    // Labels follow the words: a cleared append forgets them and resets the position.
    EventSequenceData sequence;
    const ScriptWords first = eventWords({eventLabel(1), eventEnd()});
    const ScriptWords second =
        eventWords({eventCommand(kScriptWait, {1}), eventLabel(2), eventEnd()});
    sequence.appendCommands(first.data(), -1, false);
    EXPECT_TRUE(sequence.jumpToLabel(1));
    sequence.appendCommands(second.data(), -1, false);
    // Appending keeps the earlier words and indexes labels over the joined list: the first list
    // fills words 0 to 2, so the label at word 2 of the second lands at 3 + 2 = 5.
    EXPECT_EQ(sequence.labels(), (std::map<std::int32_t, std::int32_t>{{1, 0}, {2, 5}}));
    EXPECT_TRUE(sequence.jumpToLabel(2));
    sequence.appendCommands(second.data(), -1, true);
    // The jump to label 2 had left the position at 5, which would point past its command in the
    // new list.
    EXPECT_EQ(sequence.readPosition(), 0);
    EXPECT_FALSE(sequence.jumpToLabel(1));
    EXPECT_EQ(sequence.labels(), (std::map<std::int32_t, std::int32_t>{{2, 2}}));

    EventData empty;
    // A jump fails quietly both with nothing on the stack and, below, with an id on it that has no
    // sequence.
    EXPECT_FALSE(empty.jumpToLabel(1));
    empty.pushSequence(7);
    EXPECT_FALSE(empty.jumpToLabel(1));
}

TEST(EventDataTest, VariablesAndChoiceVariable) {
    const struct {
        std::int32_t index;
        bool stored;
    } cases[] = {{0, true}, {19, true}, {20, false}, {-1, false}, {1000, false}};
    for (const auto& c : cases) {
        EventData data;
        data.setVariable(c.index, 77);
        EXPECT_EQ(data.variable(c.index), c.stored ? 77 : 0) << c.index;
        // Counts how many variables took the value, so that a store with a bad index is also
        // caught if it lands in some other variable.
        std::int32_t set = 0;
        for (std::int32_t i = 0; i < EventData::kVariableCount; ++i)
            set += data.variable(i) == 77 ? 1 : 0;
        EXPECT_EQ(set, c.stored ? 1 : 0) << c.index;
    }
    EventData data;
    data.setChoiceVariable(4);
    EXPECT_EQ(data.choiceVariable(), 4);
}

TEST(EventDataTest, BuildingSequencesInCode) {
    EventData data;
    const ScriptWords words =
        eventWords({eventCommand(kScriptWait, {1}), eventEnd(), eventCommand(kScriptMove)});
    // A count of -1 copies up to and including the first end word.
    data.addCommandWords(3, words.data(), -1);
    EXPECT_EQ(scriptSequenceOf(data, 3).commandWords(),
              eventWords({eventCommand(kScriptWait, {1}), eventEnd()}));
    // A count of 0 and negative counts other than -1 add nothing, so the size stays at the three
    // words copied above.
    data.addCommandWords(3, words.data(), 0);
    data.addCommandWords(3, words.data(), -2);
    EXPECT_EQ(scriptSequenceOf(data, 3).commandWords().size(), 3u);
    // Header words also append across calls, and adding them makes the sequence even though it has
    // no commands.
    data.addHeaderWords(4, words.data(), 2);
    data.addHeaderWords(4, words.data(), 1);
    EXPECT_EQ(scriptSequenceOf(data, 4).headerWords(), (ScriptWords{kScriptWait, 1, kScriptWait}));
    EXPECT_TRUE(scriptSequenceOf(data, 4).commandWords().empty());

    // Pre and post sequences are replaced, made when absent, and start from their first word.
    const ScriptWords post = eventWords({eventCommand(0x75000002, {1}), eventEnd(), eventEnd()});
    data.setPostEventSequence(post);
    data.pushSequence(kEventPostSequence);
    ScriptWords out;
    // Moves the position to 2, so that the replacement below can be seen to reset it to 0.
    data.fetchCommand(out, true);
    EXPECT_EQ(scriptSequenceOf(data, kEventPostSequence).readPosition(), 2);
    data.setPostEventSequence(words);
    EXPECT_EQ(scriptSequenceOf(data, kEventPostSequence).readPosition(), 0);
    EXPECT_EQ(scriptSequenceOf(data, kEventPostSequence).commandWords(),
              eventWords({eventCommand(kScriptWait, {1}), eventEnd()}));
    // Unlike the post sequence, the pre sequence does not exist until it is set.
    EXPECT_EQ(data.sequence(kEventPreSequence), nullptr);
    data.setPreEventSequence(post);
    EXPECT_EQ(scriptSequenceOf(data, kEventPreSequence).commandWords(),
              eventWords({eventCommand(0x75000002, {1}), eventEnd()}));

    data.setSequenceText1(2, "a");
    data.setSequenceText2(2, "b");
    EXPECT_EQ(data.sequenceText1(2) + data.sequenceText2(2), "ab");
    EXPECT_EQ(data.sequenceText2(5), "");

    const ScriptWords table{10, 20, 30};
    data.setHeaderTable(1, table.data(), 3);
    EXPECT_EQ(data.headerWord(1, 0), 10);
    EXPECT_EQ(data.headerWord(1, 2), 30);
    EXPECT_EQ(data.headerWord(1, 3), 0);
    EXPECT_EQ(data.headerWord(2, 0), 0);
    // A table replaces the former one whole: with just the word 20 stored, index 1 reads 0 again
    // and not the old 20.
    data.setHeaderTable(1, table.data() + 1, 1);
    EXPECT_EQ(data.headerWord(1, 0), 20);
    EXPECT_EQ(data.headerWord(1, 1), 0);

    data.sequence(4)->clear();
    EXPECT_TRUE(scriptSequenceOf(data, 4).headerWords().empty());
}

TEST(EventDataTest, AppendCommandWordsStopsBeforeTheEndWord) {
    // In contrast to addCommandWords with -1, the end word is a stop mark here and is not copied.
    // The result counts the words added, not the final size: appending one word to {1} gives 1.
    // Clearing takes place even if nothing follows it.
    const struct {
        const char* name;
        ScriptWords words;
        ScriptWords before;
        bool clearFirst;
        ScriptWords after;
        std::int32_t appended;
    } cases[] = {
        {"a command",
         eventWords({eventCommand(kScriptMove, {601, 2}), eventEnd(), {5}}),
         {},
         true,
         {kScriptMove, 601, 2},
         3},
        {"appended after what was there",
         eventWords({eventCommand(kScriptWait), eventEnd()}),
         {1},
         false,
         {1, kScriptWait},
         1},
        {"cleared first",
         eventWords({eventCommand(kScriptWait), eventEnd()}),
         {1},
         true,
         {kScriptWait},
         1},
        {"the end word alone", eventEnd(), {1, 2}, true, {}, 0},
    };
    for (const auto& c : cases) {
        ScriptWords vector = c.before;
        // No length is passed, so the source must contain an end word to stop the copy.
        EXPECT_EQ(appendCommandWords(vector, c.words.data(), c.clearFirst), c.appended) << c.name;
        EXPECT_EQ(vector, c.after) << c.name;
    }
}

}  // namespace
