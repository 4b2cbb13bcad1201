// The seeded battle simulation's case files (testdata/battle_sim/<case>.txt): reading one into
// the set-up, the encounter, the request and the pad lines the harness plays.
//
// Lines ('#' starts a comment; each kind once unless said otherwise):
//   seed <n>                               the game thread's generator, seeded before the
//                                          encounter is built
//   member <index 0..8> <slot 0..3> <level> a party member in a formation slot at a level
//                                          (one or more; the first slot 0)
//   equip <member> <slot 0..3> <item> <quality>        an equipment slot (any number)
//   battle-item <member> <slot 0..4> <item> <quality>  a battle-item slot (any number)
//   burst-carry <value>                    the burst carried between battles (global word 19)
//   event <16|189|190> <0|1>               whether the event has run (any number)
//   difficulty <0..4>
//   encounter row <row>                    the encounter of the table's row, or
//   encounter monsters <id>... next-wave <key>  the monsters named, in order, and the
//                                          next wave's key (-1 none)
//   field <number>                         the battle field (without: the encounter's own, 1)
//   flags <background load> <music> <intro> the request's three flags, each 0 or 1
//   pad <read> <buttons> <reads held>      logical buttons (numbers or the runs' names joined
//                                          by '+'); reads count from the pad's first read after
//                                          the first frame the battle is shown
// Required: seed, a member, encounter and flags.
#pragma once

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "app/entry/title_run_test_support.h"
#include "testing/key_log_writer.h"

