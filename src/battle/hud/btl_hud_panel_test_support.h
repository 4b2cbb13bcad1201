// Test support for the status panels: the indicator nodes of a panel, and a battle character
// of a chosen kind with plain parameters and a support mark the test sets.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "battle/chara/btl_test_chara.h"
#include "battle/hud/btl_hud_test_support.h"

namespace btl_hud_test {

// "param_change_prev"/"param_change_now" (or "condition_*"), each with an "icon" image and
// its out or in animation.
inline std::vector<Element> indicatorNodes(const char* stem) {
    const std::string s = stem;
    return {el("node", {{"name", s + "_prev"}},
               {el("image", {{"name", "icon"}}), el("anim_ctrl", {{"name", s + "_out"}})}),
            el("node", {{"name", s + "_now"}},
               {el("image", {{"name", "icon"}}), el("anim_ctrl", {{"name", s + "_in"}})})};
}

inline void append(std::vector<Element>& to, std::vector<Element> more) {
    for (Element& e : more) to.push_back(std::move(e));
}

class PanelChara : public TestActChara {
public:
    // Level 5 and life points at half keep every parameter at its base.
    PanelChara(BtlContext* battle, std::int32_t kind) : TestActChara(battle, kind) {
        set(BtlChara::kLevel, 5);
        set(BtlChara::kLp, 50);
        set(BtlChara::kMaxLp, 100);
        set(BtlChara::kAttack, 20);
        set(BtlChara::kDefence, 20);
        set(BtlChara::kSpeed, 20);
        setHp(100, 100);
        setMp(40, 40);
    }
    std::int32_t supportMark() const override { return mark; }

    void setHp(std::int32_t hp, std::int32_t maxHp) {
        set(BtlChara::kHp, hp);
        set(BtlChara::kMaxHp, maxHp);
    }
    void setMp(std::int32_t mp, std::int32_t maxMp) {
        set(BtlChara::kMp, mp);
        set(BtlChara::kMaxMp, maxMp);
    }
    // The effective value off its base by `change`.
    void change(std::int32_t index, std::int32_t change) {
        setParam(index, getBaseParam(index) + change);
    }

    std::int32_t mark = -1;
};

}  // namespace btl_hud_test
