// The shader list: classes by entry number, draw operations, caching, look-ups, clearing,
// quitting during a wait and the 2D shaders' parameter indices.
#include "scene/shader_list/shader_list.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <typeinfo>
#include <vector>

#include "gfx/device/device_resource_test_support.h"
#include "gfx/shader/shadow/shadow_mapper.h"
#include "gfx/services/shadow_map.h"
#include "gfx/shader/engine_shaders.h"
#include "gfx/shader/shader_classes.h"
#include "gfx/shader/shader_kind_factory.h"
#include "gfx/shader/shader_state_manager.h"
#include "scene/effect/effect_system.h"
#include "scene/prim2d/prim2d.h"
#include "system/files/resource_requests.h"
#include "system/files/shader_request_arguments.h"
#include "system/mgfx/streams.h"
#include "testing/code_blob_writer.h"
#include "testing/shader_file_writer.h"
#include "testing/shader_list_writer.h"
#include "testing/test_shader.h"

namespace vantor {
namespace {

using z64test::ShaderListWriterEntry;

// What the test creation steps were asked for.
struct ShaderListRequest {
    std::string name;
    int kind;
    // Null also when the arguments could not be read.
    const void* shadowMapper;  // from the request's arguments
};

// Shared by the test and the creation steps. A creation step can still be running after load() has
// returned, so requests and tables are touched under the lock, and the quitting flag is atomic
// because it is polled without it.
struct ShaderListTestContext {
    mgfx::CDX9GraphicsDevice* device = nullptr;
    mgfx::CShaderStateManager* manager = nullptr;
    std::mutex lock;
    std::vector<ShaderListRequest> requests;
    // Tables of the scripted shaders, alive until the service has released every shader.
    std::vector<std::unique_ptr<z64test::TestShaderTable>> tables;
    std::atomic<bool> quitting{false};
};
// Null outside a test's services. The quit query allows for that, but the creation steps do not.
ShaderListTestContext* g_shaderListTest = nullptr;

bool shaderListTestQuitting() { return g_shaderListTest && g_shaderListTest->quitting.load(); }

// Reads until readByte returns something other than 1. A null stream gives an empty text.
std::string shaderListStreamText(mgfx::IInputStream* stream) {
    std::string text;
    std::uint8_t byte = 0;
    while (stream && stream->readByte(byte) == 1) text.push_back(static_cast<char>(byte));
    return text;
}

// The creation step of kind Kind: class T made from the file. A file whose text starts with
// "params" makes a scripted shader with the names that follow instead (":b" after a name makes
// it a boolean); a file named "gated"
// holds the channel (and sets the quitting flag) until the test opens the gate.
template <class T, int Kind>
mgfx::CResource* shaderListTestCreate(mgfx::IInputStream* stream, VNResourceHandle* handle,
                                      std::uint32_t paramLength, const void* params) {
    ShaderListTestContext& c = *g_shaderListTest;
    {
        ShaderRequestArguments arguments;
        const void* mapper =
            arguments.read(params, paramLength) ? arguments.shadowMapper() : nullptr;
        // The lock covers only this block. It must be free again before the wait at the gate,
        // because the test calls requestsOf(), which takes the same lock, while a gated creation
        // is still held.
        std::lock_guard<std::mutex> guard(c.lock);
        c.requests.push_back({handle ? handle->name() : "", Kind, mapper});
    }
    // The whole stream is read first, since its text decides which kind of shader is made. That
    // leaves the stream at its end, so the path for real files needs a new stream over the text.
    const std::string text = shaderListStreamText(stream);
    if (handle && handle->name().find("gated") != std::string::npos) {
        // The flag is set before the event, so a thread woken by "entered" already finds it set.
        c.quitting = true;
        win32::SetEvent(resource_test::Gate::current->entered);
        // There is no time limit: a test that lists a gated file has to set the gate's open event,
        // or this creation never returns.
        win32::WaitForSingleObject(resource_test::Gate::current->open, win32::INFINITE);
    }
    // Searching backwards from position 0 matches only at the very start of the text. Reading then
    // goes on at 6, the length of "params".
    if (text.rfind("params", 0) == 0) {
        std::vector<z64test::TestShaderTable::Param> names;
        std::size_t at = 6;
        while (at < text.size()) {
            const std::size_t start = text.find_first_not_of(" \n", at);
            if (start == std::string::npos) break;
            // For "params materialColor maskFlag" the first name starts at 7 and ends at 20, the
            // second starts at 21 and has no separator after it. Its end is npos, so substr takes
            // the rest and the loop stops.
            const std::size_t end = text.find_first_of(" \n", start);
            std::string name = text.substr(start, end - start);
            // "name:b" declares a boolean; other names hold four floats.
            if (name.size() > 2 && name.compare(name.size() - 2, 2, ":b") == 0) {
                // The size check before this keeps the subtraction from wrapping and leaves at
                // least one character, so a bare ":b" counts as an ordinary name. "maskFlag:b"
                // becomes the boolean "maskFlag".
                name.resize(name.size() - 2);
                names.push_back({name, mgfx::SHADER_PARAM_BOOL});
            } else {
                names.push_back({name});
            }
            at = end;
        }
        std::lock_guard<std::mutex> guard(c.lock);
        // The shader gets a raw pointer to the table. Each table is allocated on its own, so its
        // address stays valid while the vector grows.
        c.tables.push_back(std::make_unique<z64test::TestShaderTable>(names));
        return z64test::TestShader::create(c.device, c.manager, nullptr, c.tables.back().get());
    }
    mgfx::CByteArrayInputStream file;
    file.setBuffer(text.data(), 0, static_cast<std::uint32_t>(text.size()));
    // T is the class under test for this kind, so the dynamic type of the finished shader tells
    // which kind the list asked for.
    return mgfx::createFromFile<T>(c.device, &file, 0, nullptr, nullptr, true, c.manager, nullptr);
}

// The format with the number (snprintf: the string forms trip a false -O3 warning).
std::string shaderListName(const char* format, std::int32_t n) {
    char text[32];
    // Callers pass formats with exactly one %d. snprintf cuts off anything past 31 characters,
    // which the short names used here never reach.
    std::snprintf(text, sizeof text, format, static_cast<int>(n));
    return text;
}

// A small compiled shader file of one technique.
std::string shaderListFileText() {
    // The creation steps parse this with createFromFile, so placeholder text would not do: it has
    // to be a well-formed file for every class they make.
    z64test::ShaderFilePlan plan;
    plan.name = "listed";
    plan.vertexProfile = 32;
    plan.pixelProfile = 65568;
    plan.techniqueCount = 1;
    plan.vertexCode = {z64test::codeBlob(false, 3, 0, {})};
    plan.pixelCode = {z64test::codeBlob(true, 3, 0, {})};
    z64test::fillShaderTechniques(plan, std::vector<z64test::ShaderSamplerBinding>{});
    const std::vector<std::uint8_t> bytes = z64test::shaderFile(plan);
    return std::string(bytes.begin(), bytes.end());
}

// Each kind gets a creation step that records its request and builds a real or scripted shader.
// Tests write a list with writeList(), load it with load(), then inspect entries, shaders and
// recorded requests. The global pointer refers to this object's context, so the services must be
// finished with before the fixture is destroyed.
class ShaderListTest : public mgfx::testing::DeviceResourceTest {
protected:
    void SetUp() override {
        DeviceResourceTest::SetUp();
        if (HasFatalFailure()) return;
        context.device = device;
        context.manager = mgfx::CShaderStateManager::getInstance(device, nullptr);
        ASSERT_NE(context.manager, nullptr);
        // Has to be set before any creation step or quit query can run, as both work through this
        // pointer.
        g_shaderListTest = &context;
        setResourceQuitQuery(&shaderListTestQuitting);
        // One creation step per kind, registered before any load. A wrong choice of kind then
        // shows up as a shader of the wrong class.
        setShaderCreateCallback(SHADER_KIND_ENGINE_BASE,
                                &shaderListTestCreate<VNShaderBase, SHADER_KIND_ENGINE_BASE>);
        setShaderCreateCallback(
            SHADER_KIND_TOON_TWO_PASS,
            &shaderListTestCreate<CCorvellToonShaderFU_2Pass, SHADER_KIND_TOON_TWO_PASS>);
        setShaderCreateCallback(SHADER_KIND_EFFECT,
                                &shaderListTestCreate<VNEffectShader, SHADER_KIND_EFFECT>);
        setShaderCreateCallback(
            SHADER_KIND_STREAM_WATER,
            &shaderListTestCreate<mgfx::CStreamWaterShader, SHADER_KIND_STREAM_WATER>);
        setShaderCreateCallback(
            SHADER_KIND_CALM_WATER,
            &shaderListTestCreate<mgfx::CCalmWaterShader, SHADER_KIND_CALM_WATER>);
        setShaderCreateCallback(
            SHADER_KIND_CALM_WATER_2,
            &shaderListTestCreate<mgfx::CCalmWaterShader2, SHADER_KIND_CALM_WATER_2>);
        setShaderCreateCallback(
            SHADER_KIND_SHADOW_MAP,
            &shaderListTestCreate<mgfx::CShadowMapShader, SHADER_KIND_SHADOW_MAP>);
        setShaderCreateCallback(
            SHADER_KIND_WRITE_DEPTH,
            &shaderListTestCreate<mgfx::CWriteDepthShader, SHADER_KIND_WRITE_DEPTH>);
        initShaderList();
    }
    void TearDown() override {
        // The effect shader's screen texture goes before the device.
        finalizeEffectSystem();
        // The list lets its handles go while the service still runs.
        releaseShaderList();
        // The 2D primitives hold references of their own that outlive the list, so they are
        // dropped separately; otherwise shaders would survive into the release of the manager.
        setPrim2DShaders(nullptr, nullptr, nullptr);
        // Looks the indices up again with no shaders bound, so that none from this test carry over
        // into the next.
        lookupPrim2DShaderHandles();
        setResourceQuitQuery(nullptr);
        DeviceResourceTest::TearDown();
    }
    void releaseServices() override {
        // Clears every kind and not just those set in SetUp, so a kind added there later is
        // covered as well.
        for (int k = 0; k < kShaderKinds; ++k) setShaderCreateCallback(k, nullptr);
        if (context.manager) {
            EXPECT_EQ(context.manager->release(), 0);
        }
        // Shaders made from these tables point into them, so they go only after the manager has
        // been released.
        context.tables.clear();
        g_shaderListTest = nullptr;
    }

