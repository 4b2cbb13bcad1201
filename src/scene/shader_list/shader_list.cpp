// The shader list's storage, look-ups, loading and the binding of the special shaders.
#include "scene/shader_list/shader_list.h"

#include <cstring>
#include <memory>
#include <string>

#include "gfx/services/shadow_map.h"
#include "gfx/shader/engine_shaders.h"
#include "gfx/shader/shader.h"
#include "scene/effect/effect_system.h"
#include "scene/prim2d/prim2d.h"
#include "system/files/data/xml_document.h"
#include "system/files/file_faults.h"
#include "system/files/resource_requests.h"
#include "system/files/resource_service.h"

namespace vantor {
namespace {

// A null pointer means no list exists, which differs from an existing list with no entries;
// loadShaderList refuses the first and fills the second.
std::unique_ptr<std::vector<VNShaderListEntry>> g_shaderListEntries;
bool g_shaderList2DReady = false;

// Counted with the 7 characters of "Shader/", so a "File" value may have at most 252.
constexpr std::size_t kShaderListPathLimit = 259;
constexpr std::uint32_t kShaderListAdditiveBit = 0x8;
constexpr std::uint32_t kShaderListSubtractiveBit = 0x10;
constexpr std::uint32_t kShaderListAdditiveWord = 0x114400;
constexpr std::uint32_t kShaderListSubtractiveWord = 0x114422;

// Gives null both for an entry without a resource and for a handle that holds no object.
mgfx::CShader* shaderListShaderOf(const VNShaderListEntry& entry) {
    return entry.resource ? static_cast<mgfx::CShader*>(entry.resource->get()) : nullptr;
}

// The shader kind of an entry number (-1: past every range); drawOp tells the last range.
int shaderListKindOf(std::int32_t n, const ShaderClassRanges& r, bool& drawOp) {
    drawOp = false;
    // The tests run by rising limit in the game's ranges, and the first match wins. Entry 34 is
    // past 7, 27, 28, 29, 30 and 31 but within 40, so it becomes a shadow-map shader; testing 40
    // before 28 would take the effect entry 28 as well.
    if (n <= r.plainBase) return SHADER_KIND_ENGINE_BASE;
    if (n <= r.toon) return SHADER_KIND_TOON_TWO_PASS;
    if (n <= r.effect) return SHADER_KIND_EFFECT;
    if (n <= r.streamWater) return SHADER_KIND_STREAM_WATER;
    if (n <= r.calmWater) return SHADER_KIND_CALM_WATER;
    if (n <= r.calmWater2) return SHADER_KIND_CALM_WATER_2;
    if (n <= r.shadowMap) return SHADER_KIND_SHADOW_MAP;
    if (n <= r.writeDepth) return SHADER_KIND_WRITE_DEPTH;
    if (n <= r.drawOpBase) {
        drawOp = true;
        return SHADER_KIND_ENGINE_BASE;
    }
    return -1;
}

// The engine's shadow mapper for the shadow-map class; without one (shadows off) these entries
// load without a shader.
void* shaderListShadowMapper() { return getShadowMapper(); }

void shaderListApplyDrawOp(VNResourceHandle* handle, std::uint32_t bits) {
    // Only the engine base shader carries a draw operation; any other class is left alone.
    auto* shader = dynamic_cast<VNShaderBase*>(handle->get());
    // A failed load ends here too, because the cast of a null object gives null.
    if (!shader) return;
    shader->drawOpEnabled = true;
    shader->alphaBlendEnable = 1;
    // With both bits set (0x18) the additive word wins; with neither, the shader keeps the blend
    // word it had.
    if (bits & kShaderListAdditiveBit)
        shader->blendWord = kShaderListAdditiveWord;
    else if (bits & kShaderListSubtractiveBit)
        shader->blendWord = kShaderListSubtractiveWord;
}

bool shaderListStillLoading(int state) {
    return state == RESOURCE_CREATED || state == RESOURCE_LOADING || state == RESOURCE_QUEUED;
}

}  // namespace

void initShaderList() {
    // Entries hold raw handle pointers and have no destructor, so replacing the vector without
    // this would lose their references.
    releaseShaderList();
    g_shaderListEntries = std::make_unique<std::vector<VNShaderListEntry>>();
    g_shaderListEntries->reserve(128);
}

void releaseShaderList() {
    clearShaderList();
    // Clearing alone leaves the 2D primitives with their pointers; here they are dropped together
    // with the list.
    setPrim2DShaders(nullptr, nullptr, nullptr);
    g_shaderListEntries.reset();
}

bool hasShaderList() { return g_shaderListEntries != nullptr; }

void clearShaderList() {
    g_shaderList2DReady = false;
    if (!g_shaderListEntries) return;
    // Emptying the vector frees only the entries themselves, so each reference is given back
    // first.
    for (VNShaderListEntry& entry : *g_shaderListEntries)
        if (entry.resource) entry.resource->release();
    g_shaderListEntries->clear();
}

std::size_t getShaderListSize() { return g_shaderListEntries ? g_shaderListEntries->size() : 0; }

const VNShaderListEntry* getShaderListEntry(std::int32_t n) {
    if (!g_shaderListEntries || n < 0 || static_cast<std::size_t>(n) >= g_shaderListEntries->size())
        return nullptr;
    // Points into the vector: clearing the list, or growth past its reserved room, invalidates it.
    return &(*g_shaderListEntries)[static_cast<std::size_t>(n)];
}

// Expects an empty list: numbers restart at 0 on each call while entries are appended, and
// getShaderListEntry looks up by position, so the two agree only then.
bool loadShaderList(const char* path, const ShaderClassRanges& ranges) {
    if (!g_shaderListEntries || !path) return false;
    VNXMLDocument document;
    if (document.loadRootFile(path) != XML_ID_SUCCESS) return false;
    const tinyxml2::XMLElement* root = document.RootElement();
    // A root without children gives no entries but still counts as success.
    const tinyxml2::XMLElement* list = root ? root->FirstChildElement() : nullptr;
    std::int32_t number = 0;
    for (const tinyxml2::XMLElement* e = list ? list->FirstChildElement() : nullptr; e;
         e = e->NextSiblingElement(), ++number) {
        VNShaderListEntry entry;
        entry.number = number;
        const char* name = e->Attribute("String");
        entry.name = name ? name : "";
        entry.id = e->IntAttribute("Id", 0);
        entry.autoload = e->IntAttribute("Autoload", 0);
        const bool drawOpEnabled = e->IntAttribute("EnableDrawOp", 0) != 0;
        const std::uint32_t drawOpBits = e->UnsignedAttribute("DrawOpBit", 0);

        bool drawOpRange = false;
        const int kind = shaderListKindOf(number, ranges, drawOpRange);
        const char* file = e->Attribute("File");
        // Past the last range (103 and up for the game) the kind is -1 and nothing is requested,
        // yet the entry is still appended so that later numbers keep their positions.
        if (kind >= 0 && file) {
            const std::string shaderPath = std::string("Shader/") + file;
            if (shaderPath.size() <= kShaderListPathLimit) {
                void* mapper = isShadowMapShaderKind(kind) ? shaderListShadowMapper() : nullptr;
                entry.resource = requestShader(kind, shaderPath.c_str(), 0, mapper, 0, nullptr);
            }
        }
        if (entry.resource) {
            // Waits for each shader before the next is requested, so the state and object read
            // below are settled unless the wait was cut short.
            const int state = entry.resource->wait();
            // This entry is not in the list yet, so clearShaderList could not release its
            // reference; it must be released before returning.
            if (shaderListStillLoading(state)) {
                // The wait ended because the application is quitting.
                entry.resource->release();
                return false;
            }
            // The entry stays, without a shader: the scenes draw without what it would draw.
            if (state == RESOURCE_FAILED || entry.resource->get() == nullptr)
                reportUnreadableFile("shader", ("RES:Shader/" + std::string(file)).c_str());
            // Must follow the wait, since it writes into the loaded shader object.
            if (drawOpRange && drawOpEnabled) shaderListApplyDrawOp(entry.resource, drawOpBits);
        }
        g_shaderListEntries->push_back(std::move(entry));
    }
    // Comes after the loop because the special shaders are found by name and may stand anywhere in
    // the list.
    bindSpecialShaders();
    return true;
}

void bindSpecialShaders() {
    // Only a shader made as the effect class can take the screen textures.
    setEffectShader(dynamic_cast<mgfx::CMGFXEffectShader*>(getShaderByName("V9E")));
    setPrim2DShaders(getShaderByName("VERTEX_COLOR_MOD_TEX_2D"),
                     getShaderByName("VERTEX_COLOR_ONLY_2D"),
                     getShaderByName("VERTEX_COLOR_MOD_TEX_HDR_OFF_2D"));
    // The parameter indices belong to the shaders just handed over, so the look-up has to follow
    // every change of them.
    lookupPrim2DShaderHandles();
    // Tells that binding has run; it is set even if a name was not found and a null was handed
    // over.
    g_shaderList2DReady = true;
}

bool are2DShadersReady() { return g_shaderList2DReady; }

void collectShaders(std::vector<mgfx::CShader*>& out) {
    if (!g_shaderListEntries) return;
    // Nulls are kept so that, with an empty vector passed in, position n holds the shader of entry
    // n.
    for (const VNShaderListEntry& entry : *g_shaderListEntries)
        out.push_back(shaderListShaderOf(entry));
}

mgfx::CShader* getShaderByNumber(std::int32_t n) {
    const VNShaderListEntry* entry = getShaderListEntry(n);
    return entry ? shaderListShaderOf(*entry) : nullptr;
}

mgfx::CShader* getShaderByName(const char* name) {
    if (!g_shaderListEntries || !name) return nullptr;
    for (const VNShaderListEntry& entry : *g_shaderListEntries)
        if (entry.name == name) return shaderListShaderOf(entry);
    return nullptr;
}

}  // namespace vantor
