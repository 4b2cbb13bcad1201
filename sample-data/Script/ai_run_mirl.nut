// A symbol of the far parts of map 20 (behaviour 167): it wanders and turns on the player as the
// symbols near the entry do.
SQ.import("ai_wait_fish");
