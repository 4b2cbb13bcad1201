// An event script in memory, its fetch and its ".ebd" reader.
#include "event/script/event_data.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "system/files/buffered_stream.h"
#include "system/files/file_faults.h"

// ---- EventSequenceData ----

void EventSequenceData::appendHeaderWords(const std::int32_t* words, std::int32_t count,
                                          bool clearFirst) {
    // Applied even when count is 0 or less, so such a call with clearFirst just empties the list.
    if (clearFirst) m_headerWords.clear();
    if (count > 0) m_headerWords.insert(m_headerWords.end(), words, words + count);
}

void EventSequenceData::appendCommands(const std::int32_t* words, std::int32_t count,
                                       bool clearFirst) {
    // The position has to go back with the words, or it would point into or past the list that
    // replaces them.
    if (clearFirst) {
        m_commands.clear();
        m_readPosition = 0;
    }
    // The word is stored before it is tested, so the end word is kept: {0x73000005, 7, 0x7F000000,
    // 9} adds three words and leaves out the 9. Nothing else stops the loop.
    if (count == -1) {
        for (std::size_t i = 0;; ++i) {
            m_commands.push_back(words[i]);
            if (words[i] == kEventEndWord) break;
        }
    } else if (count > 0) {
        m_commands.insert(m_commands.end(), words, words + count);
    }
    // The whole list is scanned, not just the new words: a label word that was last before the
    // call gets its id from the first word appended now.
    rebuildLabels();
}

bool EventSequenceData::jumpToLabel(std::int32_t label) {
    const auto found = m_labels.find(label);
    if (found == m_labels.end()) return false;
    // This is the index of the label word itself, so the next fetch returns the label command and
    // the one after it returns the command that follows.
    m_readPosition = found->second;
    return true;
}

// The object itself stays, so pointers handed out by EventData::sequence remain usable after a
// replacement.
void EventSequenceData::clear() {
    m_readPosition = 0;
    m_commands.clear();
    m_headerWords.clear();
    m_labels.clear();
}

// The end is tested for each word: three words written at index 2 of a four-word list change two
// and drop the third, and an index past the end changes nothing.
void EventSequenceData::overwriteCommands(std::size_t at, std::span<const std::int32_t> words) {
    for (std::size_t i = 0; i < words.size() && at + i < m_commands.size(); ++i)
        m_commands[at + i] = words[i];
    // Either a label word or its id may have been overwritten.
    rebuildLabels();
}

void EventSequenceData::rebuildLabels() {
    // Built from nothing, so labels whose words are gone disappear. In {0x75000003, 5, 0x73000005,
    // 1, 0x75000003, 5} label 5 is first set to 0 and then to 4. The loop bound adds to i because
    // size() - 1 would wrap on an empty list.
    m_labels.clear();
    // A label word in the last place has no id after it.
    for (std::size_t i = 0; i + 1 < m_commands.size(); ++i)
        if (m_commands[i] == kEventLabelWord)
            m_labels[m_commands[i + 1]] = static_cast<std::int32_t>(i);
}

// ---- EventData ----

EventData::EventData() {
    const std::int32_t end = kEventEndWord;
    // A script without a post-event block keeps this list, since readEventScript replaces sequence
    // 999 only when it found one.
    sequenceOrNew(kEventPostSequence).appendCommands(&end, 1, false);
}

EventData::~EventData() = default;

// With {0x73000005, 12, 0x7F000000} the first advancing fetch gives the first two words and moves
// to 2, the second gives the end word and moves to 3, and the third answers false. Reaching the
// end does not pop the sequence; that is left to the caller through popSequence.
bool EventData::fetchCommand(std::vector<std::int32_t>& out, bool advance) {
    out.clear();
    if (m_stack.empty()) return false;
    EventSequenceData* current = sequence(m_stack.back());
    if (m_waiting != 0) return false;
    // There is no read position to move here, so each call gives the end word again until the
    // stack changes.
    if (current == nullptr) {
        out.push_back(kEventEndWord);
        return true;
    }
    const std::vector<std::int32_t>& words = current->commandWords();
    const auto n = static_cast<std::int64_t>(words.size());
    std::int64_t p = current->readPosition();
    if (p < 0 || p >= n) return false;
    // The first word is taken whatever it is; only the words after it are tested, and the next
    // opcode stops the loop without being consumed.
    out.push_back(words[static_cast<std::size_t>(p)]);
    for (++p; p < n && !isEventCommandWord(words[static_cast<std::size_t>(p)]); ++p)
        out.push_back(words[static_cast<std::size_t>(p)]);
    // Without advance the next call returns the same command again.
    if (advance) current->m_readPosition = static_cast<std::int32_t>(p);
    return true;
}

