// Party services for tests: nine member records, growth and roster words, bonus and doll-making
// values, event flags and shared slots that tests set, and logs of achievements, joined marks and
// follower rebuilds. Install with ScopedPartyServices (it restores the neutral ones).
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <utility>
#include <vector>

#include "data/items/item_instance.h"
#include "data/party/party_member.h"
#include "data/party/party_services.h"

namespace vantor::testing_support {

// Implements both service interfaces in one object whose public fields are the test's inputs and
// results. Tests write the fields, the code under test reads them through the virtual methods, and
// methods that change state also store into the fields or append to the logs. Record and word
// getters return pointers into this object, so changes made through them are visible in the fields
// at once. The object must outlive its ScopedPartyServices, which installs it without taking
// ownership.
class RecordingPartyServices : public PartySaveServices, public PartyWorldServices {
public:
    RecordingPartyServices() {
        // GrowthWords has no member initialisers, so its arrays would otherwise start with
        // indeterminate values.
        std::memset(&growth, 0, sizeof growth);
        // Empty slots need -1, because 0 is a valid party index.
        for (std::int32_t& slot : roster.roster) slot = -1;
        for (std::int32_t& slot : roster.formation) slot = -1;
        // Keeps each record's own index equal to its array position, which is also the index
        // partyData looks up.
        for (std::int32_t i = 0; i < kPartyMembers; ++i) members[i].index = i;
    }

    PartyMember* partyData(std::int32_t i) override {
        return i >= 0 && i < kPartyMembers ? &members[static_cast<std::size_t>(i)] : nullptr;
    }
    std::int32_t playerCharaId() override { return player; }
    std::int32_t bonusValue(std::int32_t i) override {
        return i >= 0 && i < 128 ? bonus[static_cast<std::size_t>(i)] : 0;
    }
    std::int32_t dollmakeSelection(std::int32_t i) override {
        return i >= 0 && i < 7 ? doll[static_cast<std::size_t>(i)] : 0;
    }
    bool isEventExecuted(std::int32_t e) override { return events.count(e) != 0; }
    void setEventExecuted(std::int32_t e, bool b) override {
        // Logged before the set changes, so a write that repeats the current state still appears.
        eventWrites.emplace_back(e, b);
        if (b) {
            events.insert(e);
        } else {
            events.erase(e);
        }
    }
    void setMemberJoined(std::int32_t i, bool b) override {
        // The call is logged even when it has no effect. With player 1, the call (1, false) is
        // recorded but the member's mark stays as it was.
        joinedCalls.emplace_back(i, b);
        PartyMember* member = partyData(i);
        if (member == nullptr) return;
        if (!b && i == player) return;
        member->setJoined(b);
    }
    ItemInstance* sharedItemSlot(std::int32_t s) override {
        return s >= 0 && s < 5 ? &shared[static_cast<std::size_t>(s)] : nullptr;
    }
    GrowthWords* growthWords() override { return &growth; }
    RosterWords* rosterWords() override { return &roster; }
    void unlockAchievement(std::int32_t n) override { achievements.push_back(n); }
    void prepareCharaRegistry(std::int32_t a, std::int32_t b, std::int32_t c) override {
        registryCalls.push_back({a, b, c});
    }
    bool eventConditionMet(std::int32_t e, std::int32_t f, bool flag) override {
        // With e = -1 the flag decides alone: false passes, true fails. For another e the flag is
        // ignored. The second condition passes for f outside 0..1314, so f = 1315 never blocks.
        const bool first = e == -1 ? !flag : isEventExecuted(e);
        const bool second = f == -1 || f < 0 || f > 1314 || !isEventExecuted(f);
        return first && second;
    }
    std::int32_t monsterKnowledge(std::int32_t m) override {
        const auto it = monsterLevels.find(m);
        return it != monsterLevels.end() ? it->second : 0;
    }
    float friendshipPoint(std::int32_t f) override {
        return f >= 0 && f < 14 ? friendPoints[static_cast<std::size_t>(f)] : 0.0f;
    }
    bool isFriendGiftPresented(std::int32_t f) override {
        return f >= 0 && f < 14 && friendPresented[static_cast<std::size_t>(f)];
    }
    std::int32_t friendGiftDay(std::int32_t f) override {
        return f >= 0 && f < 14 ? friendDays[static_cast<std::size_t>(f)] : 0;
    }
    std::int32_t returnGiftDay() override { return returnDay; }
    std::int32_t calendarDay() override { return day; }
    std::int32_t timeZone() override { return period; }
    std::int32_t difficulty() override { return difficultySetting; }
    bool enemyGroupHasMonster(std::int32_t g, std::int32_t m) override {
        return enemyGroups.count({g, m}) != 0;
    }
    // The range follows the number of placements a test has added, so an empty list gives null for
    // every id. The pointer goes stale if the vector reallocates.
    const EnemyPlacement* enemyPlacement(std::int32_t id) override {
        return id >= 0 && id < static_cast<std::int32_t>(placements.size())
                   ? &placements[static_cast<std::size_t>(id)]
                   : nullptr;
    }
    void enemyPlacementsOfMap(std::int32_t m, std::vector<std::int32_t>& list) override {
        // Appends matching ids in ascending order and keeps what the list already held.
        for (std::size_t i = 0; i < placements.size(); ++i) {
            if (placements[i].words[18] == m) list.push_back(static_cast<std::int32_t>(i));
        }
    }
    std::int32_t recipeIdeaState(std::int32_t idea) override {
        const auto it = ideaStates.find(idea);
        return it != ideaStates.end() ? it->second : 0;
    }
    bool isCurrentFieldMapZero() override { return onMapZero; }

