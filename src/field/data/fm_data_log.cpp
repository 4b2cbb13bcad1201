// The field table of the field log entries.
#include "field/data/fm_data_log.h"

void FMDataLog::load() {}