    // Only writes the file. Tests call load() themselves, which lets them change the list's state
    // or the shadow mapper in between.
    void writeList(const std::vector<ShaderListWriterEntry>& entries) {
        writeHost("Saves/shader/shader.xml", files_test::bytesOf(z64test::shaderListXml(entries)));
    }
    bool load() { return loadShaderList("Saves/shader/shader.xml", kGameShaderClassRanges); }
    // An entry with an id and, when given, a name and a file (written under "Shader/").
    ShaderListWriterEntry entry(std::int32_t id, const std::string& name = "",
                                const std::string& file = "", const std::string& text = "") {
        ShaderListWriterEntry e;
        e.id = id;
        // The draw operation's enable value stays unset, so an entry has no draw operation unless
        // a test asks for one.
        e.drawOpBit = 0;
        if (!name.empty()) e.name = name;
        if (!file.empty()) {
            e.file = file;
            // The list holds the bare file name while the file lies under "Shader/". Requests are
            // recorded with the full name, which is why tests look for "Shader/twice.zsb" and not
            // "twice.zsb".
            writeResource("Shader/" + file, text.empty() ? fileText : text);
        }
        return e;
    }
    // Returns the mapper of the first request with this name. Null can mean a request without a
    // mapper or no request at all.
    const void* shadowMapperOf(const std::string& name) {
        std::lock_guard<std::mutex> guard(context.lock);
        for (const ShaderListRequest& r : context.requests) {
            if (r.name == name) return r.shadowMapper;
        }
        return nullptr;
    }
    // Counts creations, not list entries: a file named by two entries but loaded once gives 1.
    int requestsOf(const std::string& name) {
        std::lock_guard<std::mutex> guard(context.lock);
        int n = 0;
        for (const ShaderListRequest& r : context.requests) n += r.name == name;
        return n;
    }

