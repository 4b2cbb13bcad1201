// The billboard and sprite accessories: what the two creators reserve and build by "Type" and
// "Switch", and what each type commits into a decorated shader's own block for cameras, world
// matrices and shadow projections built by hand.
#include "gfx/shader/billboard.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "gfx/model/camera.h"
#include "gfx/shader/shader.h"
#include "gfx/shader/shader_accessory_test_support.h"
#include "gfx/shader/shader_decorator.h"
#include "gfx/shader/shader_fixture_test_support.h"
#include "gfx/shader/shader_state_manager.h"
#include "system/mgfx/streams.h"
#include "testing/code_blob_writer.h"
#include "testing/shader_file_writer.h"

namespace mgfx {
namespace billboard_test {

using M4 = std::array<float, 16>;
using V3 = std::array<float, 3>;
using V4 = std::array<float, 4>;
using Settings = std::vector<std::pair<std::string, std::uint32_t>>;
using Names = std::vector<std::string>;

// An absolute tolerance per entry, so it suits the hand-worked values near 1 that these tests
// compare. Checks that a value was not written at all use exact comparison instead.
constexpr float kTol = 2e-5f;
constexpr float kR = 0.70710677f;  // 1 / sqrt(2)
// Doubles as the start value of the accessories' two matrices, which lets a test recognise a
// matrix that no commit has built.
constexpr M4 kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The settings hold unsigned values, so a negative number wraps. A name index of -1 would become a
// huge slot number, so callers check the index first.
std::uint32_t u32(std::int32_t v) { return static_cast<std::uint32_t>(v); }

// Row-major product for row vectors: in mul(a, b) the transform a applies first. The sum
// accumulates into out, which is why out must start zeroed.
M4 mul(const M4& a, const M4& b) {
    M4 out{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            for (int k = 0; k < 4; ++k) out[4 * r + c] += a[4 * r + k] * b[4 * k + c];
    return out;
}

// Scales the columns x, y and z of all four rows, so the translation row is scaled too, while
// column 3 is left as it is. This differs from scaling the model's own axes, which would multiply
// rows.
M4 scaled(M4 m, const V3& s) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) m[4 * r + c] *= s[c];
    return m;
}

// Takes a snapshot. The accessory's matrices are rewritten in place by later draws, so a value to
// compare afterwards has to be copied out first.
M4 copy(const float* m) {
    M4 out;
    for (int i = 0; i < 16; ++i) out[i] = m[i];
    return out;
}

void expectMatrix(const float* got, const M4& want, const char* what) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(got[i], want[i], kTol) << what << " entry " << i;
}

// Vertex constants by name: the matrices take three registers each.
z64test::BlobConstant constantOf(const std::string& name) {
    static const std::vector<std::pair<std::string, std::uint16_t>> kRegisters = {
        {"mBbL2W", 4},  {"mBbL2P", 8}, {"BbScl", 12},   {"BbDir", 13},
        {"BbStep", 14}, {"BbPos", 15}, {"BbAxisY", 16}, {"BbL2WScl", 17}};
    // A name outside the table lands on register 20, above the last listed one (17), so it cannot
    // overlap a known constant.
    std::uint16_t reg = 20;
    for (const auto& [n, r] : kRegisters)
        if (n == name) reg = r;
    // The leading 'm' marks the two matrices. With three registers each, "mBbL2W" covers 4 to 6
    // and "mBbL2P" covers 8 to 10, which keeps both clear of each other and of "BbScl" at 12.
    const std::uint16_t elements = name[0] == 'm' ? 3 : 1;
    return {name, 2, 1, 3, reg, elements, 1, 4, elements};
}

// The default declaration: each name counts as used by the technique. Tests about unused
// parameters pass a shorter list.
const Names kAllNames = {"mBbL2W", "mBbL2P", "BbScl",   "BbDir",
                         "BbStep", "BbPos",  "BbAxisY", "BbL2WScl"};

// Hand-made shadow projections with known inverses. S1's inverse has rows 2 and 3
// (0, 0, 2, 1) and (4, 0, 0, 2): k = 1 / 2, forward (-2, 0, -2). S2's has (1, 0, 0, 3) and
// (0, 0, 1, 0): w = 0 takes k = 3, forward (-1, 0, -3).
constexpr M4 kS1 = {1, 0, 0, 0, 0, 1, 0, 0, 1, 0, 0.5f, -0.25f, -2, 0, 0, 0.5f};
// Check of the inverse rows by multiplying back: (1, 0, 0, 3) times this matrix is (0, -3, 1, 0) +
// 3 * (0, 1, 0, 0) = (0, 0, 1, 0), and (0, 0, 1, 0) picks the third row, (0, 0, 0, 1).
constexpr M4 kS2 = {0, -3, 1, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0};

