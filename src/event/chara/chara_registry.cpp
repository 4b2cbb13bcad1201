// The character registry's lists and the character-side stores.
#include "event/chara/chara_registry.h"

#include <algorithm>

#include "app/memory/lazy_object.h"
#include "data/party/party_roster.h"
#include "event/chara/chara.h"
#include "event/chara/chara_data_table.h"
#include "event/chara/chara_services.h"
#include "save/state/event_state.h"
#include "scene/services/scene_queries.h"

namespace {

// Both slots start without a list: createCharaRegistry makes them, and the builds and finds look
// them up through charaRegistryList, which never creates one. Builds fill a list with Charas from
// getOrCreateChara; emptying it passes them to destroyFactoryChara.
vantor::LazyObject<CharaRegistryList> g_charaRegistry[2];
// Written by a successful findRegisteredChara alone, so it means something right after a find that
// returned a Chara; it reads 0 before the first.
std::int32_t g_lastFoundCharaList = 0;

std::int32_t (*g_registryPlayerId)() = nullptr;
void (*g_registryRoster)(std::int32_t[12]) = nullptr;

vantor::LazyObject<CharaFactoryList> g_charaFactoryList;
vantor::LazyObject<EventActorCurveStore> g_eventActorCurves;

constexpr std::size_t kCharaRegistryLogLimit = 64;

void recordCharaRegistryCall(std::string entry) {
    std::vector<std::string>& log = charaRegistryLog();
    // The oldest entry goes before the new one is added, so this function never grows the log past
    // 64: the 65th call pushes out the first.
    if (log.size() >= kCharaRegistryLogLimit) log.erase(log.begin());
    log.push_back(std::move(entry));
}

// The registry's own request: no player entry, no scene, no weapon.
Chara* makeRegisteredChara(std::int32_t charaId, bool deferUpdate) {
    CharaCreateRequest request;
    // Without this, getOrCreateChara would itself put an unregistered player into list 0 and
    // return it, and the build's own push_back would list the same Chara twice.
    request.noPlayerEntry = true;
    request.charaId = charaId;
    request.modelId = charaModelIdOf(charaId);
    request.motionSet = 0;
    request.weaponNo = -1;
    request.deferUpdate = deferUpdate;
    return getOrCreateChara(request);
}

void deleteRegisteredCharas(CharaRegistryList& list) {
    std::vector<Chara*> charas;
    // The list is emptied before the first delete, so a registry lookup made while a Chara is
    // being destroyed no longer finds it. The swap also leaves the list with no storage of its
    // own.
    charas.swap(list.charas);
    for (Chara* chara : charas) destroyFactoryChara(chara);
}

// A build: list 0 gets the player unless it has one; list 1 is emptied and gets the other party
// members of the first four roster slots.
void buildCharaRegistryList(std::int32_t index) {
    CharaRegistryList* player = charaRegistryList(0);
    CharaRegistryList* party = charaRegistryList(1);
    if (player == nullptr || party == nullptr) return;
    const std::int32_t playerId = charaRegistryPlayerId();
    if (index == 0) {
        // A player already registered is kept (its holders may still show it).
        if (player->size() != 0) return;
        Chara* chara = makeRegisteredChara(playerId, false);
        if (chara != nullptr) player->charas.push_back(chara);
        return;
    }
    // Unlike list 0, the party is made anew, so a pointer taken from list 1 before this build must
    // not be used after it.
    if (party->size() != 0) deleteRegisteredCharas(*party);
    std::int32_t roster[12];
    std::fill(std::begin(roster), std::end(roster), -1);
    if (g_registryRoster != nullptr)
        g_registryRoster(roster);
    else
        vantor::getRoster(roster);
    // With player 1 and slots 3, 3, 12, 5, 7 the list becomes 3 and 5: the second 3 returns the
    // Chara already listed, 12 is above 8, and the 7 in the fifth slot is not read.
    for (int slot = 0; slot < 4; ++slot) {
        if (vantor::sceneQuitting()) break;
        const std::int32_t id = roster[slot];
        if (id < 0 || id > 8 || id == playerId) continue;
        Chara* chara = makeRegisteredChara(id, true);
        // A slot repeating an id gets the Chara already listed: listed once, deleted once.
        if (chara != nullptr && !isCharaInRegistry(chara)) party->charas.push_back(chara);
    }
}

}  // namespace

bool createCharaRegistry() {
    bool made = true;
    for (vantor::LazyObject<CharaRegistryList>& slot : g_charaRegistry) {
        CharaRegistryList* list = slot.get();
        if (list != nullptr)
            list->buildLater = false;
        else
            made = false;
    }
    return made;
}

void destroyCharaRegistry() {
    for (vantor::LazyObject<CharaRegistryList>& slot : g_charaRegistry) {
        // The list holds plain pointers, so its Charas are deleted first; freeing the slot alone
        // would leave them living in the factory's list.
        if (CharaRegistryList* list = slot.existing()) deleteRegisteredCharas(*list);
        slot.destroy();
    }
    // The log's storage is the program's heap: it goes with the registry.
    clearCharaRegistryLog();
}

CharaRegistryList* charaRegistryList(std::int32_t list) {
    return list == 0 || list == 1 ? g_charaRegistry[list].existing() : nullptr;
}

