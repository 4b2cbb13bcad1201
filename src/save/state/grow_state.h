// The new-game reset of the user data's growth boards (the growth words kept with the party
// values, userDataPartyValues().grow). Game thread only.
#pragma once

// New game: board levels, new marks and growth experience 0; every member's point pair
// (used, earned) := (0, 10).
void resetGrow();