// Common scene for the tests: a camera five units from the origin, an identity world matrix and
// both creators registered. Tests change the camera, world or projection through the helpers and
// then draw. The accessories read these inputs at commit, so a change shows up in the next draw or
// commit.
class BillboardTest : public testing::ShaderFixture {
protected:
    void SetUp() override {
        ShaderFixture::SetUp();
        // A fatal assertion in the base SetUp returns from that function alone. Without this check
        // the lines below would go on with a device or manager that was never set up.
        if (HasFatalFailure()) return;
        // Must come before any shader is created, since the creators are looked up by name. It
        // runs for each test, which is harmless because repeated registration does nothing.
        registerBillboardAccessories();
        // The eye is 5 units from the target, so the unit direction from target to eye is (0.6, 0,
        // 0.8). Most expected directions below start from these numbers.
        setCamera({3, 0, 4}, {0, 0, 0}, {0, 1, 0});
        // The view keeps a pointer to the fixture's camera, so a later setCamera takes effect
        // without another setView.
        view.camera = &camera;
        manager->setView(&view);
        setWorld(kIdentity);
    }

    // The camera reads points and vectors as four floats.
    void setCamera(V3 eye, V3 target, V3 up) {
        // The points carry w = 1 and the up vector w = 0.
        const V4 e = {eye[0], eye[1], eye[2], 1}, t = {target[0], target[1], target[2], 1},
                 u = {up[0], up[1], up[2], 0};
        camera.setup(e.data(), t.data(), u.data(), 0.0f, 1.0f, 1.0f, 100.0f, 1.5f, 1.0f);
    }
    void setWorld(const M4& world) {
        // Writes palette entry 0, the one the accessories take as the world matrix. The input is
        // row-major with its translation in the last row; the stored form has three transposed
        // rows, so the constant fourth column is dropped.
        storeMatrix3x4Transposed(manager->paletteStorage(), 0, world.data());
    }

    // A decorated plain shader whose vertex code declares the given names; null when the
    // creation fails.
    CShader* make(const Settings& settings, const Names& declared = kAllNames,
                  const std::string& creator = "Billboard") {
        z64test::ShaderFilePlan plan;
        plan.name = "billboard";
        plan.vertexProfile = 32;
        plan.pixelProfile = 65568;
        plan.techniqueCount = 1;
        std::vector<z64test::BlobConstant> constants;
        // The constants declared here decide what the technique uses, and so what a commit bothers
        // to compute. The accessory's own names do not depend on them.
        for (const std::string& n : declared) constants.push_back(constantOf(n));
        plan.vertexCode = {z64test::codeBlob(false, 3, 0, constants)};
        plan.pixelCode = {z64test::codeBlob(true, 3, 0, {})};
        plan.accessories = {{creator, 2, settings}};
        z64test::fillShaderTechniques(plan, std::vector<z64test::ShaderSamplerBinding>{});
        const std::vector<std::uint8_t> bytes = z64test::shaderFile(plan);
        CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
        CShaderFile* file = loadShaderFile(&stream, &allocator, &allocator);
        if (!file) return nullptr;
        SShaderCreateInfo info;
        info.device = device;
        info.allocator = &allocator;
        info.data = file;
        info.stateManager = manager;
        CShader* s = createDecoratedShader<CShader>(info);
        // Released whether or not the shader was made. Otherwise the file of a refused record
        // would stay allocated and the check for zero live allocations would fail.
        file->release();
        if (s) shaders.push_back(s);
        return s;
    }
    // Gives "S3D" every time because a "Switch" setting makes types 0 to 2 read it, even when the
    // switch value is 0.
    CShader* make(std::int32_t type, std::int32_t switchMode, const Names& declared = kAllNames) {
        return make(Settings{{"Type", u32(type)}, {"Switch", u32(switchMode)}, {"S3D", 0}},
                    declared);
    }

    static CBillboardAccessory* accessoryOf(CShader* s, const char* name = "Billboard") {
        return dynamic_cast<CBillboardAccessory*>(
            static_cast<CShaderAccessory*>(s->findAccessory(name)));
    }
    // Two separate base classes own a matrix pair, so both are tried. The result refers to the
    // live matrices, which later draws change. For an accessory of any other kind the second cast
    // throws std::bad_cast, so call this for the matrix types alone.
    static const SBillboardMatrices& matricesOf(CShader* s) {
        CShaderAccessory* a = static_cast<CShaderAccessory*>(s->findAccessory("Billboard"));
        if (auto* d = dynamic_cast<CBillboardDefaultParamAccessoryImplement*>(a))
            return d->matrices();
        return dynamic_cast<CBillboardUseW2VParamAccessoryImplement&>(*a).matrices();
    }
    static V4 value(CShader* s, const char* name) {
        const std::int32_t n = s->ownParameterIndex(name);
        // An unknown name gives a value that no test expects, so the comparison fails with a
        // readable number instead of reading a slot that does not exist.
        if (n < 0) return {-99, -99, -99, -99};
        const float* f = s->ownBlock()->slot(u32(n))->value.f;
        return {f[0], f[1], f[2], f[3]};
    }
    static void expectValue(CShader* s, const char* name, V3 want) {
        const V4 got = value(s, name);
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], want[i], kTol) << name << " " << i;
    }
    // One draw: activate, the technique count, technique 0 and commit.
    static bool draw(CShader* s) {
        // The order matters and the chain stops at the first step that fails. The technique stays
        // set afterwards, so a test may follow with a bare commit to look at one more frame.
        return s->activate() && s->getTechniqueCount() != 0 && s->setTechnique(0) && s->commit();
    }
    // Constant uploads of a parameter logged since the last clear.
    std::size_t uploadsOf(const std::string& name) const {
        std::size_t n = 0;
        // The bracket and the comma enclose the name, so a parameter whose name merely contains
        // this one is not counted.
        for (const std::string& line : log())
            if (line.find("(" + name + ",") != std::string::npos) ++n;
        return n;
    }

    CCamera camera;
};

