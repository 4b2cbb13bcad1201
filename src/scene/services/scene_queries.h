// Two questions scene code asks of the running program: is it quitting, and has the graphics
// device just been restored. The program installs the answers at start-up; without them (tests,
// tools) both answer false.
#pragma once

namespace vantor {

bool sceneQuitting();
bool sceneDeviceRestored();
// Either function may be null (answers false).
void setSceneQueries(bool (*quitting)(), bool (*deviceRestored)());

}  // namespace vantor
