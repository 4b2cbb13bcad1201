// The functions the program calls by name. Each stages a short macro program through the
// helpers of the macro scripts, or does nothing. Top level only defines functions · arguments
// are 32-bit integers.

// The player's wand swing, queued for the leader (character 0): its attack motion played once,
// the swing's sound as the wand comes down, then a wait for the motion's end. The swing lasts
// while these commands run.
function wandAttack(kind) {
    local index = macroWord(0, ECT_CHARA_MOTION_SET_LOOP);
    index = macroWord(index, 0);
    index = macroWord(index, MOTION_ATTACK00);
    index = macroWord(index, 10);  // blend, hundredths
    index = macroWord(index, 0);   // once
    index = macroWord(index, ECT_CHARA_TIME_WAIT);
    index = macroWord(index, 0);
    index = macroWord(index, 40);
    index = macroWord(index, ECT_CHARA_SE_PLAY);
    index = macroWord(index, 0);
    index = macroWord(index, 289);  // the wand's swing
    index = macroWord(index, 0);
    index = macroWord(index, 100);  // volume
    index = macroWord(index, 6400);  // centred
    index = macroWord(index, 0);
    index = macroWord(index, ECT_CHARA_MOTION_WAIT);
    index = macroWord(index, 0);
    macroRunFast(index);
}

function appearNormalTreasure(gimmick, kind) {
    treasureAppear(0, gimmick, kind);
}

function appearRareTreasure(gimmick, kind) {
    treasureAppear(1, gimmick, kind);
}

function appearNobleTreasure(gimmick, kind) {
    treasureAppear(2, gimmick, kind);
}

function conceiveRecipeComplete() {
    productionConceiveRecipe();
}

function readBookVerdineBegin(book) {
    productionReadBook(true);
}

function readBookLinethBegin() {
    productionReadBook(true);
}

function readBookVerdineEnd(book) {
    productionReadBook(false);
}

function readBookLinethEnd(book) {
    productionReadBook(false);
}

function travelGate(gate) {
    productionPause(80);
}

function sleepWellTent(kind) {
    productionRest(kind);
}

function enemyKillAll(kind) {
    productionPause(40);
}

function uprateSupplement(kind) {
}

function wandHitEffect(target, strength) {
    attackWandHit(target, strength);
}

function forceEncount(group, place) {
    encountForce(0, group, place);
}

function forceEncountSkySlug(group, place) {
    encountForce(1, group, place);
}

function forceEncountDragon(group, place) {
    encountForce(2, group, place);
}

function forceEncountBossElemental(group, place) {
    encountForce(3, group, place);
}

function forceEncountTheDevilKing(group, place) {
    encountForce(4, group, place);
}

function forceEncountRuler(group, place) {
    encountForce(5, group, place);
}

function selectMoveCamera(kind) {
    battleSelectCamera(kind);
}

function setTargetCameraCraneShot(target, kind) {
    battleCraneShot(target, kind);
}

function setEvadeChara(chara, a, b, c, d, e, f, g) {
    battleEvade(chara, a, b, c, d, e, f, g);
}
