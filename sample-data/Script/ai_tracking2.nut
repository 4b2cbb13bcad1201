// An enemy that chases the player for a few seconds, then loses heart and backs away.
local chara = SQ.getActiveChara();
if (chara != null) {
    local player = SQ.getPlayer().getPosition();
    switch (chara.getState()) {
        case 0:
            chara.setMotionTag(MOTION_F_WAIT, 0, 0.2, 1.0, true, false);
            chara.setState(1);
            break;
        case 1:
            if (chara.isRangeIn(player)) {
                chara.setEmotionIcon(EMOTION_ICON_EXCLAMATION);
                chara.setMotionTag(MOTION_RUN, 0, 0.2, 1.0, true, false);
                chara.setTimer(4.0);
                chara.setState(2);
            }
            break;
        case 2:
            if (chara.getTimer() > 0.0 && chara.isMaxRangeIn(player)) {
                chara.movePosition(player, chara.getMoveSpeed());
            } else {
                chara.unsetEmotionIcon();
                chara.movePosition(chara.getPositionToPlayerLeave(5.0), chara.getMoveSpeed());
                chara.setMotionTag(MOTION_WALK, 0, 0.2, 1.0, true, false);
                chara.setTimer(chara.getWaitTime());
                chara.setState(3);
            }
            break;
        case 3:
            if (!chara.isMovePosition() && chara.getTimer() <= 0.0) chara.setState(0);
            break;
        default:
            chara.setState(0);
            break;
    }
}
