// Settings-file text, read and edited in memory (private to the platform layer; the profile
// functions of win32.h run these over the file's bytes).
#pragma once

#include <optional>
#include <string>

#include "platform/win32/win32.h"

namespace win32::detail {

// GetPrivateProfileIntA over the bytes of a file.
UINT profileInt(const std::string& bytes, const char* section, const char* key, int defaultValue);
// The bytes of a file after WritePrivateProfileStringA (a null key removes the section, a null
// value the key); nullopt when nothing changes. The arguments are checked by the caller.
std::optional<std::string> profileWithString(const std::string& bytes, const char* section,
                                             const char* key, const char* value);

}  // namespace win32::detail
