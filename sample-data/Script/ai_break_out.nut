// An enemy leaving the field while its colour fades: it drops any alert, walks two metres away
// from the player and stands there until it is gone. States: 0 start, 1 walk away, 2 stand.
local chara = SQ.getActiveChara();
if (chara != null) {
    local state = chara.getState();
    if (state == 0) {
        chara.unsetEmotionIcon();
        chara.setIsRange(false);
        local away = chara.getPositionToPlayerLeave(2.0);
        chara.moveRotationY(SQ.getDirY(chara.getPosition(), away) * 57.29578, 0.3);
        chara.movePosition(away, chara.getMoveSpeed());
        chara.setMotionTag(MOTION_WALK, 0, 0.2, 1.0, true, false);
        chara.setState(1);
    } else if (state == 1) {
        if (!chara.isMovePosition() || chara.isHitCollision()) {
            chara.stopMovePosition();
            chara.setMotionTag(MOTION_WAIT, 0, 0.2, 1.0, true, false);
            chara.setState(2);
        }
    }
}
