// The resource service's model and motion kinds, loaded by this library.
#pragma once

namespace mgfx {

// Registers the model and motion loaders with the resource service (any thread; once is enough).
void registerModelLoader();

}  // namespace mgfx
