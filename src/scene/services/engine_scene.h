// The engine scene layer's services that the framework starts and stops: the effect system
// (scene/effect/effect_system.h); the screen render targets are in
// scene/posteffect/render_targets.h. Game thread only.
#pragma once

#include "scene/effect/effect_system.h"
