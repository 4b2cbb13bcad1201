// An enemy wandering its ground: walks to a random point of its range, waits there, walks on.
local chara = SQ.getActiveChara();
if (chara != null) {
    switch (chara.getState()) {
        case 0:
            chara.movePosition(chara.getRandomRangePosition(), chara.getMoveSpeed());
            chara.setMotionTag(MOTION_WALK, 0, 0.2, 1.0, true, false);
            chara.setState(1);
            break;
        case 1:
            if (!chara.isMovePosition() || chara.isHitCollision()) {
                chara.stopMovePosition();
                chara.setMotionTag(MOTION_F_WAIT, 0, 0.2, 1.0, true, false);
                chara.setTimer(chara.getWaitTime());
                chara.setState(2);
            }
            break;
        case 2:
            if (chara.getTimer() <= 0.0) chara.setState(0);
            break;
        default:
            chara.setState(0);
            break;
    }
}
