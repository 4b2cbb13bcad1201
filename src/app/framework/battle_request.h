// The companion flag of the global battle request: set when the party was wiped out on the
// field, read and cleared by the container transfer mode. Game thread only.
#pragma once

// Whether the flag is set.
bool getBattleRequestFlag();
void clearBattleRequestFlag();
// Sets or clears the flag (the field, and tests).
void setBattleRequestFlag(bool flag);
