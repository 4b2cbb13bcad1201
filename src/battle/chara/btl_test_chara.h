// Test support: a battle character of a chosen kind that answers a table of acts and one skill,
// and counts the times it forgot its command choice.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "battle/chara/btl_chara.h"

// Lets a test decide which acts a battle character has by filling a plain list, which the
// overridden queries search on every call. Changes to acts therefore take effect at once, and
// statuses, parameters and the rules under test stay those of BtlChara.
class TestActChara : public BtlChara {
public:
    struct Act {
        std::int32_t tag;
        std::int32_t value0;
        std::int32_t value1;
    };

    TestActChara(BtlContext* battle, std::int32_t kind) : BtlChara(battle), m_kind(kind) {}
    std::int32_t getKind() const override { return m_kind; }

    bool hasAct(std::int32_t tag) const override {
        for (const Act& a : acts) {
            if (a.tag == tag) return true;
        }
        return false;
    }
    // Entries with the same tag add up. A which other than 0 or 1 gives 0, as does a tag that is
    // not in the list.
    std::int32_t actValue(std::int32_t tag, std::int32_t which) const override {
        std::int32_t sum = 0;
        for (const Act& a : acts) {
            if (a.tag == tag) sum += which == 0 ? a.value0 : which == 1 ? a.value1 : 0;
        }
        return sum;
    }
    // Here value0 is the key to match and value1 the amount, unlike in actValue.
    std::int32_t actValueFor(std::int32_t tag, std::int32_t key) const override {
        std::int32_t sum = 0;
        for (const Act& a : acts) {
            if (a.tag == tag && a.value0 == key) sum += a.value1;
        }
        return sum;
    }
    // Adds to what the map already holds instead of replacing it.
    void collectActValues(std::map<std::int32_t, std::int32_t>& map,
                          std::int32_t tag) const override {
        for (const Act& a : acts) {
            if (a.tag == tag) map[a.value0] += a.value1;
        }
    }
    std::int32_t getSkillId(std::int32_t /*col*/) const override { return skill; }
    void forgetChoice() override { ++forgotten; }

    void give(std::int32_t tag, std::int32_t value0, std::int32_t value1 = 0) {
        acts.push_back({tag, value0, value1});
    }
    // Base and effective value at once.
    void set(std::int32_t index, std::int32_t value) {
        setBaseParam(index, value);
        setParam(index, value);
    }

    std::vector<Act> acts;
    std::int32_t skill = -1;
    std::int32_t forgotten = 0;

private:
    std::int32_t m_kind;
};
