// Character lights: vivid blocks, the shader-number table, collection from the shader list,
// the set-up's writes in order and the camera-relative directions.
#include "scene/manager/chara_light.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "gfx/device/device_resource_test_support.h"
#include "gfx/model/camera.h"
#include "gfx/shader/shader_state_manager.h"
#include "scene/manager/scene_manager.h"
#include "scene/shader_list/shader_list.h"
#include "system/files/resource_requests.h"
#include "testing/shader_list_writer.h"
#include "testing/test_shader.h"

namespace vantor {
namespace {

// ---- Vivid blocks ----------------------------------------------------------------------------

TEST(CharaLightVivid, BlocksPerChannelAsWorkedByHand) {
    // One row describes a grey colour, the same value in x, y and z, with the scale and offset
    // expected for each of those channels.
    struct Case {
        float channel;
        float strength;
        float scale;
        float offset;
    };
    // The rows cover the middle of the range, both ends where the channel is clamped, and
    // strengths between 0 and 1. The strength blends towards the identity: 0.5 at strength 1 gives
    // scale 0.5, so at strength 0.5 it gives 0.5 x 0.5 + 0.5 = 0.75.
    const Case cases[] = {
        {0.5f, 1.0f, 0.5f, 0.0f},                    // k 0.5, t 0.25: 0.125 - 0.125 + 0.125 + 0.375
        {0.8f, 0.2f, 1.02f, 0.0f},                   // k 2, t 0: (0.5 + 0.6) x 0.2 + 0.8
        {0.3f, 1.0f, 0.35f, 0.25f - 0.125f / 0.3f},  // t 0.25: 0.125 + 0.225
        {0.99f, 1.0f, 4.7841667f, 0.0f},             // clamped to 0.97: k 97/6, scale k/4 + 0.7425
        {0.001f, 1.0f, 0.12575f, -124.75f},  // clamped to 0.002 but the offset divides by 0.001
        {0.3f, 0.0f, 1.0f, 0.0f},            // strength 0: scale 1, offset 0
        {0.8f, 0.0f, 1.0f, 0.0f},
        {0.5f, 0.5f, 0.75f, 0.0f},  // 0.5 x 0.5 + 0.5
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.channel << " at " << c.strength);
        // The colour's w is 9 on purpose. The strength comes in as the second argument, so a w
        // that leaked into the result would show in the w checks below.
        const VNVividBlocks b =
            computeCharaVividBlocks({c.channel, c.channel, c.channel, 9.0f}, c.strength);
        for (float v : {b.scale.x, b.scale.y, b.scale.z}) EXPECT_NEAR(v, c.scale, 1e-5f);
        // The tolerance grows with the expected offset. For -124.75 it is about 0.00125, because
        // float rounding at that size already exceeds the fixed 1e-6 that suits the rows expecting
        // 0.
        for (float v : {b.offset.x, b.offset.y, b.offset.z})
            EXPECT_NEAR(v, c.offset, 1e-5f * std::fabs(c.offset) + 1e-6f);
        EXPECT_EQ(b.scale.w, 0.0f);
        EXPECT_EQ(b.offset.w, 0.0f);
    }
}

// Three different channels in one call show that each result comes from its own input. A grey
// colour could not reveal swapped channels. The z offset is 0.25 - 0.125 / 0.3 = -1/6, while x and
// y need no offset.
TEST(CharaLightVivid, ChannelsAreIndependent) {
    const VNVividBlocks b = computeCharaVividBlocks({0.5f, 0.8f, 0.3f, 0.0f}, 1.0f);
    EXPECT_NEAR(b.scale.x, 0.5f, 1e-5f);
    EXPECT_NEAR(b.scale.y, 1.1f, 1e-5f);
    EXPECT_NEAR(b.scale.z, 0.35f, 1e-5f);
    EXPECT_NEAR(b.offset.x, 0.0f, 1e-6f);
    EXPECT_NEAR(b.offset.y, 0.0f, 1e-6f);
    EXPECT_NEAR(b.offset.z, -1.0f / 6.0f, 1e-5f);
}

// Pins the values a light has before anything is set on it. The two directions are stored
// unnormalised, and the w of a colour is separate from its grey level of 196/255, about 0.769.
TEST(CharaLightFields, DefaultsOfANewLight) {
    const VNCharaLight light;
    EXPECT_TRUE(light.charaShaders.empty());
    EXPECT_TRUE(light.charaHandles.empty());
    const float rgb = 196.0f / 255.0f;
    struct Case {
        const char* what;
        Vector4 value;
        Vector4 expected;
    };
    const Case cases[] = {
        {"light direction", light.lightDirection, {2.0f, -1.0f, -1.0f, 0.0f}},
        {"rim direction", light.rimLightDirection, {2.56f, -2.67f, 1.0f, 0.0f}},
        {"light colour", light.lightColor, {rgb, rgb, rgb, 0.2f}},
        {"rim colour", light.rimLightColor, {rgb, rgb, rgb, 0.14f}},
        {"point strength", light.pointLightStrength, {0.3f, 0.0f, 0.0f, 0.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FLOAT_EQ(c.value.x, c.expected.x);
        EXPECT_FLOAT_EQ(c.value.y, c.expected.y);
        EXPECT_FLOAT_EQ(c.value.z, c.expected.z);
        EXPECT_FLOAT_EQ(c.value.w, c.expected.w);
    }
}

// ---- The number table ------------------------------------------------------------------------

TEST(CharaLightTable, RefusesMoreThan128AndFillsTheRestWithMinusOne) {
    // 129 entries are one more than the table takes. The same array later serves as the largest
    // accepted table by passing a count of 128.
    std::vector<std::int32_t> many(129);
    // Starting at 1000 keeps the values apart from their own indices and from the -1 filler.
    for (std::size_t i = 0; i < many.size(); ++i) many[i] = static_cast<std::int32_t>(i) + 1000;

    const std::int32_t three[] = {4, 9, 2};
    // A valid table goes in first so that the two refusals after it have something to damage. The
    // count and the three numbers read back afterwards prove that a refused call leaves the
    // current table as it was.
    ASSERT_TRUE(VNSceneManager::setCharaLightShaders(three, 3));
    EXPECT_FALSE(VNSceneManager::setCharaLightShaders(many.data(), 129));
    // A null pointer is refused only together with a count above 0. Null with 0 is accepted
    // further down and empties the table.
    EXPECT_FALSE(VNSceneManager::setCharaLightShaders(nullptr, 2));
    ASSERT_EQ(VNCharaLight::shaderNumberCount(), 3u);
    EXPECT_EQ(VNCharaLight::shaderNumber(0), 4);
    EXPECT_EQ(VNCharaLight::shaderNumber(1), 9);
    EXPECT_EQ(VNCharaLight::shaderNumber(2), 2);
    for (std::uint32_t i = 3; i < 128; ++i) EXPECT_EQ(VNCharaLight::shaderNumber(i), -1) << i;

    ASSERT_TRUE(VNSceneManager::setCharaLightShaders(many.data(), 128));
    EXPECT_EQ(VNCharaLight::shaderNumberCount(), 128u);
    for (std::uint32_t i = 0; i < 128; ++i)
        EXPECT_EQ(VNCharaLight::shaderNumber(i), static_cast<std::int32_t>(i) + 1000) << i;
    // Reading one past the last entry of a full table gives -1 too, so a reader cannot tell an
    // index out of range from an unused entry.
    EXPECT_EQ(VNCharaLight::shaderNumber(128), -1);

    // A shorter table after a full one clears the tail.
    ASSERT_TRUE(VNSceneManager::setCharaLightShaders(three, 1));
    EXPECT_EQ(VNCharaLight::shaderNumberCount(), 1u);
    EXPECT_EQ(VNCharaLight::shaderNumber(0), 4);
    for (std::uint32_t i = 1; i < 128; ++i) EXPECT_EQ(VNCharaLight::shaderNumber(i), -1) << i;
    ASSERT_TRUE(VNSceneManager::setCharaLightShaders(nullptr, 0));
    EXPECT_EQ(VNCharaLight::shaderNumberCount(), 0u);
    EXPECT_EQ(VNCharaLight::shaderNumber(0), -1);
}

// ---- Shaders from the shader list ------------------------------------------------------------

struct CharaLightListContext {
    // Taken by the creation callback while it appends a table and reads back the pointer to it.
    std::mutex lock;
    // Each table is held through its own pointer because the shaders keep its raw address. Tables
    // stored by value would move when the vector grows.
    std::vector<std::unique_ptr<z64test::TestShaderTable>> tables;
};
// The creation callback is a plain function and finds the fixture's context through this pointer.
// It is set before the callbacks are installed and cleared after they are removed.
CharaLightListContext* g_charaLightList = nullptr;

// Every requested file makes a test shader whose parameters are the file's words (blank:
// no parameter table).
mgfx::CResource* charaLightCreateShader(mgfx::IInputStream* stream, VNResourceHandle*,
                                        std::uint32_t, const void*) {
    // Reads the whole file up to the first readByte that does not return 1. A null stream gives an
    // empty text and so no parameter names.
    std::string text;
    std::uint8_t byte = 0;
    while (stream && stream->readByte(byte) == 1) text.push_back(static_cast<char>(byte));
    std::vector<z64test::TestShaderTable::Param> names;
    std::size_t at = 0;
    // Splits at spaces, and runs of spaces produce no empty names. For the last word end is npos:
    // substr then takes the rest of the text, and the next search starts at npos, finds nothing
    // and ends the loop.
    while (true) {
        const std::size_t start = text.find_first_not_of(' ', at);
        if (start == std::string::npos) break;
        const std::size_t end = text.find(' ', start);
        names.push_back({text.substr(start, end - start)});
        at = end;
    }
    // The guard is held until the shader exists, so back() is the table appended here and not one
    // from another call.
    std::lock_guard<std::mutex> guard(g_charaLightList->lock);
    g_charaLightList->tables.push_back(std::make_unique<z64test::TestShaderTable>(names));
    return z64test::TestShader::create(nullptr, nullptr, nullptr,
                                       g_charaLightList->tables.back().get());
}

// Logs every write that reaches a parameter as "<shader letter> <parameter name>".
class CharaLightRecorder : public VNCharaLight {
public:
    // The position gives the letter, so the test fills this before the first logged write.
    std::vector<mgfx::CShader*> letters;  // shader of 'A', 'B', ...
    std::vector<std::string> log;

protected:
    void writeByName(mgfx::CShader* shader, const char* name, std::int32_t type,
                     std::uint32_t count, const void* data) override {
        // The entry is made before the call goes on to the base class. The log therefore holds the
        // order of the calls, while the real write still happens and its value can be read back
        // from the shader.
        log.push_back(letterOf(shader) + " " + name);
        VNCharaLight::writeByName(shader, name, type, count, data);
    }
    void writeByHandle(mgfx::CShader* shader, std::int32_t handle, const Vector4& value) override {
        // A negative handle stands for a parameter the shader does not have. It is left out of the
        // log, and it must not be used as an index, but the call is still passed on so that the
        // base class deals with it.
        if (handle >= 0) {
            const mgfx::SShaderParamTable* table = shader->ownBlock()->m_table;
            // Handles count from the table's base, so the base is subtracted to get the index into
            // params.
            log.push_back(letterOf(shader) + " " + table->params[handle - table->base].name);
        }
        VNCharaLight::writeByHandle(shader, handle, value);
    }

private:
    // A shader that is not in letters gives "?", which makes the comparison of the log fail and
    // shows the stray write.
    std::string letterOf(const mgfx::CShader* shader) const {
        for (std::size_t i = 0; i < letters.size(); ++i)
            if (letters[i] == shader) return std::string(1, static_cast<char>('A' + i));
        return "?";
    }
};

// The order matters: the collection test expects handles equal to the positions in this list, for
// example 3 for atCharaLightDir and 8 for atRimLightVividOffset.
const char* const kCharaLightAllNames =
    "atCharaLightColor atCharaRimLightColor atCharaPointLightStrength atCharaLightDir "
    "atCharaRimLightDir atCharaLightVividScale atCharaLightVividOffset atRimLightVividScale "
    "atRimLightVividOffset";

// Builds a real shader list from text files whose words become parameter names, so a test chooses
// which parameters each shader has and can read back what the light wrote. A test first calls
// loadList, then sets the shader numbers, then collects or sets up a light.
class CharaLightListTest : public mgfx::testing::DeviceResourceTest {
protected:
    void SetUp() override {
        DeviceResourceTest::SetUp();
        // A fatal failure in the base set-up ends only that function, so it has to be asked for
        // here before going on.
        if (HasFatalFailure()) return;
        // The context comes before the callbacks because the callback uses it without a null
        // check.
        g_charaLightList = &context;
        setShaderCreateCallback(SHADER_KIND_ENGINE_BASE, &charaLightCreateShader);
        setShaderCreateCallback(SHADER_KIND_TOON_TWO_PASS, &charaLightCreateShader);
        initShaderList();
    }
    void TearDown() override {
        releaseShaderList();
        // The number table is shared by all lights and outlives the fixture. Emptying it keeps the
        // numbers of one test out of the next.
        VNCharaLight::setShaderNumbers(nullptr, 0);
        DeviceResourceTest::TearDown();
    }
    void releaseServices() override {
        // The callbacks go first, then the tables, then the pointer, so no shader can be created
        // once the context is out of reach. The list itself was released at the start of TearDown,
        // before the tables its shaders point to are destroyed.
        setShaderCreateCallback(SHADER_KIND_ENGINE_BASE, nullptr);
        setShaderCreateCallback(SHADER_KIND_TOON_TWO_PASS, nullptr);
        context.tables.clear();
        g_charaLightList = nullptr;
    }

    // Entry n of the list gets the parameters of params[n]; null: an entry without a file.
    void loadList(const std::vector<const char*>& params) {
        // The index in params is also the shader number. With two entries the files are s0.zsb and
        // s1.zsb, and getShaderByNumber(1) gives the shader made from the second one.
        std::vector<z64test::ShaderListWriterEntry> entries;
        for (std::size_t n = 0; n < params.size(); ++n) {
            z64test::ShaderListWriterEntry e;
            e.id = static_cast<std::int32_t>(n);
            e.drawOpBit = 0;
            // A null leaves the file of the entry unset, so the number exists in the list without
            // a shader. A blank string differs: it writes a file and gives a shader without
            // parameters.
            if (params[n]) {
                e.file = "s" + std::to_string(n) + ".zsb";
                writeResource("Shader/" + *e.file, std::string(params[n]));
            }
            entries.push_back(e);
        }
        writeHost("Saves/shader/shader.xml", files_test::bytesOf(z64test::shaderListXml(entries)));
        // A failed assertion here returns from this helper only, and the calling test goes on.
        ASSERT_TRUE(loadShaderList("Saves/shader/shader.xml", kGameShaderClassRanges));
    }
    // The four floats of the shader's own parameter of this name.
    static Vector4 valueOf(mgfx::CShader* shader, const char* name) {
        // The shader must have a parameter table. One made from a blank file has a null block,
        // which is not checked here.
        const mgfx::CShaderParameterBlock* block = shader->ownBlock();
        const std::int32_t i = mgfx::findShaderParameterIndex(block->m_table, name);
        const mgfx::SShaderParamSlot* slot = i < 0 ? nullptr : block->slot(i);
        // The failure is recorded explicitly because the zero vector returned with it would
        // satisfy a test that expects zeros.
        if (!slot) {
            ADD_FAILURE() << "no parameter " << name;
            return {};
        }
        return {slot->value.f[0], slot->value.f[1], slot->value.f[2], slot->value.f[3]};
    }
    static void expectVector(const Vector4& v, float x, float y, float z, float w) {
        EXPECT_NEAR(v.x, x, 1e-5f);
        EXPECT_NEAR(v.y, y, 1e-5f);
        EXPECT_NEAR(v.z, z, 1e-5f);
        EXPECT_NEAR(v.w, w, 1e-5f);
    }

    // Lives in the fixture, so each test starts with its own empty set of tables.
    CharaLightListContext context;
};

TEST_F(CharaLightListTest, CollectionSkipsMissingShadersAndKeepsHandlesAligned) {
    // 0: every parameter; 1: no file; 2: some parameters in another order; 3: no table.
    loadList({kCharaLightAllNames, nullptr,
              "atRimLightVividOffset other atCharaLightDir atCharaLightVividScale", " "});
    mgfx::CShader* a = getShaderByNumber(0);
    mgfx::CShader* b = getShaderByNumber(2);
    mgfx::CShader* c = getShaderByNumber(3);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(getShaderByNumber(1), nullptr);
    ASSERT_EQ(c->ownBlock(), nullptr);

    // Three of the six numbers give no shader: 1 has no file, 50 is not in the list and -1 is the
    // filler value. The others keep the order of this table, not that of the list, hence b, a, c.
    const std::int32_t numbers[] = {2, 1, 50, 0, 3, -1};
    ASSERT_TRUE(VNSceneManager::setCharaLightShaders(numbers, 6));
    VNCharaLight light;
    light.collect();
    ASSERT_EQ(light.charaShaders, (std::vector<mgfx::CShader*>{b, a, c}));
    // Shader 3 has no parameters but still gets a handle entry, filled with -1. Dropping it would
    // shift the handles of every shader collected after such a one.
    ASSERT_EQ(light.charaHandles.size(), 3u);
    struct Case {
        const char* what;
        VNCharaLightHandles expected;
    };
    // A handle is the position of the name in the shader's file. Shader 2 lists the rim offset
    // first, then "other", the light direction and the light scale, which gives 0 for the rim
    // offset, 2 for the direction, 3 for the scale and -1 for the three it lacks.
    const Case cases[] = {
        {"shader 2", {2, -1, 3, -1, -1, 0}},
        {"shader 0", {3, 4, 5, 6, 7, 8}},
        {"shader 3", {-1, -1, -1, -1, -1, -1}},
    };
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(cases[i].what);
        const VNCharaLightHandles& h = light.charaHandles[i];
        const VNCharaLightHandles& e = cases[i].expected;
        EXPECT_EQ(h.lightDir, e.lightDir);
        EXPECT_EQ(h.rimLightDir, e.rimLightDir);
        EXPECT_EQ(h.lightVividScale, e.lightVividScale);
        EXPECT_EQ(h.lightVividOffset, e.lightVividOffset);
        EXPECT_EQ(h.rimVividScale, e.rimVividScale);
        EXPECT_EQ(h.rimVividOffset, e.rimVividOffset);
    }

    // Writes reach each shader through its own handles; the one without a table is passed by.
    light.lightColor = {0.5f, 0.5f, 0.5f, 1.0f};
    // The w of 0 is a trap: the rim uses the main light's strength of 1. At strength 0 its scale
    // would be 1 and its offset 0, not the 0.35 and -1/6 expected below.
    light.rimLightColor = {0.3f, 0.3f, 0.3f, 0.0f};
    light.applyCharaLight(true, true);
    expectVector(valueOf(b, "atCharaLightVividScale"), 0.5f, 0.5f, 0.5f, 0.0f);
    expectVector(valueOf(b, "atRimLightVividOffset"), 0.25f - 0.125f / 0.3f, 0.25f - 0.125f / 0.3f,
                 0.25f - 0.125f / 0.3f, 0.0f);
    // "other" sits between parameters that the light does write, so a value here would mean a
    // handle was off by one or taken from another shader.
    expectVector(valueOf(b, "other"), 0.0f, 0.0f, 0.0f, 0.0f);
    expectVector(valueOf(a, "atRimLightVividScale"), 0.35f, 0.35f, 0.35f, 0.0f);

    // A second collection starts over.
    const std::int32_t one[] = {0};
    // The new table has one number where the old one gave three shaders. Both vectors must shrink
    // to 1, which fails if collect appends to what it already holds.
    ASSERT_TRUE(VNSceneManager::setCharaLightShaders(one, 1));
    light.collect();
    EXPECT_EQ(light.charaShaders, (std::vector<mgfx::CShader*>{a}));
    EXPECT_EQ(light.charaHandles.size(), 1u);
}

TEST_F(CharaLightListTest, SetupWritesInOrderToEveryShader) {
    // The second shader lists its parameters backward, so handles differ between the two.
    loadList({kCharaLightAllNames,
              "atRimLightVividOffset atRimLightVividScale atCharaLightVividOffset "
              "atCharaLightVividScale atCharaRimLightDir atCharaLightDir "
              "atCharaPointLightStrength atCharaRimLightColor atCharaLightColor"});
    const std::int32_t numbers[] = {0, 1};
    ASSERT_TRUE(VNCharaLight::setShaderNumbers(numbers, 2));
    // The recorder stands in for a plain light: setup runs the base class code, and its writes
    // pass through the two overrides.
    CharaLightRecorder light;
    light.letters = {getShaderByNumber(0), getShaderByNumber(1)};
    light.lightColor = {0.5f, 0.5f, 0.5f, 1.0f};
    light.rimLightColor = {0.8f, 0.8f, 0.8f, 0.0f};  // its own w is not its strength
    light.pointLightStrength = {0.7f, 0.0f, 0.0f, 0.0f};
    // No collect call comes before this, so setup has to gather the shaders itself.
    light.setup();
    // A colour goes to both shaders before its scale and offset follow, and those two are written
    // as a pair for one shader after the other. The directions are missing from the list because
    // they depend on a camera and are left to refreshDirections.
    const std::vector<std::string> expected = {
        "A atCharaLightColor",         "B atCharaLightColor",         "A atCharaLightVividScale",
        "A atCharaLightVividOffset",   "B atCharaLightVividScale",    "B atCharaLightVividOffset",
        "A atCharaRimLightColor",      "B atCharaRimLightColor",      "A atRimLightVividScale",
        "A atRimLightVividOffset",     "B atRimLightVividScale",      "B atRimLightVividOffset",
        "A atCharaPointLightStrength", "B atCharaPointLightStrength",
    };
    EXPECT_EQ(light.log, expected);
    // Both shaders must end up with the same values although their handles run in opposite order.
    // Handles of A used on B would put the scale and offset values under the wrong names.
    for (mgfx::CShader* shader : light.letters) {
        expectVector(valueOf(shader, "atCharaLightColor"), 0.5f, 0.5f, 0.5f, 1.0f);
        expectVector(valueOf(shader, "atCharaRimLightColor"), 0.8f, 0.8f, 0.8f, 0.0f);
        expectVector(valueOf(shader, "atCharaPointLightStrength"), 0.7f, 0.0f, 0.0f, 0.0f);
        expectVector(valueOf(shader, "atCharaLightVividScale"), 0.5f, 0.5f, 0.5f, 0.0f);
        expectVector(valueOf(shader, "atCharaLightVividOffset"), 0.0f, 0.0f, 0.0f, 0.0f);
        // The rim at the main light's strength 1: 0.8 gives 0.5 + 0.6.
        expectVector(valueOf(shader, "atRimLightVividScale"), 1.1f, 1.1f, 1.1f, 0.0f);
        expectVector(valueOf(shader, "atRimLightVividOffset"), 0.0f, 0.0f, 0.0f, 0.0f);
    }

    // setShaderParameter reaches every collected shader by name.
    light.log.clear();
    const float tint[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    light.setShaderParameter("atCharaLightColor", VNCharaLight::kVector4Type, 1, tint);
    // Only the named parameter is written. The vivid scale and offset are not worked out again
    // from the new colour, or they would appear in the log.
    EXPECT_EQ(light.log, (std::vector<std::string>{"A atCharaLightColor", "B atCharaLightColor"}));
    expectVector(valueOf(light.letters[1], "atCharaLightColor"), 0.1f, 0.2f, 0.3f, 0.4f);
}

TEST_F(CharaLightListTest, DirectionsFollowTheCameraRotation) {
    // The second shader has no parameter table, so every refresh below also has to pass it by.
    loadList({kCharaLightAllNames, " "});
    const std::int32_t numbers[] = {0, 1};
    ASSERT_TRUE(VNCharaLight::setShaderNumbers(numbers, 2));
    mgfx::CShader* shader = getShaderByNumber(0);
    ASSERT_NE(shader, nullptr);

    // The default main direction (2, -1, -1) has length sqrt(4 + 1 + 1) and becomes about (0.816,
    // -0.408, -0.408). The rim direction has length about 3.83 and becomes about (0.668, -0.697,
    // 0.261).
    const float mainLength = std::sqrt(6.0f);
    const float m[3] = {2.0f / mainLength, -1.0f / mainLength, -1.0f / mainLength};
    const float rimLength = std::sqrt(2.56f * 2.56f + 2.67f * 2.67f + 1.0f);
    const float r[3] = {2.56f / rimLength, -2.67f / rimLength, 1.0f / rimLength};

    VNCharaLight light;
    light.setup();
    light.lightDirection.w = 5.0f;  // w is never passed on

    // No camera: nothing is written.
    light.refreshDirections(nullptr);
    // Zeros here also show that setup wrote no direction, since it ran before this call.
    expectVector(valueOf(shader, "atCharaLightDir"), 0.0f, 0.0f, 0.0f, 0.0f);

    // A view without rotation, moved: the directions pass through, normalised.
    mgfx::S_CAMERA still;
    // Elements 12 to 14 hold the translation of the view. A direction must not pick it up, so the
    // results stay the plain normalised vectors.
    still.view[12] = 4.0f;
    still.view[13] = -3.0f;
    still.view[14] = 9.0f;
    light.refreshDirections(&still);
    expectVector(valueOf(shader, "atCharaLightDir"), m[0], m[1], m[2], 0.0f);
    expectVector(valueOf(shader, "atCharaRimLightDir"), r[0], r[1], r[2], 0.0f);

    // Right-handed cameras: camera x, y, z map to world rows of the inverse rotation.
    struct Case {
        // The expected world vector is described by picking and negating components of the
        // camera-space direction, so one row serves both the main light and the rim light.
        const char* what;
        float eye[4];  // points of four floats, as the camera reads them
        float target[4];
        // world = (sign0 * d[index0], sign1 * d[index1], sign2 * d[index2])
        int index[3];
        float sign[3];
    };
    // Looking along +x, the camera's right is world +z and its back is world -x, so d becomes
    // (-d.z, d.y, d.x). The main light (0.816, -0.408, -0.408) then gives (0.408, -0.408, 0.816).
    // The second row repeats the first rotation from another eye point and must give the same
    // result.
    const Case cases[] = {
        {"looking along +z", {0, 0, 0, 1}, {0, 0, 1, 1}, {0, 1, 2}, {-1, 1, -1}},
        {"looking along +z, moved", {5, 3, -2, 1}, {5, 3, 8, 1}, {0, 1, 2}, {-1, 1, -1}},
        {"looking along +x", {0, 0, 0, 1}, {1, 0, 0, 1}, {2, 1, 0}, {-1, 1, 1}},
        {"looking along -z", {0, 0, 0, 1}, {0, 0, -1, 1}, {0, 1, 2}, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new camera for each row keeps state from an earlier view out of the result.
        mgfx::CCamera camera;
        const float up[4] = {0, 1, 0, 0};
        camera.setup(c.eye, c.target, up, 0.0f, 1.0f, 1.0f, 100.0f, 1.0f, 1.0f);
        light.refreshDirections(&camera);
        expectVector(valueOf(shader, "atCharaLightDir"), c.sign[0] * m[c.index[0]],
                     c.sign[1] * m[c.index[1]], c.sign[2] * m[c.index[2]], 0.0f);
        expectVector(valueOf(shader, "atCharaRimLightDir"), c.sign[0] * r[c.index[0]],
                     c.sign[1] * r[c.index[1]], c.sign[2] * r[c.index[2]], 0.0f);
    }

    // A zero direction stays zero instead of becoming NaN.
    light.lightDirection = {0.0f, 0.0f, 0.0f, 0.0f};
    // The earlier cases left a nonzero direction in the shader, so reading zeros proves that a
    // zero was written and the write was not just skipped.
    light.refreshDirections(&still);
    expectVector(valueOf(shader, "atCharaLightDir"), 0.0f, 0.0f, 0.0f, 0.0f);
}

}  // namespace
}  // namespace vantor
