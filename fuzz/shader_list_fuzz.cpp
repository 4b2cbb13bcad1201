// Fuzz target of the shader list file: the bytes are the list's XML, loaded through the engine
// file layer and the resource service onto a headless device, with creation steps for every
// class so that every range of entry numbers makes its shader. The list must hold an entry per
// element read, in number order, with a draw operation only on the base shader of the last
// range; clearing it lets every shader go.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <typeinfo>
#include <vector>

#include "fuzz_decode.h"
#include "fuzz_device.h"
#include "gfx/shader/engine_shaders.h"
#include "gfx/shader/shader_classes.h"
#include "gfx/shader/shader_kind_factory.h"
#include "gfx/shader/shader_state_manager.h"
#include "scene/prim2d/prim2d.h"
#include "scene/shader_list/shader_list.h"
#include "system/files/resource_requests.h"
#include "system/files/resource_service.h"
#include "system/mgfx/streams.h"
#include "system/mgfx/system.h"
#include "testing/fuzz_engine_folder.h"
#include "testing/fuzz_support.h"
#include "testing/shader_file_writer.h"
#include "testing/shader_list_writer.h"

namespace z64fuzz_shader_list {

namespace {

// Bytes, so 16384 at most; the entry point returns on larger inputs before the shared setup is
// touched. An empty input passes and is loaded as an empty file.
constexpr std::size_t kMaxInput = 1 << 14;
// Caps the by-name check, which scans the list from the front for each entry. With 128 entries the
// scans take at most 0 + 1 + ... + 127 = 8128 steps, however long the list is.
constexpr std::size_t kNameChecks = 128;

using z64test::fuzzCheck;

struct Setup;
// The creation callbacks get no argument that leads to the setup, so they reach it here. Calling
// sharedSetup() from a callback while the constructor is still running would re-enter the
// initialisation of its static, which is undefined.
Setup* g_shaderListFuzz = nullptr;

// Declared ahead because the constructor of Setup takes the address of its instantiations, while
// the body needs Setup to be complete.
template <class T>
mgfx::CResource* shaderListFuzzCreate(mgfx::IInputStream* stream, vantor::VNResourceHandle*,
                                      std::uint32_t, const void*);

// The engine files over a temporary folder holding a small compiled shader under every listed
// file name, a device with the shader state manager, the resource service and the creation
// steps.
struct Setup {
    Setup() {
        std::filesystem::create_directories(engine.resourceFolder() / "Shader");
        std::filesystem::create_directories(engine.folder() / "Saves" / "shader");
        manager = mgfx::CShaderStateManager::getInstance(headless.device, nullptr);
        fuzzCheck(manager != nullptr);

        // Every listed name gets the same bytes, so the class an entry ends up with depends on its
        // creation step and not on the file's content.
        const std::vector<std::uint8_t> bytes =
            z64test::shaderFile(z64test::plainShaderPlan("fuzzed"));
        for (const char* name : z64test::kShaderListFuzzFiles)
            engine.write(std::filesystem::path("Data/Win32/Shader") / name, bytes.data(),
                         bytes.size());

        // Set before any callback is registered, since shaderListFuzzCreate dereferences it
        // without a check.
        g_shaderListFuzz = this;
        fuzzCheck(vantor::startResourceService(engine.system()->getAllocator(), 5, 64));
        using namespace vantor;
        // Each kind gets its own class, which lets shaderListFuzzClass tell from the finished
        // object which step made it.
        setShaderCreateCallback(SHADER_KIND_ENGINE_BASE, &shaderListFuzzCreate<VNShaderBase>);
        setShaderCreateCallback(SHADER_KIND_TOON_TWO_PASS,
                                &shaderListFuzzCreate<CCorvellToonShaderFU_2Pass>);
        setShaderCreateCallback(SHADER_KIND_EFFECT, &shaderListFuzzCreate<VNEffectShader>);
        setShaderCreateCallback(SHADER_KIND_STREAM_WATER,
                                &shaderListFuzzCreate<mgfx::CStreamWaterShader>);
        setShaderCreateCallback(SHADER_KIND_CALM_WATER,
                                &shaderListFuzzCreate<mgfx::CCalmWaterShader>);
        setShaderCreateCallback(SHADER_KIND_CALM_WATER_2,
                                &shaderListFuzzCreate<mgfx::CCalmWaterShader2>);
        setShaderCreateCallback(SHADER_KIND_SHADOW_MAP,
                                &shaderListFuzzCreate<mgfx::CShadowMapShader>);
        setShaderCreateCallback(SHADER_KIND_WRITE_DEPTH,
                                &shaderListFuzzCreate<mgfx::CWriteDepthShader>);
        initShaderList();
    }
    // Takes things down from user to provider: the list lets its shaders go while the service
    // still runs, the callbacks are cleared before the pointer they read, and the manager the
    // shaders were created with goes last. The device and the engine folder outlive this body as
    // members.
    ~Setup() {
        vantor::releaseShaderList();
        vantor::setPrim2DShaders(nullptr, nullptr, nullptr);
        vantor::shutdownResourceService();
        for (int k = 0; k < vantor::kShaderKinds; ++k) vantor::setShaderCreateCallback(k, nullptr);
        g_shaderListFuzz = nullptr;
        manager->release();
    }
    Setup(const Setup&) = delete;
    Setup& operator=(const Setup&) = delete;

