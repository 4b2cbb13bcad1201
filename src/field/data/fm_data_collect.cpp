// The field table of the gathering points and what they yield.
#include "field/data/fm_data_collect.h"

void FMDataCollect::load() {}
