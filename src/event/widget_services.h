// The event area's answers to the widgets' questions: the message file of an event and its
// reading into balloon pages, the events' voice bases, the speaker names and the speaker groups.
// The file naming is a placeholder of our own until the event data lands. The
// program's entry installs a derived form that also knows the running game modes.
// Game thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "event/script/event_index_tables.h"
#include "widgets/widget_event_services.h"

namespace vantor {

constexpr std::int32_t kEventIndexCount = kEventIndexTableCount;  // events 0..1314

class EventWidgetServices : public WidgetEventServices {
public:
    EventWidgetServices();

    // The event's message file from the index tables, relative to "ROOT:Event/"; null outside
    // 0..1314.
    const char* getEventMessagePath(std::int32_t eventIndex) override;
    // Empties pages and reads "ROOT:Event/" + path: an int32 record count, then per record the
    // page's first eight fields (int32 each), an int32 byte length and that many bytes of UTF-8
    // text, which the page holds in code page 932 (a NUL byte ends the text early). False, with
    // pages empty, for a null path, a missing or empty file, a count or length that is negative
    // or runs past the bytes read, and a text that does not convert. Bytes after the last record
    // are not read.
    bool loadEventMessages(const char* path, std::vector<BalloonMessage>& pages) override;
    // The voice base from the index tables (a test may set its own); -1 outside 0..1314.
    std::int32_t getEventVoiceBase(std::int32_t eventIndex) override;
    // The name of speaker record 0..95 (the character tables' speakers); null outside.
    const char* speakerNameOf(std::int32_t nameId) override;
    // The character tables' speaker group: id 0 its members, any other id itself.
    void expandSpeakerGroup(std::int32_t speakerId, std::vector<std::int32_t>& out) override;

    // The cast table of the latest live runner; without one, ids stand for themselves, no
    // character has a cast id and values are zeros.
    std::int32_t castMappedId(std::int32_t id) override;
    std::int32_t castFindId(std::int32_t characterId) override;
    void castValue(std::int32_t castId, float out[4]) override;

    // Provisional: the event is built with the words as its sequence 0 and kept by the runner
    // (EventRunner::pushEvent), which does not run it yet. False without a runner or words.
    bool pushEvent(EventRunner* runner, const std::vector<std::int32_t>& words) override;
    // The character's model after substitution (the character data tables); -1 none.
    std::int32_t charaModelIdOf(std::int32_t characterId) override;

    // The voice-base table, for tests: an index outside 0..1314 is ignored.
    void setEventVoiceBase(std::int32_t eventIndex, std::int32_t base);
    void clearEventVoiceBases();

private:
    std::vector<std::int32_t> m_voiceBases;
};

// Empties out and reads the message file of an event index (its message path from the index
// tables, as loadEventMessages reads it); false, with out empty, for an index without one.
bool loadEventMessagesByIndex(std::int32_t eventIndex, std::vector<BalloonMessage>& out);

}  // namespace vantor
