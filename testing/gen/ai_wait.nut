// An enemy waiting in place: stands for its wait time, then turns a little and waits again.
// Kept in the compiled form, which carries no constants: motion 47 is the field wait.
local chara = SQ.getActiveChara();
if (chara != null) {
    switch (chara.getState()) {
        case 0:
            chara.setMotionTag(47, 0, 0.2, 1.0, true, false);
            chara.setTimer(chara.getWaitTime());
            chara.setState(1);
            break;
        case 1:
            if (chara.getTimer() <= 0.0) {
                chara.moveRotationY(SQ.randRangeF(-60.0, 60.0), 0.5);
                chara.setState(0);
            }
            break;
        default:
            chara.setState(0);
            break;
    }
}
