// The field table of the field event records.
#include "field/data/fm_data_event.h"

void FMDataEvent::load() {}
