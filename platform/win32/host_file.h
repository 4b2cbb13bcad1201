// Whole small host files, read at once and replaced atomically (private to the platform layer).
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>

#include "platform/win32/win32.h"

namespace win32::detail {

// The whole file; nullopt when it cannot be read or holds more than maxBytes.
std::optional<std::string> readHostFile(const std::string& path, std::size_t maxBytes);
// Writes the bytes to a temporary file beside 'path' with the given mode, flushes it and renames
// it over 'path'. ERROR_SUCCESS, or the error; on failure the old file is untouched.
DWORD replaceHostFile(const std::string& path, const std::string& bytes, mode_t mode);

}  // namespace win32::detail
