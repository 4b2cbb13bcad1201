// A party member on the field: keeps to the player's back, running while it catches up.
local chara = SQ.getActiveChara();
if (chara != null) {
    switch (chara.getState()) {
        case 0:
            chara.setMotionTag(MOTION_F_WAIT, 0, 0.2, 1.0, true, false);
            chara.setState(1);
            break;
        case 1:
            if (chara.getTimer() <= 0.0) {
                chara.movePosition(chara.getPositionToPlayerBehind(), 0.5);
                chara.setMotionTag(MOTION_RUN, 0, 0.2, 1.0, true, false);
                chara.setTimer(0.5);
                chara.setState(2);
            }
            break;
        case 2:
            if (!chara.isMovePosition()) chara.setState(0);
            break;
        default:
            chara.setState(0);
            break;
    }
}
