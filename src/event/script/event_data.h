// An event script in memory: numbered command sequences with their labels, the sequence stack,
// the event variables, texts and strings; the fetch of one command at a time; the ".ebd" reader;
// and the building of command lists in code.
//
// Command words are int32; a word in 0x70000001..0x7F000001 is an opcode, the words after it up
// to the next opcode are its operands, and every list ends with the end word 0x7F000000 (itself a
// command). Game thread only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

constexpr std::int32_t kEventEndWord = 0x7F000000;
constexpr std::int32_t kEventLabelWord = 0x75000003;
constexpr std::int32_t kEventPreSequence = 998;
constexpr std::int32_t kEventPostSequence = 999;

// True for an opcode word (the end word included).
constexpr bool isEventCommandWord(std::int32_t word) {
    return static_cast<std::uint32_t>(word) - 0x70000001u <= 0x0F000000u;
}

// One command sequence: its words, the header words stored ahead of them in the file, its labels
// (label id -> index of the defining 0x75000003 word, the later of equal ids winning) and the read
// position, which only moves forward by fetching or to a label by a jump.
class EventSequenceData {
public:
    // Appends count words (none for a count of 0 or less); with clearFirst the header words are
    // emptied first.
    void appendHeaderWords(const std::int32_t* words, std::int32_t count, bool clearFirst);
    // Appends count words, or with a count of -1 the words up to and including the first end word
    // (which they must hold); other negative counts append nothing. clearFirst empties the command
    // words and resets the read position first. The labels are rebuilt from the whole list.
    void appendCommands(const std::int32_t* words, std::int32_t count, bool clearFirst);
    // Moves the read position to the label's defining word; false (position kept) without it.
    bool jumpToLabel(std::int32_t label);
    // Empties words, header words and labels; read position 0.
    void clear();
    // Writes words over the command words from index at (the part past the end is dropped);
    // the read position stays and the labels are rebuilt.
    void overwriteCommands(std::size_t at, std::span<const std::int32_t> words);

    std::int32_t readPosition() const { return m_readPosition; }
    const std::vector<std::int32_t>& commandWords() const { return m_commands; }
    const std::vector<std::int32_t>& headerWords() const { return m_headerWords; }
    const std::map<std::int32_t, std::int32_t>& labels() const { return m_labels; }

private:
    friend class EventData;
    void rebuildLabels();

    std::int32_t m_readPosition = 0;
    std::vector<std::int32_t> m_commands;
    std::vector<std::int32_t> m_headerWords;
    std::map<std::int32_t, std::int32_t> m_labels;
};

// The script of one event. At construction sequence 999 holds only the end word, the stack is
// empty, the variables are 0, the choice variable is -1 and nothing waits.
class EventData {
public:
    static constexpr std::int32_t kVariableCount = 20;
    static constexpr std::size_t kSoundEffectSlots = 10;

    // One slot of the ring the sound commands keep their played effects in (-1: empty).
    struct SoundEffectSlot {
        std::int32_t playedId = -1;
        std::int32_t requestedId = 0;
    };

    using SequenceMap = std::map<std::int32_t, std::unique_ptr<EventSequenceData>>;

    EventData();
    virtual ~EventData();
    EventData(const EventData&) = delete;
    EventData& operator=(const EventData&) = delete;

    // The next command of the current sequence into out (emptied first): false with out empty when
    // the stack is empty, the event waits, or the read position is at the end. With advance the
    // read position moves past the command. A current id the event does not hold acts as a
    // sequence holding only the end word.
    bool fetchCommand(std::vector<std::int32_t>& out, bool advance);

    void pushSequence(std::int32_t id) { m_stack.push_back(id); }
    // No effect on an empty stack.
    void popSequence();
    bool hasSequence() const { return !m_stack.empty(); }
    const std::deque<std::int32_t>& sequenceStack() const { return m_stack; }

    // On the current sequence; false when the stack is empty, the sequence is absent or the label
    // is not defined (the read position then stays).
    bool jumpToLabel(std::int32_t label);

