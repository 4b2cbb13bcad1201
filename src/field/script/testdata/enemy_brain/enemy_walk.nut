// A behaviour's idle script that starts one walk of 300 units along x at 100 per second.
local chara = SQ.getActiveChara();
if (chara != null && chara.getState() == 0) {
    local at = chara.getPosition();
    chara.movePositionXYZ(at.getX() + 300.0, at.getY(), at.getZ(), 100.0);
    chara.setState(1);
}