    ShaderListTestContext context;
    const std::string fileText = shaderListFileText();
};

TEST_F(ShaderListTest, EntryNumbersChooseTheClass) {
    std::vector<ShaderListWriterEntry> entries;
    // Ids, names and files all follow the entry number, so a mix-up of any two entries shows.
    // Number 103 is the first one past the last class range.
    for (std::int32_t n = 0; n <= 103; ++n)
        entries.push_back(entry(n, shaderListName("s%d", n), shaderListName("e%d.zsb", n)));
    writeList(entries);
    ASSERT_TRUE(load());
    ASSERT_EQ(getShaderListSize(), 104u);
    struct Case {
        std::int32_t number;
        const std::type_info* made;  // null: no resource
    };
    // Takes both ends of each range with more than one number: 0 to 7, 8 to 27, 32 to 40 and 42 to
    // 102. Numbers 28 to 31 and 41 each have a class to themselves.
    const Case cases[] = {
        {0, &typeid(VNShaderBase)},
        {7, &typeid(VNShaderBase)},
        {8, &typeid(CCorvellToonShaderFU_2Pass)},
        {27, &typeid(CCorvellToonShaderFU_2Pass)},
        {28, &typeid(VNEffectShader)},
        {29, &typeid(mgfx::CStreamWaterShader)},
        {30, &typeid(mgfx::CCalmWaterShader)},
        {31, &typeid(mgfx::CCalmWaterShader2)},
        {32, &typeid(mgfx::CShadowMapShader)},
        {40, &typeid(mgfx::CShadowMapShader)},
        {41, &typeid(mgfx::CWriteDepthShader)},
        {42, &typeid(VNShaderBase)},
        {102, &typeid(VNShaderBase)},
        {103, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        const VNShaderListEntry* e = getShaderListEntry(c.number);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->number, c.number);
        EXPECT_EQ(e->id, c.number);
        EXPECT_EQ(e->name, shaderListName("s%d", c.number));
        mgfx::CShader* shader = getShaderByNumber(c.number);
        EXPECT_EQ(getShaderByName(e->name.c_str()), shader);
        if (!c.made) {
            EXPECT_EQ(e->resource, nullptr);
            EXPECT_EQ(shader, nullptr);
            // The file exists on disk, so a count of 0 shows that an entry without a class is
            // never requested, as opposed to requested and failed.
            EXPECT_EQ(requestsOf("Shader/e103.zsb"), 0);
            continue;
        }
        ASSERT_NE(shader, nullptr);
        // typeid of the dereferenced pointer gives the exact class, so a shader of a derived or a
        // base class would not pass.
        EXPECT_EQ(typeid(*shader), *c.made);
        // Only the engine base shader with the entry's draw operation carries one.
        if (auto* base = dynamic_cast<VNShaderBase*>(shader)) {
            EXPECT_FALSE(base->drawOpEnabled);
        }
    }
    // The leading null shows that collectShaders appends and does not clear: 1 + 104 = 105. Entry
    // 103 has no shader but still takes a place, as null, so entry n is found at n + 1.
    std::vector<mgfx::CShader*> all = {nullptr};
    collectShaders(all);
    ASSERT_EQ(all.size(), 105u);
    for (std::int32_t n = 0; n <= 103; ++n) EXPECT_EQ(all[n + 1u], getShaderByNumber(n)) << n;
    EXPECT_EQ(getShaderByNumber(104), nullptr);
    EXPECT_EQ(getShaderByNumber(-1), nullptr);
    EXPECT_EQ(getShaderListEntry(104), nullptr);
}

TEST_F(ShaderListTest, ShadowMapEntriesGetTheEngineShadowMapper) {
    mgfx::CShadowMapper mapper(nullptr, nullptr);
    // The mapper lives on the stack. This reference keeps its count above 0, so releases elsewhere
    // never try to delete it.
    mapper.addRef();
    setShadowMapper(&mapper);
    // Entries are numbered in document order: 0 is a base shader, 32 a shadow-map shader.
    std::vector<ShaderListWriterEntry> entries = {entry(0, "base", "base.zsb")};
    // Entries without files only fill the numbers 1 to 31, so that the next one becomes number 32,
    // the start of the shadow-map range.
    for (std::int32_t n = 1; n < 32; ++n) entries.push_back(entry(n));
    entries.push_back(entry(32, "shadow", "shadow.zsb"));
    writeList(entries);
    ASSERT_TRUE(load());
    // Cleared only after the load, which takes the mapper that is set while it requests the files.
    // The comparisons below use the recorded addresses.
    setShadowMapper(nullptr);
    EXPECT_EQ(shadowMapperOf("Shader/shadow.zsb"), &mapper);
    EXPECT_EQ(shadowMapperOf("Shader/base.zsb"), nullptr);
    releaseShaderList();
    // Back to the test's own reference: neither the list nor its requests may keep the mapper
    // after the release.
    EXPECT_EQ(mapper.getRefCount(), 1);
}

TEST_F(ShaderListTest, TheEffectShaderNamedV9EGoesToTheEffectSystem) {
    // Named "V9E" but made as a base shader: it cannot take the screen textures.
    writeList({entry(0, "V9E", "a.zsb")});
    ASSERT_TRUE(load());
    EXPECT_EQ(getEffectShader(), nullptr);
    EXPECT_EQ(getEffectScreenTexture(), nullptr);

    // Starts a fresh list in place of the first. The 28 entries that follow take the numbers 0 to
    // 27, which gives "V9E" number 28, the one number that makes an effect shader.
    initShaderList();
    std::vector<ShaderListWriterEntry> entries;
    for (std::int32_t n = 0; n < 28; ++n)
        entries.push_back(entry(n, shaderListName("s%d", n), shaderListName("e%d.zsb", n)));
    entries.push_back(entry(28, "V9E", "v9e.zsb"));
    writeList(entries);
    ASSERT_TRUE(load());
    auto* shader = dynamic_cast<VNEffectShader*>(getShaderByName("V9E"));
    ASSERT_NE(shader, nullptr);
    // Nothing but load() has run since the new list was made, so loading does the binding of the
    // special shaders itself.
    EXPECT_EQ(getEffectShader(), shader);
    mgfx::CDX9Texture* texture = getEffectScreenTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(shader->sceneTexture(), texture);
    EXPECT_TRUE(shader->enabled());
    // Binding can be repeated, so a second call with an unchanged shader must not replace the
    // texture that the shader already holds.
    bindSpecialShaders();  // the same shader again: the same texture
    EXPECT_EQ(getEffectScreenTexture(), texture);
}

TEST_F(ShaderListTest, DrawOperationsOfTheLastRange) {
    struct Case {
        std::int32_t number;
        std::optional<std::int32_t> enable, bits;
        bool drawOp;
        std::uint32_t word;
    };
    // In the last range a nonzero enable value turns the operation on, so 2 works like 1. The bits
    // then pick the word: 8 gives 0x114400, 16 gives 0x114422, and 24, which has both, gives the
    // result of 8. With neither bit the word keeps its default although the operation is on, and
    // without enable the bits are ignored.
    const Case cases[] = {
        {7, 1, 8, false, 0x554400},  // the plain range never takes one
        {42, 1, 8, true, 0x114400},
        {43, 1, 16, true, 0x114422},
        {44, 1, 24, true, 0x114400},  // bit 3 wins
        {45, 1, 0, true, 0x554400},
        {46, 0, 8, false, 0x554400},
        {47, std::nullopt, 16, false, 0x554400},
        {48, 2, std::nullopt, true, 0x554400},
        {102, 1, 16, true, 0x114422},
    };
    std::vector<ShaderListWriterEntry> entries;
    // Every number up to 102 needs an entry, because the position in the list chooses the class.
    // The cases then replace the few that need a shader.
    for (std::int32_t n = 0; n <= 102; ++n) entries.push_back(entry(n));
    for (const Case& c : cases) {
        ShaderListWriterEntry& e = entries[static_cast<std::size_t>(c.number)];
        e = entry(c.number, "", shaderListName("op%d.zsb", c.number));
        e.enableDrawOp = c.enable;
        e.drawOpBit = c.bits;
    }
    writeList(entries);
    ASSERT_TRUE(load());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        auto* shader = dynamic_cast<VNShaderBase*>(getShaderByNumber(c.number));
        ASSERT_NE(shader, nullptr);
        EXPECT_EQ(shader->drawOpEnabled, c.drawOp);
        EXPECT_EQ(shader->blendWord, c.word);
        // Blending is on in every case, with or without a draw operation, so only the word and the
        // flag tell the cases apart.
        EXPECT_EQ(shader->alphaBlendEnable, 1u);
    }
}

TEST_F(ShaderListTest, FilesNamesAndDataFaults) {
    std::vector<ShaderListWriterEntry> entries = {
        entry(0, "twice", "twice.zsb"), entry(1, "dup", "first.zsb"),
        entry(2, "dup", "second.zsb"),  entry(3, "nofile"),
        entry(4, "missing", ""),        entry(5, "twice", "twice.zsb"),
        entry(6, "far", "far.zsb")};
    // Set directly and not through entry(), which would also have written the file. The request is
    // made and then fails.
    entries[4].file = "not_there.zsb";
    entries[6].autoload = 1;
    entries[6].id = 999;
    entries.push_back({});  // no attributes at all
    writeList(entries);
    ASSERT_TRUE(load());
    ASSERT_EQ(getShaderListSize(), entries.size());

    // Requested twice, loaded once: one handle, one shader.
    const VNShaderListEntry* a = getShaderListEntry(0);
    const VNShaderListEntry* b = getShaderListEntry(5);
    ASSERT_NE(a->resource, nullptr);
    EXPECT_EQ(a->resource, b->resource);
    // One reference for each of the two entries that share the handle. The count of requests below
    // shows that the creation step ran once for both.
    EXPECT_EQ(a->resource->references(), 2);
    EXPECT_EQ(requestsOf("Shader/twice.zsb"), 1);
    EXPECT_NE(getShaderByNumber(0), nullptr);
    EXPECT_EQ(getShaderByNumber(0), getShaderByNumber(5));

    // The first of two equal names.
    ASSERT_NE(getShaderByNumber(1), nullptr);
    // The second "dup" is loaded as well, but it can be reached only by its number.
    EXPECT_NE(getShaderByNumber(1), getShaderByNumber(2));
    EXPECT_EQ(getShaderByName("dup"), getShaderByNumber(1));
    // Names are compared with regard to case, and a null name finds nothing.
    EXPECT_EQ(getShaderByName("Dup"), nullptr);
    EXPECT_EQ(getShaderByName(nullptr), nullptr);

    // Without "File": the number stays, no resource. A missing file: a resource, no shader.
    EXPECT_EQ(getShaderListEntry(3)->number, 3);
    EXPECT_EQ(getShaderListEntry(3)->resource, nullptr);
    EXPECT_EQ(getShaderByName("nofile"), nullptr);
    ASSERT_NE(getShaderListEntry(4)->resource, nullptr);
    // The handle stays in the list in its failed state, so code that uses an entry has to check
    // for a shader as well as for a resource.
    EXPECT_EQ(getShaderListEntry(4)->resource->state(), RESOURCE_FAILED);
    EXPECT_EQ(getShaderByName("missing"), nullptr);
    // An autoload id outside the scene slots is kept as it is.
    EXPECT_EQ(getShaderListEntry(6)->id, 999);
    EXPECT_EQ(getShaderListEntry(6)->autoload, 1);
    EXPECT_NE(getShaderByName("far"), nullptr);
    const VNShaderListEntry* bare = getShaderListEntry(7);
    // A missing id reads as 0 and not as the entry's number, which is 7 here.
    EXPECT_EQ(bare->id, 0);
    EXPECT_EQ(bare->autoload, 0);
    EXPECT_EQ(bare->name, "");
    EXPECT_EQ(bare->resource, nullptr);
    // An empty name finds the first entry without one, which has no shader.
    EXPECT_EQ(getShaderByName(""), nullptr);
}

TEST_F(ShaderListTest, ClearingKeepsTheTwoDShaderPointers) {
    writeList({entry(0, "VERTEX_COLOR_MOD_TEX_2D", "t.zsb"),
               entry(1, "VERTEX_COLOR_ONLY_2D", "c.zsb"),
               entry(2, "VERTEX_COLOR_MOD_TEX_HDR_OFF_2D", "h.zsb"), entry(3, "V9E", "v.zsb"),
               entry(4, "other", "o.zsb")});
    EXPECT_FALSE(are2DShadersReady());
    ASSERT_TRUE(load());
    EXPECT_TRUE(are2DShadersReady());
    // The pointers are kept now, because the cleared list can no longer supply them.
    mgfx::CShader* const expected[] = {getShaderByNumber(0), getShaderByNumber(1),
                                       getShaderByNumber(2)};
    for (std::uint32_t r = 0; r < PRIM2D_SHADER_ROLE_COUNT; ++r) {
        ASSERT_NE(expected[r], nullptr);
        EXPECT_EQ(getPrim2DShader(static_cast<VNPrim2DShaderRole>(r)), expected[r]);
    }
    clearShaderList();
    EXPECT_FALSE(are2DShadersReady());
    EXPECT_EQ(getShaderListSize(), 0u);
    // Clearing empties the list but keeps it, so another load can follow at once. After
    // releaseShaderList() a new initShaderList() is needed first.
    EXPECT_TRUE(hasShaderList());
    for (const char* name : {"VERTEX_COLOR_MOD_TEX_2D", "VERTEX_COLOR_ONLY_2D",
                             "VERTEX_COLOR_MOD_TEX_HDR_OFF_2D", "V9E", "other"})
        EXPECT_EQ(getShaderByName(name), nullptr) << name;
    for (std::uint32_t r = 0; r < PRIM2D_SHADER_ROLE_COUNT; ++r) {
        // The primitives' own reference keeps each shader alive after the list let it go.
        EXPECT_EQ(getPrim2DShader(static_cast<VNPrim2DShaderRole>(r)), expected[r]);
        // The list's reference is gone, which leaves the one held for the 2D role.
        EXPECT_EQ(expected[r]->getRefCount(), 1);
    }
    // The next binding takes what the list now holds.
    bindSpecialShaders();
    // The flag tells that a binding has run, not that it found shaders: the list is empty and all
    // three roles are null. That binding also dropped the last references, so the pointers in
    // expected must not be followed from here on.
    EXPECT_TRUE(are2DShadersReady());
    for (std::uint32_t r = 0; r < PRIM2D_SHADER_ROLE_COUNT; ++r)
        EXPECT_EQ(getPrim2DShader(static_cast<VNPrim2DShaderRole>(r)), nullptr);
}

TEST_F(ShaderListTest, TwoDParameterIndicesAreLookedUpAtTheBinding) {
    writeList({entry(0, "VERTEX_COLOR_MOD_TEX_2D", "t.zsb",
                     "params materialColor maskFlag ignoreVtxColorFlag"),
               entry(1, "VERTEX_COLOR_ONLY_2D", "c.zsb", "params other ignoreVtxColorFlag"),
               entry(2, "VERTEX_COLOR_MOD_TEX_HDR_OFF_2D", "h.zsb", "params")});
    ASSERT_TRUE(load());
    struct Case {
        VNPrim2DShaderRole role;
        VNPrim2DShaderHandles handles;
    };
    // An index is the position of the name in the shader's table, and -1 means it is absent. In
    // the second file "other" takes 0, so ignoreVtxColorFlag is 1 there and the two remaining
    // names are -1.
    const Case cases[] = {
        {PRIM2D_SHADER_TEXTURED, {0, 1, 2}},
        {PRIM2D_SHADER_COLOR_ONLY, {-1, -1, 1}},
        {PRIM2D_SHADER_HDR_OFF, {-1, -1, -1}},  // no own table at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.role);
        // Confirms that the scripted shader was made. Otherwise an index of -1 could come from a
        // null shader and prove nothing.
        ASSERT_NE(dynamic_cast<z64test::TestShader*>(getPrim2DShader(c.role)), nullptr);
        const VNPrim2DShaderHandles h = getPrim2DShaderHandles(c.role);
        EXPECT_EQ(h.materialColor, c.handles.materialColor);
        EXPECT_EQ(h.maskFlag, c.handles.maskFlag);
        EXPECT_EQ(h.ignoreVtxColorFlag, c.handles.ignoreVtxColorFlag);
    }
    // Clearing the list looks nothing up again.
    clearShaderList();
    // The indices are stored by role when the shaders are bound, so this one survives the clearing
    // just as the shader pointer does.
    EXPECT_EQ(getPrim2DShaderHandles(PRIM2D_SHADER_TEXTURED).maskFlag, 1);
}

TEST_F(ShaderListTest, QuittingDuringAWaitKeepsWhatWasAppended) {
    writeList({entry(0, "first", "a.zsb"), entry(1, "nofile"), entry(2, "held", "gated.zsb"),
               entry(3, "after", "b.zsb")});
    // The creation of "held" sets the quitting flag and stays at the gate, so load() gives up its
    // wait and returns false while that creation is still running.
    EXPECT_FALSE(load());
    EXPECT_TRUE(context.quitting.load());
    // An entry is appended only once its wait is over. Entries 0 and 1 are in, and "held" is not,
    // although it was already requested.
    ASSERT_EQ(getShaderListSize(), 2u);
    EXPECT_NE(getShaderByName("first"), nullptr);
    EXPECT_EQ(getShaderListEntry(1)->name, "nofile");
    EXPECT_EQ(getShaderByName("held"), nullptr);
    // A load that is broken off does not bind the 2D shaders.
    EXPECT_FALSE(are2DShadersReady());
    // The list waits for each file before it asks for the next, so "after" was never requested.
    EXPECT_EQ(requestsOf("Shader/b.zsb"), 0);
    // The held load finishes once the channel is let go; the list no longer holds it.
    context.quitting = false;
    // Lets the blocked creation step return. The quitting flag is cleared first, so the rest of
    // the test and its teardown run as in normal operation.
    win32::SetEvent(gate.open);
}

TEST_F(ShaderListTest, UnreadableFilesAndAMissingList) {
    EXPECT_FALSE(loadShaderList("Saves/shader/none.xml", kGameShaderClassRanges));
    EXPECT_FALSE(loadShaderList(nullptr, kGameShaderClassRanges));
    writeHost("Saves/shader/cut.xml",
              files_test::bytesOf("<ShaderList><Shaders><Shader Id=\"0\" File=\"a.z"));
    // The text ends inside an attribute. The load fails as a whole and leaves no entry behind.
    EXPECT_FALSE(loadShaderList("Saves/shader/cut.xml", kGameShaderClassRanges));
    EXPECT_EQ(getShaderListSize(), 0u);
    EXPECT_FALSE(are2DShadersReady());
    writeList({entry(0, "x", "x.zsb")});
    // The list file stays on disk. The next load fails because there is no list to fill, and the
    // same file loads once initShaderList() has run.
    releaseShaderList();
    EXPECT_FALSE(hasShaderList());
    EXPECT_FALSE(load());
    EXPECT_EQ(getShaderByName("x"), nullptr);
    EXPECT_EQ(getShaderByNumber(0), nullptr);
    initShaderList();
    ASSERT_TRUE(load());
    EXPECT_NE(getShaderByName("x"), nullptr);
    // A second list starts empty and releases the first's handles.
    initShaderList();
    // The new list must not show entries of the old one, even though nothing released that one
    // explicitly.
    EXPECT_EQ(getShaderListSize(), 0u);
    EXPECT_EQ(getShaderByName("x"), nullptr);
}

TEST_F(ShaderListTest, APrimitiveWithAShaderNameDrawsWithTheListsShaderOfThatName) {
    // Both entries are named "MY" but have different tables. The separate logs below show which of
    // the two shaders a draw by name uses.
    writeList({entry(0, "MY", "my.zsb", "params materialColor maskFlag:b ignoreVtxColorFlag:b"),
               entry(1, "MY", "second.zsb", "params materialColor")});
    ASSERT_TRUE(load());
    auto* named = dynamic_cast<z64test::TestShader*>(getShaderByName("MY"));
    ASSERT_NE(named, nullptr);
    auto* second = dynamic_cast<z64test::TestShader*>(getShaderByNumber(1));
    ASSERT_NE(second, nullptr);
    std::vector<std::string> log, secondLog;
    // A scripted shader writes its calls to the log it is given, which makes the order of a draw
    // visible.
    named->log = &log;
    second->log = &secondLog;
    // The pool is made before the first draw. The sprite lives in a block of its own, so it is
    // destroyed before the pool is.
    createPrim2DVertexPool();
    ASSERT_NE(getPrim2DVertexPool(), nullptr);
    {
        VNPrimSprite2D sprite;
        sprite.setRect(10.0f, 20.0f, 0.0f, 30.0f, 40.0f);
        // The packed colour reaches the shader as four floats, each byte divided by 255, so
        // 0xFF0000FF is committed as (1,0,0,1).
        sprite.setMaterialColor(0xFF0000FFu);
        // Committed as ignoreVtxColorFlag=(1). The mask flag is never set here and so appears as
        // 0.
        sprite.setIgnoreVertexColor(true);
        sprite.setShaderName("MY");
        sprite.draw(device);
        const std::vector<std::string> expected = {
            "begin", "pass 0", "commit materialColor=(1,0,0,1) maskFlag=(0) ignoreVtxColorFlag=(1)",
            "end pass", "end"};
        // Compares the first five calls only. The minimum keeps the range valid when fewer were
        // logged, so a draw that did nothing fails the comparison and does not read past the end.
        EXPECT_EQ(std::vector<std::string>(log.begin(),
                                           log.begin() + std::min<std::size_t>(log.size(), 5)),
                  expected);
        EXPECT_TRUE(secondLog.empty());
        // A name the list does not hold draws nothing.
        log.clear();
        // The name is looked up again for the new draw, so the shader found before must not be
        // used a second time.
        sprite.setShaderName("NONE");
        sprite.draw(device);
        EXPECT_TRUE(log.empty());
    }
    destroyPrim2DVertexPool();
}

}  // namespace
}  // namespace vantor
