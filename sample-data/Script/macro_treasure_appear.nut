// Treasure appearance: a pause whose length grows with the treasure's rank before the treasure
// shows, so a rarer find lingers a little.

function treasureAppearPause(rank) {
    switch (rank) {
        case 0: return 30;
        case 1: return 60;
        default: return 90;
    }
}

// rank 0 normal, 1 rare, 2 noble; the gimmick and its kind are the caller's arguments.
function treasureAppear(rank, gimmick, kind) {
    local index = macroWait(0, treasureAppearPause(rank));
    if (kind > 0) index = macroWait(index, 10);
    macroRun(index);
}