void EventData::popSequence() {
    // The read position stays with the sequence, so popping an id and pushing it again does not
    // rewind it.
    if (!m_stack.empty()) m_stack.pop_back();
}

// Unlike a fetch, a jump is not held back while the event waits.
bool EventData::jumpToLabel(std::int32_t label) {
    if (m_stack.empty()) return false;
    EventSequenceData* current = sequence(m_stack.back());
    return current != nullptr && current->jumpToLabel(label);
}

std::int32_t EventData::variable(std::int32_t index) const {
    // The 0 for an outside index cannot be told from a variable that holds 0.
    if (index < 0 || index >= kVariableCount) return 0;
    return m_variables[static_cast<std::size_t>(index)];
}

void EventData::setVariable(std::int32_t index, std::int32_t value) {
    if (index < 0 || index >= kVariableCount) return;
    m_variables[static_cast<std::size_t>(index)] = value;
}

void EventData::addHeaderWords(std::int32_t id, const std::int32_t* words, std::int32_t count) {
    sequenceOrNew(id).appendHeaderWords(words, count, false);
}

void EventData::addCommandWords(std::int32_t id, const std::int32_t* words, std::int32_t count) {
    // The read position is kept, so a sequence already read to its end goes on with the words
    // added here.
    sequenceOrNew(id).appendCommands(words, count, false);
}

void EventData::setPreEventSequence(std::span<const std::int32_t> words) {
    replaceSequence(kEventPreSequence, words);
}

void EventData::setPostEventSequence(std::span<const std::int32_t> words) {
    replaceSequence(kEventPostSequence, words);
}

void EventData::replaceSequence(std::int32_t id, std::span<const std::int32_t> words) {
    EventSequenceData& target = sequenceOrNew(id);
    // Removes the old words first; otherwise the end word that sequence 999 starts with would stay
    // ahead of the new ones. For the same reason the words must not be a view of this sequence's
    // own list.
    target.clear();
    const auto end = std::find(words.begin(), words.end(), kEventEndWord);
    // The + 1 keeps the end word: found at index 2, it gives three words. Passing this count, not
    // -1, also bounds a list that holds no end word.
    const std::size_t kept = end == words.end() ? words.size() : (end - words.begin()) + 1;
    target.appendCommands(words.data(), static_cast<std::int32_t>(kept), false);
}

std::string EventData::sequenceText1(std::int32_t id) const {
    const auto found = m_texts1.find(id);
    return found == m_texts1.end() ? std::string() : found->second;
}

std::string EventData::sequenceText2(std::int32_t id) const {
    const auto found = m_texts2.find(id);
    return found == m_texts2.end() ? std::string() : found->second;
}

void EventData::setHeaderTable(std::int32_t id, const std::int32_t* words, std::int32_t count) {
    // Kept apart from the header words stored in a sequence; filling one does not change the
    // other.
    std::map<std::int32_t, std::int32_t>& table = m_headerTables[id];
    table.clear();
    for (std::int32_t i = 0; i < count; ++i) table[i] = words[i];
}

std::int32_t EventData::headerWord(std::int32_t id, std::int32_t position) const {
    const auto table = m_headerTables.find(id);
    if (table == m_headerTables.end()) return 0;
    const auto word = table->second.find(position);
    return word == table->second.end() ? 0 : word->second;
}

EventSequenceData* EventData::sequence(std::int32_t id) {
    const auto found = m_sequences.find(id);
    return found == m_sequences.end() ? nullptr : found->second.get();
}