// ---- Creators -------------------------------------------------------------------------------

struct CreatorCase {
    Settings settings;
    std::uint32_t reserved;       // getParameterCount
    const std::type_info* built;  // null: creation refused
    Names names;                  // the linked node's names
    // This and the next field are compared only for records that build, as is the list of names. A
    // refused case can leave them at their defaults.
    std::int32_t switchMode = 0;
    bool stereo = false;
};

// The reserved count and the linked names are separate answers. Types 0 to 2 agree on both, but
// for types 3 to 9 the creator still counts the switch parameters while the accessory does not
// link them: Type 8 with "Switch" 1 reserves 3 + 1 = 4 and links three names.
TEST_F(BillboardTest, CreatorsReserveAndBuildByTypeAndSwitch) {
    const Names kDefault = {"mBbL2W", "mBbL2P"};
    const Names kW2V = {"mBbL2W", "mBbL2P", "BbScl"};
    const Names kPos = {"BbPos", "BbAxisY", "BbL2WScl"};
    auto with = [](Names n, std::initializer_list<const char*> more) {
        for (const char* m : more) n.push_back(m);
        return n;
    };
    // The presence of "Switch" decides whether types 0 to 2 read "S3D"; its value decides the
    // count. Type 1 with "Switch" 0 therefore reserves 2 and is still refused without "S3D".
    // "Switch" 7 adds "BbDir" but not "BbStep", giving 2 + 1 = 3. An "S3D" of 5 counts as true,
    // and the "Type" 0xFFFFFFFF is -1 once signed, so it is out of range.
    const std::vector<CreatorCase> cases = {
        // Without "Switch" types 0..2 do not read "S3D".
        {{{"Type", 0}}, 3, &typeid(CSpriteAccessoryImplement), kW2V},
        {{{"Type", 0}, {"Switch", 1}, {"S3D", 1}},
         4,
         &typeid(CSpriteAccessoryImplement),
         with(kW2V, {"BbDir"}),
         1,
         true},
        {{{"Type", 0}, {"Switch", 4}, {"S3D", 0}},
         5,
         &typeid(CSpriteAccessoryImplement),
         with(kW2V, {"BbDir", "BbStep"}),
         4},
        {{{"Type", 1}, {"Switch", 4}, {"S3D", 0}},
         4,
         &typeid(CBillboardAccessoryImplement),
         with(kDefault, {"BbDir", "BbStep"}),
         4},
        {{{"Type", 1}, {"Switch", 7}, {"S3D", 0}},
         3,
         &typeid(CBillboardAccessoryImplement),
         with(kDefault, {"BbDir"}),
         7},
        {{{"Type", 1}, {"Switch", 2}}, 3, nullptr, {}},  // "S3D" is read and missing
        {{{"Type", 1}, {"Switch", 0}}, 2, nullptr, {}},
        {{{"Type", 2}, {"Switch", 3}, {"S3D", 0}},
         4,
         &typeid(CEyeOrientBillboardAccessoryImplement),
         with(kPos, {"BbDir"}),
         3},
        {{{"Type", 3}, {"S3D", 5}}, 2, &typeid(CSpriteShadowAccessoryImplement), kDefault, 0, true},
        {{{"Type", 3}}, 2, nullptr, {}},
        {{{"Type", 4}, {"S3D", 0}}, 2, &typeid(CBillboardShadowAccessoryImplement), kDefault},
        // Counted by the creator, not declared: the shadow types never switch.
        {{{"Type", 5}, {"Switch", 4}, {"S3D", 0}},
         4,
         &typeid(CBillboardShadowAccessoryImplement),
         kDefault},
        {{{"Type", 6}, {"S3D", 0}}, 2, &typeid(CSpriteShadowTypeCAccessoryImplement), kDefault},
        {{{"Type", 7}, {"S3D", 0}}, 2, &typeid(CBillboardShadowTypeCAccessoryImplement), kDefault},
        {{{"Type", 8}, {"Switch", 1}, {"S3D", 0}},
         4,
         &typeid(CEyeOrientBillboardShadowTypeCAccessoryImplement),
         kPos},
        {{{"Type", 9}, {"S3D", 0}}, 0, &typeid(CNoRotationBillboardAccessoryImplement), {}},
        {{{"Type", 9}, {"Switch", 4}, {"S3D", 0}},
         2,
         &typeid(CNoRotationBillboardAccessoryImplement),
         {}},
        {{{"Type", 10}, {"S3D", 0}}, 0, nullptr, {}},
        {{{"Type", 0xFFFFFFFFu}, {"S3D", 0}}, 0, nullptr, {}},
        {{{"Switch", 1}, {"S3D", 0}}, 0, nullptr, {}},
    };
    const SShaderParamDesc previousNames[2] = {};
    // An earlier node with base 5 and two names. A node linked behind it must therefore start at 5
    // + 2 = 7.
    const SShaderParamTable previous{nullptr, 5, 2, previousNames};
    for (const char* creatorName : {"Billboard", "BillboardShadow"}) {
        for (std::size_t i = 0; i < cases.size(); ++i) {
            const CreatorCase& c = cases[i];
            SCOPED_TRACE(std::string(creatorName) + " case " + std::to_string(i));
            const std::vector<std::uint8_t> record =
                testing::accessoryRecord(creatorName, 0, c.settings);
            CShaderAccessoryCreator* creator = findAccessoryCreator(record.data());
            ASSERT_NE(creator, nullptr);
            EXPECT_STREQ(creator->name(), creatorName);
            EXPECT_EQ(creator->getParameterCount(record.data()), c.reserved);
            const std::size_t size = creator->getAccessorySize(record.data());
            EXPECT_GT(size, 0u);  // even a refused record takes room, so creation is asked
            // The accessory is built in place in this buffer. The size check below must pass
            // before createAccessory writes to it.
            alignas(16) unsigned char storage[512];
            ASSERT_LE(size, sizeof storage);
            CShaderAccessory* made = creator->createAccessory(storage, record.data());
            if (!c.built) {
                EXPECT_EQ(made, nullptr);
                // Nothing was constructed, so there is no object to link or destroy.
                continue;
            }
            ASSERT_NE(made, nullptr);
            // Compares the dynamic class exactly, so an implementation that merely shares a base
            // with the expected one does not pass.
            EXPECT_EQ(std::type_index(typeid(*made)), std::type_index(*c.built));
            auto* b = dynamic_cast<CBillboardAccessory*>(made);
            ASSERT_NE(b, nullptr);
            EXPECT_EQ(b->switchMode(), c.switchMode);
            EXPECT_EQ(b->stereo(), c.stereo);
            const SShaderParamTable* node = made->linkParameterNames(&previous);
            if (c.names.empty()) {
                // Without names the accessory passes the chain on unchanged instead of adding an
                // empty node.
                EXPECT_EQ(node, &previous);
            } else {
                // The node is a member of the accessory itself, so it is valid only until the
                // destructor call below.
                ASSERT_EQ(node, &b->parameterNames());
                EXPECT_EQ(node->parent, &previous);
                EXPECT_EQ(node->base, 7u);
                Names got;
                for (std::uint32_t n = 0; n < node->count; ++n) got.push_back(node->params[n].name);
                EXPECT_EQ(got, c.names);
            }
            // The object sits in the local buffer, so its destructor is called directly; delete
            // would try to free stack memory. It has to run before the next round reuses the
            // buffer.
            made->~CShaderAccessory();
        }
    }
}

