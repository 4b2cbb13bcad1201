// A patrol between two points: walks out, waits half a second, posts a sound command for itself,
// walks back, waits, and starts again.
local chara = SQ.getActiveChara();
if (chara != null) {
    switch (chara.getState()) {
        case 0:
            chara.movePositionXYZ(200.0, 0.0, 50.0, 400.0);
            chara.setTimer(0.5);
            chara.setState(1);
            break;
        case 1:
            if (chara.getTimer() <= 0.0) {
                SQ.copyProgramMacro(ECT_CHARA_SE_PLAY, 0);
                SQ.copyProgramMacro(chara.getCharaTag(), 1);
                SQ.copyProgramMacro(SE_BELL01, 2);
                SQ.copyProgramMacro(ECT_END, 3);
                SQ.execProgramMacro();
                chara.movePositionXYZ(0.0, 0.0, 0.0, 400.0);
                chara.setTimer(0.5);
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
