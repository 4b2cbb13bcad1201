// The effect-kind property table, built once from its groups of identical rows, and the roll of
// an effect entry.
#include "data/kinds/effect_kind_table.h"

#include <array>
#include <initializer_list>

#include "app/memory/random.h"

namespace vantor {
namespace {

// Property rows are written as groups of kinds that share the same contents, and buildTable
// expands them into an array indexed directly by kind. The array is built on the first lookup and
// is not changed afterwards. Kind lookups go through getEffectKindRow, whose null result for an
// unknown kind is turned into a default answer by the flag, cap and value getters. Rolling an
// entry is separate: it reads the entry's own ranges and does not consult the table. Both ends of
// a run are inclusive, so {43, 53} covers eleven kinds.
struct KindRun {
    std::int16_t first, last;
};

// Rows that share their flags (bit n = flag n), cap and value, with the kinds that carry them.
struct KindGroup {
    // For example, 0x109 sets flags 0, 3 and 8.
    std::uint16_t flags;
    std::int32_t cap;
    std::int32_t value;
    // An initializer_list does not own its elements; these stay alive because the runs are braced
    // in place inside the static kGroups array.
    std::initializer_list<KindRun> kinds;
};

const KindGroup kGroups[] = {
    {0x000, 9999, 0, {{15, 15},   {25, 25},   {31, 31},   {54, 54},   {71, 71},   {73, 73},
                      {84, 84},   {86, 86},   {114, 115}, {120, 120}, {124, 141}, {143, 145},
                      {147, 162}, {164, 198}, {208, 215}, {218, 219}, {221, 226}, {228, 236},
                      {246, 253}, {256, 257}, {259, 259}, {261, 269}, {273, 277}, {279, 297},
                      {300, 303}, {316, 316}, {319, 340}}},
    {0x000,
     0,
     0,
     {{106, 106},
      {118, 118},
      {142, 142},
      {199, 199},
      {201, 207},
      {216, 217},
      {220, 220},
      {227, 227}}},
    {0x009,
     9999,
     0,
     {{16, 16},
      {43, 53},
      {70, 70},
      {80, 80},
      {113, 113},
      {241, 243},
      {260, 260},
      {308, 308},
      {311, 311}}},
    {0x009,
     100,
     0,
     {{65, 65},
      {67, 67},
      {92, 92},
      {95, 95},
      {97, 99},
      {103, 103},
      {117, 117},
      {304, 307},
      {309, 309},
      {317, 317}}},
    {0x009, 0, 0, {{66, 66}, {69, 69}, {77, 78}, {108, 108}}},
    {0x009, 9999, 1, {{93, 93}}},
    {0x009, 100, 1, {{116, 116}}},
    {0x001,
     0,
     0,
     {{6, 6},
      {55, 59},
      {68, 68},
      {75, 76},
      {81, 83},
      {101, 102},
      {104, 105},
      {107, 107},
      {111, 111},
      {123, 123},
      {200, 200}}},
    {0x001,
     9999,
     0,
     {{10, 10},
      {32, 32},
      {74, 74},
      {94, 94},
      {109, 110},
      {239, 239},
      {245, 245},
      {254, 255},
      {298, 299},
      {314, 315},
      {318, 318}}},
    {0x001, 0, 1, {{61, 61}}},
    {0x101, 0, 1, {{60, 60}, {62, 62}, {87, 90}}},
    {0x101, 0, 0, {{64, 64}, {91, 91}, {121, 122}}},
    {0x101, 9999, 0, {{240, 240}, {271, 272}, {310, 310}}},
    {0x101, 0, 2, {{63, 63}}},
    {0x109, 9999, 1, {{33, 33}, {42, 42}, {312, 313}}},
    {0x109, 100, 1, {{34, 37}}},
    {0x109, 100, 0, {{39, 41}, {96, 96}}},
    {0x109, 100, 3, {{38, 38}}},
    {0x109, 0, 0, {{100, 100}}},
    {0x109, 9999, 0, {{119, 119}}},
    {0x1fe, 9999, 0, {{0, 1}, {17, 20}, {146, 146}, {258, 258}, {270, 270}}},
    {0x1fe, 0, 0, {{85, 85}}},
    {0x1ee, 9999, 0, {{7, 7}, {9, 9}, {11, 11}, {13, 13}, {278, 278}}},
    {0x1ee, 0, 0, {{8, 8}}},
    {0x0ee, 9999, 5, {{79, 79}}},
    {0x0e6, 0, 0, {{112, 112}}},
    {0x1ef, 0, 0, {{2, 2}}},
    {0x1ec, 9999, 0, {{4, 5}}},
    {0x1e4, 0, 0, {{3, 3}}},
    {0x1e8, 9999, 0, {{12, 12}}},
    {0x0e8, 9999, 0, {{21, 21}}},
    {0x0e8, 100, 0, {{22, 22}}},
    {0x0ca, 9999, 0, {{26, 28}, {30, 30}}},
    {0x0da, 9999, 0, {{23, 24}, {29, 29}}},
    {0x008, 9999, 0, {{14, 14}}},
    {0x008, 0, 0, {{72, 72}}},
    {0x100, 9999, 0, {{237, 238}}},
    {0x002, 9999, 0, {{163, 163}}},
    {0x020, 9999, 0, {{244, 244}}},
};

using KindTable = std::array<EffectKindRow, kEffectKinds>;

KindTable buildTable() {
    // Value-initialised, so a kind that no group lists ends up with cap 0 rather than the 9999
    // that the getter gives for unknown kinds.
    KindTable table{};
    for (const KindGroup& group : kGroups) {
        EffectKindRow row{};
        for (int f = 0; f < 9; ++f) row.flags[f] = (group.flags >> f) & 1u;
        row.cap = group.cap;
        row.value = group.value;
        for (const KindRun& run : group.kinds) {
            // The index is unchecked, so a run must stay within 0..340; if two groups list a kind,
            // the later one overwrites the earlier.
            for (int k = run.first; k <= run.last; ++k) table[static_cast<std::size_t>(k)] = row;
        }
    }
    return table;
}

const KindTable& table() {
    // A function-local static is initialised once even when several threads make the first call
    // together.
    static const KindTable built = buildTable();
    return built;
}

}  // namespace

std::int32_t ItemEffectEntry::rollValue(std::int32_t mode) const {
    // Only -1 counts as empty; another kind without a row, such as 500, still rolls its range.
    if (kind == -1) return 0;
    switch (mode) {
        case 0:
            return randomIntRange(min, max);
        case 1:
            return randomIntRange(min2, max2);
        default:
            return 0;
    }
}

bool isValidEffectKind(std::int32_t kind) { return kind >= 0 && kind < kEffectKinds; }

// The pointer refers to the static table, so it stays valid between calls and must not be freed.
const EffectKindRow* getEffectKindRow(std::int32_t kind) {
    return isValidEffectKind(kind) ? &table()[static_cast<std::size_t>(kind)] : nullptr;
}

bool getEffectKindFlag(std::int32_t kind, std::int32_t flag) {
    const EffectKindRow* row = getEffectKindRow(kind);
    // The order matters: the null and range checks short-circuit before the flag is used as an
    // index.
    return row != nullptr && flag >= 0 && flag < 9 && row->flags[flag] != 0;
}

std::int32_t getEffectKindCap(std::int32_t kind) {
    const EffectKindRow* row = getEffectKindRow(kind);
    return row != nullptr ? row->cap : 9999;
}

std::int32_t getEffectKindValue(std::int32_t kind) {
    const EffectKindRow* row = getEffectKindRow(kind);
    // A listed kind can also hold 0, so use isValidEffectKind to tell it from an unknown one.
    return row != nullptr ? row->value : 0;
}

}  // namespace vantor