    // Declaration order matters: the engine is built before the device and destroyed after it.
    z64test::FuzzEngineFolder engine{"shader-list", 4u << 20};
    z64fuzz::HeadlessDevice headless;
    mgfx::CShaderStateManager* manager = nullptr;
};

template <class T>
mgfx::CResource* shaderListFuzzCreate(mgfx::IInputStream* stream, vantor::VNResourceHandle*,
                                      std::uint32_t, const void*) {
    Setup& s = *g_shaderListFuzz;
    return mgfx::createFromFile<T>(s.headless.device, stream, 0, nullptr, nullptr, false, s.manager,
                                   nullptr);
}

// Built by the first input that gets this far and kept for the whole run, so each load has to
// leave the list empty for the next.
Setup& sharedSetup() {
    static Setup setup;
    return setup;
}

// Compares exact dynamic types, so a class derived from a listed one answers "other" instead of
// its base's word. The null test comes first because typeid on a dereferenced null pointer throws.
const char* shaderListFuzzClass(mgfx::CShader* shader) {
    if (!shader) return "none";
    const std::type_info& t = typeid(*shader);
    if (t == typeid(vantor::VNShaderBase)) return "base";
    if (t == typeid(CCorvellToonShaderFU_2Pass)) return "toon";
    if (t == typeid(vantor::VNEffectShader)) return "effect";
    if (t == typeid(mgfx::CStreamWaterShader)) return "stream";
    if (t == typeid(mgfx::CCalmWaterShader)) return "calm";
    if (t == typeid(mgfx::CCalmWaterShader2)) return "calm2";
    if (t == typeid(mgfx::CShadowMapShader)) return "shadow";
    if (t == typeid(mgfx::CWriteDepthShader)) return "depth";
    return "other";
}

// Loads the bytes as the list; the payload lines of a loaded list when out is given.
bool shaderListFuzzLoad(const std::uint8_t* data, std::size_t size, std::string* out) {
    sharedSetup().engine.write("Saves/shader/shader.xml", data, size);
    vantor::initShaderList();
    const bool loaded =
        vantor::loadShaderList("Saves/shader/shader.xml", vantor::kGameShaderClassRanges);
    // Checked both ways: a loaded list must have its 2D shaders ready, and a refused one must not.
    fuzzCheck(vantor::are2DShadersReady() == loaded);
    // The entry checks below also run after a refused load, so whatever entries it left must keep
    // the same rules.
    const std::size_t count = vantor::getShaderListSize();
    std::vector<mgfx::CShader*> all;
    vantor::collectShaders(all);
    fuzzCheck(all.size() == count);
    for (std::size_t i = 0; i < count; ++i) {
        const auto n = static_cast<std::int32_t>(i);
        const vantor::VNShaderListEntry* e = vantor::getShaderListEntry(n);
        fuzzCheck(e != nullptr && e->number == n);
        mgfx::CShader* shader = vantor::getShaderByNumber(n);
        fuzzCheck(all[i] == shader);
        // Entry 102 may still hold a resource; from 103 on there must be none.
        if (n > 102) fuzzCheck(e->resource == nullptr);
        // The first entry of a name answers for it (checked over the first entries only).
        if (i < kNameChecks) {
            mgfx::CShader* byName = vantor::getShaderByName(e->name.c_str());
            // Needs no bound, as the scan stops at entry i itself at the latest. For names A, B, A
            // and i = 2 it stops at 0, so looking up A must give the shader of entry 0 and not of
            // entry 2.
            std::int32_t first = 0;
            while (vantor::getShaderListEntry(first)->name != e->name) ++first;
            fuzzCheck(byName == vantor::getShaderByNumber(first));
        }
        // Null for an entry without a shader too, which then prints as "none" with no blend word.
        auto* base = dynamic_cast<vantor::VNShaderBase*>(shader);
        if (out) {
            *out += std::to_string(n) + ' ' + shaderListFuzzClass(shader);
            // The blend word follows the class directly: entry 4 with word 0x1a gives "4 base+1a"
            // and then the name.
            if (base && base->drawOpEnabled) {
                // Room for the plus sign, eight hex digits and the terminator, 10 characters in
                // all.
                char word[16];
                std::snprintf(word, sizeof word, "+%x", base->blendWord);
                *out += word;
            }
            *out += ' ' + e->name + '\n';
        }
    }
    // Numbers start at 0, so the count is the first one out of range; for an empty list this asks
    // for number 0.
    fuzzCheck(vantor::getShaderByNumber(static_cast<std::int32_t>(count)) == nullptr);
    if (out && loaded) {
        char last[32];
        std::snprintf(last, sizeof last, "2d %d %d %d\n",
                      vantor::getPrim2DShader(vantor::PRIM2D_SHADER_TEXTURED) ? 1 : 0,
                      vantor::getPrim2DShader(vantor::PRIM2D_SHADER_COLOR_ONLY) ? 1 : 0,
                      vantor::getPrim2DShader(vantor::PRIM2D_SHADER_HDR_OFF) ? 1 : 0);
        *out += last;
    }
    // Comes after the payload is complete, because the lines above read the live entries and 2D
    // shaders. The list and the 2D shaders are global, so both are emptied here, on a refused load
    // as well.
    vantor::clearShaderList();
    fuzzCheck(vantor::getShaderListSize() == 0 && !vantor::are2DShadersReady());
    vantor::setPrim2DShaders(nullptr, nullptr, nullptr);
    vantor::lookupPrim2DShaderHandles();
    return loaded;
}

}  // namespace

// The load result is dropped because a refused list is a normal outcome; only a failed fuzzCheck
// counts against an input.
extern "C" int Z64_FUZZ_ENTRY(shader_list)(const std::uint8_t* data, std::size_t size) {
    if (size > kMaxInput) return 0;
    shaderListFuzzLoad(data, size, nullptr);
    return 0;
}

// A refused load may already have added entry lines to the text; they are dropped and the output
// vector stays as it was.
bool decodeForReplay(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out) {
    std::string text;
    if (!shaderListFuzzLoad(data, size, &text)) return false;
    out.assign(text.begin(), text.end());
    return true;
}

}  // namespace z64fuzz_shader_list
