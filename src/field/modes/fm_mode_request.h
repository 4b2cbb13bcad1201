// The request record of a screen a field state opens over the field (field_mode_link.h).
#pragma once

#include "app/modes/create_data.h"
#include "field/world/field_mode_link.h"

class GameModeBase;

// The record the request names: the type constructor (with the field mode as the caller when
// asked) and the variant word, or the default record and the synthesis or save/load setter.
GAMEMODE_CREATE_DATA fieldModeRecord(const FieldModeRequest& request, GameModeBase* fieldMode);
