// The field state stack's hand-overs to other screens: the main menu, the town map, the
// cauldron, training, the save point and doll making.
#include "field/state/fm_state_core.h"

void FMStateCore::requestMenuMain(std::int32_t value) { record("requestMenuMain", {value}); }

void FMStateCore::requestTownMap() { record("requestTownMap", {}); }

void FMStateCore::requestMix() { record("requestMix", {}); }

void FMStateCore::requestTrain() { record("requestTrain", {}); }

void FMStateCore::requestSaveLoad() { record("requestSaveLoad", {}); }

void FMStateCore::requestDollmake() { record("requestDollmake", {}); }
