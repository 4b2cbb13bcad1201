// The least field get-item log: a record of its calls.
#include "field/hud/fm_item_log.h"

void FMItemLog::initialize() { calls.add("initialize"); }

void FMItemLog::update(float /*dt*/) { calls.add("update"); }

void FMItemLog::draw() { calls.add("draw"); }

void FMItemLog::clear() { calls.add("clear"); }
