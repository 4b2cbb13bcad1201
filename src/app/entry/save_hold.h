// The slot writer's hold: with Z64_SAVE_HOLD=1 a save stops for good once half of its image is
// in the temporary file, after a line on standard error, so that a test can kill the program in
// the middle of a save. Off by default.
#pragma once

// Installs the hold when the setting asks for it; answers whether it did.
bool armSaveHoldFromEnvironment();
