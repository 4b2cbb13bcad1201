// The shader list's storage and look-ups.
#include "scene/shader_list/shader_list.h"

#include <cstring>
#include <memory>

#include "gfx/shader/shader.h"
#include "system/files/resource_service.h"

namespace vantor {
namespace {

std::unique_ptr<std::vector<VNShaderListEntry>> g_shaderListEntries;

mgfx::CShader* shaderListShaderOf(const VNShaderListEntry& entry) {
    return entry.resource ? static_cast<mgfx::CShader*>(entry.resource->get()) : nullptr;
}

}  // namespace

void initShaderList() {
    releaseShaderList();
    g_shaderListEntries = std::make_unique<std::vector<VNShaderListEntry>>();
    g_shaderListEntries->reserve(128);
}

void releaseShaderList() {
    clearShaderList();
    g_shaderListEntries.reset();
}

bool hasShaderList() { return g_shaderListEntries != nullptr; }

void clearShaderList() {
    if (!g_shaderListEntries) return;
    for (VNShaderListEntry& entry : *g_shaderListEntries)
        if (entry.resource) entry.resource->release();
    g_shaderListEntries->clear();
}

std::size_t getShaderListSize() { return g_shaderListEntries ? g_shaderListEntries->size() : 0; }

mgfx::CShader* getShaderByNumber(std::int32_t n) {
    if (!g_shaderListEntries || n < 0 || static_cast<std::size_t>(n) >= g_shaderListEntries->size())
        return nullptr;
    return shaderListShaderOf((*g_shaderListEntries)[static_cast<std::size_t>(n)]);
}

mgfx::CShader* getShaderByName(const char* name) {
    if (!g_shaderListEntries || !name) return nullptr;
    for (const VNShaderListEntry& entry : *g_shaderListEntries)
        if (entry.name == name) return shaderListShaderOf(entry);
    return nullptr;
}

}  // namespace vantor
