// Party services for tests: nine member records, growth and roster words, bonus and doll-making
// values, event flags and shared slots that tests set, and logs of achievements, joined marks and
// follower rebuilds. Install with ScopedPartyServices (it restores the neutral ones).
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "data/items/item_instance.h"
#include "data/party/party_member.h"
#include "data/party/party_services.h"

namespace vantor::testing_support {

class RecordingPartyServices : public PartySaveServices, public PartyWorldServices {
public:
    RecordingPartyServices() {
        std::memset(&growth, 0, sizeof growth);
        for (std::int32_t& slot : roster.roster) slot = -1;
        for (std::int32_t& slot : roster.formation) slot = -1;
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
        eventWrites.emplace_back(e, b);
        if (b) {
            events.insert(e);
        } else {
            events.erase(e);
        }
    }
    void setMemberJoined(std::int32_t i, bool b) override {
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

    std::array<PartyMember, kPartyMembers> members;
    std::int32_t player = 0;
    std::array<std::int32_t, 128> bonus{};
    std::array<std::int32_t, 7> doll{};
    std::set<std::int32_t> events;
    std::array<ItemInstance, 5> shared;
    GrowthWords growth;
    RosterWords roster;

    std::vector<std::pair<std::int32_t, bool>> eventWrites;
    std::vector<std::pair<std::int32_t, bool>> joinedCalls;
    std::vector<std::int32_t> achievements;
    std::vector<std::array<std::int32_t, 3>> registryCalls;
};

class ScopedPartyServices {
public:
    explicit ScopedPartyServices(RecordingPartyServices& services) {
        setPartySaveServices(&services);
        setPartyWorldServices(&services);
    }
    ~ScopedPartyServices() {
        setPartySaveServices(nullptr);
        setPartyWorldServices(nullptr);
    }
    ScopedPartyServices(const ScopedPartyServices&) = delete;
    ScopedPartyServices& operator=(const ScopedPartyServices&) = delete;
};

}  // namespace vantor::testing_support