TEST_F(BillboardTest, ShaderCreationFailsForARefusedRecordAndRegistersOnce) {
    EXPECT_EQ(make(Settings{{"Type", 10}, {"S3D", 0}}), nullptr);
    EXPECT_EQ(make(Settings{{"S3D", 0}}), nullptr);
    EXPECT_EQ(make(Settings{{"Type", 6}}), nullptr);
    EXPECT_EQ(make(Settings{{"Type", 0}, {"Switch", 1}}), nullptr);
    // Each of the four failed creations has to give back what it allocated, including the loaded
    // file.
    EXPECT_EQ(allocator.live(), 0);

    // A second registration adds no creator.
    std::size_t before = 0;
    // SetUp has already registered both creators, so this count includes them and the call below
    // is a repeat.
    for (CShaderAccessoryCreator* c = accessoryCreatorHead(); c; c = c->next()) ++before;
    registerBillboardAccessories();
    std::size_t after = 0;
    for (CShaderAccessoryCreator* c = accessoryCreatorHead(); c; c = c->next()) ++after;
    EXPECT_EQ(after, before);
}

TEST_F(BillboardTest, TypeNineIsFoundByNameAndAddsNothing) {
    CShader* s = make(Settings{{"Type", 9}, {"S3D", 0}});
    ASSERT_NE(s, nullptr);
    // The accessory still causes a decorated shader although it adds no parameter, so it can be
    // found by name.
    ASSERT_NE(dynamic_cast<CShaderDecorator<CShader>*>(s), nullptr);
    CBillboardAccessory* a = accessoryOf(s);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->type(), 9);
    EXPECT_EQ(s->ownBlock(), nullptr);  // no parameter reserved
    clearLog();
    EXPECT_TRUE(draw(s));
    for (const std::string& n : kAllNames) EXPECT_EQ(uploadsOf(n), 0u) << n;
}

// ---- Start values and the view direction ------------------------------------------------------