    // Indices outside 0..19 read 0 and are not written.
    std::int32_t variable(std::int32_t index) const;
    void setVariable(std::int32_t index, std::int32_t value);

    bool isWaiting() const { return m_waiting != 0; }
    void setWaiting(std::int32_t flag) { m_waiting = flag; }
    std::int32_t choiceVariable() const { return m_choiceVariable; }
    void setChoiceVariable(std::int32_t index) { m_choiceVariable = index; }

    // Append to sequence id, creating it when absent; for the counts see EventSequenceData.
    void addHeaderWords(std::int32_t id, const std::int32_t* words, std::int32_t count);
    void addCommandWords(std::int32_t id, const std::int32_t* words, std::int32_t count);
    // Empty sequence 998 (999) when it exists, then append the words up to and including the
    // first end word (all of them when none is an end word); the sequence is created when absent.
    void setPreEventSequence(std::span<const std::int32_t> words);
    void setPostEventSequence(std::span<const std::int32_t> words);

    // Absent ids read as empty strings.
    void setSequenceText1(std::int32_t id, const std::string& text) { m_texts1[id] = text; }
    void setSequenceText2(std::int32_t id, const std::string& text) { m_texts2[id] = text; }
    std::string sequenceText1(std::int32_t id) const;
    std::string sequenceText2(std::int32_t id) const;

    void setString(std::int32_t index, const std::string& text) { m_strings[index] = text; }
    const std::map<std::int32_t, std::string>& strings() const { return m_strings; }

    // Replaces table id with position i -> word i (nothing for a count of 0 or less).
    void setHeaderTable(std::int32_t id, const std::int32_t* words, std::int32_t count);
    // 0 when the table or the position is absent.
    std::int32_t headerWord(std::int32_t id, std::int32_t position) const;

    const SequenceMap& sequences() const { return m_sequences; }
    // The sequence of an id, or null.
    EventSequenceData* sequence(std::int32_t id);
    const EventSequenceData* sequence(std::int32_t id) const;

    std::array<SoundEffectSlot, kSoundEffectSlots>& soundEffectRing() { return m_soundEffects; }
    std::int32_t nextSoundEffectSlot() const { return m_nextSoundEffect; }
    void setNextSoundEffectSlot(std::int32_t slot) { m_nextSoundEffect = slot; }

private:
    EventSequenceData& sequenceOrNew(std::int32_t id);
    void replaceSequence(std::int32_t id, std::span<const std::int32_t> words);

    SequenceMap m_sequences;
    std::deque<std::int32_t> m_stack;
    std::array<std::int32_t, kVariableCount> m_variables{};
    std::array<SoundEffectSlot, kSoundEffectSlots> m_soundEffects{};
    std::int32_t m_nextSoundEffect = 0;
    std::int32_t m_waiting = 0;
    std::int32_t m_choiceVariable = -1;
    std::map<std::int32_t, std::string> m_texts1;
    std::map<std::int32_t, std::string> m_texts2;
    std::map<std::int32_t, std::string> m_strings;
    std::map<std::int32_t, std::map<std::int32_t, std::int32_t>> m_headerTables;
};

// Appends the words up to, and without, the first end word (which they must hold) to vector,
// emptied first when clearFirst; answers the number appended.
std::int32_t appendCommandWords(std::vector<std::int32_t>& vector, const std::int32_t* words,
                                bool clearFirst);

// Reads an ".ebd" script held in memory into out: per sequence i its header words, two texts and
// command words (kept up to and including the first end word), then the post-event blocks (the
// last standing) and, for a count above 1, the strings. False, with out unchanged, when a count
// or length cannot be read or runs past the bytes.
bool readEventScript(const std::uint8_t* bytes, std::size_t size, EventData* out);
// The same for the file "ROOT:Event/" + name; false also when the file cannot be read.
bool loadEventScript(const char* name, EventData* out);