const EventSequenceData* EventData::sequence(std::int32_t id) const {
    const auto found = m_sequences.find(id);
    return found == m_sequences.end() ? nullptr : found->second.get();
}

EventSequenceData& EventData::sequenceOrNew(std::int32_t id) {
    // Indexing creates an empty slot for a new id and the next line fills it at once, so a null
    // from sequence() means that the id is absent.
    std::unique_ptr<EventSequenceData>& slot = m_sequences[id];
    if (!slot) slot = std::make_unique<EventSequenceData>();
    return *slot;
}

// ---- building in code ----

std::int32_t appendCommandWords(std::vector<std::int32_t>& vector, const std::int32_t* words,
                                bool clearFirst) {
    if (clearFirst) vector.clear();
    std::int32_t count = 0;
    // The end word is not copied, so a list can be joined from several calls, and the caller adds
    // the end word last. The count covers this call alone, not the whole vector.
    for (; words[count] != kEventEndWord; ++count) vector.push_back(words[count]);
    return count;
}

// ---- the ".ebd" reader ----

namespace {

constexpr const char* kEventScriptFolder = "ROOT:Event/";
constexpr int kEventScriptFilePriority = 2;

// Little-endian reads that fail instead of passing the end.
class EventScriptBytes {
public:
    EventScriptBytes(const std::uint8_t* bytes, std::size_t size) : m_bytes(bytes), m_size(size) {}

    // Cannot wrap, because each read checks the bytes left before it moves the position.
    std::size_t remaining() const { return m_size - m_pos; }

    bool word(std::int32_t& out) {
        if (remaining() < 4) return false;
        const std::uint8_t* p = m_bytes + m_pos;
        // Put together byte by byte, so neither the alignment of the data nor the byte order of
        // the machine matters: 03 00 00 75 reads as 0x75000003. The shifts are unsigned to keep
        // the top byte out of a sign bit.
        out = static_cast<std::int32_t>(std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 |
                                        std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24);
        m_pos += 4;
        return true;
    }

    // A count, then that many words (none for a count of 0 or less).
    bool words(std::vector<std::int32_t>& out) {
        std::int32_t count = 0;
        if (!word(count)) return false;
        if (count <= 0) return true;
        // Tested before the resize, so a broken count cannot cause a huge allocation. Dividing the
        // bytes left avoids multiplying the count.
        if (static_cast<std::uint64_t>(count) > remaining() / 4) return false;
        out.resize(static_cast<std::size_t>(count));
        // The answers can be ignored, since the test above already covers all of these words.
        for (std::int32_t& w : out) word(w);
        return true;
    }

    // A length, then that many bytes; the text runs to its first zero byte. A length of 0 or less
    // reads nothing.
    bool text(std::string& out) {
        std::int32_t length = 0;
        if (!word(length)) return false;
        if (length <= 0) return true;
        if (static_cast<std::uint64_t>(length) > remaining()) return false;
        const char* start = reinterpret_cast<const char*>(m_bytes + m_pos);
        out.assign(start, strnlen(start, static_cast<std::size_t>(length)));
        // Moves by the stored length, not by the text's: a length of 8 holding "abc" and a zero
        // byte gives three characters and skips all eight bytes.
        m_pos += static_cast<std::size_t>(length);
        return true;
    }

