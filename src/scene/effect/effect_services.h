// The effect services the engine's effect objects and manager call: making and releasing effect
// instances by effect number, finding an effect number by name, the effect camera and filling
// the layer display lists.
//
// No effect file reader exists yet: the effect index (effect number -> package number and entry)
// and the table of loaded effect packages are in-memory tables that their owner fills. A package
// of n entries holds effects in 0..n-3, the shared data in n-2 and, optionally, a binding for
// every container in n-1. Game thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mgfx {
class CCamera;
class CEffectInstance;
class CSceneContext;
struct SFogRecord;
}  // namespace mgfx

namespace vantor {

// An entry's data: a mgfx::S_EFFECT_DATA for effects, anything for the last two; null: missing.
struct VNEffectPackageEntry {
    std::string name;
    const void* data = nullptr;
};
struct VNEffectPackage {
    std::vector<VNEffectPackageEntry> entries;
};

void setEffectIndexEntry(int effectNumber, int packageNumber, int entryIndex);
// The package stays the caller's; null removes the number.
void setLoadedEffectPackage(int packageNumber, const VNEffectPackage* package);
// Asked (without waiting) for a package that is not in the table; it may add it.
using EffectPackageAcquireFn = void (*)(int packageNumber);
void setEffectPackageAcquire(EffectPackageAcquireFn acquire);
// Empties both tables and drops the acquire step.
void clearEffectTables();

// A new instance with one reference, or null (unknown number, package missing, entry out of
// range or missing, shared entry missing, no effect system).
mgfx::CEffectInstance* createEffectInstance(int effectNumber);
// Sends the end messages to every container, detaches them, drops the reference and clears
// the pointer; null does nothing.
void releaseEffectInstance(mgfx::CEffectInstance*& instance);
// The value of the first three characters of the first effect entry (packages in number
// order) whose name contains the pattern; -1 when none does.
int findEffectNumberByName(const char* pattern);

// Copies the camera record into the effect system's camera; null does nothing.
void setEffectCamera(const mgfx::CCamera* camera);
// False for a layer outside 0..6, without a system or list, or when the list refuses; else the
// layer's list is filled (for the camera, or the effect camera when null) until the end call.
bool beginEffectLayerList(int layer, const mgfx::CCamera* camera, const mgfx::SFogRecord* fog,
                          mgfx::CSceneContext* context);
void endEffectLayerList();

}  // namespace vantor
