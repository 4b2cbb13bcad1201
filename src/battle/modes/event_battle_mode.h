// What the running battle's events tell the rest of the battle. Game thread only.
#pragma once

// The running battle (the registry's innermost) has events still to run on its manager's
// runner: more than one in a scripted battle, whose own event is one of them, else any. False
// when no battle runs.
bool isBattleEventBusy();
