// The post-effect pack: one package of post effects, loaded by the application's loading step
// and looked up by name. Its entries must be sorted by name (byte order) for the lookup.
// Game thread only.
#pragma once

namespace mgfx {
class CPostEffect;
}

namespace vantor {

// Loads the package through the post-effect system and waits for it; false when it cannot be
// had (the pack is then empty). A pack loaded before is released first.
bool loadPostEffectPack(const char* path);
void releasePostEffectPack();
// Bisection over the entries by name; null when absent or on an empty entry.
mgfx::CPostEffect* findPostEffect(const char* name);
// The post effect of entry index; null for an index out of range or an empty entry.
mgfx::CPostEffect* getPostEffectByIndex(int index);

}  // namespace vantor
