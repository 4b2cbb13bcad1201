// The field table of the gimmick kinds and their marker settings.
#include "field/data/fm_data_gimmick.h"

void FMDataGimmick::load() {}
