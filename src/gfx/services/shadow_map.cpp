// The engine's shadow-mapper slot and primitive buffer.
#include "gfx/services/shadow_map.h"

namespace vantor {
namespace {
// Stores the mapper pointer and the buffer flag as plain globals; setting the mapper touches no
// reference count, and creating the buffer only sets the flag and returns true.
mgfx::CShadowMapper* engineShadowMapper = nullptr;
bool g_primitiveBuffer = false;
}  // namespace

mgfx::CShadowMapper* getShadowMapper() { return engineShadowMapper; }

void setShadowMapper(mgfx::CShadowMapper* mapper) { engineShadowMapper = mapper; }

bool createPrimitiveBuffer() {
    g_primitiveBuffer = true;
    return true;
}

void releasePrimitiveBuffer() { g_primitiveBuffer = false; }

bool hasPrimitiveBuffer() { return g_primitiveBuffer; }

}  // namespace vantor
