// The key a scene's shader slot is named by.
//
// A name that begins with '@' writes its key directly in hexadecimal after the sign ("@1A2B" is
// 0x1A2B): digits are read up to the first character that is not one, at most 'length'
// characters of the name are read (the sign included), and the value keeps its last 32 bits;
// no digit gives 0. Any other name gives hashString31(name, length). A null name gives 0.
#pragma once

#include <cstdint>

namespace mgfx {

std::uint32_t shaderNameKey(const char* name, std::uint32_t length);

}  // namespace mgfx
