/*
 * Checks the character base class on resources that the fixture builds, from name flags to the
 * final release. Most tests fill a CharacterResourceSet, pass it to createModelObject and then
 * call update, because the model objects exist after the first call but get their data, parts and
 * bone buffer only in the second. The active flag tells whether that set-up succeeded, so it is
 * asserted before anything that depends on the model is read. Passing a null scene to update
 * leaves shaders out, and one test supplies a real device and scene for them. Reference counts and
 * heap sizes taken before and after show that a character returns what it took.
 */
#include "scene/chara/chara_base.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "gfx/device/graphics_device.h"
#include "gfx/model/model_object.h"
#include "gfx/scene/scene.h"
#include "platform/d3d9/d3d9.h"
#include "scene/chara/chara_test_support.h"
#include "scene/curve/curve_file.h"

namespace vantor {
namespace {

using chara_test::CharaModelSpec;
using chara_test::CharaResourceTest;

// Runs each name through both functions, so the flag bits and the kind chosen from them are
// checked together.
TEST(CharaRenderFlags, NamesGiveFlagsAndCoordinatorKinds) {
    struct Case {
        const char* name;
        std::uint32_t flags;
        std::int32_t kind;
    };
    // The second row sets bits 23 and 24 and expects kind 1, since the lower bit is tested first.
    // "River0_water" has a flag but no kind, and the lower-case row shows that case matters.
    const Case cases[] = {
        {"body_xNS__xScAlphaTest", (1u << 0) | (1u << 23), 1},
        {"hair_xScAlphaBlend_xScAT", (1u << 23) | (1u << 24), 1},
        {"glow_xScAlphaBlend", 1u << 24, 2},
        {"fx_xScAB", 1u << 24, 2},
        {"fire_xScAdd", 1u << 25, 3},
        {"shade_xScSub", 1u << 26, 4},
        {"River0_water", 1u << 27, 0},
        {"xCT2_", (1u << 6), 0},  // "xCT_" is not a substring of "xCT2_"
        {"xAM_xN1_xV5_xS3_", (1u << 10) | (1u << 11) | (1u << 17) | (1u << 22), 0},
        {"xns_ lower case", 0u, 0},
        {"", 0u, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(renderFlagsOfName(c.name), c.flags) << c.name;
        EXPECT_EQ(coordinatorKindOfFlags(renderFlagsOfName(c.name)), c.kind) << c.name;
    }
    EXPECT_EQ(renderFlagsOfName(nullptr), 0u);
    // Bits 28 to 31 belong to no pattern and must not select a kind.
    EXPECT_EQ(coordinatorKindOfFlags(0xF0000000u), 0);
}

class CharaBaseTest : public CharaResourceTest {
protected:
    // Fills in the package alone and leaves the other handles at their defaults, so the models and
    // textures have to come from its items.
    static CharacterResourceSet withPackage(VNResourceHandle* package) {
        CharacterResourceSet set;
        set.package = package;
        return set;
    }
    // A package whose only item is the model (none for null).
    VNResourceHandle* packageOf(const std::string& name, VNResourceHandle* model) {
        // With a null model the package exists but has no items, which is how a test gets a
        // character whose set-up can't finish yet.
        std::vector<VNResourceHandle*> items;
        if (model != nullptr) items.push_back(model);
        return package("pk_" + name, items);
    }
    // Bytes in use in the engine main heap (bone buffers) or default heap (model objects).
    std::size_t heapBytes(bool mainHeap) {
        // Tests compare this before and after a character's life; equal values mean that its
        // allocations went back to that heap.
        return mainHeap ? heaps->main().getExactUsedSize()
                        : heaps->defaultHeap().getExactUsedSize();
    }
};

// The position of an item decides its role: 0 is the model, 1 the textures, 2 the extra data. From
// four items on the last one is the face data, and whatever lies between is a part.
TEST_F(CharaBaseTest, PackageItemCountsGivePartsAndFaceData) {
    struct Case {
        std::size_t items;
        std::size_t parts;
        int faceItem;  // -1: none
    };
    // With six items, 3 and 4 become parts and 5 the face data. With four, item 3 is the last, so
    // it is face data and there is no part.
    const Case cases[] = {{2, 0, -1}, {3, 0, -1}, {4, 0, 3}, {5, 1, 4}, {6, 2, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.items);
        const std::string name = "pkg" + std::to_string(c.items);
        VNResourceHandle* package = standardPackage(name, c.items, {}, 3);
        ASSERT_NE(package, nullptr);
        package->addRef();
        {
            // The inner scope ends the character before the package's references are counted.
            VNCharacterBase character;
            character.createModelObject(withPackage(package));
            character.update(nullptr);
            ASSERT_TRUE(character.active);
            ASSERT_NE(character.model, nullptr);
            EXPECT_EQ(character.model, character.modelSlots[0]);
            ASSERT_NE(character.model->modelData, nullptr);
            // The model draws an instance of item 0, not item 0 itself.
            EXPECT_EQ(character.model->modelData->source, package->subHandles()[0]->get());
            // Both sides are compared as the resource base type, because a pointer to a derived
            // type may hold a different address.
            EXPECT_EQ(static_cast<mgfx::CResource*>(character.model->textureSet),
                      package->subHandles()[1]->get());
            EXPECT_EQ(character.getExtraDataCount(), c.items >= 3 ? 3 : 0);
            ASSERT_EQ(character.parts.size(), c.parts);
            for (std::size_t k = 0; k < c.parts; ++k) {
                const CharacterPart& part = character.parts[k];
                ASSERT_NE(part.model, nullptr);
                EXPECT_EQ(part.model->modelData->source, package->subHandles()[3 + k]->get());
                // A part is linked to the main model and to no single node of it.
                EXPECT_EQ(part.model->secondModel, character.model);
                EXPECT_EQ(part.model->attachNode, -1);
                EXPECT_TRUE(part.visible);
                EXPECT_EQ(std::string(part.name), package->subHandles()[3 + k]->name());
            }
            if (c.faceItem < 0) {
                EXPECT_EQ(character.faceData, nullptr);
                // The layers come with the face data, so without it the motion controller has
                // none.
                EXPECT_EQ(character.motionController.layerCount(), 0);
            } else {
                EXPECT_EQ(static_cast<mgfx::CResource*>(character.faceData),
                          package->subHandles()[static_cast<std::size_t>(c.faceItem)]->get());
                EXPECT_EQ(character.motionController.layerCount(), 3);
                // The face data is bound to the first part, when there is one.
                if (c.parts > 0) {
                    EXPECT_EQ(character.parts[0].model->shapeData, character.faceData);
                }
            }
        }
        // The reference added above is the last one: the character has given up its own by now.
        EXPECT_EQ(package->release(), 0);
    }
}

// A texture set given beside the package takes precedence over item 1, for the main model and for
// the parts alike.
TEST_F(CharaBaseTest, TextureSetHandleReplacesItemOne) {
    VNResourceHandle* package = standardPackage("pkgtex", 5);
    VNResourceHandle* textures = textureSetHandle("own_textures");
    CharacterResourceSet set = withPackage(package);
    set.textureSet = textures;
    VNCharacterBase character;
    character.createModelObject(set);
    character.update(nullptr);
    ASSERT_TRUE(character.active);
    EXPECT_EQ(static_cast<mgfx::CResource*>(character.model->textureSet), textures->get());
    ASSERT_EQ(character.parts.size(), 1u);
    EXPECT_EQ(static_cast<mgfx::CResource*>(character.parts[0].model->textureSet), textures->get());
}

// Slot 1 is left out on purpose: a gap stays a gap, and the model in slot 2 isn't moved up.
TEST_F(CharaBaseTest, WithoutPackageTheThreeModelSlots) {
    CharacterResourceSet set;
    set.models[0] = modelHandle("slot0_xNS_");
    set.models[2] = modelHandle("slot2");
    set.textureSet = textureSetHandle("slot_textures");
    VNCharacterBase character;
    character.createModelObject(set);
    character.update(nullptr);
    ASSERT_TRUE(character.active);
    ASSERT_NE(character.modelSlots[0], nullptr);
    EXPECT_EQ(character.modelSlots[1], nullptr);
    ASSERT_NE(character.modelSlots[2], nullptr);
    EXPECT_EQ(character.modelSlots[0]->modelData->source, set.models[0]->get());
    EXPECT_EQ(character.modelSlots[2]->modelData->source, set.models[2]->get());
    EXPECT_EQ(static_cast<mgfx::CResource*>(character.modelSlots[2]->textureSet),
              set.textureSet->get());
    EXPECT_TRUE(character.parts.empty());
    // The flags come from the name in slot 0: "_xNS_" sets bit 0, which also turns the shadow off.
    EXPECT_EQ(character.renderFlags, 1u);
    EXPECT_FALSE(character.castsShadow);
    EXPECT_STREQ(character.getModelName(), set.models[0]->name().c_str());
}

// Two packages that differ only in the model's name, so the shadow can depend on nothing but the
// "xNS_" pattern.
TEST_F(CharaBaseTest, NoShadowFlagOnlyFromTheName) {
    for (const char* name : {"plain", "hero_xNS_"}) {
        SCOPED_TRACE(name);
        VNResourceHandle* model = modelHandle(std::string("shadow_") + name);
        VNResourceHandle* package = packageOf(name, model);
        VNCharacterBase character;
        character.createModelObject(withPackage(package));
        character.update(nullptr);
        ASSERT_TRUE(character.active);
        EXPECT_EQ(character.castsShadow, std::string(name) == "plain");
    }
}

// An update that finds no main model must leave the character untouched enough for the next one to
// try again.
TEST_F(CharaBaseTest, SetUpRepeatsUntilTheMainModelHasData) {
    VNResourceHandle* package = packageOf("late", nullptr);
    VNCharacterBase character;
    character.createModelObject(withPackage(package));
    // Two failed rounds show that repeated attempts don't pile up half-built parts.
    for (int i = 0; i < 2; ++i) {
        character.update(nullptr);
        EXPECT_FALSE(character.active);
        EXPECT_TRUE(character.parts.empty());
    }
    // The items arrive: model, textures, extra data, a part and face data.
    package->subHandles().clear();
    package->subHandles().push_back(modelHandle("late_body"));
    package->subHandles().push_back(textureSetHandle("late_tex"));
    package->subHandles().push_back(extraHandle("late_extra", {"a"}));
    package->subHandles().push_back(modelHandle("late_part"));
    package->subHandles().push_back(faceHandle("late_face", 2));
    // Five items now: item 3 becomes the one part and item 4 the face data, with no second call of
    // createModelObject.
    character.update(nullptr);
    EXPECT_TRUE(character.active);
    EXPECT_EQ(character.parts.size(), 1u);
}

// The package stays in the loading state for good, so the wait inside update can end only through
// the quit request armed below.
TEST_F(CharaBaseTest, QuittingDuringAWaitLeavesTheCharacterInactive) {
    VNResourceHandle* package = standardPackage("never", 5);
    setState(package, RESOURCE_LOADING);
    chara_test::gCharaQuitAfter = 5;
    VNCharacterBase character;
    character.createModelObject(withPackage(package));
    EXPECT_FALSE(character.isLoaded());
    character.update(nullptr);
    EXPECT_FALSE(character.active);
    EXPECT_TRUE(chara_test::gCharaQuit.load());
    // The model object was already made by createModelObject; only its data is missing.
    EXPECT_EQ(character.model->modelData, nullptr);
    EXPECT_TRUE(character.parts.empty());
    // Quitting stops the release's waits too.
    character.releaseResources();
    EXPECT_EQ(character.resources.package, nullptr);
}

// Covers three outcomes: a package that arrives late, a failed handle in a secondary slot and a
// failed handle for the main model.
TEST_F(CharaBaseTest, LateAndFailedHandles) {
    VNResourceHandle* package = standardPackage("slow", 5);
    loadLate(package, 4);
    VNCharacterBase late;
    late.createModelObject(withPackage(package));
    EXPECT_FALSE(late.isLoaded());
    late.update(nullptr);  // blocks until the package is in
    EXPECT_TRUE(late.active);
    EXPECT_EQ(late.parts.size(), 1u);
    // Shows that the wait ended because the package arrived and not because of a quit request.
    EXPECT_FALSE(chara_test::gCharaQuit.load());

    // A failed slot is skipped; a failed main model is retried.
    CharacterResourceSet set;
    set.models[0] = modelHandle("good_body");
    set.models[1] = failedHandle("bad_part");
    VNCharacterBase partly;
    partly.createModelObject(set);
    partly.update(nullptr);
    EXPECT_TRUE(partly.active);
    ASSERT_NE(partly.modelSlots[1], nullptr);
    // The slot keeps its model object, just without data, so code that walks the slots has to
    // check modelData and not only the pointer.
    EXPECT_EQ(partly.modelSlots[1]->modelData, nullptr);

    CharacterResourceSet broken;
    broken.models[0] = failedHandle("bad_body");
    VNCharacterBase none;
    none.createModelObject(broken);
    none.update(nullptr);
    // A second try with the same failed handle must end the same way, without blocking.
    none.update(nullptr);
    EXPECT_FALSE(none.active);
}

// Counts the calls of the hooks the set-up and the updates make.
class CharaHookCounter : public VNCharacterBase {
public:
    void onExtraData() override { ++extra; }
    void onModelsBound() override { ++bound; }
    void onPoseApplied() override { ++posed; }
    int extra = 0, bound = 0, posed = 0;
};

// Two updates separate the two sorts of hook: the set-up hooks stay at 1 while the pose hook
// reaches 2.
TEST_F(CharaBaseTest, HooksRunOnceForTheSetUpAndEachUpdate) {
    CharaHookCounter character;
    character.createModelObject(withPackage(standardPackage("hooks", 5)));
    character.update(nullptr);
    character.update(nullptr);
    EXPECT_EQ(character.extra, 1);
    EXPECT_EQ(character.bound, 1);
    EXPECT_EQ(character.posed, 2);

    CharaHookCounter plain;  // no item 2: no extra data
    plain.createModelObject(withPackage(standardPackage("hooks2", 2)));
    plain.update(nullptr);
    EXPECT_EQ(plain.extra, 0);
    // The models are bound whether or not there is extra data, so this hook still runs.
    EXPECT_EQ(plain.bound, 1);
}

// Shaders are bound by name: the scene has "mesh" at index 5, and an update with that scene must
// write 5 into the meshes' shader offset. This needs a real device, hence the longer preparation.
TEST_F(CharaBaseTest, BindsTheShadersOfModelsAndParts) {
    d3d9::IDirect3D9* factory = d3d9::Direct3DCreate9(d3d9::D3D_SDK_VERSION);
    ASSERT_NE(factory, nullptr);
    mgfx::S_DX9_GD_CREATE_PARAM param;
    param.direct3D = factory;
    mgfx::CDX9GraphicsDevice* device = mgfx::createGraphicsDevice(&param, nullptr);
    ASSERT_NE(device, nullptr);
    mgfx::CScene* scene = mgfx::createScene(device, nullptr);
    ASSERT_NE(scene, nullptr);
    scene->setShaderName(5, "mesh");  // the fixture's draw headers are named "mesh"
    {
        VNResourceHandle* package = standardPackage("shaded", 5);
        // Reads the offset from the package's own model data, not through the character. The
        // binding is expected to show there, unlike colours, which go to the character's own
        // parameters.
        auto offsetOf = [&](std::size_t item) {
            auto* data = static_cast<mgfx::CModelData*>(package->subHandles()[item]->get());
            return data->meshGroups->setZero[0]->meshes()[0]->shaderOffset();
        };
        VNCharacterBase character;
        character.createModelObject(withPackage(package));
        // Without this the checks after the update could pass on offsets that were 5 from the
        // start.
        ASSERT_NE(offsetOf(0), 5);
        ASSERT_NE(offsetOf(3), 5);
        character.update(scene);
        ASSERT_TRUE(character.active);
        EXPECT_EQ(offsetOf(0), 5);
        EXPECT_EQ(offsetOf(3), 5);
        character.bindShaders(nullptr);  // nothing
    }
    // The character has gone with the block above. Scene, device and factory are then released in
    // the reverse order of their creation, so each count can reach zero.
    EXPECT_EQ(scene->release(), 0);
    EXPECT_EQ(device->release(), 0);
    EXPECT_EQ(factory->Release(), 0u);
}

// Changes the state of one handle at a time, so a handle left out of the check in isLoaded would
// be noticed.
TEST_F(CharaBaseTest, LoadedOnlyWhenEveryHandleIs) {
    VNResourceHandle* package = standardPackage("loadcheck", 3);
    VNResourceHandle* textures = textureSetHandle("loadcheck_tex");
    CharacterResourceSet set = withPackage(package);
    set.textureSet = textures;
    VNCharacterBase character;
    character.createModelObject(set);
    EXPECT_TRUE(character.isLoaded());
    setState(textures, RESOURCE_QUEUED);
    EXPECT_FALSE(character.isLoaded());
    // If a failure counted as still loading, a character with one bad handle would be waited for
    // without end.
    setState(textures, RESOURCE_FAILED);  // failed counts as done
    EXPECT_TRUE(character.isLoaded());
    setState(package, RESOURCE_LOADING);
    EXPECT_FALSE(character.isLoaded());
    // Put back before the character is destroyed, since releasing waits for handles that are still
    // loading.
    setState(package, RESOURCE_LOADED);
}

// The buffer holds four vectors of 16 bytes per node, then the palette: three vectors per entry,
// or six when both skinning values are set, and all of that twice with doublePalette.
TEST_F(CharaBaseTest, BoneMatrixBufferSize) {
    struct Case {
        std::uint16_t nodes;
        std::vector<std::uint32_t> lists;
        std::uint8_t doublePalette;
        std::uint8_t skinA, skinB;
        std::uint32_t bytes;
    };
    // First row: 3 nodes and 3 palette entries give (12 + 9) * 16 = 336 bytes. Last row: the lists
    // 3 and 2 add up to 5 entries, so (20 + 2 * 5 * 6) * 16 = 1280. The fourth row sets only one
    // skinning value and stays at three vectors per entry.
    const Case cases[] = {
        {3, {3}, 0, 0, 0, (3 * 4 + 1 * 3 * 3) * 16},    {3, {3}, 1, 0, 0, (3 * 4 + 2 * 3 * 3) * 16},
        {3, {3}, 0, 1, 1, (3 * 4 + 1 * 3 * 6) * 16},    {3, {3}, 1, 1, 0, (3 * 4 + 2 * 3 * 3) * 16},
        {5, {3, 2}, 1, 1, 1, (5 * 4 + 2 * 5 * 6) * 16},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        CharaModelSpec spec;
        spec.bones = c.nodes;
        spec.nodes = c.nodes;
        spec.paletteLists = c.lists;
        CharacterResourceSet set;
        set.models[0] = modelHandle("sized" + std::to_string(n++), spec);
        // Measured after the handle is made, so that only the character's own allocations count.
        const std::size_t before = heapBytes(true);
        VNCharacterBase character;
        character.createModelObject(set);
        // The values must be set between the two calls: the model object exists from
        // createModelObject on, and update fixes the size of the buffer.
        character.model->doublePalette = c.doublePalette;
        character.model->skinning[0] = c.skinA;
        character.model->skinning[1] = c.skinB;
        character.update(nullptr);
        ASSERT_TRUE(character.active);
        EXPECT_EQ(character.boneBufferSize, c.bytes);
        EXPECT_EQ(character.boneBufferUsed, 0u);
        ASSERT_NE(character.boneBuffer, nullptr);
        // At least, not exactly, as a heap may use more than the bytes asked for.
        EXPECT_GE(heapBytes(true), before + c.bytes);
        // The model writes its matrices straight into the character's buffer, so the buffer must
        // not be freed while the model still uses it.
        EXPECT_EQ(static_cast<void*>(character.model->boneMatrices), character.boneBuffer);
        character.updateWorldMatrix();
        // The rest pose reached the buffer: node 2 sits three units up.
        const Matrix4* bone = character.getBoneMatrix(2);
        EXPECT_FLOAT_EQ((*bone)(3, 1), 3.0f);
        character.releaseResources();
        EXPECT_EQ(heapBytes(true), before);
    }
}

// A missing skeleton is no failure: the character becomes active, and bone queries fall back to
// the identity.
TEST_F(CharaBaseTest, ModelWithoutSkeletonHasNoBuffer) {
    CharaModelSpec spec;
    spec.skeleton = false;
    CharacterResourceSet set;
    set.models[0] = modelHandle("boneless", spec);
    VNCharacterBase character;
    character.createModelObject(set);
    character.update(nullptr);
    EXPECT_TRUE(character.active);
    character.updateWorldMatrix();
    // Any bone reads as the identity.
    for (std::int32_t bone : {0, 5, -1}) {
        const Matrix4* m = character.getBoneMatrix(bone);
        ASSERT_NE(m, nullptr);
        EXPECT_EQ((*m)(0, 0), 1.0f);
        EXPECT_EQ((*m)(3, 1), 0.0f);
    }
}

// The model has three nodes, 0 to 2, so 3 is the first number past the table; 100 and -1 cover far
// outside and negative.
TEST_F(CharaBaseTest, BonesOutsideTheNodeTableReadAsIdentity) {
    VNCharacterBase character;
    character.createModelObject(withPackage(standardPackage("bones", 5)));
    character.update(nullptr);
    ASSERT_TRUE(character.active);
    character.updateWorldMatrix();
    EXPECT_FLOAT_EQ((*character.getBoneMatrix(1))(3, 1), 2.0f);
    for (std::int32_t bone : {3, 100, -1}) {
        const Matrix4* m = character.getBoneMatrix(bone);
        ASSERT_NE(m, nullptr);
        // In a flat array of 16 the diagonal lies at 0, 5, 10 and 15, the multiples of 5.
        for (int k = 0; k < 16; ++k) EXPECT_EQ(m->m[k], k % 5 == 0 ? 1.0f : 0.0f) << bone;
    }
    // The top bit addresses the model attached to the main model: none here.
    const Matrix4* attached = character.getBoneMatrixOfPart(static_cast<std::int32_t>(0x80000001u));
    EXPECT_EQ((*attached)(3, 1), 0.0f);
    EXPECT_FLOAT_EQ((*character.getBoneMatrixOfPart(0))(3, 1), 1.0f);
}

// Two named parts take the visibility calls through each case: by name, by index, only if shown,
// out of range and for the whole character.
TEST_F(CharaBaseTest, PartsVisibility) {
    VNCharacterBase character;
    character.createModelObject(
        withPackage(standardPackage("vis", 6, {"hat_xScAdd", "cape_xNS_"})));
    character.update(nullptr);
    ASSERT_EQ(character.parts.size(), 2u);
    // "_xScAdd" is bit 25, which gives kind 3.
    EXPECT_EQ(character.parts[0].coordinatorKind, 3);
    EXPECT_EQ(character.parts[1].renderFlags, 1u);
    EXPECT_TRUE(character.castsShadow);  // a part's flags are its own

    EXPECT_EQ(character.findPartIndex(nullptr), -1);
    EXPECT_EQ(character.findPartIndex("cape"), 1);
    EXPECT_EQ(character.findPartIndex("boots"), -1);
    EXPECT_FALSE(character.isPartVisible(2));
    EXPECT_FALSE(character.isPartVisible(-1));

    character.setPartVisible(false, "hat");
    EXPECT_FALSE(character.isPartVisible(0));
    character.setPartVisibleIfShown(true, "hat");
    EXPECT_FALSE(character.isPartVisible(0));  // a hidden part stays hidden
    character.setPartVisibleIfShown(false, "cape");
    EXPECT_FALSE(character.isPartVisible(1));
    character.setPartVisibleByIndex(true, 1);
    EXPECT_TRUE(character.isPartVisible(1));
    character.setPartVisibleByIndex(false, 2);  // ignored
    character.setPartVisible(false, "boots");   // nothing found: nothing changes
    // A name that isn't found must not be taken for the null text, which would have hidden the
    // whole character.
    EXPECT_TRUE(character.visible);
    EXPECT_TRUE(character.isPartVisible(1));

    character.setPartVisible(false, nullptr);
    EXPECT_FALSE(character.visible);
    // The whole character follows the same rule as a part: once hidden, this call can't bring it
    // back.
    character.setPartVisibleIfShown(true, nullptr);
    EXPECT_FALSE(character.visible);
    character.setPartVisible(true, nullptr);
    character.setPartVisibleIfShownByIndex(false, 0);  // already hidden
    EXPECT_FALSE(character.isPartVisible(0));
    // Hiding a part and hiding the character are separate flags, and neither changes the other.
    EXPECT_TRUE(character.visible);
}

// Follows the colour through a fade by advancing time in steps, with values chosen so that each
// component ends somewhere else.
TEST_F(CharaBaseTest, FadeColour) {
    VNCharacterBase character;
    const Vector4 target{0.0f, 0.5f, 1.0f, 0.0f};
    // A symmetric curve is used, so half the time means half the distance and the middle can be
    // worked out by hand.
    const std::int32_t quarticInOut = getCurveEasingBase() + 12;
    character.fadeColor(target, 0.5f, quarticInOut);
    character.advance(0.25f);
    // The colour starts at 1 in each component, so y is (1 + 0.5) / 2 = 0.75 and w is (1 + 0) / 2
    // = 0.5.
    EXPECT_NEAR(character.color.y, 0.75f, 1e-5f);  // half way
    EXPECT_NEAR(character.color.w, 0.5f, 1e-5f);
    character.advance(0.25f);
    EXPECT_FLOAT_EQ(character.color.x, 0.0f);
    EXPECT_FLOAT_EQ(character.color.y, 0.5f);
    EXPECT_FLOAT_EQ(character.color.z, 1.0f);
    EXPECT_FLOAT_EQ(character.color.w, 0.0f);

    // Time 0 sets the colour at once and stops a running fade.
    character.fadeColor(Vector4{1, 1, 1, 1}, 1.0f, quarticInOut);
    character.advance(0.1f);
    // The earlier fade towards white still has 0.9 to run here. If its keys were kept, the next
    // advance would carry the colour away from 0.25.
    character.fadeColor(Vector4{0.25f, 0.25f, 0.25f, 0.25f}, 0.0f, quarticInOut);
    EXPECT_FLOAT_EQ(character.color.x, 0.25f);
    EXPECT_FALSE(character.colorCurve.isRunning());
    character.advance(0.5f);
    EXPECT_FLOAT_EQ(character.color.x, 0.25f);

    // The second channel is separate.
    character.fadeColor2(Vector4{0, 0, 0, 0}, 0.5f, quarticInOut);
    // Long enough to finish the second fade, while the first colour must not move at all.
    character.advance(0.5f);
    EXPECT_FLOAT_EQ(character.color2.x, 0.0f);
    EXPECT_FLOAT_EQ(character.color.x, 0.25f);
}

// Colours are written by parameter name, so the model gets both names in its first material; both
// parameters start at 1 to make a change visible.
TEST_F(CharaBaseTest, ColoursReachTheCharactersOwnMaterialParameters) {
    CharaModelSpec spec;
    z64test::TestParam first;
    first.name = "atColor";
    first.value = {1, 1, 1, 1};
    z64test::TestParam second = first;
    second.name = "atColor2";
    spec.params = {{first, second}};
    VNResourceHandle* package = standardPackage("tinted", 5, {}, 2, spec);
    VNCharacterBase character;
    character.createModelObject(withPackage(package));
    character.update(nullptr);
    ASSERT_TRUE(character.active);
    // Reads parameter k of the object's first material: 0 is "atColor" and 1 is "atColor2", in the
    // order they were put into the spec.
    auto valueOf = [](mgfx::CModelObject* object, std::uint32_t k) {
        return static_cast<const float*>((*object->modelData->materials)[0]->parameters()[k].value);
    };
    character.setColor(Vector4{0.1f, 0.2f, 0.3f, 0.4f});
    character.setColor2(Vector4{0.5f, 0.6f, 0.7f, 0.8f});
    for (mgfx::CModelObject* object : {character.model, character.parts[0].model}) {
        EXPECT_FLOAT_EQ(valueOf(object, 0)[1], 0.2f);
        EXPECT_FLOAT_EQ(valueOf(object, 1)[3], 0.8f);
    }
    // The package's model data keeps its own values.
    auto* source = static_cast<mgfx::CModelData*>(package->subHandles()[0]->get());
    EXPECT_FLOAT_EQ(static_cast<const float*>((*source->materials)[0]->parameters()[0].value)[1],
                    1.0f);
}

// Two boxes separate the effects: a single point shows the fixed margin, and a turned, scaled box
// shows what rotation and scale apply to.
TEST_F(CharaBaseTest, BoundsRotateTheCentreOffsetAndScaleTheExtents) {
    CharaModelSpec point;
    point.boundsMin[0] = point.boundsMax[0] = 2.0f;
    point.boundsMin[1] = point.boundsMax[1] = 0.0f;
    point.boundsMin[2] = point.boundsMax[2] = 0.0f;
    CharacterResourceSet set;
    set.models[0] = modelHandle("point", point);
    VNCharacterBase character;
    character.createModelObject(set);
    character.update(nullptr);
    ASSERT_TRUE(character.active);
    // The corners coincide, so (2 - 2) times the scale is 0 and only the added 1 remains. The
    // bounds are already filled in by update, without a call to updateBounds.
    EXPECT_FLOAT_EQ(character.bounds.halfExtents.x, 1.0f);
    EXPECT_FLOAT_EQ(character.bounds.halfExtents.y, 1.0f);
    EXPECT_FLOAT_EQ(character.bounds.halfExtents.z, 1.0f);
    EXPECT_FLOAT_EQ(character.bounds.centre.x, 2.0f);

    // Box from (0, -1, -1) to (2, 1, 1), placed at (10, 0, 0), turned pi/2 about z, scale 3.
    CharaModelSpec box;
    box.boundsMin[0] = 0.0f;
    box.boundsMax[0] = 2.0f;
    CharacterResourceSet boxSet;
    boxSet.models[0] = modelHandle("box", box);
    VNCharacterBase placed;
    placed.createModelObject(boxSet);
    // The placement is set before the update because the bounds are computed from it there.
    placed.transforms[0].translation = Vector4{10.0f, 0.0f, 0.0f, 0.0f};
    placed.transforms[0].rotation = Vector4{0.0f, 0.0f, 1.5707964f, 0.0f};
    placed.transforms[0].scale[0] = 3.0f;
    placed.update(nullptr);
    ASSERT_TRUE(placed.active);
    // Centre offset (1, 0, 0) rotated to (0, 1, 0), not scaled.
    EXPECT_NEAR(placed.bounds.centre.x, 10.0f, 1e-4f);
    EXPECT_NEAR(placed.bounds.centre.y, 1.0f, 1e-4f);
    EXPECT_NEAR(placed.bounds.centre.z, 0.0f, 1e-4f);
    EXPECT_EQ(placed.bounds.centre.w, 0.0f);
    // Half the width is 1, times scale 3, plus the margin of 1.
    EXPECT_NEAR(placed.bounds.halfExtents.x, 4.0f, 1e-5f);
    // The box's x axis now points along the world's y, and its y axis along the negative x.
    EXPECT_NEAR(placed.bounds.axes[0][1], 1.0f, 1e-4f);
    EXPECT_NEAR(placed.bounds.axes[1][0], -1.0f, 1e-4f);
    placed.boundsScale = 0.0f;
    // Changing the scale factor takes effect only when the bounds are computed again; a factor of
    // 0 leaves just the margin.
    placed.updateBounds();
    EXPECT_FLOAT_EQ(placed.bounds.halfExtents.x, 1.0f);
}

// A child's matrix is built from a bone of its parent, so the parent must be brought up to date
// first. The child's call has to do that itself, as nobody updates the parent here.
TEST_F(CharaBaseTest, ChildUpdatesADirtyParentFirst) {
    VNCharacterBase parent;
    parent.createModelObject(withPackage(standardPackage("parent", 3)));
    VNCharacterBase child;
    child.createModelObject(withPackage(standardPackage("child", 3)));
    parent.update(nullptr);
    child.update(nullptr);
    ASSERT_TRUE(parent.active && child.active);
    parent.transforms[0].translation = Vector4{5.0f, 0.0f, 0.0f, 0.0f};
    child.attachToParent(&parent, 1);
    // The model points at the child's own matrix, which is refreshed from the parent's bone.
    EXPECT_EQ(child.model->rootMatrix, child.attachMatrix.m);
    EXPECT_TRUE(parent.worldDirty);
    child.updateWorldMatrix();
    EXPECT_FALSE(parent.worldDirty);
    EXPECT_FALSE(child.worldDirty);
    // The child hangs on the parent's bone 1: (0, 2, 0) up from the parent at x 5; the
    // child's own bone 0 is one unit further up.
    EXPECT_FLOAT_EQ(child.attachMatrix(3, 0), 5.0f);
    EXPECT_FLOAT_EQ(child.attachMatrix(3, 1), 2.0f);
    EXPECT_FLOAT_EQ((*child.getBoneMatrix(0))(3, 1), 3.0f);
    EXPECT_FLOAT_EQ((*child.getBoneMatrix(0))(3, 0), 5.0f);

    // A parent chain that loops back ends.
    parent.attachToParent(&child, 0);
    parent.worldDirty = child.worldDirty = true;
    child.updateWorldMatrix();
    EXPECT_FALSE(parent.worldDirty);
    EXPECT_FALSE(child.worldDirty);
    // Taken apart again, so that the child's detaching is checked on an ordinary pair.
    parent.detachFromParent();

    child.detachFromParent();
    EXPECT_EQ(child.parent, nullptr);
    EXPECT_EQ(child.parentBone, -1);
    EXPECT_EQ(child.model->rootMatrix, nullptr);
}

// World matrices are recomputed only for a reason: with no time passed and nothing moved, the
// dirty flag stays clear. Setting moved raises it, and the call uses moved up so that one change
// causes one recomputation.
TEST_F(CharaBaseTest, UpdateBonesOnlyWhenSomethingMoves) {
    VNCharacterBase character;
    character.createModelObject(withPackage(standardPackage("still", 3)));
    character.update(nullptr);
    character.worldDirty = false;
    character.updateBones(0.0f);
    EXPECT_FALSE(character.worldDirty);
    character.moved = true;
    character.updateBones(0.0f);
    EXPECT_TRUE(character.worldDirty);
    EXPECT_FALSE(character.moved);
}

// Runs without resources, since poses are only recorded here and need no model.
TEST_F(CharaBaseTest, BonePosesAreKeptOnePerBone) {
    VNCharacterBase character;
    // Scale 2 on the diagonal, no rotation, and the translation (1, 2, 3) in the last row.
    Matrix4 local{{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 1, 2, 3, 1}};
    character.setBonePose(4, local);
    local(3, 0) = 7.0f;
    character.setBonePose(4, local);
    character.setBonePose(1, local);
    // Three calls but two entries: the second call for bone 4 replaced the first, which is why x
    // reads 7 below while z is still 3.
    ASSERT_EQ(character.bonePoses.size(), 2u);
    const BonePose& pose = character.bonePoses[0];
    EXPECT_EQ(pose.bone, 4);
    EXPECT_NEAR(pose.scale[0], 2.0f, 1e-5f);
    // With no rotation the quaternion is (0, 0, 0, 1), so its last component is 1.
    EXPECT_NEAR(pose.rotation[3], 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(pose.translation[0], 7.0f);
    EXPECT_FLOAT_EQ(pose.translation[2], 3.0f);
    EXPECT_EQ(character.bonePoses[1].bone, 1);
}

// Compares reference counts and both heaps before the character exists and after its release. The
// package has two parts and a tintable material so that parameter copies, part objects and the
// bone buffer are all in play.
TEST_F(CharaBaseTest, ReleaseGivesEverythingBack) {
    CharaModelSpec withParameters;
    z64test::TestParam colour;
    colour.name = "atColor";
    colour.value = {1, 1, 1, 1};
    withParameters.params = {{colour}};
    VNResourceHandle* package = standardPackage("released", 6, {"hat", "cape"}, 2, withParameters);
    VNResourceHandle* textures = textureSetHandle("released_tex");
    VNResourceHandle* lightMap = textureSetHandle("released_lightmap");
    // Taken once all handles exist, so the differences belong to the character alone.
    const std::size_t objectsBefore = heapBytes(false);
    const std::size_t buffersBefore = heapBytes(true);
    std::vector<VNResourceHandle*> watched = {package, textures};
    for (VNResourceHandle* item : package->subHandles()) watched.push_back(item);
    std::vector<mgfx::CResource*> objects;
    for (VNResourceHandle* handle : watched) {
        // The test holds a reference to each handle, otherwise the release could destroy the very
        // objects whose counts are read afterwards.
        handle->addRef();
        if (handle->get() != nullptr) objects.push_back(handle->get());
    }
    std::vector<int> objectRefs;
    // Recorded before the character binds anything; the counts must return to these numbers,
    // whatever they are.
    for (mgfx::CResource* object : objects) objectRefs.push_back(object->getRefCount());

    VNCharacterBase character;
    CharacterResourceSet set = withPackage(package);
    set.textureSet = textures;
    character.createModelObject(set);
    character.lightMap = lightMap;
    // One reference for the character, which releaseResources gives up, and one for the test.
    lightMap->addRef();
    character.update(nullptr);
    ASSERT_TRUE(character.active);
    ASSERT_EQ(character.parts.size(), 2u);
    // Proves that something was allocated, so the equal sizes after the release mean something.
    EXPECT_GT(heapBytes(false), objectsBefore);
    EXPECT_EQ(character.getLightMapData(), lightMap->get());
    EXPECT_NE(character.parameterCopies[0], nullptr);
    EXPECT_NE(character.parts[1].parameters, nullptr);
    EXPECT_GT(heapBytes(true), buffersBefore);

    character.releaseResources();
    EXPECT_EQ(character.model, nullptr);
    EXPECT_TRUE(character.parts.empty());
    EXPECT_EQ(character.faceData, nullptr);
    EXPECT_EQ(character.extraData, nullptr);
    EXPECT_EQ(character.boneBuffer, nullptr);
    EXPECT_EQ(character.lightMap, nullptr);
    EXPECT_EQ(character.resources.package, nullptr);
    EXPECT_EQ(character.resources.textureSet, nullptr);
    // Nothing may remain in either heap even though the character object itself still exists.
    EXPECT_EQ(heapBytes(false), objectsBefore);
    EXPECT_EQ(heapBytes(true), buffersBefore);
    // Only the test's own references are left.
    EXPECT_EQ(package->references(), 1);
    EXPECT_EQ(textures->references(), 1);
    EXPECT_EQ(lightMap->references(), 1);
    for (std::size_t i = 0; i < objects.size(); ++i) {
        EXPECT_EQ(objects[i]->getRefCount(), objectRefs[i]) << i;
    }
    // A second release has nothing left to do.
    character.releaseResources();
    for (VNResourceHandle* handle : watched) handle->release();
    // The test's reference was the last one, so the count ends at zero.
    EXPECT_EQ(lightMap->release(), 0);
}

}  // namespace
}  // namespace vantor
