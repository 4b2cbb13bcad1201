// The field state stack's hand-overs to other screens: the main menu, the town map, the
// cauldron, training, the save point and doll making.
#include "field/state/fm_state_core.h"
#include "field/state/fm_state_dollmake.h"
#include "field/state/fm_state_menu_main.h"
#include "field/state/fm_state_mix.h"
#include "field/state/fm_state_save_load.h"
#include "field/state/fm_state_town_map.h"

void FMStateCore::requestMenuMain(std::int32_t value) {
    record("requestMenuMain", {value});
    push(new FMStateMenuMain(value));
}

void FMStateCore::requestTownMap() {
    record("requestTownMap", {});
    push(new FMStateTownMap());
}

void FMStateCore::requestMix() {
    record("requestMix", {});
    push(new FMStateMix());
}

void FMStateCore::requestTrain() {
    record("requestTrain", {});
    push(new FMStateTrain());
}

void FMStateCore::requestSaveLoad() {
    record("requestSaveLoad", {});
    push(new FMStateSaveLoad());
}

void FMStateCore::requestDollmake() {
    record("requestDollmake", {});
    push(new FMStateDollmake());
}
