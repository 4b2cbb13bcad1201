// Writing a whole file so that it replaces the old one only once complete: the bytes go to a
// temporary file beside the target ("<path>.tmp"), are flushed and closed, and the temporary file
// is moved over the target. The folders along the path are created first.
#pragma once

#include <cstdint>

namespace mgfx {

// 0, or a negative file-system code when a step fails; then the target is as it was and no
// temporary file is left. Waits for every step. midway (may be null) is called once the first
// half of the bytes is flushed to the temporary file, before the rest is written.
int writeFileReplacing(const char* path, const void* data, std::uint64_t size, int priority,
                       void (*midway)() = nullptr);

}  // namespace mgfx
