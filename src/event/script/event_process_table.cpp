// The event process table: its life, its read and its lookup.
#include "event/script/event_process_table.h"

#include <algorithm>
#include <utility>

#include "app/memory/lazy_object.h"
#include "event/script/event_word_reader.h"
#include "system/files/buffered_stream.h"

namespace {

// Turns the bytes of one file into a map from event index to command lists, and answers lookups by
// copying a list into the caller's buffer. One lazily made object, shared by the whole process,
// holds the map. A load empties it first, fills it entry by entry and marks it loaded only at the
// end. A lookup never makes the table, and a pointer from find is good only until the next load or
// the release.
vantor::LazyObject<EventProcessTable> g_eventProcessTable;
constexpr int kEventProcessFilePriority = 2;

// Reads one event entry into lists; false when a count runs past the bytes.
bool readProcessEntry(EventWordReader& in, EventProcessTable::Lists& lists) {
    std::int32_t listCount = 0;
    if (!in.word(listCount)) return false;
    // A negative count runs no pass. A count past the lists written ends in false once the bytes
    // run out.
    for (std::int32_t j = 0; j < listCount; ++j) {
        std::int32_t wordCount = 0;
        if (!in.word(wordCount)) return false;
        const std::size_t length = eventCountOf(wordCount);
        // Checked before the vector is made, so a count of 0x7FFFFFFF is refused instead of asking
        // for that much memory.
        if (length > in.wordsLeft()) return false;
        if (length == 0 || length > EventProcessTable::kMaxListWords) {
            // Passing over the words puts the reader on the next list's count. j still advances,
            // so later lists keep their index from the file.
            in.skipWords(length);
            continue;
        }
        EventProcessTable::List words(length);
        in.words(words.data(), length);
        // Its readers find the list's end by the end word: a list without one is not kept.
        if (std::find(words.begin(), words.end(), EventProcessTable::kEndWord) != words.end())
            lists[j] = std::move(words);
    }
    return true;
}

}  // namespace

EventProcessTable* EventProcessTable::existing() { return g_eventProcessTable.existing(); }

const EventProcessTable::Lists* EventProcessTable::find(std::int32_t eventIndex) const {
    const auto found = m_events.find(eventIndex);
    return found == m_events.end() ? nullptr : &found->second;
}

bool EventProcessTable::read(const std::uint8_t* bytes, std::size_t size, bool (*quitting)()) {
    m_events.clear();
    m_loaded = false;
    EventWordReader in(bytes, size);
    std::int32_t entryCount = 0;
    if (!in.word(entryCount)) return false;
    for (std::int32_t i = 0; i < entryCount; ++i) {
        Lists lists;
        if (!readProcessEntry(in, lists)) return false;
        if (!lists.empty()) m_events.emplace(i, std::move(lists));
        // Not asked after the last entry, so a finished read is never reported as stopped.
        if (quitting != nullptr && i + 1 < entryCount && quitting()) return false;
    }
    m_loaded = true;
    return true;
}

bool createEventProcessTable() { return g_eventProcessTable.get() != nullptr; }

bool loadEventProcessTable() { return loadEventProcessTable(nullptr); }

bool loadEventProcessTable(bool (*quitting)()) {
    EventProcessTable* table = g_eventProcessTable.get();
    if (table == nullptr) return false;
    // Emptied before the open, so a missing file does not leave the previous load's lists in
    // place.
    table->m_events.clear();
    table->m_loaded = false;
    vantor::VNBufferedFileInputStreamMemory stream;
    if (!stream.open(EventProcessTable::kFile, 0, kEventProcessFilePriority, 0)) return false;
    // The lists hold copies of the words, so the table needs nothing from the stream once it is
    // closed.
    const bool whole = table->read(stream.getData(), stream.getSize(), quitting);
    stream.close();
    return whole;
}

std::size_t lookupProcessList(std::int32_t eventIndex, std::int32_t listIndex, std::int32_t* buffer,
                              std::size_t capacity) {
    if (buffer == nullptr || capacity == 0) return 0;
    const EventProcessTable* table = EventProcessTable::existing();
    const EventProcessTable::Lists* lists = table != nullptr ? table->find(eventIndex) : nullptr;
    if (lists != nullptr) {
        const auto found = lists->find(listIndex);
        // A list that does not fit is not cut short, as the part copied could lack its end word:
        // four words into a capacity of three give the end word alone.
        if (found != lists->end() && found->second.size() <= capacity) {
            std::copy(found->second.begin(), found->second.end(), buffer);
            return found->second.size();
        }
    }
    // There is room for this word because a capacity of 0 has already returned.
    buffer[0] = EventProcessTable::kEndWord;
    return 1;
}

void releaseEventProcessTable() { g_eventProcessTable.destroy(); }
