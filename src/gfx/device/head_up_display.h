// The head-up display object the device holds a reference to.
#pragma once

#include "system/mgfx/resource.h"

namespace mgfx {

class CHeadUpDisplay : public CSafeResource {};

}  // namespace mgfx