TEST_F(BillboardTest, SwitchFourStartsUnturnedUntilTheStepNamesATurn) {
    // Camera on (3, 0, 4): the type-1 input is (0.6, 0.8).
    CShader* s = make(1, 4);
    ASSERT_NE(s, nullptr);
    CShaderParameterBlock* own = s->ownBlock();
    ASSERT_NE(own, nullptr);
    // Two matrices, one for "BbDir" as the switch is not 0, and one for "BbStep" as it is 4.
    EXPECT_EQ(own->m_slotCount, 4u);
    EXPECT_EQ(value(s, "BbStep"), (V4{3, 3, 3, 3}));
    expectValue(s, "BbDir", {0, 0, 0});
    const SBillboardMatrices& m = matricesOf(s);
    expectMatrix(m.localToWorld, kIdentity, "start LW");
    expectMatrix(m.localToProjection, kIdentity, "start LP");
    // The slots hold pointers to the accessory's matrices, not copies. The matrices must be
    // updated in place and must not move while the block refers to them.
    EXPECT_EQ(own->slot(u32(s->ownParameterIndex("mBbL2W")))->value.ref.data, m.localToWorld);
    EXPECT_EQ(own->slot(u32(s->ownParameterIndex("mBbL2P")))->value.ref.data, m.localToProjection);

    struct Step {
        float w;
        V3 dir;
    };
    // With the input (0.6, 0.8), a w of 2 turns by 90 degrees to (-0.8, 0.6), 4 by 135 degrees to
    // (-0.98995, -0.14142) and 0.7071 by 157.5 degrees to (-0.86047, -0.50949). Both 3 and the
    // unlisted value 8 leave it unturned; 8 comes last to show that an earlier turn does not
    // linger.
    for (const Step& step :
         std::vector<Step>{{3.0f, {0.6f, -0.6f, 0.8f}},
                           {2.0f, {-0.8f, 0.8f, 0.6f}},
                           {4.0f, {-0.98994946f, 0.98994946f, -0.14142136f}},
                           {0.70710677f, {-0.86047444f, 0.86047444f, -0.50949354f}},
                           {8.0f, {0.6f, -0.6f, 0.8f}}}) {
        SCOPED_TRACE(step.w);
        const V4 v = {0, 0, 0, step.w};
        ASSERT_TRUE(s->setParameterByName("BbStep", SHADER_PARAM_FLOAT4, 1, v.data()));
        ASSERT_TRUE(draw(s));
        expectValue(s, "BbDir", step.dir);
    }
}

struct TurnCase {
    std::int32_t mode;
    V3 dir;
};

TEST_F(BillboardTest, SwitchModesTurnTheEyeOrientDirection) {
    // Type 2 takes (0, 1); "BbDir" = (r.x, -r.x, r.y).
    const std::vector<TurnCase> cases = {
        {1, {-1, 1, 0}}, {2, {-kR, kR, -kR}}, {3, {-0.38268343f, 0.38268343f, -0.9238795f}},
        {4, {0, 0, 1}},  // "BbStep" (3, 3, 3, 3)
        {5, {0, 0, 0}},
    };
    for (const TurnCase& c : cases) {
        SCOPED_TRACE(c.mode);
        CShader* s = make(2, c.mode);
        ASSERT_NE(s, nullptr);
        // A value that no mode produces. It proves that mode 5 really writes zeros, rather than
        // leaving the zero start value alone.
        const V4 marker = {9, 9, 9, 0};
        ASSERT_TRUE(s->setParameterByName("BbDir", SHADER_PARAM_FLOAT3, 1, marker.data()));
        ASSERT_TRUE(draw(s));
        expectValue(s, "BbDir", c.dir);
    }
    // Mode 4 with a turning step that the technique does not use stays unturned.
    CShader* s = make(2, 4, {"BbPos", "BbDir"});
    ASSERT_NE(s, nullptr);
    // A w of 2 would give (-1, 1, 0) if it were read. Since "BbStep" is not declared, mode 4 falls
    // back to no turn.
    const V4 step = {0, 0, 0, 2};
    ASSERT_TRUE(s->setParameterByName("BbStep", SHADER_PARAM_FLOAT4, 1, step.data()));
    ASSERT_TRUE(draw(s));
    expectValue(s, "BbDir", {0, 0, 1});
    // A direction the technique does not use is not written.
    s = make(2, 1, {"BbPos"});
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(draw(s));
    // The start value. Mode 1 would have written (-1, 1, 0).
    expectValue(s, "BbDir", {0, 0, 0});
}

struct InputCase {
    const char* what;
    std::int32_t type;
    V3 eye, target, up;
    M4 world;
    V3 dir;  // after mode 1: (-y, x)
};

TEST_F(BillboardTest, DirectionInputsIncludingTheLookDownFallback) {
    const M4 lying = {0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};  // model Y = world X
    // Scales of 2 and a translation of (7, 8, 9), yet the same direction is expected as for the
    // unscaled sprite: neither the model's size nor its position enters it.
    const M4 stretched = {2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2, 0, 7, 8, 9, 1};
    // Each result is the input turned by mode 1: (0.6, 0.8) becomes (-0.8, 0.6) and is stored as
    // (-0.8, 0.8, 0.6). The fallback (0, -1) becomes (1, 0), stored as (1, -1, 0), and (-1, 0)
    // becomes (0, -1), stored as (0, 0, -1).
    const std::vector<InputCase> cases = {
        // The view's third column (0.6, 0.8) and the billboard's third row agree.
        {"sprite", 0, {3, 0, 4}, {0, 0, 0}, {0, 1, 0}, kIdentity, {-0.8f, 0.8f, 0.6f}},
        {"billboard", 1, {3, 0, 4}, {0, 0, 0}, {0, 1, 0}, stretched, {-0.8f, 0.8f, 0.6f}},
        // Looking straight down: x = z = 0 in the view's third column; the fallback gives
        // (0, -1) for the x axis (-1, 0, 0).
        {"sprite down", 0, {0, 10, 0}, {0, 0, 0}, {0, 0, 1}, kIdentity, {1, -1, 0}},
        // A lying billboard seen from above has a vertical third row; fallback (-1, 0).
        {"billboard down", 1, {0, 10, 0}, {0, 0, 0}, {0, 0, 1}, lying, {0, 0, -1}},
    };
    for (const InputCase& c : cases) {
        SCOPED_TRACE(c.what);
        setCamera(c.eye, c.target, c.up);
        setWorld(c.world);
        CShader* s = make(c.type, 1);
        ASSERT_NE(s, nullptr);
        ASSERT_TRUE(draw(s));
        expectValue(s, "BbDir", c.dir);
    }
}

