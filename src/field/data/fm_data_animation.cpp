// The field table of the switchable field objects and the motion defaults.
#include "field/data/fm_data_animation.h"

void FMDataAnimation::load() {}
