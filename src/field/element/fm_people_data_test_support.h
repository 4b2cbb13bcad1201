// Test helper: the people data of one map for a test's scope. Entries go into the people store,
// apply() copies them into the people manager as its current map. The manager is emptied at
// the start and at the end, and the store's map is put back as it was.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "field/data/fm_data_npc_manager.h"
#include "field/data/fm_data_npc_xml.h"
#include "save/state/game_clock.h"

namespace fm_people_data_test {

class ScopedPeopleData {
public:
    static constexpr std::int32_t kMap = 211;
    static constexpr std::int32_t kWeekday = 0;

    ScopedPeopleData() {
        FMDataNpcXml* store = FMDataNpcXml::instance();
        m_hadMap = store->hasMap(kMap);
        if (m_hadMap) m_saved = store->maps[kMap];
        store->maps[kMap].clear();
        store->dataOf(kMap, kWeekday);
        if (FMDataNpcManager* manager = FMDataNpcManager::existing()) manager->clear();
    }
    ~ScopedPeopleData() {
        if (FMDataNpcManager* manager = FMDataNpcManager::existing()) manager->clear();
        if (FMDataNpcXml* store = FMDataNpcXml::existing()) {
            if (m_hadMap)
                store->maps[kMap] = std::move(m_saved);
            else
                store->maps.erase(kMap);
        }
    }
    ScopedPeopleData(const ScopedPeopleData&) = delete;
    ScopedPeopleData& operator=(const ScopedPeopleData&) = delete;

    // A message of the map's table.
    static FieldNpcMessage message(std::int32_t id, std::int32_t next, const std::string& line1,
                                   std::int32_t questGroup = -1) {
        FieldNpcMessage m;
        m.mesTag = id;
        m.charaTag = 100 + id;
        m.nameTag = 200 + id;
        m.firstVoiceNo = 300 + id;
        m.firstMessage = line1;
        m.questGroupTag = questGroup;
        m.secondVoiceNo = 400 + id;
        m.secondMessage = line1 + " (quest)";
        m.NextMesTag = next;
        return m;
    }
    // A person entry of the current time zone whose first message is the given one.
    static FieldNpcData person(std::int32_t charaTag, const FieldNpcMessage& first = {}) {
        FieldNpcData p;
        p.markerName = "marker" + std::to_string(charaTag);
        p.timeZone = getTimeZone();
        p.charaTag = charaTag;
        p.message = first;
        return p;
    }

    void addMessage(const FieldNpcMessage& m) {
        FMDataNpcXml::instance()->messagesOf(kMap, kWeekday)[m.mesTag] = m;
    }
    void addPerson(const FieldNpcData& p) {
        FMDataNpcXml::instance()->placementsOf(kMap, kWeekday).push_back(p);
    }
    // The manager takes the map: its current messages and placements.
    FMDataNpcManager& apply() {
        FMDataNpcManager* manager = FMDataNpcManager::instance();
        manager->setMap(kMap, kWeekday);
        return *manager;
    }

private:
    bool m_hadMap = false;
    FMDataNpcXml::WeekdayData m_saved;
};

}  // namespace fm_people_data_test