// ---- Matrices -------------------------------------------------------------------------------

TEST_F(BillboardTest, AxialTypesTurnOnlyAboutTheModelAxis) {
    // Model X -> world (0, 3, 0), model Y -> (-2, 0, 0): scales (3, 2, 1), axis (-2, 0, 0).
    const M4 world = {0, 3, 0, 0, -2, 0, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
    // The scales are the lengths of the world matrix's rows. Its translation (5, 6, 7) does not
    // appear in the expected local-to-world matrix, whose last row stays (0, 0, 0, 1).
    setWorld(world);
    // Rows (0, 1, 0), (-1, 0, 0), (0, 0, 1) with columns scaled by (3, 2, 1).
    const M4 lw = {0, 2, 0, 0, -3, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Differs from the camera's view-projection, so the product shows which of the two a type
    // uses: type 1 takes the camera's and type 7 the manager's current one.
    const M4 other = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 1, 1, 1};
    for (std::int32_t type : {1, 7}) {
        SCOPED_TRACE(type);
        setCamera({5, 6, 17}, {5, 6, 7}, {0, 1, 0});
        manager->setWorldToProjection(other.data());
        CShader* s = make(type, 0);
        ASSERT_NE(s, nullptr);
        ASSERT_TRUE(draw(s));
        const SBillboardMatrices& m = matricesOf(s);
        const M4 projection = type == 1 ? copy(camera.viewProjection) : other;
        expectMatrix(m.localToWorld, lw, "LW");
        expectMatrix(m.localToProjection, mul(lw, projection), "LP");
        // Moving the eye along the model's axis changes nothing.
        setCamera({-15, 6, 17}, {5, 6, 7}, {0, 1, 0});
        manager->setWorldToProjection(other.data());
        // The eye now lies at (-20, 0, 10) from the target. Removing the part along the model
        // axis, world X, leaves (0, 0, 10), the same facing direction as before.
        ASSERT_TRUE(draw(s));
        expectMatrix(m.localToWorld, lw, "LW after the move");
        // Moving it round the axis turns the billboard: eye along -y now.
        setCamera({5, -4, 7}, {5, 6, 7}, {0, 0, 1});
        manager->setWorldToProjection(other.data());
        ASSERT_TRUE(draw(s));
        // The facing direction is now (0, -1, 0) and the axis (-1, 0, 0). Their cross product
        // gives the first row, (0, 0, 1). Scaling the columns by (3, 2, 1) turns the other two
        // rows into (-3, 0, 0) and (0, -2, 0).
        const M4 turned = {0, 0, 1, 0, -3, 0, 0, 0, 0, -2, 0, 0, 0, 0, 0, 1};
        expectMatrix(m.localToWorld, turned, "LW turned");
    }
}

struct FacingCase {
    const char* what;
    std::int32_t type;
    M4 shadow;
    M4 world;
    M4 lw;
};

// The third row is the normalised forward vector, the first is the up hint crossed with it, and
// the second is rebuilt from those two. For kS1 the forward (-2, 0, -2) gives (-kR, 0, -kR), and
// world Y crossed with it gives (-kR, 0, kR). With the tilted model's axis (1, 0, 0) as the hint,
// the first row is (0, 1, 0) and the second (kR, 0, -kR), before the columns are scaled by (1, 2,
// 3).
TEST_F(BillboardTest, ShadowTypesFaceTheLightOfTheShadowProjection) {
    // Model Y -> world (2, 0, 0): scales (1, 2, 3).
    const M4 tilted = {0, 1, 0, 0, 2, 0, 0, 0, 0, 0, 3, 0, 4, 4, 4, 1};
    // One over the length of kS2's forward vector (-1, 0, -3).
    const float t = 1.0f / std::sqrt(10.0f);
    const std::vector<FacingCase> cases = {
        {"world up", 3, kS1, kIdentity, {-kR, 0, kR, 0, 0, 1, 0, 0, -kR, 0, -kR, 0, 0, 0, 0, 1}},
        {"world up, tilted model",
         3,
         kS1,
         tilted,
         {-kR, 0, 3 * kR, 0, 0, 2, 0, 0, -kR, 0, -3 * kR, 0, 0, 0, 0, 1}},
        {"model up",
         4,
         kS1,
         tilted,
         {0, 2, 0, 0, kR, 0, -3 * kR, 0, -kR, 0, -3 * kR, 0, 0, 0, 0, 1}},
        {"model up, type 5",
         5,
         kS1,
         tilted,
         {0, 2, 0, 0, kR, 0, -3 * kR, 0, -kR, 0, -3 * kR, 0, 0, 0, 0, 1}},
        {"w = 0", 3, kS2, kIdentity, {-3 * t, 0, t, 0, 0, 1, 0, 0, -t, 0, -3 * t, 0, 0, 0, 0, 1}},
    };
    for (const FacingCase& c : cases) {
        SCOPED_TRACE(c.what);
        setWorld(c.world);
        manager->setWorldToProjection(c.shadow.data());
        CShader* s = make(Settings{{"Type", u32(c.type)}, {"S3D", 0}}, kAllNames);
        ASSERT_NE(s, nullptr);
        ASSERT_TRUE(draw(s));
        const SBillboardMatrices& m = matricesOf(s);
        expectMatrix(m.localToWorld, c.lw, "LW");
        expectMatrix(m.localToProjection, mul(c.lw, c.shadow), "LP");
    }
}

TEST_F(BillboardTest, SpriteTypesTransposeTheViewAndScaleColumns) {
    // Camera on (3, 0, 4) looking at the origin: view axes x (0.8, 0, -0.6), z (0.6, 0, 0.8),
    // z . eye = 5. World scales (2, 1, 2).
    const M4 world = {2, 0, 0, 0, 0, 1, 0, 0, 0, 0, 2, 0, 9, 9, 9, 1};
    setWorld(world);
    // Set before the sprite draws as well, so its expected product with the camera's own
    // view-projection shows that Type 0 ignores this matrix.
    manager->setWorldToProjection(kS1.data());
    // The view axes become rows and the view's translation lands in the fourth column, which is
    // why -5 stands there. The column scales (2, 1, 2) do not touch it.
    const M4 lw = {1.6f, 0, -1.2f, 0, 0, 1, 0, 0, 1.2f, 0, 1.6f, -5, 0, 0, 0, 1};

    CShader* sprite = make(0, 0);
    ASSERT_NE(sprite, nullptr);
    ASSERT_TRUE(draw(sprite));
    expectMatrix(matricesOf(sprite).localToWorld, lw, "sprite LW");
    expectMatrix(matricesOf(sprite).localToProjection, mul(lw, copy(camera.viewProjection)),
                 "sprite LP");
    const float* pr = camera.projection;
    const V4 scl = value(sprite, "BbScl");
    // The world scales multiply the first three components; the fourth comes from the projection
    // unscaled.
    const V4 wantScl = {2 * pr[0], pr[5], 2 * pr[10], pr[11]};
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(scl[i], wantScl[i], kTol) << "BbScl " << i;

    // Type 6: the same LW; LP is the camera's world matrix (the view's rigid inverse) times
    // the shadow projection, columns scaled.
    CShader* shadow = make(Settings{{"Type", 6}, {"S3D", 0}});
    ASSERT_NE(shadow, nullptr);
    ASSERT_TRUE(draw(shadow));
    M4 cameraWorld;
    camera.getNodeMatrix(0, cameraWorld.data());
    // Rows are the camera's axes, then the eye. Checking it first separates an error in the camera
    // from one in the accessory.
    const M4 handWorld = {0.8f, 0, -0.6f, 0, 0, 1, 0, 0, 0.6f, 0, 0.8f, 0, 3, 0, 4, 1};
    expectMatrix(cameraWorld.data(), handWorld, "camera world");
    expectMatrix(matricesOf(shadow).localToWorld, lw, "type 6 LW");
    // Unlike the sprite's, this is not the local-to-world matrix times the projection. The scale
    // is applied to the columns after the product, so it reaches the translation row too.
    expectMatrix(matricesOf(shadow).localToProjection, scaled(mul(handWorld, kS1), {2, 1, 2}),
                 "type 6 LP");
}

TEST_F(BillboardTest, EyeOrientTypesPassEyeAxisAndScales) {
    // Model Y -> world (0, 0, 2): scales (1, 2, 3).
    const M4 world = {1, 0, 0, 0, 0, 0, 2, 0, 0, -3, 0, 0, 1, 2, 3, 1};
    // The Y row (0, 0, 2) has length 2, which gives the scale, and dividing by it gives the axis
    // (0, 0, 1).
    setWorld(world);
    for (std::int32_t type : {2, 8}) {
        SCOPED_TRACE(type);
        CShader* s = make(Settings{{"Type", u32(type)}, {"S3D", 0}});
        ASSERT_NE(s, nullptr);
        ASSERT_TRUE(draw(s));
        expectValue(s, "BbPos", {3, 0, 4});
        expectValue(s, "BbAxisY", {0, 0, 1});
        expectValue(s, "BbL2WScl", {1, 2, 3});
        // Without "BbL2WScl" in the technique the scales keep their start value.
        s = make(Settings{{"Type", u32(type)}, {"S3D", 0}}, {"BbPos", "BbAxisY"});
        ASSERT_NE(s, nullptr);
        ASSERT_TRUE(draw(s));
        expectValue(s, "BbPos", {3, 0, 4});
        // The world's scales are (1, 2, 3), so seeing ones here means they were not written.
        expectValue(s, "BbL2WScl", {1, 1, 1});
    }
}

// ---- What is written -------------------------------------------------------------------------

TEST_F(BillboardTest, AnUnchangedFrameUploadsNothing) {
    CShader* s = make(1, 1);
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(draw(s));
    clearLog();
    // A bare commit with the technique still set: the accessory computes its values again, finds
    // them equal and marks nothing as changed.
    ASSERT_TRUE(s->commit());
    for (const char* n : {"mBbL2W", "mBbL2P", "BbDir"}) EXPECT_EQ(uploadsOf(n), 0u) << n;
    // A camera moved round and away uploads both matrices and the direction once.
    setCamera({-8, 0, 6}, {0, 0, 0}, {0, 1, 0});
    clearLog();
    ASSERT_TRUE(s->commit());
    // The direction from target to eye goes from (0.6, 0, 0.8) to (-0.8, 0, 0.6), so all three
    // values differ and each must be uploaded exactly once.
    for (const char* n : {"mBbL2W", "mBbL2P", "BbDir"}) EXPECT_EQ(uploadsOf(n), 1u) << n;
}

struct UnusedCase {
    Settings settings;
    Names declared;
    bool written;
};

TEST_F(BillboardTest, MatricesAreBuiltOnlyWhenTheTechniqueUsesThem) {
    // With a scale of 2 a matrix that was built cannot equal the identity, so the comparison below
    // tells built from untouched.
    setWorld({2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1});
    manager->setWorldToProjection(kS1.data());
    // One matrix in use is enough to build both: "mBbL2P" alone also fills the local-to-world
    // matrix, and for the sprite "BbScl" alone does so. "BbDir" by itself does not.
    const std::vector<UnusedCase> cases = {
        {{{"Type", 1}, {"Switch", 1}, {"S3D", 0}}, {"BbDir", "BbStep"}, false},
        {{{"Type", 1}}, {"mBbL2P"}, true},
        {{{"Type", 0}}, {"BbScl"}, true},  // the sprite's scale counts
        {{{"Type", 4}, {"S3D", 0}}, {"BbScl", "BbPos"}, false},
        {{{"Type", 6}, {"S3D", 0}}, {"mBbL2W"}, true},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        CShader* s = make(cases[i].settings, cases[i].declared);
        ASSERT_NE(s, nullptr);
        ASSERT_TRUE(draw(s));
        const SBillboardMatrices& m = matricesOf(s);
        // The two flags must differ: the matrix equals its start value exactly when nothing was to
        // be written.
        EXPECT_NE(copy(m.localToWorld) == kIdentity, cases[i].written);
        EXPECT_NE(copy(m.localToProjection) == kIdentity, cases[i].written);
    }
    // With nothing used the direction is left alone too.
    CShader* s = make(1, 1, {"BbStep"});
    ASSERT_NE(s, nullptr);
    const V4 marker = {9, 9, 9, 0};
    ASSERT_TRUE(s->setParameterByName("BbDir", SHADER_PARAM_FLOAT3, 1, marker.data()));
    ASSERT_TRUE(draw(s));
    expectValue(s, "BbDir", {9, 9, 9});
}

TEST_F(BillboardTest, AnAxisThatCannotBeNormalisedKeepsThePreviousValues) {
    CShader* billboard = make(1, 1);
    CShader* eyeOrient = make(2, 1);
    CShader* facing = make(Settings{{"Type", 4}, {"S3D", 0}});
    // All three must exist before the first draw, which gives each of them valid values to fall
    // back on.
    ASSERT_TRUE(billboard && eyeOrient && facing);
    manager->setWorldToProjection(kS1.data());
    for (CShader* s : {billboard, eyeOrient, facing}) ASSERT_TRUE(draw(s));
    // Copies, because the accessory would overwrite the matrices a reference points to.
    const M4 lw = copy(matricesOf(billboard).localToWorld);
    const M4 lp = copy(matricesOf(billboard).localToProjection);
    const M4 facingLw = copy(matricesOf(facing).localToWorld);
    const V4 dir = value(billboard, "BbDir");

    // The eye straight along the model's Y axis: no axial basis.
    setCamera({0, 10, 0}, {0, 0, 0}, {0, 0, 1});
    // The facing direction is parallel to the axis, so their cross product is zero and has no unit
    // vector. The draw still succeeds: a skipped update is not reported as a failure.
    ASSERT_TRUE(draw(billboard));
    expectMatrix(matricesOf(billboard).localToWorld, lw, "LW kept");
    expectMatrix(matricesOf(billboard).localToProjection, lp, "LP kept");
    EXPECT_EQ(value(billboard, "BbDir"), dir);

    // A model without a Y axis: nothing for the eye-orient form (its eye stays) and nothing
    // for the light-facing form (no up hint).
    setWorld({1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    ASSERT_TRUE(draw(eyeOrient));
    // The camera is now at (0, 10, 0), so the old eye shows that nothing is written when the axis
    // fails, not even values that could still be computed.
    expectValue(eyeOrient, "BbPos", {3, 0, 4});
    expectValue(eyeOrient, "BbAxisY", {0, 1, 0});
    ASSERT_TRUE(draw(facing));
    expectMatrix(matricesOf(facing).localToWorld, facingLw, "facing LW kept");
    // A singular shadow projection leaves it too.
    setWorld({2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1});
    // The third row is zero, so the matrix has no inverse to take a light direction from. The
    // world matrix is valid again with a scale of 2, so a rebuilt result would differ from the
    // kept one.
    const M4 flat = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    manager->setWorldToProjection(flat.data());
    ASSERT_TRUE(draw(facing));
    expectMatrix(matricesOf(facing).localToWorld, facingLw, "facing LW kept");
}

}  // namespace billboard_test
}  // namespace mgfx
