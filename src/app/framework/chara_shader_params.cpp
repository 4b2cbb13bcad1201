// Start-up data step 0: the shader list and the character shader parameter textures.
#include "app/framework/chara_shader_params.h"

#include <algorithm>
#include <atomic>
#include <string>

#include "app/framework/framework_services.h"
#include "app/framework/game_data_loaders.h"
#include "app/memory/memory_allocator.h"
#include "gfx/device/device_resources.h"
#include "gfx/shader/general_shader.h"
#include "scene/shader_list/shader_list.h"
#include "system/files/data/xml_table.h"
#include "system/files/file_faults.h"
#include "system/files/resource_requests.h"
#include "system/files/resource_service.h"

namespace vantor {

namespace {

constexpr std::uint32_t kCharaShaderDecodeSlack = 0x40000;
constexpr int kCharaShaderTextureChannel = 1;
constexpr std::int32_t kCharaShaderTextureHeap = -1;

std::atomic<bool> g_charaShaderDone{false};
std::atomic<bool> g_charaShaderEnded{false};
// Written by the step on its worker; read after it has ended, or at shut-down.
VNResourceHandle* g_charaShaderTextures[kCharaShaderTextureSlots] = {};

// The textures went with the resource service before the heaps retire; only the table and the
// flags are left to clear, so that a later run of the framework loads them again.
void retireCharaShaderParams(mgfx::IMemoryAllocator*) { resetCharaShaderParams(); }

void bindCharaShaderTexture(const CharaShaderParam& row, VNResourceHandle* texture) {
    auto* set = dynamic_cast<mgfx::CDX9TexContext*>(texture->get());
    for (std::int32_t n = 0; n <= kCharaShaderLastShader; ++n) {
        // Only the data-driven shaders take textures by name.
        if (auto* shader = dynamic_cast<mgfx::CGeneralShader*>(getShaderByNumber(n)))
            shader->setTextureFromSet(row.name, set, 0);
    }
}

// Requests and waits for the row's texture into the slot; false unless it loaded.
bool loadCharaShaderTexture(std::size_t slot, const CharaShaderParam& row) {
    VNResourceHandle* texture =
        requestTexture(row.texFile, kCharaShaderTextureChannel, kCharaShaderTextureHeap);
    if (texture == nullptr) return false;
    // Anything but loaded: the file failed, or the wait ended because the game is exiting.
    if (texture->wait() != RESOURCE_LOADED) {
        texture->release();
        return false;
    }
    g_charaShaderTextures[slot] = texture;
    return true;
}

bool runCharaShaderParams() {
    if (!hasShaderList()) initShaderList();
    std::vector<CharaShaderParam> rows;
    // The table reader names a file it cannot read.
    if (!readCharaShaderParams(rows)) return false;
    if (!gameDataExitRequested() &&
        !loadShaderList(kEngineShaderListFile, kGameShaderClassRanges)) {
        // A list that parses, yet whose shaders are not all made, is refused by its check.
        reportUnreadableFile("shader list", (std::string("ROOT:") + kEngineShaderListFile).c_str(),
                             FileFault::refused);
        return false;
    }
    if (gameDataExitRequested()) return true;
    const std::size_t count = std::min(rows.size(), kCharaShaderTextureSlots);
    for (std::size_t n = 0; n < count; ++n) {
        if (g_charaShaderTextures[n] != nullptr) continue;
        if (!loadCharaShaderTexture(n, rows[n])) {
            if (!gameDataExitRequested())
                reportUnreadableFile("character shader texture",
                                     (std::string("RES:") + rows[n].texFile).c_str());
            return false;
        }
        bindCharaShaderTexture(rows[n], g_charaShaderTextures[n]);
    }
    return true;
}

}  // namespace

bool readCharaShaderParams(std::vector<CharaShaderParam>& rows) {
    VNXMLTableReader<CharaShaderParam> reader;
    reader.fields.add<XML_FIELD_TEXT>(&CharaShaderParam::name, "Name");
    reader.fields.add<XML_FIELD_TEXT>(&CharaShaderParam::texFile, "TexFile");
    return reader.load(kCharaShaderParamFile, rows, kCharaShaderDecodeSlack);
}

bool loadCharaShaderParams() {
    if (g_charaShaderDone.exchange(true)) return true;
    addHeapRetireHook(&retireCharaShaderParams);
    const bool loaded = runCharaShaderParams();
    g_charaShaderEnded.store(true, std::memory_order_release);
    return loaded;
}

bool charaShaderParamsEnded() { return g_charaShaderEnded.load(std::memory_order_acquire); }

VNResourceHandle* charaShaderParamTexture(std::size_t n) {
    return n < kCharaShaderTextureSlots ? g_charaShaderTextures[n] : nullptr;
}

void resetCharaShaderParams() {
    const bool held = isResourceServiceRunning();
    for (VNResourceHandle*& texture : g_charaShaderTextures) {
        if (texture != nullptr && held) texture->release();
        texture = nullptr;
    }
    g_charaShaderEnded.store(false);
    g_charaShaderDone.store(false);
}

}  // namespace vantor
