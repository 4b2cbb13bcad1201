// Effect objects and the effect system.
#include "gfx/effect/effect_system.h"

#include <gtest/gtest.h>
