// The engine effect system, effect objects and manager over effects made from a loaded effect
// pack: layer lists, layer moves, colours, time limits, placement, pausing, attachment, the
// layer calls and the effect shader's screen texture.
#include "scene/effect/effect_manager.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <optional>
#include <vector>

#include "gfx/device/device_resources.h"
#include "gfx/effect/effect_data.h"
#include "gfx/effect/effect_display_list.h"
#include "gfx/effect/effect_system.h"
#include "gfx/model/model_attachment.h"
#include "gfx/shader/engine_shaders.h"
#include "scene/chara/chara_base.h"
#include "scene/effect/effect_system.h"
#include "scene/effect/effect_test_support.h"
#include "scene/effect/numbered_resource_table.h"
#include "scene/node/engine_node.h"
#include "scene/posteffect/render_targets.h"
#include "testing/particle_block_writer.h"
#include "testing/particle_group_records.h"

namespace vantor {
namespace {

// Elements lie row by row and vectors are rows, so 12 to 14 hold the translation, while 3, 7, 11
// and 15 form the fourth column that the affine test reads.
constexpr Matrix4 kEffectMgrIdentity{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

Matrix4 effectMgrTranslation(float x, float y, float z) {
    Matrix4 m = kEffectMgrIdentity;
    m.m[12] = x;
    m.m[13] = y;
    m.m[14] = z;
    return m;
}

// A model node interface whose node matrix the test sets; no matrices until it has one.
class EffectMgrAttachment : public mgfx::IModelAttachment {
public:
    // Hands out the matrix even when hasMatrices is false, and notes which node was asked for. A
    // test can therefore tell a caller that checked for a pose first from one that read
    // regardless.
    void getNodeMatrix(std::uint32_t node, float* out) override {
        lastNode = node;
        for (int i = 0; i < 16; ++i) out[i] = matrix.m[i];
    }
    void getNodeInverseMatrix(std::uint32_t, float*) override {}
    void multiplyNodeMatrix(std::uint32_t, float*, const float*) override {}
    void getNodeBindMatrix(std::uint32_t, float*) override {}
    // A null pointer is how the model says that it has no pose yet; getNodeMatrix does not look at
    // this flag.
    const float* getNodeMatrixPointer(std::uint32_t) override {
        return hasMatrices ? matrix.m : nullptr;
    }

    Matrix4 matrix = kEffectMgrIdentity;
    bool hasMatrices = true;
    // Starts at an index that no test uses, so a later value of 4 proves that node 4 was really
    // read.
    std::uint32_t lastNode = 0xFFFFFFFFu;
};

// The manager as a game derives it: it fills its slots and layers itself.
class EffectMgrTestManager : public VNEffectManager {
public:
    // The slot takes ownership and must be empty, because an object already in it would be
    // overwritten without being deleted. The returned pointer is only borrowed: it dangles once
    // update deletes the object.
    VNEffectObject* place(int slot, std::unique_ptr<VNEffectObject> object) {
        slots[slot] = object.release();
        return slots[slot];
    }
};

// Effect data whose particle effect has one sprite group drawn with a scene-copy technique.
std::vector<std::uint8_t> effectMgrScreenData() {
    z64test::EffectDataPlan plan;
    plan.containers[0].effects[0].block =
        z64test::particleSystemBlock({}, [](z64test::ParticleBlockWriter& w) {
            z64test::ParticleGroupPlan g;
            g.drawHeader.renderType = 23;  // technique 29
            return std::vector<std::size_t>{z64test::placeParticleGroup(w, g).record};
        });
    return z64test::effectData(plan);
}

// The layer's list has a frame built and not drawn yet.
bool effectMgrBuiltNotDrawn(int layer) {
    // The pointer is not checked, so the system must be running and the layer must be one of its
    // seven, 0 to 6.
    const mgfx::CDX9EffectDisplayList* list = getEffectDisplayList(layer);
    // Built says nothing about content: a layer that opened and closed without listing an object
    // counts too. Drawing the layer moves the frame out of this state.
    return list->frame(list->currentFrame()).state.load() ==
           mgfx::CDX9EffectDisplayList::FRAME_BUILT;
}

// Effect numbers of the test pack 0: 100 plain, 101 screen-sampling, 102 plays 1 s, 103 two
// containers; all but 102 play until their effects are stopped (recording effects; 101 is a
// particle effect once recording stops). Pack entries: four effects, the texture set, the mesh
// container.
class EffectSystemTest : public effect_test::EffectPackTest {
protected:
    void SetUp() override {
        EffectPackTest::SetUp();
        // A fatal assertion returns only from the function it stands in, so a failure in the base
        // set-up has to be asked for here before the device and pack are used.
        if (HasFatalFailure()) return;
        z64test::EffectPackPlan plan;
        plan.effects = {"100_plain", "101_screen", "102_timed", "103_pair"};
        // Data entries pair with the names by position: the first is left empty for 100, the
        // second gives 101 its screen-sampling group, the third lets 102 last 1 s and the fourth
        // gives 103 two containers.
        plan.data = {{}, effectMgrScreenData(), timedEffectData(1.0f), effectDataOfContainers(2)};
        plan.stem = "manager_pack";
        writePack("Effect/000_manager.vantor", plan);
        writeIndex({{"Effect/000_manager.vantor", {100, 101, 102, 103}}});
        // The pack and its index are written before the table is created from the index path.
        ASSERT_TRUE(VNNumberedResourceTable::create(effect_test::kEffectIndexPath));
        const mgfx::CEffectData* screen = effectData(0, 1);
        ASSERT_TRUE(screen != nullptr && effectData(0, 2) != nullptr &&
                    effectData(0, 3) != nullptr);
        initializeEffectSystem();
        ASSERT_TRUE(isEffectSystemRunning());
        // The eye stands 10 units from the origin on the z axis and looks at it, so an effect
        // placed with the identity lies straight ahead.
        const float eye[4] = {0.0f, 0.0f, -10.0f, 1.0f};
        const float target[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        const float up[4] = {0.0f, 1.0f, 0.0f, 0.0f};
        camera.setup(eye, target, up, 0.0f, 1.0f, 0.1f, 100.0f, 1.0f, 1.0f);
    }
    void TearDown() override {
        // The manager's destructor deletes the objects still in slots, which releases their
        // instances. This has to come before the base fixture tears down; left to the member's own
        // destructor it would come after.
        manager.reset();
        EffectPackTest::TearDown();
    }
    void clearLog() { device->getD3DDevice()->clearCallLog(); }
    std::vector<std::string> calls(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& line : device->getD3DDevice()->callLog()) {
            // Compares only the start of each line; a line shorter than the prefix does not match.
            if (line.compare(0, prefix.size(), prefix) == 0) out.push_back(line);
        }
        return out;
    }
    // The loaded pack's texture set and mesh container.
    static mgfx::CResource* packObject(std::size_t slot) {
        // Slots count all pack entries in order, so after effects 0 to 3 the texture set is 4 and
        // the mesh container 5. An unloaded pack or a slot past the end gives null.
        const VNResourceHandle* pack = packState(0).handle;
        return pack != nullptr && slot < pack->subHandles().size() ? pack->subHandles()[slot]->get()
                                                                   : nullptr;
    }

    // Plays an effect in a manager slot. The default limit of -1 means no time limit, whereas 0
    // ends emission at once. A test that plays several objects must name different slots, since
    // slot 0 is the default and place does not delete what it replaces.
    VNEffectObject* play(int number, int layer = 0, float limit = -1.0f,
                         const float* colour = nullptr, VNEffectNode* node = nullptr,
                         int slot = 0) {
        VNEffectObject* object = manager->place(slot, std::make_unique<VNEffectObject>());
        object->play(number, node, limit, 0.0f, colour, layer);
        return object;
    }
    // Needs an object whose play succeeded; after an unknown effect number there is no instance to
    // ask.
    static mgfx::CEffectContainer& first(VNEffectObject* object) {
        return *object->getInstance()->getContainer(0);
    }

    // On from construction, so effects made in a test record what they are sent. It is optional so
    // that a test can reset it and get real effects instead.
    std::optional<z64test::ScopedRecordingEffects> recording{std::in_place};
    mgfx::CCamera camera;
    std::unique_ptr<EffectMgrTestManager> manager = std::make_unique<EffectMgrTestManager>();
};

TEST_F(EffectSystemTest, StartUpMakesSevenLayerListsAndShutDownDropsThem) {
    const std::uint32_t capacities[kEffectLayerCount] = {2048, 2048, 1024, 1024, 1312, 1312, 1312};
    for (int layer = 0; layer < kEffectLayerCount; ++layer) {
        SCOPED_TRACE(layer);
        const mgfx::CDX9EffectDisplayList* list = getEffectDisplayList(layer);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->bucketCount(), 4096u);
        EXPECT_EQ(list->maxItems(), capacities[layer]);
        EXPECT_EQ(list->frameCount(), 2u);
        // Four vertices for each item: 8192 for layer 0 and 5248 for layer 4.
        EXPECT_EQ(list->vertexCapacity(), 4 * capacities[layer]);
        EXPECT_EQ(effectLayerInUse[layer], 0);
    }
    // 7 is one past the last layer and -1 one before the first; the calls must refuse both instead
    // of indexing with them, and a refused begin leaves no list filling.
    EXPECT_EQ(getEffectDisplayList(7), nullptr);
    EXPECT_NE(getEffectSystem()->particleHeap(), nullptr);
    EXPECT_FALSE(beginEffectLayer(7, &camera, nullptr, nullptr));
    EXPECT_FALSE(beginEffectLayer(-1, &camera, nullptr, nullptr));
    EXPECT_EQ(getFillingEffectList(), nullptr);

    finalizeEffectSystem();
    EXPECT_FALSE(isEffectSystemRunning());
    EXPECT_EQ(getEffectDisplayList(0), nullptr);
    EXPECT_FALSE(beginEffectLayer(0, &camera, nullptr, nullptr));
    // Without a system no instance can be made: the object is left without one.
    VNEffectObject object;
    object.play(100, nullptr, -1.0f, 0.0f, nullptr, 0);
    EXPECT_EQ(object.getInstance(), nullptr);
    // The number is recorded even though play failed, so the caller can still see what was asked
    // for.
    EXPECT_EQ(object.getEffectNumber(), 100);
}

TEST_F(EffectSystemTest, ScreenSamplingEffectsMoveFromLayersZeroAndOne) {
    recording.reset();  // 101's group decides: real particle effects
    struct Case {
        int number, layer, expected;
    };
    // The move adds two to layers 0 and 1 only: 0 becomes 2 and 1 becomes 3, while 2 and 4 stay.
    // Effect 100 does not sample the screen, so it keeps layer 1.
    const Case cases[] = {{101, 0, 2}, {101, 1, 3}, {101, 4, 4}, {101, 2, 2}, {100, 1, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.number << " on " << c.layer);
        VNEffectObject object;
        object.play(c.number, nullptr, -1.0f, 0.0f, nullptr, c.layer);
        EXPECT_EQ(object.getLayer(), c.expected);
    }

    // The listed layers build a frame each; drawing them draws every built frame.
    VNEffectObject* moved = play(101, 1, -1.0f, nullptr, nullptr, 0);
    VNEffectObject* stays = play(101, 4, -1.0f, nullptr, nullptr, 1);
    EXPECT_EQ(moved->getLayer(), 3);
    EXPECT_EQ(stays->getLayer(), 4);
    // Nothing plays on layer 1 any more, since its effect went to 3, but it is listed all the
    // same: an empty layer must get a frame too, and draw must consume it.
    manager->layerList = {1, 3, 4};
    // Needed before building although no time passes: an object starts invisible, and only the
    // attachment refresh in update makes it visible. Without it no object would be listed.
    manager->update(0.0f, nullptr);
    manager->buildDrawList(&camera, nullptr, nullptr);
    for (int layer : {1, 3, 4}) EXPECT_TRUE(effectMgrBuiltNotDrawn(layer)) << layer;
    EXPECT_FALSE(effectMgrBuiltNotDrawn(0));
    // Each layer has been closed again; one left open would make the next begin fail.
    EXPECT_EQ(getFillingEffectList(), nullptr);

    manager->draw(device);
    for (int layer : {1, 3, 4}) EXPECT_FALSE(effectMgrBuiltNotDrawn(layer)) << layer;
}

TEST_F(EffectSystemTest, PlayColourSetsOnlyTheComponentsGiven) {
    struct Case {
        float colour[4];
        float parameter0;
        std::uint32_t mask;
    };
    // Bit n of a mask stands for parameter n: 8 to 10 are the colour, 11 is alpha and 0 is the
    // argument.
    const std::uint32_t rgb = (1u << 8) | (1u << 9) | (1u << 10);
    // The three colour parts go together as soon as one is not 0, so {1, 0, 0, 0} sends 8, 9 and
    // 10 as 1, 0, 0 but no alpha. Alpha and the argument are judged on their own. A zero is thus
    // never sent alone: an alpha of 0 given to play leaves parameter 11 unsent.
    const Case cases[] = {
        {{0, 0, 0, 0.5f}, 0.0f, 1u << 11},
        {{1, 0, 0, 0}, 0.0f, rgb},
        {{0, 0, 0.25f, 1}, 2.0f, rgb | (1u << 11) | 1u},
        {{0, 0, 0, 0}, 0.0f, 0u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message()
                     << c.colour[0] << "," << c.colour[3] << " p0 " << c.parameter0);
        VNEffectObject object;
        object.play(103, nullptr, -1.0f, c.parameter0, c.colour, 0);
        ASSERT_NE(object.getInstance(), nullptr);
        // Effect 103 has two containers, and each must receive the same parameters.
        for (std::uint32_t i = 0; i < object.getInstance()->getContainerCount(); ++i) {
            const mgfx::CEffectContainer& container = *object.getInstance()->getContainer(i);
            EXPECT_EQ(sentParameterMask(container), c.mask);
            for (std::uint32_t k = 0; k < 3; ++k) {
                // Only parameters that were sent have a value to compare; the mask check above
                // covers those that must be absent.
                if (c.mask & (1u << (8 + k))) {
                    EXPECT_EQ(sentParameter(container, 8 + k), c.colour[k]);
                }
            }
            if (c.mask & (1u << 11)) {
                EXPECT_EQ(sentParameter(container, 11), c.colour[3]);
            }
            if (c.mask & 1u) {
                EXPECT_EQ(sentParameter(container, 0), c.parameter0);
            }
        }
    }
}

TEST_F(EffectSystemTest, TimeLimitEndsEmissionFromTheFirstAdvancingUpdate) {
    // A limit of 0 is a real limit, already reached when no time has been counted. A negative one
    // is never reached.
    VNEffectObject* limited = play(100, 0, 0.0f, nullptr, nullptr, 0);
    VNEffectObject* endless = play(100, 0, -1.0f, nullptr, nullptr, 1);

    limited->update(0.0f);  // does not advance: nothing sent
    EXPECT_TRUE(recorded(first(limited)).messages.empty());
    EXPECT_EQ(recorded(first(limited)).stops, 0);

    for (int frame = 1; frame <= 3; ++frame) {
        limited->update(0.5f);
        endless->update(0.5f);
        // The end of emission is sent again on each advancing update, two messages and one stop at
        // a time: 2, 4, 6 messages and 1, 2, 3 stops.
        EXPECT_EQ(recorded(first(limited)).messages.size(), 2u * frame);
        EXPECT_EQ(recorded(first(limited)).stops, frame);
    }
    const std::vector<std::uint32_t> halts = haltIds(first(limited));
    ASSERT_EQ(halts.size(), 6u);
    EXPECT_EQ(halts[0], mgfx::kEffectParameterHalt);
    EXPECT_EQ(halts[1], mgfx::kEffectParameterHaltEnd);
    EXPECT_TRUE(recorded(first(endless)).messages.empty());
    EXPECT_EQ(recorded(first(endless)).stops, 0);
    EXPECT_EQ(recorded(first(endless)).bursts.size(), 1u);  // started once
    // Three steps of 0.5; the update with dt 0 was made on the other object only.
    EXPECT_FLOAT_EQ(endless->getElapsed(), 1.5f);
}

TEST_F(EffectSystemTest, ZeroStepPlacesWithoutAdvancing) {
    VNEffectObject* object = play(103);
    // The effect is not attached, so its parent matrix stays the identity and the containers
    // receive this translation unchanged.
    object->setLocalMatrix(effectMgrTranslation(1, 2, 3));
    object->update(0.0f);
    for (std::uint32_t i = 0; i < 2; ++i) {
        const mgfx::CEffectContainer& c = *object->getInstance()->getContainer(i);
        EXPECT_EQ(c.localMatrix.m[12], 1.0f);
        EXPECT_EQ(c.localMatrix.m[13], 2.0f);
        EXPECT_EQ(c.localMatrix.m[14], 3.0f);
        // A zero step writes the placement but must not advance or start anything, which lets a
        // caller place an effect before its first frame.
        EXPECT_EQ(recorded(c).advances, 0);
        EXPECT_TRUE(recorded(c).bursts.empty());
    }
    EXPECT_EQ(object->getElapsed(), 0.0f);
    EXPECT_FALSE(object->isStarted());

    object->update(0.25f);
    EXPECT_EQ(recorded(first(object)).advances, 1);
    // The start is recorded with 0, not with the step of 0.25, and the step is counted in the
    // elapsed time.
    EXPECT_EQ(recorded(first(object)).bursts, std::vector<float>{0.0f});
    EXPECT_TRUE(object->isStarted());
    EXPECT_FLOAT_EQ(object->getElapsed(), 0.25f);
}

TEST_F(EffectSystemTest, ManagerDeletesFinishedObjectsButNeverPausedOnes) {
    VNEffectObject* paused = play(102, 0, -1.0f, nullptr, nullptr, 3);
    play(102, 0, -1.0f, nullptr, nullptr, 4);
    // The object is updated directly, past its 1 s length, and paused only afterwards. It would be
    // deleted by the next manager update if the pause did not make the manager skip it.
    paused->update(2.0f);  // played out
    ASSERT_TRUE(first(paused).isFinished());
    paused->setPaused(true);

    // Two steps of 0.5 add up to the 1 s length of effect 102: after the first the object must
    // still be there, after the second it is gone and its slot is null.
    manager->update(0.5f, nullptr);
    EXPECT_EQ(manager->slots[3], paused);
    EXPECT_NE(manager->slots[4], nullptr);  // half way through
    manager->update(0.5f, nullptr);
    EXPECT_EQ(manager->slots[4], nullptr);  // finished and deleted
    for (int frame = 0; frame < 3; ++frame) manager->update(1.0f, nullptr);
    EXPECT_EQ(manager->slots[3], paused);
    EXPECT_FALSE(manager->isIdle());

    // A paused object is not listed either.
    manager->layerList = {0};
    manager->buildDrawList(&camera, nullptr, nullptr);
    // A null engine shows that the effect was never asked to draw. The layer still opens and
    // closes, so its frame is built, only empty.
    EXPECT_EQ(recorded(first(paused)).drawEngine, nullptr);
    EXPECT_TRUE(effectMgrBuiltNotDrawn(0));
}

TEST_F(EffectSystemTest, UnknownEffectLeavesAnObjectTheNextUpdateDeletes) {
    VNEffectObject* unknown = play(555, 0, -1.0f, nullptr, nullptr, 7);
    EXPECT_EQ(unknown->getInstance(), nullptr);
    EXPECT_EQ(unknown->getEffectNumber(), 555);
    // The layer asked for was 0, but a failed play leaves the initial -1 in place.
    EXPECT_EQ(unknown->getLayer(), -1);
    // Idle means empty slots, not finished effects, so an object without an instance still counts
    // until an update removes it.
    EXPECT_FALSE(manager->isIdle());
    // A step of 0 is enough: an unattached object is always visible, so the manager reaches it and
    // finds no instance.
    manager->update(0.0f, nullptr);
    EXPECT_EQ(manager->slots[7], nullptr);
    EXPECT_TRUE(manager->isIdle());
}

TEST(EffectAffineTest, Table) {
    struct Case {
        const char* what;
        Matrix4 m;
        bool affine;
    };
    // The tolerance is 100 x FLT_EPSILON, about 1.19e-5. The near values of 1.0e-5 lie inside it
    // and the far ones of 2.0e-5 outside, in the column as well as in the difference of w from 1.
    Matrix4 scaled = effectMgrTranslation(5, -3, 2);
    scaled.m[0] = 2.0f;
    Matrix4 columnNear = kEffectMgrIdentity;
    columnNear.m[3] = 1.0e-5f;
    Matrix4 columnOff = kEffectMgrIdentity;
    columnOff.m[7] = 2.0e-5f;
    Matrix4 wNear = kEffectMgrIdentity;
    wNear.m[15] = 1.00001f;
    Matrix4 wOff = kEffectMgrIdentity;
    wOff.m[15] = 1.00002f;
    Matrix4 flat = kEffectMgrIdentity;
    flat.m[10] = 0.0f;
    Matrix4 tiny = kEffectMgrIdentity;
    // The product of the diagonal is 1e-60, far below the smallest float of about 1.4e-45. The
    // determinant has no tolerance, so a small scale passes as long as the product stays above 0.
    tiny.m[0] = tiny.m[5] = tiny.m[10] = 1.0e-20f;  // determinant underflows to 0
    Matrix4 projective = kEffectMgrIdentity;
    projective.m[11] = -1.0f;
    const Case cases[] = {
        {"identity", kEffectMgrIdentity, true},
        {"scaled and moved", scaled, true},
        {"column within", columnNear, true},
        {"column past", columnOff, false},
        {"w within", wNear, true},
        {"w past", wOff, false},
        {"singular", flat, false},
        {"determinant 0", tiny, false},
        {"projective", projective, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isAffineEffectMatrix(c.m), c.affine) << c.what;
    }
}

TEST_F(EffectSystemTest, AttachedEffectFollowsValidNodesAndStaysWhereDetached) {
    // The owner, model and node live on this function's stack, while the manager deletes its
    // objects later, in TearDown. Every object attached here must therefore be detached, replayed
    // without an attachment or deleted before the function ends, or it would reach back to dead
    // objects.
    VNCharacterBase owner;
    EffectMgrAttachment model;
    VNEffectNode node("hand");
    node.owner = &owner;
    node.attachment = &model;
    node.nodeIndex = 4;

    VNEffectObject* object = play(103, 0, -1.0f, nullptr, &node, 0);
    // Each attached effect raises the owner's count by one and must lower it exactly once,
    // whichever way it ends.
    EXPECT_EQ(owner.forceVisible, 1);
    EXPECT_EQ(first(object).parent, &model);
    EXPECT_EQ(first(object).nodeBase, 4);

    model.hasMatrices = false;  // not posed yet: hidden and kept
    manager->update(0.5f, nullptr);
    EXPECT_FALSE(object->isVisible());
    // An invisible object is not updated, so the effect does not play on unseen. It also stays in
    // its slot.
    EXPECT_EQ(recorded(first(object)).advances, 0);
    model.hasMatrices = true;
    model.matrix = kEffectMgrIdentity;
    // A zero scale on y makes the determinant 0, so the node fails the affine test although it has
    // a matrix.
    model.matrix.m[5] = 0.0f;  // degenerate node: hidden
    manager->update(0.5f, nullptr);
    EXPECT_FALSE(object->isVisible());
    model.matrix = effectMgrTranslation(10, 20, 30);
    manager->update(0.5f, nullptr);
    EXPECT_TRUE(object->isVisible());
    // Only the third of the three updates advanced the effect.
    EXPECT_EQ(recorded(first(object)).advances, 1);

    object->detach();
    EXPECT_EQ(owner.forceVisible, 0);
    EXPECT_EQ(object->getAttachment(), nullptr);
    EXPECT_EQ(object->getOwner(), nullptr);
    // Detaching read node 4 one last time, and that matrix stays as the parent.
    EXPECT_EQ(model.lastNode, 4u);
    EXPECT_EQ(object->getParentMatrix().m[12], 10.0f);
    EXPECT_EQ(object->getParentMatrix().m[14], 30.0f);
    for (std::uint32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(object->getInstance()->getContainer(i)->parent, nullptr);
        EXPECT_EQ(object->getInstance()->getContainer(i)->nodeBase, 0);
    }
    // Updates the object directly to write the placement: the identity local matrix times the kept
    // parent gives the node's last position.
    object->update(0.0f);
    EXPECT_EQ(first(object).localMatrix.m[13], 20.0f);  // drawn where the node was

    // The count must stay at 0 and not fall to -1, which is why detach has to forget the owner the
    // first time.
    object->detach();  // again: nothing changes
    EXPECT_EQ(owner.forceVisible, 0);
    EXPECT_EQ(object->getParentMatrix().m[13], 20.0f);

    // Playing again lets the previous instance and attachment go.
    VNEffectObject* replayed = play(100, 0, -1.0f, nullptr, &node, 2);
    mgfx::CEffectObject* previous = replayed->getInstance();
    // An extra reference keeps the old instance alive, so its messages can still be read after the
    // object has let it go.
    previous->addRef();
    EXPECT_EQ(owner.forceVisible, 1);
    replayed->play(101, &node, -1.0f, 0.0f, nullptr, 0);
    // The count is lowered for the old effect and raised for the new one, so it ends at 1, not 2.
    EXPECT_EQ(owner.forceVisible, 1);
    EXPECT_EQ(previous->getRefCount(), 1);  // only the test's reference is left
    EXPECT_EQ(
        haltIds(*previous->getContainer(0)),  // the end messages
        (std::vector<std::uint32_t>{mgfx::kEffectParameterHalt, mgfx::kEffectParameterHaltEnd}));
    previous->release();
    // The previous effect is stopped before the new number is looked up, so a failed play still
    // leaves the object detached and without an instance.
    replayed->play(555, &node, -1.0f, 0.0f, nullptr, 0);  // unknown: nothing attached
    EXPECT_EQ(owner.forceVisible, 0);
    EXPECT_EQ(replayed->getInstance(), nullptr);

    // Stopping an attached effect lowers the count too, once.
    VNEffectObject* second = play(100, 0, -1.0f, nullptr, &node, 1);
    EXPECT_EQ(owner.forceVisible, 1);
    delete second;
    // The slot owns the object, so after deleting it by hand the pointer has to be cleared, or the
    // manager would delete it again.
    manager->slots[1] = nullptr;
    EXPECT_EQ(owner.forceVisible, 0);
}

TEST_F(EffectSystemTest, DetachWithoutNodeMatricesKeepsTheParentAndDegenerateNodesReset) {
    VNCharacterBase owner;
    EffectMgrAttachment model;
    VNEffectNode node;
    node.owner = &owner;
    node.attachment = &model;
    VNEffectObject* object = play(100, 0, -1.0f, nullptr, &node, 0);
    model.hasMatrices = false;
    // The model would hand out this translation if asked, so a parent that still has 0 at element
    // 12 proves that detach did not ask.
    model.matrix = effectMgrTranslation(1, 1, 1);
    object->detach();
    EXPECT_EQ(object->getParentMatrix().m[12], 0.0f);  // an owner's unposed model is not read
    EXPECT_EQ(owner.forceVisible, 0);

    VNEffectNode loose;  // no owner: the node is read even without matrices
    loose.attachment = &model;
    model.matrix = kEffectMgrIdentity;
    // The zero x scale makes the matrix singular. The whole matrix is then replaced, so the
    // translation of 8 is dropped with it.
    model.matrix.m[0] = 0.0f;
    model.matrix.m[12] = 8.0f;
    VNEffectObject* other = play(100, 0, -1.0f, nullptr, &loose, 1);
    other->detach();
    EXPECT_EQ(other->getParentMatrix().m[12], 0.0f);  // singular: identity instead
    EXPECT_EQ(other->getParentMatrix().m[0], 1.0f);
}

TEST_F(EffectSystemTest, ObjectOperationsReachEveryContainer) {
    VNEffectObject* object = play(103);
    object->setAlpha(0.75f);
    object->advanceInstance(0.5f);
    int collision = 0;
    // The collision object first, then whatever the caller's record holds.
    const struct {
        void* object;
        std::uint32_t more;
    } record{&collision, 1u};
    object->sendValue(&record);
    // A null record is not ignored: it sends a message with a null object, which makes two
    // messages for each container.
    object->sendValue(nullptr);
    object->endEmission();
    for (std::uint32_t i = 0; i < 2; ++i) {
        const mgfx::CEffectContainer& c = *object->getInstance()->getContainer(i);
        EXPECT_EQ(sentParameter(c, 11), 0.75f);
        EXPECT_EQ(recorded(c).advances, 1);
        EXPECT_FLOAT_EQ(recorded(c).advancedTime, 0.5f);
        const std::vector<z64test::RecordingEffect::Message> sent =
            sentWithCode(c, mgfx::kEffectCodeManagerValue);
        ASSERT_EQ(sent.size(), 2u);
        EXPECT_EQ(sent[0].bits, 0u);  // selector 0
        EXPECT_EQ(sent[0].object, &collision);
        EXPECT_EQ(sent[1].object, nullptr);
        EXPECT_EQ(recorded(c).stops, 1);
        EXPECT_EQ(recorded(c).meshContainer, packObject(5));
    }
    // Without this check the comparison in the loop would also hold if both sides were null.
    EXPECT_NE(packObject(5), nullptr);
    EXPECT_EQ(object->getInstance()->textureResource(), packObject(4));
    EXPECT_TRUE(object->isFirstContainerShown());
    // Only container 0 is asked, so the second one, still active, does not count.
    first(object).setActive(false);
    EXPECT_FALSE(object->isFirstContainerShown());

    // Stop sends the end messages, detaches and drops the instance.
    object->stop();
    EXPECT_EQ(object->getInstance(), nullptr);
    // With no instance left the question must be answered with false, without looking for a
    // container.
    EXPECT_FALSE(object->isFirstContainerShown());
}

TEST_F(EffectSystemTest, ReleaseSendsEndMessagesAndDetachesBeforeDropping) {
    EffectMgrAttachment model;
    mgfx::CEffectObject* instance = VNNumberedResourceTable::createEffect(103);
    ASSERT_NE(instance, nullptr);
    instance->addRef();  // keep it to look at
    mgfx::CEffectObject* held = instance;
    // Only the second container is attached, so the release has to go through all of them and not
    // just the first.
    held->getContainer(1)->parent = &model;
    held->getContainer(1)->nodeBase = 5;
    releaseEffectInstance(instance);
    // The caller's own pointer is cleared by the call, which is why a second one was kept.
    EXPECT_EQ(instance, nullptr);
    EXPECT_EQ(held->getRefCount(), 1);
    for (std::uint32_t i = 0; i < 2; ++i) {
        const std::vector<z64test::RecordingEffect::Message>& sent =
            recorded(*held->getContainer(i)).messages;
        ASSERT_EQ(sent.size(), 2u);
        for (const z64test::RecordingEffect::Message& m : sent)
            EXPECT_EQ(m.code, mgfx::kEffectCodeEmitterParameter);
        EXPECT_EQ(sent[0].id, 2u);
        EXPECT_EQ(sent[1].id, 21u);
        EXPECT_EQ(held->getContainer(i)->parent, nullptr);
        EXPECT_EQ(held->getContainer(i)->nodeBase, 0);
    }
    // Gives back the reference added above, the last one left.
    held->release();
}

TEST_F(EffectSystemTest, ManagerPassesTheCameraAndBuildsOnlyLayersThatBegin) {
    camera.eye[0] = 3.0f;
    play(100, 5);
    // 9 is not a layer, so its begin fails; the manager must pass over it and still build and draw
    // layer 5.
    manager->layerList = {5, 9};
    manager->update(0.1f, &camera);  // its containers start running
    EXPECT_EQ(getEffectSystem()->camera().eye[0], 3.0f);
    manager->update(0.0f, nullptr);  // null keeps the camera
    EXPECT_EQ(getEffectSystem()->camera().eye[0], 3.0f);
    VNEffectObject* listed = manager->slots[0];
    manager->buildDrawList(&camera, nullptr, nullptr);
    mgfx::CDX9EffectDisplayList* list = getEffectDisplayList(5);
    // The effect drew with the engine and camera of its own layer's list, not with the camera
    // object the caller passed in.
    EXPECT_EQ(recorded(first(listed)).drawEngine, list->engine());
    EXPECT_EQ(recorded(first(listed)).drawCamera, &list->effectCamera());
    const std::uint32_t frame = list->currentFrame();
    EXPECT_EQ(list->frame(frame).camera.eye[0], 3.0f);
    EXPECT_EQ(list->effectCamera().eye[0], 3.0f);
    EXPECT_TRUE(effectMgrBuiltNotDrawn(5));
    manager->draw(device);  // layer 9 draws nothing
    EXPECT_FALSE(effectMgrBuiltNotDrawn(5));

    // Without a camera the manager lists nothing, although the system camera is set: the layer
    // keeps the frame it was last built with.
    camera.eye[0] = 8.0f;
    setEffectCamera(&camera);
    VNEffectObject* late = play(100, 5, -1.0f, nullptr, nullptr, 1);
    manager->update(0.0f, nullptr);
    manager->buildDrawList(nullptr, nullptr, nullptr);
    EXPECT_EQ(recorded(first(late)).draws, 0);
    // The same frame index with the old eye position of 3 shows that no new frame was begun and
    // the built one was not overwritten.
    EXPECT_EQ(list->currentFrame(), frame);
    EXPECT_EQ(list->frame(frame).camera.eye[0], 3.0f);
    EXPECT_EQ(list->openCount(), 0u);
    EXPECT_EQ(getFillingEffectList(), nullptr);
}

TEST_F(EffectSystemTest, LayerCallsOpenOneListAtATimeAndCloseItOnce) {
    mgfx::CDX9EffectDisplayList* list = getEffectDisplayList(0);
    // The system holds references of its own, so the counts below are compared with this value and
    // not with a fixed number.
    const int before = list->getRefCount();

    // A null camera holder leaves the effect camera as it was.
    camera.eye[1] = 2.5f;
    setEffectCamera(&camera);
    // Null must not clear the camera: the height of 2.5 set just before stays.
    setEffectCamera(nullptr);
    EXPECT_EQ(getEffectSystem()->camera().eye[1], 2.5f);

    // A begin without a camera opens nothing; the next end does nothing.
    EXPECT_FALSE(beginEffectLayer(0, nullptr, nullptr, nullptr));
    EXPECT_EQ(getFillingEffectList(), nullptr);
    EXPECT_EQ(list->getRefCount(), before);
    // An end with no layer open must not give back a reference that no begin took.
    endEffectLayer();
    EXPECT_EQ(list->getRefCount(), before);
    EXPECT_EQ(list->openCount(), 0u);

    // A begin and an end take and give back one reference; each container's effects register
    // their draws with the list.
    VNEffectObject* object = play(103, 0);
    std::uint8_t records[2][mgfx::DRAW_QUAD_BYTES] = {};  // zero-sized sprites
    for (std::uint32_t i = 0; i < 2; ++i) {
        auto* effect = const_cast<z64test::RecordingEffect*>(
            z64test::recordingEffect(*object->getInstance()->getContainer(i), 0));
        ASSERT_NE(effect, nullptr);
        effect->drawRecord = records[i];
        // Depths of 0.25 and 0.5, so the second container's sprite is the farther one.
        effect->drawDepth = 0.25f + 0.25f * static_cast<float>(i);
        // Playing alone does not set a container running. No update is made here, so the flag is
        // set by hand to let the effects draw.
        object->getInstance()->getContainer(i)->timer.flags |= mgfx::S_EFFECT_TIMER::kRunning;
    }
    ASSERT_TRUE(beginEffectLayer(0, &camera, nullptr, nullptr));
    EXPECT_EQ(list->getRefCount(), before + 1);
    EXPECT_EQ(getFillingEffectList(), list);
    // A refused begin must also leave the open list in place, or the draws that follow would go to
    // the wrong layer.
    EXPECT_FALSE(beginEffectLayer(1, &camera, nullptr, nullptr));  // one layer at a time
    addEffectToDrawList(object->getInstance());
    // One item for each of the two containers.
    EXPECT_EQ(list->itemCount(), 2u);
    EXPECT_EQ(list->refusedCount(), 0u);
    endEffectLayer();
    EXPECT_EQ(list->getRefCount(), before);
    EXPECT_EQ(getFillingEffectList(), nullptr);
    EXPECT_EQ(list->peakRequests(), 2u);
    ASSERT_NE(list->linkedItems(), nullptr);
    // The item registered second heads the chain, so the order comes from depth, farthest first,
    // and not from the order of the calls.
    EXPECT_EQ(list->linkedItems()->record, records[1]);  // the farther first
    EXPECT_EQ(list->linkedItems()->value, object->getInstance()->textureResource());
    endEffectLayer();  // a second end does nothing
    EXPECT_EQ(list->getRefCount(), before);
    EXPECT_TRUE(effectMgrBuiltNotDrawn(0));
}

// The process starts with the height the render targets have not set yet.
TEST(EffectRenderHeightDeathTest, RenderTargetHeightIs720UntilRenderTargetsAreMade) {
    // This style runs the binary again for the child process, so render targets made by other
    // tests cannot affect it. The child reports through its exit code: 0 when the height is 720,
    // otherwise 1.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(getRenderTargetHeight() == 720 ? 0 : 1), ::testing::ExitedWithCode(0),
                "");
}

TEST_F(EffectSystemTest, NewEffectShaderGetsOneScreenTexture) {
    VNEffectShader shader;
    VNEffectShader next;
    shader.addRef();  // on the stack: the test's reference keeps them from being destroyed
    next.addRef();
    setEffectShader(&shader);
    // One reference from this function and one from the system.
    EXPECT_EQ(shader.getRefCount(), 2);  // held while current
    mgfx::CDX9Texture* texture = getEffectScreenTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(getEffectShader(), &shader);
    EXPECT_EQ(shader.sceneTexture(), texture);
    EXPECT_EQ(shader.sceneMode(), 1u);        // copied once per frame
    EXPECT_EQ(shader.sceneRect().width, 64);  // the whole texture
    EXPECT_EQ(shader.depthTexture(), getSharedRenderTexture());
    EXPECT_EQ(shader.depthEncoding(), 1u);
    EXPECT_TRUE(shader.enabled());
    EXPECT_EQ(texture->m_record.width, 64);
    EXPECT_EQ(texture->m_record.height, getRenderTargetHeight());
    EXPECT_EQ(texture->getRefCount(), 2);  // the system's and the shader's

    setEffectShader(&shader);  // the current one: nothing new
    // Null is ignored rather than taking the shader away: the texture stays, and the old shader is
    // let go only when the next one is set.
    setEffectShader(nullptr);
    EXPECT_EQ(getEffectScreenTexture(), texture);

    setEffectShader(&next);
    EXPECT_EQ(shader.getRefCount(), 1);
    ASSERT_NE(getEffectScreenTexture(), nullptr);
    EXPECT_EQ(next.sceneTexture(), getEffectScreenTexture());
    // The pointer is still good to read because the old shader, alive on the stack, holds that
    // last reference.
    EXPECT_EQ(texture->getRefCount(), 1);  // only the old shader holds the old one

    // No frame was built for layer 2, yet drawing it must still bind the screen texture. The log
    // is cleared first so that only calls made by this draw count.
    manager->layerList = {2};
    clearLog();
    manager->draw(device);
    EXPECT_FALSE(calls("SetTexture(0,").empty());  // the screen texture on stage 0
    // Has to happen before the shaders leave the stack, because the system holds a reference to
    // the current one.
    finalizeEffectSystem();
    EXPECT_EQ(next.getRefCount(), 1);
    EXPECT_EQ(getEffectShader(), nullptr);
}

TEST(EffectSystemNoDeviceTest, StartUpWithoutADeviceLeavesTheSystemNull) {
    // The rest means nothing if a device is left over from an earlier test, so this is checked
    // first.
    ASSERT_EQ(mgfx::CDX9GraphicsDevice::instance(), nullptr);
    initializeEffectSystem();
    EXPECT_FALSE(isEffectSystemRunning());
    EXPECT_EQ(getEffectDisplayList(0), nullptr);
    mgfx::CCamera camera;
    EXPECT_FALSE(beginEffectLayer(0, &camera, nullptr, nullptr));
    // From here on the calls must simply return: with no system there is no list to close, no
    // camera to set, and no layer to build or draw, even with a null device.
    endEffectLayer();
    setEffectCamera(&camera);
    VNEffectManager manager;
    manager.layerList = {0};
    manager.buildDrawList(&camera, nullptr, nullptr);
    manager.draw(nullptr);
    // Shutting down a system that never started must do nothing.
    finalizeEffectSystem();
}

}  // namespace
}  // namespace vantor
