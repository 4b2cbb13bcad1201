// The game-wide battle request kind and its companion flag.
#include "app/framework/battle_request.h"

#include "data/party/party_member.h"

namespace {
// None at start: a kind of 0 would send the first field visit into the party's collapse.
std::int32_t g_battleRequestKind = -1;
bool g_battleRequestFlag = false;
bool g_lastBattleFlags[kLastBattleFlagCount] = {};
}  // namespace

void setBattleRequestKind(std::int32_t kind) {
    g_battleRequestKind = kind;
    if (kind == 0) g_battleRequestFlag = true;
}

void clearBattleRequestKind() { g_battleRequestKind = -1; }

std::int32_t getBattleRequestKind() { return g_battleRequestKind; }

bool isBattleRequestKindZero() { return g_battleRequestKind == 0; }

bool isBattleRequestKindOne() { return g_battleRequestKind == 1; }

bool getBattleRequestFlag() { return g_battleRequestFlag; }

void clearBattleRequestFlag() { g_battleRequestFlag = false; }

void setBattleRequestFlag(bool flag) { g_battleRequestFlag = flag; }

void setLastBattleFlagOfIndex(std::int32_t partyIndex, bool flag) {
    if (partyIndex >= 0 && partyIndex < kLastBattleFlagCount) g_lastBattleFlags[partyIndex] = flag;
}

void clearLastBattleFlags() {
    for (bool& flag : g_lastBattleFlags) flag = false;
}

bool getLastBattleFlag(std::int32_t characterId) {
    const std::int32_t index = vantor::partyIndexOrNone(characterId);
    return index >= 0 && index < kLastBattleFlagCount && g_lastBattleFlags[index];
}
