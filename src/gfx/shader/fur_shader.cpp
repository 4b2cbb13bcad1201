// The fur shaders' shells, direction passes and accessories.
#include "gfx/shader/fur_shader.h"

namespace mgfx {}  // namespace mgfx
