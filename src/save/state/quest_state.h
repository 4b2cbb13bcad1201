// The quest group of the game state: the quest reputation.
#pragma once

// Quest reputation 0..100.
float getQuestPoint();
void setQuestPoint(float point);
