// Forced encounters: the hold before the battle starts, longer for the great foes.

function encountPause(kind) {
    local pauses = [30, 45, 60, 60, 90, 90];
    if (kind < 0 || kind >= pauses.len()) return 30;
    return pauses[kind];
}

// kind 0 plain, 1 sky slug, 2 dragon, 3 boss elemental, 4 the devil king, 5 ruler.
function encountForce(kind, group, place) {
    local index = macroWait(0, encountPause(kind));
    if (place != 0) index = macroWait(index, 15);
    macroRun(index);
}
