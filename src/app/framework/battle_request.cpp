// The battle request's companion flag.
#include "app/framework/battle_request.h"

namespace {
bool g_battleRequestFlag = false;
}  // namespace

bool getBattleRequestFlag() { return g_battleRequestFlag; }

void clearBattleRequestFlag() { g_battleRequestFlag = false; }

void setBattleRequestFlag(bool flag) { g_battleRequestFlag = flag; }
