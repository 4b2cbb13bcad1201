// The engine's numbered shader list: every shader the game uses, loaded once from the list
// file; the entry's position decides the shader class. Shaders are looked up by number or by
// name. Game thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mgfx {
class CShader;
}  // namespace mgfx

namespace vantor {

class VNResourceHandle;

struct VNShaderListEntry {
    VNResourceHandle* resource = nullptr;  // one reference; null past every class range
    std::string name;
    std::int32_t id = 0;
    std::int32_t autoload = 0;
    std::int32_t number = 0;
};

// Releases an existing list and creates a new empty one.
void initShaderList();
// Clears the list and frees it.
void releaseShaderList();
bool hasShaderList();
// Releases every entry's resource and empties the list.
void clearShaderList();
std::size_t getShaderListSize();

// The shader of entry n; null when n is outside the list or the entry has no shader.
mgfx::CShader* getShaderByNumber(std::int32_t n);
// The shader of the first entry with exactly this name, or null.
mgfx::CShader* getShaderByName(const char* name);

}  // namespace vantor
