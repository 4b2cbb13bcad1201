// Stands in for the move script: says that it ran and counts its runs in the state, so that
// the second run leaves state 2.
print("ai_move ");
local chara = SQ.getActiveChara();
if (chara != null) chara.setState(chara.getState() + 1);
