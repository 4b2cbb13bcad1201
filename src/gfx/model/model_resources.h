// The resource service's model and motion kinds and model archives' shapes, loaded by this
// library.
#pragma once

namespace mgfx {

// Registers the model, motion and shape loaders with the resource service (any thread; once
// is enough).
void registerModelLoader();

}  // namespace mgfx
