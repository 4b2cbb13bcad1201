// The field table of the effect marker name patterns.
#include "field/data/fm_data_effect.h"

void FMDataEffect::load() {}
