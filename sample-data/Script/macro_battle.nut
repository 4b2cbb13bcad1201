// Battle staging called by the battle: camera choices and evasions held for a moment.

function battleCameraPause(kind) {
    return kind == 0 ? 10 : 20;
}

function battleSelectCamera(kind) {
    macroRunFast(macroWait(0, battleCameraPause(kind)));
}

function battleCraneShot(target, kind) {
    if (target < 0) return;
    macroRunFast(macroWait(0, battleCameraPause(kind) + 10));
}

// The evading character and its seven companions' answers: one pause per evader.
function battleEvade(chara, a, b, c, d, e, f, g) {
    local index = 0;
    foreach (who in [chara, a, b, c, d, e, f, g]) {
        if (who > 0) index = macroWait(index, 5);
    }
    if (index > 0) macroRunFast(index);
}
