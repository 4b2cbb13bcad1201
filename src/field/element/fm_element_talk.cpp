// The people's talk pages: a person's message chain as balloon pages, a system message said by a
// person, and today's entry of a person.
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "data/tables/system_messages.h"
#include "field/data/fm_data_npc_manager.h"
#include "field/element/fm_element_core.h"
#include "field/world/field_trace.h"
#include "save/achievement/achievement_event.h"
#include "save/achievement/achievement_manager.h"
#include "save/state/game_clock.h"

namespace fm_element_talk {

// Turns a person's field entry into balloon pages and finds the entry that applies to a person
// now. One path walks the linked messages from the entry's first one and reports plain lines as
// heard; the other puts a system message's text and voice on a single page in that person's name.
// Both empty the caller's list first and build pages through the same helper, so a false result
// leaves the list empty.
BalloonMessage pageOf(std::int32_t kind, std::int32_t speaker, std::int32_t name,
                      std::int32_t voice, const std::string& text) {
    BalloonMessage page;
    page.kind = kind;
    page.characterId = speaker;
    page.reserved = 0;
    page.speakerNameId = name;
    page.talkMotion = -1;
    page.talkExpression = -1;
    page.voice = voice;
    page.windowKind = kind;
    page.text = text;
    page.pageIndex = 0;
    return page;
}

// The event goes out before the trace line; both carry the same key and message id.
void reportHeard(std::int32_t key, std::int32_t message) {
    AchievementEvent event;
    event.setNpcMessageShown(key, message);
    AchievementManager::instance().dispatchEvent(event);
    fieldTrace("field achievement 23 key " + std::to_string(key) + " message " +
               std::to_string(message));
}

}  // namespace fm_element_talk

bool FMElementCore::buildTalkPages(const FieldNpcData* entry, std::int32_t personId,
                                   std::vector<BalloonMessage>& pages, std::int32_t achievementKey,
                                   bool followFlag) {
    // Cleared before the checks, so a refused entry also removes pages left from an earlier talk.
    pages.clear();
    if (entry == nullptr || entry->charaTag != personId) return false;
    const FMDataNpcManager* people = FMDataNpcManager::existing();
    // -1 means no key was given: person 5 with -1 reports key 5, with 77 it reports key 77.
    const std::int32_t key = achievementKey != -1 ? achievementKey : personId;
    const std::int32_t firstId = entry->message.mesTag;
    // The first message decides for the whole chain: its own lines, or the quest lines.
    const bool questLines = entry->message.questGroupTag != -1;
    // Following changes the kind for plain lines only; quest lines stay at kind 0.
    const std::int32_t kind = !questLines && followFlag ? 1 : 0;

    FieldNpcMessage current = entry->message;
    // Ids already on the chain: a next id that comes back to one of them ends it.
    std::set<std::int32_t> visited;
    for (;;) {
        // Recorded before the next id is looked up, so a message that names itself ends after one
        // page.
        visited.insert(current.mesTag);
        if (questLines) {
            pages.push_back(fm_element_talk::pageOf(0, current.charaTag, current.nameTag,
                                                    current.secondVoiceNo, current.secondMessage));
        } else {
            // Reported once per page but with the first message's id: a chain 601, 602, 603
            // reports 601 three times.
            fm_element_talk::reportHeard(key, firstId);
            pages.push_back(fm_element_talk::pageOf(kind, current.charaTag, current.nameTag,
                                                    current.firstVoiceNo, current.firstMessage));
        }
        // Without a manager the entry's own message still gives its page, since the push comes
        // before this check.
        if (people == nullptr || visited.count(current.NextMesTag) != 0) break;
        const FieldNpcMessage* next = people->findRecord(current.NextMesTag);
        if (next == nullptr) break;
        current = *next;
    }
    return !pages.empty();
}

const FieldNpcData* FMElementCore::findTodayPerson(std::int32_t personId) const {
    const FMDataNpcManager* people = FMDataNpcManager::existing();
    if (people == nullptr) return nullptr;
    std::vector<const FieldNpcData*> today;
    // The selection is by the current time zone; the first match in its order wins.
    people->selectPeople(today, getTimeZone());
    for (const FieldNpcData* entry : today) {
        if (entry != nullptr && entry->charaTag == personId) return entry;
    }
    return nullptr;
}

bool FMElementCore::buildSystemMessagePage(const FieldNpcData* entry,
                                           std::int32_t systemMessageIndex,
                                           std::vector<BalloonMessage>& pages) {
    pages.clear();
    if (entry == nullptr) return false;
    const vantor::SystemMessage* message = vantor::getSystemMessage(systemMessageIndex);
    if (message == nullptr) return false;
    // Speaker and name come from the entry's first message, only voice and text from the system
    // message.
    pages.push_back(fm_element_talk::pageOf(0, entry->message.charaTag, entry->message.nameTag,
                                            message->voiceNo, message->text));
    return true;
}
