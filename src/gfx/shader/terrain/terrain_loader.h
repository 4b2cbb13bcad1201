// The resource service's terrain loader: blend-map and cover terrain files read with the
// terrain readers (straight into the device buffers, no staging memory).
#pragma once

namespace mgfx {

// Installs the loader in the resource service (it stays for the whole run). Any thread.
void registerTerrainLoader();

}  // namespace mgfx
