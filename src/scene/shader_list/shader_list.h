// The engine's numbered shader list: every shader the game uses, loaded once from the list
// file; the entry's position decides the shader class. Shaders are looked up by number or by
// name. Game thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace mgfx {
class CScene;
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

// The last entry number of each class range; an entry takes the first range (in the order of
// the fields) whose limit it does not exceed, and no shader past the last.
struct ShaderClassRanges {
    std::int32_t plainBase;   // engine base shader
    std::int32_t toon;        // two-pass toon shader
    std::int32_t drawOpBase;  // engine base shader with the entry's draw operation
    std::int32_t shadowMap;   // shadow-map shader with the engine's shadow mapper
    std::int32_t effect;      // engine effect shader
    std::int32_t streamWater;
    std::int32_t calmWater;
    std::int32_t calmWater2;
    std::int32_t writeDepth;
};
// The ranges the game loads its list with.
inline constexpr ShaderClassRanges kGameShaderClassRanges{7, 27, 102, 40, 28, 29, 30, 31, 41};

// Releases an existing list and creates a new empty one.
void initShaderList();
// Clears the list and frees it.
void releaseShaderList();
bool hasShaderList();
// Releases every entry's resource, empties the list and clears the 2D-shaders-ready flag.
void clearShaderList();
std::size_t getShaderListSize();
// Entry n, or null when n is outside the list.
const VNShaderListEntry* getShaderListEntry(std::int32_t n);

// Reads the list file (relative to "ROOT:") and appends its entries: the children of the root's
// first child element, numbered from 0 in document order. Each entry's "Shader/" + "File" is
// requested from the resource service as its range's class and waited for; the shadow-map class
// gets the engine's shadow mapper (without one, those entries load without a shader). An entry
// without "File" (or with a path over 259 characters, or a refused request) keeps its number
// without a resource. False without a list, when the file cannot be read or parsed, or when the
// application quits during a wait (the resource service's quit query ends the wait; entries
// appended so far stay); true after the last entry, once the special shaders are bound.
bool loadShaderList(const char* path, const ShaderClassRanges& ranges);
// Looks up "V9E" and hands the three 2D shaders to the 2D primitives by name (textured, colour
// only, textured without HDR), which look up their parameter indices; sets the 2D-shaders-ready
// flag. The 2D primitives keep these pointers until the next call, also across a clear.
void bindSpecialShaders();
bool are2DShadersReady();
// Appends every entry's shader (null ones included) in list order.
void collectShaders(std::vector<mgfx::CShader*>& out);

// The shader of entry n; null when n is outside the list or the entry has no shader.
mgfx::CShader* getShaderByNumber(std::int32_t n);
// The shader of the first entry with exactly this name, or null.
mgfx::CShader* getShaderByName(const char* name);

// Every entry whose autoload is not 0 and that has a resource, in list order: the scene's slot
// numbered by the entry's id takes the entry's name key and then its shader (null when none was
// created), so the later of two entries with one id holds the slot. Ids outside 0..255 fill
// nothing.
void registerShaderListWithScene(mgfx::CScene& scene);
// The same for entry n alone, whatever its autoload; nothing for an entry without a resource
// or outside the list.
void registerShaderListEntryWithScene(mgfx::CScene& scene, std::int32_t n);

}  // namespace vantor