// List 0 wins when both hold the id. On failure neither position nor the remembered list number is
// touched.
Chara* findRegisteredChara(std::int32_t charaId, std::size_t* position) {
    for (std::int32_t index = 0; index < 2; ++index) {
        const CharaRegistryList* list = charaRegistryList(index);
        if (list == nullptr) continue;
        for (std::size_t i = 0; i < list->charas.size(); ++i) {
            Chara* chara = list->charas[i];
            if (chara == nullptr || chara->charaId != charaId) continue;
            if (position != nullptr) *position = i;
            g_lastFoundCharaList = index;
            return chara;
        }
    }
    return nullptr;
}

// A hit also changes what lastFoundCharaList returns.
bool isCharaRegistered(std::int32_t charaId) { return findRegisteredChara(charaId) != nullptr; }

std::int32_t lastFoundCharaList() { return g_lastFoundCharaList; }

// Compares the pointer, not the id, which is how releaseChara tells a registered Chara from
// another one with the same id.
bool isCharaInRegistry(const Chara* chara) {
    if (chara == nullptr) return false;
    for (std::int32_t index = 0; index < 2; ++index) {
        const CharaRegistryList* list = charaRegistryList(index);
        if (list != nullptr &&
            std::find(list->charas.begin(), list->charas.end(), chara) != list->charas.end())
            return true;
    }
    return false;
}

void prepareCharaRegistry(std::int32_t list, std::int32_t defer, std::int32_t onlyWhenEmpty) {
    recordCharaRegistryCall("prepare " + std::to_string(list) + " " + std::to_string(defer) +
                            (onlyWhenEmpty != 0 ? " 1" : ""));
    CharaRegistryList* target = charaRegistryList(list);
    if (target == nullptr) return;
    if (onlyWhenEmpty != 0) {
        if (target->size() != 0) return;
        // defer has no say here: even with defer 0 an empty list is marked, not built.
        target->buildLater = true;
    } else {
        target->buildLater = defer != 0;
    }
    if (target->buildLater) return;
    buildCharaRegistryList(list);
}

void rebuildCharaRegistry() {
    for (std::int32_t index = 0; index < 2; ++index) {
        CharaRegistryList* list = charaRegistryList(index);
        if (list == nullptr || !list->buildLater) continue;
        // Cleared first: a build cut short by quitting is not tried again by the next call.
        list->buildLater = false;
        buildCharaRegistryList(index);
    }
}

void emptyCharaRegistry(std::int32_t list) {
    recordCharaRegistryCall("empty " + std::to_string(list));
    // buildLater is left alone, so a marked list is still filled by the next rebuildCharaRegistry.
    if (CharaRegistryList* target = charaRegistryList(list)) deleteRegisteredCharas(*target);
}

void emptyAllCharaRegistries() {
    for (std::int32_t index = 0; index < 2; ++index) {
        if (CharaRegistryList* target = charaRegistryList(index)) deleteRegisteredCharas(*target);
    }
    recordCharaRegistryCall("empty all");
}

void resetPlayerCharaList() {
    CharaRegistryList* list = charaRegistryList(0);
    if (list == nullptr || list->charas.empty() || list->charas.front() == nullptr) return;
    // A Chara with attachments is dropped from the list without being destroyed. It stays in the
    // factory's list of living characters, where releaseChara later finds it.
    if (list->charas.front()->attachmentsReady != 0) {
        // Its holder keeps it; no longer registered, its release deletes it.
        std::vector<Chara*>().swap(list->charas);
        return;
    }
    emptyCharaRegistry(0);
}

void refreshRegisteredCharaModels() {
    for (std::int32_t index = 0; index < 2; ++index) {
        const CharaRegistryList* list = charaRegistryList(index);
        if (list == nullptr) continue;
        for (Chara* chara : list->charas) {
            if (chara != nullptr) chara->motionController.purgeReleasedMotions();
        }
    }
}

std::int32_t charaRegistryPlayerId() {
    // Read afresh on each call; a changed player does not replace a Chara already in list 0.
    return g_registryPlayerId != nullptr ? g_registryPlayerId() : getPlayerCharaId();
}

void setCharaRegistrySources(std::int32_t (*playerId)(), void (*roster)(std::int32_t[12])) {
    g_registryPlayerId = playerId;
    g_registryRoster = roster;
}

std::vector<std::string>& charaRegistryLog() {
    static std::vector<std::string> log;
    return log;
}

// Swapping instead of clearing gives the storage back as well.
void clearCharaRegistryLog() { std::vector<std::string>().swap(charaRegistryLog()); }

CharaFactoryList* CharaFactoryList::instance() { return g_charaFactoryList.get(); }
CharaFactoryList* CharaFactoryList::existing() { return g_charaFactoryList.existing(); }
void CharaFactoryList::destroy() { g_charaFactoryList.destroy(); }

EventActorCurveStore* EventActorCurveStore::instance() { return g_eventActorCurves.get(); }
EventActorCurveStore* EventActorCurveStore::existing() { return g_eventActorCurves.existing(); }
void EventActorCurveStore::destroy() { g_eventActorCurves.destroy(); }
