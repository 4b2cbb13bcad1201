// An enemy wandering its ground that turns on the player: it walks to a random point of its
// range and waits there; once it sees the player it shows its alert icon, turns and runs at the
// player, and when it loses the player it walks home. States: 0 pick a point, 1 walk, 2 wait,
// 3 chase, 4 walk home.
local chara = SQ.getActiveChara();
if (chara != null) {
    local player = SQ.getPlayer();
    local seen = false;
    local target = null;
    if (player != null) {
        target = player.getPosition();
        seen = chara.isRangeIn(target);
    }
    local state = chara.getState();
    if (state == 3) {
        if (!seen || !chara.isMaxRangeIn(target)) {
            // Lost: home again, at walking pace.
            chara.unsetEmotionIcon();
            chara.setIsRange(false);
            local origin = chara.getOriginPosition();
            local home = SQ.getVector3(origin.getX() * 100.0, origin.getY() * 100.0,
                                       origin.getZ() * 100.0);
            chara.moveRotationY(SQ.getDirY(chara.getPosition(), home) * 57.29578, 0.3);
            chara.movePosition(home, chara.getMoveSpeed());
            chara.setMotionTag(MOTION_WALK, 0, 0.2, 1.0, true, false);
            chara.setState(4);
        } else if (chara.getTimer() <= 0.0) {
            // Steer at the player twice a second.
            chara.moveRotationY(SQ.getDirY(chara.getPosition(), target) * 57.29578, 0.2);
            chara.movePosition(target, chara.getMoveSpeed());
            chara.setTimer(0.5);
        }
    } else if (seen) {
        chara.setEmotionIcon(EMOTION_ICON_ENEMY_EX);
        chara.setIsRange(true);
        chara.setMotionTag(MOTION_RUN, 0, 0.2, 1.0, true, false);
        chara.moveRotationY(SQ.getDirY(chara.getPosition(), target) * 57.29578, 0.2);
        chara.movePosition(target, chara.getMoveSpeed());
        chara.setTimer(0.5);
        chara.setState(3);
    } else if (chara.getIsRange()) {
        // A chase the field's wait cut short: the alert is dropped and the walk starts over.
        chara.unsetEmotionIcon();
        chara.setIsRange(false);
        chara.setState(0);
    } else if (state == 0) {
        local point = chara.getRandomRangePosition();
        chara.moveRotationY(SQ.getDirY(chara.getPosition(), point) * 57.29578, 0.3);
        chara.movePosition(point, chara.getMoveSpeed());
        chara.setMotionTag(MOTION_WALK, 0, 0.2, 1.0, true, false);
        chara.setState(1);
    } else if (state == 1 || state == 4) {
        if (!chara.isMovePosition() || chara.isHitCollision()) {
            chara.stopMovePosition();
            chara.setMotionTag(MOTION_WAIT, 0, 0.2, 1.0, true, false);
            chara.setTimer(chara.getWaitTime());
            chara.setState(2);
        }
    } else if (state == 2) {
        if (chara.getTimer() <= 0.0) chara.setState(0);
    } else {
        chara.setState(0);
    }
}
