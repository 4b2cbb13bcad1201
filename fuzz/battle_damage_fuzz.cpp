// Fuzz target of the battle's damage layer: arbitrary effect entries (any kind, attribute, bounds,
// side, bias and spread), character parameters, statuses and acts, target counts and target modes
// run through BtlDamageMgr::setupAction, checkHit and a few hits of the characters' hit operation
// on a recording battle, with the generator seeded from the input.
//
// Properties: nothing reads or writes outside a table or divides by zero (the sanitisers), no
// character is left with negative hit points, and every hit ends.
//
// Input: a seed byte, a character-count byte (1..6 characters; the rest of the byte ignored),
// then per character: a kind byte (bit 0: monster), eleven little-endian 16-bit parameters
// (level, hit points, maximum (both taken as 15-bit, never negative), attack, defence, speed, stun gauge, its maximum, the damage range's
// two ends, the status-chance bonus), a status count byte (at most 4) with a kind byte and a 16-bit
// value each, an act count byte (at most 4) with three 16-bit words each (tag, two values); then
// two entries of a 16-bit kind, an attribute byte, four 16-bit bounds, a side byte (signed), bias
// and spread bytes; then the record: action kind, action id (16-bit), target mode, hits declared,
// per target, share byte, attacker and target index, area byte, the re-aim flag and a hit count
// (at most 8). A cut input stops where it ends; what is missing reads as 0.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "battle/btl_test_context.h"
#include "battle/chara/btl_chara.h"
#include "battle/chara/btl_test_chara.h"
#include "fuzz_decode.h"
#include "platform/win32/win32.h"
#include "testing/fuzz_support.h"

namespace z64fuzz_battle_damage {

namespace {

using z64test::fuzzCheck;

constexpr std::size_t kMaxInput = 1 << 12;

class Reader {
public:
    Reader(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) {}
    std::uint8_t byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    std::int32_t word() {
        const std::uint32_t low = byte();
        const std::uint32_t high = byte();
        return static_cast<std::int16_t>(static_cast<std::uint16_t>(low | high << 8));
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

constexpr std::int32_t kParams[] = {
    BtlChara::kLevel,  BtlChara::kHp,       BtlChara::kMaxHp,     BtlChara::kAttack,
    BtlChara::kDefence, BtlChara::kSpeed,   BtlChara::kStun,      BtlChara::kMaxStun,
    BtlChara::kRangeLow, BtlChara::kRangeHigh, BtlChara::kStatusChance};

}  // namespace

bool decodeForReplay(const std::uint8_t*, std::size_t, std::vector<std::uint8_t>&) { return false; }

}  // namespace z64fuzz_battle_damage

extern "C" int Z64_FUZZ_ENTRY(battle_damage)(const std::uint8_t* data, std::size_t size) {
    using namespace z64fuzz_battle_damage;
    if (size > kMaxInput) return 0;
    Reader in(data, size);
    srand(in.byte());
    TestBtlContext battle;
    const std::int32_t count = in.byte() % 6 + 1;
    std::vector<TestActChara*> charas;
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t kind = (in.byte() & 1) != 0 ? kBtlCharaMonster : kBtlCharaParty;
        auto chara = std::make_unique<TestActChara>(&battle, kind);
        TestActChara* raw = chara.get();
        for (std::int32_t index : kParams) raw->set(index, in.word());
        // Hit points and their maximum are never negative in a battle.
        raw->set(BtlChara::kHp, raw->getParam(BtlChara::kHp) & 0x7fff);
        raw->set(BtlChara::kMaxHp, raw->getParam(BtlChara::kMaxHp) & 0x7fff);
        const std::int32_t statuses = in.byte() % 5;
        for (std::int32_t s = 0; s < statuses; ++s) {
            const std::int32_t statusKind = in.byte();
            raw->addStatus(statusKind, in.word(), 0, 0);
        }
        const std::int32_t acts = in.byte() % 5;
        for (std::int32_t a = 0; a < acts; ++a) {
            const std::int32_t tag = in.word();
            const std::int32_t v0 = in.word();
            raw->give(tag, v0, in.word());
        }
        raw->updateAliveFlag();
        if (battle.charas->adopt(std::move(chara)) >= 0) charas.push_back(raw);
    }
    std::vector<ItemEffectEntry> entries(2);
    for (ItemEffectEntry& e : entries) {
        e.action = in.word();
        e.attribute = static_cast<std::int8_t>(in.byte());
        e.min = in.word();
        e.max = in.word();
        e.min2 = in.word();
        e.max2 = in.word();
        e.side = static_cast<std::int8_t>(in.byte());
        e.bias = in.byte() % 101;
        e.spread = in.byte() % 101;
    }
    BtlHitRecord record;
    record.manager = &battle.damage;
    record.actionKind = in.byte() % 3;
    record.actionId = in.word();
    record.targetMode = in.byte() % 5;
    record.hitsDeclared = in.byte() % 6;
    record.perTarget = in.byte() % 3;
    const std::int32_t share = in.byte();
    TestActChara* attacker = charas[in.byte() % charas.size()];
    TestActChara* target = charas[in.byte() % charas.size()];
    const std::int32_t area = in.byte();
    battle.values().reaimFlag = in.byte() % 3;
    const std::int32_t hits = in.byte() % 9;
    record.attackerId = attacker->id;
    record.targetId = target->id;
    if (area % 2 != 0) battle.targets.list.assign(charas.begin(), charas.end());

    battle.damage.setupAction(record);
    battle.damage.entries = entries;
    battle.damage.targeting.area = area / 2;
    battle.damage.targeting.selector = area % 4;
    for (BtlChara* listed : battle.damage.targets)
        listed->marks.avoidResult = battle.damage.checkHit(attacker, listed, record);
    attacker->hitRecord = record;
    battle.charas->actor = attacker;
    battle.charas->target = target;
    for (std::int32_t h = 0; h < hits; ++h) attacker->hit(h, h, share);

    for (std::size_t i = 0; i < battle.charas->count(); ++i)
        fuzzCheck(battle.charas->at(i)->getParam(BtlChara::kHp) >= 0);
    return 0;
}
