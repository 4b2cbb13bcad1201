// The quest group of the game state.
#include "save/state/quest_state.h"

namespace {
float g_questPoint = 0.0f;
}  // namespace

float getQuestPoint() { return g_questPoint; }
void setQuestPoint(float point) { g_questPoint = point; }