    // A count of items of at least minBytes each; false when the bytes cannot back it.
    bool count(std::int32_t& out, std::size_t minBytes) {
        if (!word(out)) return false;
        // With 40 bytes left and 16 per item, 2 passes and 3 fails. Zero and negative counts pass,
        // so callers must treat them as no items.
        return out <= 0 || static_cast<std::uint64_t>(out) <= remaining() / minBytes;
    }

private:
    const std::uint8_t* m_bytes;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

// The place of an entry in the list becomes its sequence id.
struct EventScriptEntry {
    std::vector<std::int32_t> header;
    std::string text1;
    std::string text2;
    std::vector<std::int32_t> commands;
};

// Holds the whole script until parsing has succeeded, so a failure halfway has not touched the
// caller's EventData.
struct EventScriptParse {
    std::vector<EventScriptEntry> entries;
    std::vector<std::int32_t> postBlock;
    bool hasPostBlock = false;
    std::vector<std::string> strings;
};

bool parseEventScript(EventScriptBytes& in, EventScriptParse& script) {
    std::int32_t entryCount = 0;
    // Each entry holds at least its four counts.
    if (!in.count(entryCount, 16)) return false;
    // The guard matters for a negative count, which would turn into a huge size in the cast.
    if (entryCount > 0) script.entries.resize(static_cast<std::size_t>(entryCount));
    for (EventScriptEntry& entry : script.entries) {
        // The tests run from left to right, and that is the order of the fields in the file;
        // swapping them would misread every field after.
        if (!in.words(entry.header) || !in.text(entry.text1) || !in.text(entry.text2) ||
            !in.words(entry.commands))
            return false;
    }
    std::int32_t blockCount = 0;
    if (!in.count(blockCount, 4)) return false;
    for (std::int32_t b = 0; b < blockCount; ++b) {
        std::vector<std::int32_t> block;
        if (!in.words(block)) return false;
        // An empty block reads nothing, so the last non-empty one stands.
        if (block.empty()) continue;
        script.postBlock = std::move(block);
        script.hasPostBlock = true;
    }
    std::int32_t stringCount = 0;
    // The strings are the last thing read, so leaving a single one unread does not shift anything
    // else.
    if (!in.count(stringCount, 4)) return false;
    // A count of 1 reads nothing.
    if (stringCount > 1) {
        script.strings.resize(static_cast<std::size_t>(stringCount));
        for (std::string& text : script.strings)
            if (!in.text(text)) return false;
    }
    return true;
}

}  // namespace

bool readEventScript(const std::uint8_t* bytes, std::size_t size, EventData* out) {
    // A null pointer with size 0 gets past this test and then fails at the entry count.
    if (out == nullptr || (bytes == nullptr && size != 0)) return false;
    EventScriptBytes in(bytes, size);
    EventScriptParse script;
    // Has to succeed before the first write to out below.
    if (!parseEventScript(in, script)) return false;
    // Empty parts are skipped, so an entry without header or command words creates no sequence,
    // and fetchCommand then treats its id as an end word. Header and command words are appended:
    // reading a second script into the same EventData extends its sequences, while texts, strings
    // and the post-event block are replaced.
    for (std::size_t i = 0; i < script.entries.size(); ++i) {
        const EventScriptEntry& entry = script.entries[i];
        const auto id = static_cast<std::int32_t>(i);
        if (!entry.header.empty())
            out->addHeaderWords(id, entry.header.data(),
                                static_cast<std::int32_t>(entry.header.size()));
        if (!entry.text1.empty()) out->setSequenceText1(id, entry.text1);
        if (!entry.text2.empty()) out->setSequenceText2(id, entry.text2);
        if (!entry.commands.empty()) {
            // Up to and including the first end word; the words after it are dropped.
            const auto end = std::find(entry.commands.begin(), entry.commands.end(), kEventEndWord);
            const auto kept = end == entry.commands.end() ? entry.commands.size()
                                                          : (end - entry.commands.begin()) + 1;
            out->addCommandWords(id, entry.commands.data(), static_cast<std::int32_t>(kept));
        }
    }
    if (script.hasPostBlock) out->setPostEventSequence(script.postBlock);
    for (std::size_t n = 0; n < script.strings.size(); ++n)
        out->setString(static_cast<std::int32_t>(n), script.strings[n]);
    return true;
}

bool loadEventScript(const char* name, EventData* out) {
    if (name == nullptr || out == nullptr) return false;
    const std::string path = std::string(kEventScriptFolder) + name;
    vantor::VNBufferedFileInputStreamMemory stream;
    if (!stream.open(path.c_str(), 0, kEventScriptFilePriority, 0)) {
        vantor::reportUnreadableFile("event script", path.c_str());
        return false;
    }
    // Parsed while the stream is still open. What is kept gets copied into out, so nothing there
    // refers to these bytes after the close.
    const bool read = readEventScript(stream.getData(), stream.getSize(), out);
    stream.close();
    if (!read) vantor::reportUnreadableFile("event script", path.c_str());
    return read;
}
