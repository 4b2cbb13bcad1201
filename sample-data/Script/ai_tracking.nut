// An enemy that chases the player inside its range and goes home when the player leaves it.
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
                chara.setState(2);
            }
            break;
        case 2:
            if (chara.isMaxRangeIn(player)) {
                chara.movePosition(player, chara.getMoveSpeed());
            } else {
                chara.unsetEmotionIcon();
                chara.movePosition(chara.getOriginPosition(), chara.getMoveSpeed());
                chara.setMotionTag(MOTION_WALK, 0, 0.2, 1.0, true, false);
                chara.setState(3);
            }
            break;
        case 3:
            if (!chara.isMovePosition()) chara.setState(0);
            break;
        default:
            chara.setState(0);
            break;
    }
}
