// Waiting for the resource loading channels: a caller that is about to build on what it has
// requested (the field's start) first lets every channel finish its queue.
//
// Game thread; the channels go on loading on their own threads meanwhile.
#pragma once

namespace vantor {

// Returns once no loading channel has a request pending, sleeping 1 ms between checks (each
// check wakes the first busy channel). Returns at once without a running service, and as soon
// as the service shuts down or the application is quitting.
void waitForResourceChannels();

}  // namespace vantor
