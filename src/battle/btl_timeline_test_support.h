// Test support: the recording battle's timeline with the given characters' own cards.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "battle/btl_test_context.h"
#include "battle/btl_timeline.h"

namespace btl_timeline_test {

// The manager's characters by the build (which draws the spread of each), then a card for each
// given character that has none yet, at times 1, 51, 101 ... on the first free cards.
inline void putOnTimeline(TestBtlContext& battle, std::initializer_list<BtlChara*> charas = {}) {
    battle.timeline.build(*battle.charas, nullptr);
    std::int32_t time = 1;
    for (BtlChara* chara : charas) {
        if (battle.timeline.ownCard(chara) == nullptr) battle.timeline.insertCharaTurn(chara, time);
        time += 50;
    }
}

// Every character of the manager on the timeline in the manager's order, without a draw of the
// generator (each is ranked first by state flag 8 for the build).
inline void putOnTimelineInOrder(TestBtlContext& battle) {
    std::vector<std::uint8_t> flags;
    for (std::size_t i = 0; i < battle.charas->count(); ++i) {
        flags.push_back(battle.charas->at(i)->stateFlags[8]);
        battle.charas->at(i)->stateFlags[8] = 1;
    }
    battle.timeline.build(*battle.charas, nullptr);
    for (std::size_t i = 0; i < flags.size(); ++i) battle.charas->at(i)->stateFlags[8] = flags[i];
}

// n reserved cards of the owner, one trigger each.
inline void addReservedCards(TestBtlContext& battle, BtlChara* owner, std::int32_t n) {
    static const BtlReservedAction kAction{0, 90, 1, 0, false, 0};
    battle.timeline.scheduleReservedAction(owner, &kAction, -1, -1, 0, 0, n, nullptr);
}

}  // namespace btl_timeline_test