    std::array<PartyMember, kPartyMembers> members;
    // Member 0 is the player character unless a test changes this, so its joined mark cannot be
    // cleared by default.
    std::int32_t player = 0;
    std::array<std::int32_t, 128> bonus{};
    std::array<std::int32_t, 7> doll{};
    std::set<std::int32_t> events;
    std::array<ItemInstance, 5> shared;
    GrowthWords growth;
    RosterWords roster;
    std::map<std::int32_t, std::int32_t> monsterLevels;
    std::array<float, 14> friendPoints{};
    std::array<bool, 14> friendPresented{};
    std::array<std::int32_t, 14> friendDays{};
    std::int32_t returnDay = 0;
    std::int32_t day = 0;
    std::int32_t period = 0;
    std::int32_t difficultySetting = 0;
    std::set<std::pair<std::int32_t, std::int32_t>> enemyGroups;  // (group, monster)
    std::vector<EnemyPlacement> placements;
    std::map<std::int32_t, std::int32_t> ideaStates;
    bool onMapZero = false;

    // These logs grow in call order and are not cleared here; a test that checks counts sees every
    // call since construction.
    std::vector<std::pair<std::int32_t, bool>> eventWrites;
    std::vector<std::pair<std::int32_t, bool>> joinedCalls;
    std::vector<std::int32_t> achievements;
    std::vector<std::array<std::int32_t, 3>> registryCalls;
};

class ScopedPartyServices {
public:
    // Installs the same object for both interfaces, so save and world calls share one set of
    // fields and logs.
    explicit ScopedPartyServices(RecordingPartyServices& services) {
        setPartySaveServices(&services);
        setPartyWorldServices(&services);
    }
    ~ScopedPartyServices() {
        // Null selects the neutral services, not those installed before, so the end of an inner
        // scope also ends the effect of an outer one.
        setPartySaveServices(nullptr);
        setPartyWorldServices(nullptr);
    }
    // A copy would uninstall the services in its own destructor while the first scope was still in
    // use.
    ScopedPartyServices(const ScopedPartyServices&) = delete;
    ScopedPartyServices& operator=(const ScopedPartyServices&) = delete;
};

}  // namespace vantor::testing_support
