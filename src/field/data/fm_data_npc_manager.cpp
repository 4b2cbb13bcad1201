// The people of the visited map: the copy on map entry and the selections.
#include "field/data/fm_data_npc_manager.h"

#include <set>
#include <string>

#include "app/memory/lazy_object.h"
#include "event/services/event_area_services.h"
#include "field/env/environment_manager.h"
#include "field/world/current_field_map.h"
#include "save/state/event_state.h"

namespace fm_data_npc_manager {

// Holds a copy of the store's messages and placements for one map and weekday, and answers the
// field's questions from it. setMap fills the copy; collectPeople bypasses it and reads the store
// directly. Both selections filter through passesWindowRule, which depends on event progress, so
// the same placements can give different people later. The lists handed out hold pointers into the
// copy or the store, and a later setMap or clear invalidates those into the copy.
vantor::LazyObject<FMDataNpcManager> g_manager;

// The weather kind of the field's current sky preset; -1 when none is set.
std::int32_t currentWeather() {
    const EnvironmentManager* environment = currentFieldMap().environment;
    return environment != nullptr ? skyIndexToWeather(environment->skyPreset()) : -1;
}

}  // namespace fm_data_npc_manager

FMDataNpcManager::~FMDataNpcManager() {
    clear();
    FMDataNpcXml::destroy();
}

FMDataNpcManager* FMDataNpcManager::instance() { return fm_data_npc_manager::g_manager.get(); }

FMDataNpcManager* FMDataNpcManager::existing() { return fm_data_npc_manager::g_manager.existing(); }

void FMDataNpcManager::destroy() { fm_data_npc_manager::g_manager.destroy(); }

void FMDataNpcManager::clear() {
    m_messages.clear();
    m_placements.clear();
}

bool FMDataNpcManager::setMap(std::int32_t map, std::int32_t weekday) {
    // Emptied before the checks, so a map without people does not keep those of the previous one.
    clear();
    FMDataNpcXml* store = FMDataNpcXml::existing();
    // hasMap comes first because messagesOf and placementsOf add an empty entry for a map they do
    // not find. The weekday is not checked: a known map without that weekday gives true and empty
    // copies.
    if (store == nullptr || !store->hasMap(map)) return false;
    m_messages = store->messagesOf(map, weekday);
    m_placements = store->placementsOf(map, weekday);
    return true;
}

const FieldNpcMessage* FMDataNpcManager::findRecord(std::int32_t mesTag) const {
    if (mesTag == -1) return nullptr;
    const auto found = m_messages.find(mesTag);
    return found != m_messages.end() ? &found->second : nullptr;
}

bool FMDataNpcManager::passesWindowRule(const FieldNpcData& p) {
    // A start of -1 leaves the main window open but keeps an exception from applying, hence the
    // different last argument. With event 10 executed and 20 not, a window from 10 to 20 shows the
    // person as main window and hides them as exception.
    return isEventWindowOpen(p.startEv, p.endEv, false) &&
           !isEventWindowOpen(p.firstExceptEvSt, p.firstExceptEvEd, true) &&
           !isEventWindowOpen(p.secondExceptEvSt, p.secondExceptEvEd, true);
}

std::int32_t FMDataNpcManager::questMessageOf(const FieldNpcData& p) const {
    // The window counts only for a placement with a call menu; without one the quest message is
    // given even when the window is closed.
    if (p.eCallTag != -1 && !passesWindowRule(p)) return -1;
    const std::int32_t tag = p.message.mesTag;
    if (tag == -1) return -1;
    const FieldNpcMessage* record = findRecord(tag);
    if (record == nullptr || record->questGroupTag == -1) return -1;
    return tag;
}

bool FMDataNpcManager::isCallMenuClosed(const FieldNpcData& p) const {
    return p.eCallTag != -1 && !passesWindowRule(p);
}

void FMDataNpcManager::selectPeople(std::vector<const FieldNpcData*>& out,
                                    std::int32_t timeZone) const {
    // Returns before out is cleared, unlike a map whose placements all fail the filters, which
    // gives an empty list.
    if (m_placements.empty()) return;
    out.clear();
    const std::int32_t weather = fm_data_npc_manager::currentWeather();
    std::set<std::int32_t> characters;
    for (const FieldNpcData& p : m_placements) {
        // Filtered before the character is recorded, so a hidden placement does not block a later
        // one of the same character.
        if (p.timeZone != timeZone || !passesWindowRule(p)) continue;
        // Weather 2 tests bit value 4. The range check skips the mask for -1, when no sky is set,
        // and keeps the shift inside 32 bits.
        if (weather >= 0 && weather < 32 && (p.exceptWeather & (1 << weather)) != 0) continue;
        // The earlier placement of a character wins.
        if (characters.insert(p.charaTag).second) out.push_back(&p);
    }
}

void FMDataNpcManager::collectPeople(std::vector<const FieldNpcData*>& out, std::int32_t weekday,
                                     std::int32_t timeZone, std::int32_t map) {
    if (map < 0 || map >= kMapCount) return;
    out.clear();
    FMDataNpcXml* store = FMDataNpcXml::existing();
    if (store == nullptr || !store->hasMap(map)) return;
    std::set<std::string> taken;
    for (const FieldNpcData& p : store->placementsOf(map, weekday)) {
        if (taken.count(p.markerName) != 0) continue;
        if (p.timeZone != timeZone || !passesWindowRule(p)) continue;
        out.push_back(&p);
        // Taken only once a person is accepted, so a closed placement leaves its marker free for
        // the next.
        taken.insert(p.markerName);
    }
}

bool FMDataNpcManager::isRead() const {
    const FMDataNpcXml* store = FMDataNpcXml::existing();
    return store != nullptr && store->isRead();
}

bool loadFieldPeopleStep() {
    FMDataNpcManager::instance();
    FMDataNpcXml* store = FMDataNpcXml::instance();
    if (store == nullptr) return false;
    store->loadCache();
    return store->isRead();
}

void releaseFieldPeople() {
    // The manager's destructor already frees the store; the second call covers a store that has no
    // manager.
    FMDataNpcManager::destroy();
    FMDataNpcXml::destroy();
}