namespace vantor::battle_sim {

struct SimMember {
    std::int32_t member = 0;
    std::int32_t slot = 0;
    std::int32_t level = 1;
};

// An item in a member's slot: equipment 0..3, battle items 4..8 (battle-item slot + 4).
struct SimItem {
    std::int32_t member = 0;
    std::int32_t slot = 0;
    std::int32_t item = -1;
    std::int32_t quality = 0;
};

struct SimEvent {
    std::int32_t event = 0;
    bool executed = false;
};

struct SimCase {
    unsigned seed = 0;
    std::vector<SimMember> members;
    std::vector<SimItem> items;
    bool hasBurstCarry = false;
    std::int32_t burstCarry = 0;
    std::vector<SimEvent> events;
    std::int32_t difficulty = -1;  // -1: as the new game leaves it
    std::int32_t row = -1;         // -1: the monsters below
    std::vector<std::int32_t> monsters;
    std::int32_t nextWave = -1;
    std::int32_t field = -1;  // -1: the encounter's own
    bool flags[3] = {false, false, false};
    std::vector<z64test::KeyLogPadLine> pad;
};

inline constexpr std::int32_t kSimEquipSlots = 4;
inline constexpr std::int32_t kSimBattleItemSlots = 5;
inline constexpr std::int32_t kSimEvents[] = {16, 189, 190};

// A decimal number, negative allowed, that fits in an int32.
inline bool readSigned(const std::string& word, std::int32_t& out) {
    if (!word.empty() && word[0] == '-') {
        std::int32_t value = 0;
        if (!title_run::readFrameNumber(word.substr(1), value)) return false;
        out = -value;
        return true;
    }
    return title_run::readFrameNumber(word, out);
}

inline bool readIn(const std::string& word, std::int32_t low, std::int32_t high,
                   std::int32_t& out) {
    return readSigned(word, out) && out >= low && out <= high;
}

// Reads a case; empty on success, else the first error with its line number.
inline std::string parseCase(const std::string& text, SimCase& out) {
    out = SimCase();
    // The lines a case has at most once.
    enum Once { kSeed, kBurst, kDifficulty, kEncounter, kField, kFlags, kOnceKinds };
    bool seen[kOnceKinds] = {};
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        if (const std::size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream in(line);
        std::vector<std::string> w;
        for (std::string word; in >> word;) w.push_back(word);
        if (w.empty()) continue;
        const std::string& kind = w[0];
        const std::string where = "line " + std::to_string(number) + ": ";
        const auto once = [&](int which) {
            const bool again = seen[which];
            seen[which] = true;
            return !again;
        };
        if (kind == "seed" && w.size() == 2) {
            std::int32_t seed = 0;
            if (!title_run::readFrameNumber(w[1], seed)) return where + "expected seed <n>";
            if (!once(kSeed)) return where + "a second seed";
            out.seed = static_cast<unsigned>(seed);
        } else if (kind == "member" && w.size() == 4) {
            SimMember m;
            if (!readIn(w[1], 0, 8, m.member) || !readIn(w[2], 0, 3, m.slot) ||
                !readIn(w[3], 1, 99, m.level))
                return where + "expected member <index 0..8> <slot 0..3> <level 1..99>";
            for (const SimMember& other : out.members) {
                if (other.member == m.member) return where + "a member named twice";
                if (other.slot == m.slot) return where + "a formation slot filled twice";
            }
            out.members.push_back(m);
        } else if ((kind == "equip" || kind == "battle-item") && w.size() == 5) {
            const bool equip = kind == "equip";
            const std::int32_t slots = equip ? kSimEquipSlots : kSimBattleItemSlots;
            SimItem item;
            if (!readIn(w[1], 0, 8, item.member) || !readIn(w[2], 0, slots - 1, item.slot) ||
                !readIn(w[3], 0, 32767, item.item) || !readIn(w[4], 0, 999, item.quality))
                return where + "expected " + kind + " <member 0..8> <slot 0.." +
                       std::to_string(slots - 1) + "> <item> <quality 0..999>";
            if (!equip) item.slot += kSimEquipSlots;
            out.items.push_back(item);
        } else if (kind == "burst-carry" && w.size() == 2) {
            if (!readSigned(w[1], out.burstCarry)) return where + "expected burst-carry <value>";
            if (!once(kBurst)) return where + "a second burst-carry";
            out.hasBurstCarry = true;
        } else if (kind == "event" && w.size() == 3) {
            SimEvent e;
            std::int32_t executed = 0;
            bool known = readSigned(w[1], e.event);
            bool listed = false;
            for (const std::int32_t id : kSimEvents) listed = listed || (known && id == e.event);
            if (!listed || !readIn(w[2], 0, 1, executed))
                return where + "expected event <16, 189 or 190> <0 or 1>";
            e.executed = executed != 0;
            out.events.push_back(e);
        } else if (kind == "difficulty" && w.size() == 2) {
            if (!readIn(w[1], 0, 4, out.difficulty)) return where + "expected difficulty <0..4>";
            if (!once(kDifficulty)) return where + "a second difficulty";
        } else if (kind == "encounter" && w.size() == 3 && w[1] == "row") {
            if (!readIn(w[2], 0, 0x7fffffff, out.row))
                return where + "expected encounter row <row>";
            if (!once(kEncounter)) return where + "a second encounter";
        } else if (kind == "encounter" && w.size() >= 5 && w[1] == "monsters" &&
                   w[w.size() - 2] == "next-wave") {
            for (std::size_t i = 2; i + 2 < w.size(); ++i) {
                std::int32_t monster = 0;
                if (!readIn(w[i], 0, 0x7fffffff, monster))
                    return where + "expected encounter monsters <id>... next-wave <key>";
                out.monsters.push_back(monster);
            }
            if (!readSigned(w.back(), out.nextWave) || out.nextWave < -1)
                return where + "expected a next-wave key of -1 or more";
            if (!once(kEncounter)) return where + "a second encounter";
        } else if (kind == "field" && w.size() == 2) {
            if (!readIn(w[1], 0, 31, out.field)) return where + "expected field <0..31>";
            if (!once(kField)) return where + "a second field";
        } else if (kind == "flags" && w.size() == 4) {
            for (int i = 0; i < 3; ++i) {
                std::int32_t flag = 0;
                if (!readIn(w[1 + static_cast<std::size_t>(i)], 0, 1, flag))
                    return where + "expected flags <background load> <music> <intro>, each 0 or 1";
                out.flags[i] = flag != 0;
            }
            if (!once(kFlags)) return where + "a second flags line";
        } else if (kind == "pad" && w.size() == 4) {
            z64test::KeyLogPadLine pad;
            if (!title_run::readFrameNumber(w[1], pad.frame) ||
                !title_run::readButtons(w[2], pad.buttons) ||
                !title_run::readFrameNumber(w[3], pad.framesHeld) || pad.framesHeld == 0)
                return where + "expected pad <read> <buttons> <reads held>";
            out.pad.push_back(pad);
        } else {
            return where + "unknown line '" + kind + "'";
        }
    }
    if (!seen[kSeed]) return "no seed";
    if (out.members.empty()) return "no member";
    if (!seen[kEncounter]) return "no encounter";
    if (!seen[kFlags]) return "no flags";
    bool leader = false;
    for (const SimMember& m : out.members) leader = leader || m.slot == 0;
    if (!leader) return "no member in formation slot 0";
    for (const SimItem& item : out.items) {
        bool listed = false;
        for (const SimMember& m : out.members) listed = listed || m.member == item.member;
        if (!listed)
            return "an item for member " + std::to_string(item.member) + ", not in the party";
    }
    return {};
}

}  // namespace vantor::battle_sim
