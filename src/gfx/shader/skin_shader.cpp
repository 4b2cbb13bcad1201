// The skin shader's passes, blur and weights.
#include "gfx/shader/skin_shader.h"

namespace mgfx {}  // namespace mgfx
