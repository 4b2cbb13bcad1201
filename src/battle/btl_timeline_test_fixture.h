// Test support for the timeline's tests: characters of the recording battle that can act, and
// readings of the column.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "battle/btl_test_context.h"
#include "battle/btl_timeline.h"
#include "battle/chara/btl_test_chara.h"

namespace btl_timeline_test {

class TimelineChara : public TestActChara {
public:
    using TestActChara::TestActChara;
    bool isGaugeFull() const override { return gaugeFull; }
    void advanceGauge() override { ++gaugeAdvances; }
    void showGauge() override { ++gaugeShown; }
    void think() override { ++thoughts; }
    bool gaugeFull = false;
    std::int32_t gaugeAdvances = 0;
    std::int32_t gaugeShown = 0;
    std::int32_t thoughts = 0;
};

class TimelineTest : public ::testing::Test {
protected:
    // A standing character of the manager that can act, with the speed and the portrait (its
    // kind id).
    TimelineChara* add(std::int32_t kind, std::int32_t speed, std::int32_t kindId) {
        auto chara = std::make_unique<TimelineChara>(&battle, kind);
        TimelineChara* raw = chara.get();
        battle.charas->adopt(std::move(chara));
        raw->kindId = kindId;
        raw->set(BtlChara::kSpeed, speed);
        raw->set(BtlChara::kMaxHp, 100);
        raw->setParam(BtlChara::kHp, 100);
        raw->set(BtlChara::kMaxMp, 100);
        raw->setParam(BtlChara::kMp, 100);
        raw->set(BtlChara::kMaxStun, 100);
        raw->setParam(BtlChara::kStun, 100);
        raw->stateFlags[kBtlFlagAlive] = 1;
        return raw;
    }
    // The owner of each card (-1 for fillers), in column order.
    std::vector<std::int32_t> owners() const {
        std::vector<std::int32_t> out;
        for (const BtlTimelineCardInfo& c : timeline.cardInfo()) out.push_back(c.charaId);
        return out;
    }
    std::vector<std::int32_t> positions() const {
        std::vector<std::int32_t> out;
        for (const BtlTimelineCardInfo& c : timeline.cardInfo()) out.push_back(c.position);
        return out;
    }
    std::int32_t indexOf(const BtlChara* chara) const {
        const BtlTimelineEntry* own = timeline.ownCard(chara);
        for (std::size_t i = 0; i < timeline.size(); ++i) {
            if (timeline.card(i) == own) return static_cast<std::int32_t>(i);
        }
        return -1;
    }
    bool sorted() const {
        for (std::size_t i = 1; i < timeline.size(); ++i) {
            if (timeline.card(i - 1)->time() > timeline.card(i)->time()) return false;
        }
        return true;
    }
    // The tags shown over the character.
    std::vector<std::int32_t> tags(const BtlChara& chara) const {
        std::vector<std::int32_t> out;
        for (const BtlHudShown& s : battle.hud.damage()->shown) {
            if (s.type == -1 && s.charaId == chara.id) out.push_back(s.value);
        }
        return out;
    }

    TestBtlContext battle;
    BtlTimeline& timeline = battle.timeline;
};

}  // namespace btl_timeline_test
