// The party and alchemy level thresholds and the level an amount of experience reaches.
#include "data/tables/level_tables.h"

#include <array>
#include <cstdint>

#include "data/party/party_services.h"

namespace vantor {

namespace {

constexpr std::int32_t kLevelPartyMax = 99;
constexpr std::int32_t kLevelPartyBaseCap = 20;
constexpr std::int32_t kLevelAlchemyMax = 50;

constexpr std::array<std::int32_t, 20> kLevelPartyFirst20 = {
    0,    5,    20,   65,   145,  277,  458,  695,  994,  1361,
    1802, 2323, 2929, 3626, 4419, 5313, 6313, 7424, 8651, 10000};

constexpr std::array<std::int32_t, kLevelAlchemyMax> kLevelAlchemy = {
    0,    0,    1,    4,    9,    16,   26,   39,   55,   79,   107,  139,  175,
    215,  259,  307,  359,  415,  475,  545,  620,  700,  785,  875,  970,  1070,
    1175, 1285, 1400, 1527, 1660, 1799, 1944, 2095, 2252, 2416, 2587, 2765, 2950,
    3149, 3356, 3571, 3794, 4025, 4264, 4512, 4769, 5035, 5310, 5594};

std::int32_t levelTableAlchemyExp(std::int32_t level) {
    if (level < 1 || level > kLevelAlchemyMax) return -1;
    return kLevelAlchemy[static_cast<std::size_t>(level - 1)];
}

// Counts up from level 1 while the next level is at most the highest and reached; the higher
// of two levels that share a threshold wins.
template <typename Threshold>
std::int32_t levelTableReached(std::int32_t exp, std::int32_t highest, Threshold threshold) {
    if (exp < threshold(1)) return 0;
    std::int32_t level = 1;
    while (level + 1 <= highest && exp >= threshold(level + 1)) ++level;
    return level;
}

}  // namespace

std::int32_t partyExpForLevel(std::int32_t level) {
    if (level < 1 || level > kLevelPartyMax) return -1;
    if (level <= 20) return kLevelPartyFirst20[static_cast<std::size_t>(level - 1)];
    if (level <= 30) return 11000 + 1000 * (level - 21);
    return 30000 + 10000 * (level - 31);
}

std::int32_t expForLevel(std::int32_t scale, std::int32_t level) {
    return scale == 0 ? partyExpForLevel(level) : levelTableAlchemyExp(level);
}

std::int32_t partyLevelForExp(std::int32_t exp, bool uncapped) {
    // Widened so that a huge bonus value cannot wrap the cap.
    std::int64_t cap = std::int64_t{kLevelPartyBaseCap} + partySaveServices().bonusValue(2);
    if (uncapped || cap > kLevelPartyMax) cap = kLevelPartyMax;
    return levelTableReached(exp, static_cast<std::int32_t>(cap), partyExpForLevel);
}

std::int32_t alchemyLevelForExp(std::int32_t exp) {
    return levelTableReached(exp, kLevelAlchemyMax, levelTableAlchemyExp);
}

}  // namespace vantor
