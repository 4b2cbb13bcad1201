// A person standing about: waits, now and then plays one of its idle motions.
local chara = SQ.getActiveChara();
if (chara != null) {
    switch (chara.getState()) {
        case 0:
            chara.setMotionTag(MOTION_F_WAIT, 0, 0.2, 1.0, true, false);
            chara.setTimer(SQ.randRangeF(2.0, 5.0));
            chara.setState(1);
            break;
        case 1:
            if (chara.getTimer() <= 0.0) {
                if (SQ.randPercent(30)) chara.setRandomMotion();
                chara.setState(0);
            }
            break;
        default:
            chara.setState(0);
            break;
    }
}
