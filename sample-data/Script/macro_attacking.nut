// Wand attacks on the field: the short hold after a hit lands.

function attackHitPause(strength) {
    if (strength <= 0) return 5;
    if (strength >= 3) return 20;
    return 5 + strength * 5;
}

function attackWandHit(target, strength) {
    if (target < 0) return;
    macroRunFast(macroWait(0, attackHitPause(strength)));
}
