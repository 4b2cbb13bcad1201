// Golden frame of the scene manager: a small scene (drawables of several kinds, a light-mapped
// drawable, a playing effect, one post effect, the engine shadow mapper) drawn headless for three
// frames; the condensed device call log, with marks of the shaders, effects and post effects, is
// compared line by line with testdata/scene_golden.log.
//
// After an intended change, rewrite the expectation and review it by eye:
//   Z64_UPDATE_GOLDEN=1 build/<folder>/src/scene/z64_scene_tests --gtest_filter='SceneGolden*'
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gfx/device/device_resources.h"
#include "gfx/device/formats.h"
#include "gfx/device/graphics_device.h"
#include "gfx/effect/effect_data.h"
#include "gfx/effect/effect_display_list.h"
#include "gfx/effect/effect_system.h"
#include "gfx/shader/shadow/shadow_mapper.h"
#include "gfx/scene/scene.h"
#include "gfx/scene/scene_context.h"
#include "gfx/scene/scene_draw_test_support.h"
#include "gfx/services/shadow_map.h"
#include "scene/effect/effect_manager.h"
#include "scene/effect/effect_system.h"
#include "scene/effect/numbered_resource_table.h"
#include "scene/manager/scene_manager_test_support.h"
#include "scene/posteffect/post_effect_manager.h"
#include "scene/posteffect/post_effect_pack.h"
#include "scene/posteffect/render_targets.h"
#include "system/files/resource_objects.h"
#include "system/files/resource_service.h"
#include "testing/effect_data_writer.h"
#include "testing/effect_pack_writer.h"
#include "testing/golden_image.h"
#include "testing/known_answer.h"
#include "testing/resource_archive_writer.h"
#include "testing/test_shader.h"
#include "testing/zps_writer.h"

namespace vantor {
namespace {

constexpr const char* kGoldenExpectation = "src/scene/manager/testdata/scene_golden.log";
// More than one frame, so that state carried from one frame to the next, such as the resolved
// flag, shows in the log too.
constexpr int kGoldenFrames = 3;
constexpr float kGoldenDt = 1.0f / 60.0f;

// Lines of our own between the device calls: each is placed after the device calls made before
// it.
class GoldenMarks {
public:
    void setDevice(d3d9::IDirect3DDevice9* device) { m_device = device; }
    void mark(const std::string& text) {
        // Marks made before a device is set are dropped, since there is no call log to place them
        // in.
        if (m_device == nullptr) return;
        // The position is the number of calls logged so far. A mark made after five calls gets
        // position 5 and is later put just before the call with index 5.
        m_marks.emplace_back(m_device->callLog().size(), "## " + text);
    }
    // The device's calls since the last clear with the marks in place; clears both.
    std::vector<std::string> take() {
        std::vector<std::string> out;
        // Needs a device: unlike mark, take does not test for null.
        const std::vector<std::string> calls = m_device->callLog();
        std::size_t next = 0;
        // Runs one step past the last call so that marks made after it are written too. With two
        // calls and marks at 0 and 2 the result is mark, call, call, mark.
        for (std::size_t i = 0; i <= calls.size(); ++i) {
            // A loop, not a single test, because several marks can share a position; they keep the
            // order they were made in. It relies on the positions never falling, which holds as
            // the log only grows between two clears.
            while (next < m_marks.size() && m_marks[next].first == i)
                out.push_back(m_marks[next++].second);
            if (i < calls.size()) out.push_back(calls[i]);
        }
        // Marks and log are cleared together, as the positions count from the start of the log;
        // old marks would land at wrong places among the calls of the next frame.
        m_marks.clear();
        m_device->clearCallLog();
        return out;
    }

private:
    d3d9::IDirect3DDevice9* m_device = nullptr;
    std::vector<std::pair<std::size_t, std::string>> m_marks;
};

// A test shader that marks its activation, passes and ends (not its commits: every draw's
// constants already show in the device calls).
class GoldenShader : public z64test::TestShader {
public:
    bool activate() override {
        // The mark goes first so that the device calls made by the base class follow it in the
        // log. The same order is kept in the overrides below.
        marks->mark("shader " + name + " begin");
        return TestShader::activate();
    }
    bool setTechnique(std::int32_t t) override {
        marks->mark("shader " + name + " pass " + std::to_string(t));
        return TestShader::setTechnique(t);
    }
    void endItem() override {
        marks->mark("shader " + name + " end");
        TestShader::endItem();
    }
    // The light map of the next draw (the scene's parameter 17): which texture set and whether
    // it has a page.
    void onSetParameter(std::uint32_t id, const void* value, void* resource) override {
        std::string what = "parameter " + std::to_string(id);
        // Only this parameter is spelled out; others show just their number. A null resource is
        // tested before the white dummy, so it reads "none" even when whiteDummy is null itself.
        if (id == kGoldenLightMapParameter)
            what = std::string("light map ") +
                   (resource == nullptr      ? "none"
                    : resource == whiteDummy ? "white dummy"
                                             : "own") +
                   (value != nullptr ? ", page" : ", no page");
        marks->mark("shader " + name + " " + what);
        TestShader::onSetParameter(id, value, resource);
    }
    static constexpr std::uint32_t kGoldenLightMapParameter = 17;
    // Used without a null test by every override, so it has to be set before the scene can draw
    // with the shader; shaderInSlot does that.
    GoldenMarks* marks = nullptr;
    const void* whiteDummy = nullptr;
    std::string name;
};

// The engine shadow mapper, kept by the test.
class GoldenMapper : public mgfx::CShadowMapper {
public:
    explicit GoldenMapper(GoldenMarks* marks) : CShadowMapper(nullptr, nullptr), m_marks(marks) {}
    // The mapper is a fixture member, so the last release must not delete it.
    void onFinalRelease() override {}
    bool beginShadowPass(mgfx::CDX9GraphicsDevice* device, std::uint32_t pass) override {
        // The base class runs first because the text depends on its answer. The device calls that
        // begin a pass therefore stand above the "begin" mark, while those that end it stand below
        // "shadow pass end".
        const bool begun = CShadowMapper::beginShadowPass(device, pass);
        m_marks->mark("shadow pass " + std::to_string(pass) + (begun ? " begin" : " refused"));
        return begun;
    }
    void endShadowPass(mgfx::CDX9GraphicsDevice* device) override {
        m_marks->mark("shadow pass end");
        CShadowMapper::endShadowPass(device);
    }

private:
    GoldenMarks* m_marks;
};

// The effect manager as a game derives it: it fills its slots and layers itself.
class GoldenEffects : public VNEffectManager {
public:
    explicit GoldenEffects(GoldenMarks* marks) : m_marks(marks) {}
    void update(float dt, const mgfx::CCamera* camera) override {
        VNEffectManager::update(dt, camera);
        int live = 0;
        // Counts the filled slots after the base update, so an object the update removed from its
        // slot is no longer counted.
        for (VNEffectObject* object : slots) live += object != nullptr ? 1 : 0;
        m_marks->mark("effects update, " + std::to_string(live) + " playing");
    }
    void buildDrawList(const mgfx::CCamera* camera, const mgfx::SFogRecord* fog,
                       mgfx::CSceneContext* context) override {
        VNEffectManager::buildDrawList(camera, fog, context);
        m_marks->mark("effects draw list built");
    }
    void draw(mgfx::CDX9GraphicsDevice* device) override {
        // drawCount is read before and after the base draw and the difference is reported, so
        // lists drawn in earlier frames do not count. If the sum is 2 before and 3 after, one
        // layer list was drawn in this frame.
        std::uint32_t before = 0;
        for (const std::int32_t layer : layerList) {
            if (const mgfx::CDX9EffectDisplayList* list = getEffectDisplayList(layer))
                before += list->drawCount();
        }
        VNEffectManager::draw(device);
        std::uint32_t lists = 0;
        for (const std::int32_t layer : layerList) {
            if (const mgfx::CDX9EffectDisplayList* list = getEffectDisplayList(layer))
                lists += list->drawCount();
        }
        // What is left is the number of list draws made by this call alone.
        lists -= before;
        // The containers of the objects listed on the drawn layers.
        std::uint32_t containers = 0;
        // Paused, hidden and empty objects are left out, and if no list was drawn the count stays
        // 0 whatever the slots hold.
        for (const VNEffectObject* object : slots) {
            if (lists == 0 || object == nullptr || object->isPaused() || !object->isVisible() ||
                object->getInstance() == nullptr)
                continue;
            for (const std::int32_t layer : layerList) {
                // An object counts once for each entry of layerList equal to its layer. With
                // layers {0} and the one object of this scene on layer 0, its single container
                // gives "1 containers".
                if (object->getLayer() == layer)
                    containers += object->getInstance()->getContainerCount();
            }
        }
        m_marks->mark("effects draw: " + std::to_string(lists) + " layer lists, " +
                      std::to_string(containers) + " containers");
    }

private:
    GoldenMarks* m_marks;
};

class GoldenPostEffects : public VNPostEffectManager {
public:
    explicit GoldenPostEffects(GoldenMarks* marks) : m_marks(marks) {}
    void applyList(mgfx::CDX9GraphicsDevice* device, int list) override {
        // Marked before the base call, so the marks of the objects drawn from the list follow this
        // line.
        m_marks->mark("post apply list " + std::to_string(list));
        VNPostEffectManager::applyList(device, list);
    }
    bool beginSceneTarget(mgfx::CDX9GraphicsDevice* device, std::uint32_t clearColor) override {
        // The result decides the text, so the mark comes after the device calls that set the
        // target; the same holds for beginSecondTarget.
        const bool begun = VNPostEffectManager::beginSceneTarget(device, clearColor);
        m_marks->mark(begun ? "post begin scene target" : "post begin scene target failed");
        return begun;
    }
    bool beginSecondTarget(mgfx::CDX9GraphicsDevice* device, bool clear) override {
        const bool begun = VNPostEffectManager::beginSecondTarget(device, clear);
        m_marks->mark(std::string("post begin second target") + (clear ? ", clear" : "") +
                      (begun ? "" : " failed"));
        return begun;
    }
    void resolveSceneTarget(mgfx::CDX9GraphicsDevice* device) override {
        m_marks->mark("post resolve scene target");
        VNPostEffectManager::resolveSceneTarget(device);
    }
    void endSceneTarget(mgfx::CDX9GraphicsDevice* device) override {
        m_marks->mark("post end scene target");
        VNPostEffectManager::endSceneTarget(device);
    }

private:
    GoldenMarks* m_marks;
};

class GoldenPostEffectObject : public VNPostEffectObject {
public:
    explicit GoldenPostEffectObject(GoldenMarks* marks)
        : VNPostEffectObject(-1.0f), m_marks(marks) {}
    bool draw(mgfx::CDX9Texture* source) override {
        // A draw that did nothing is marked as well, with a different ending, so an effect that
        // stops drawing changes the log instead of just vanishing from it.
        const bool drawn = VNPostEffectObject::draw(source);
        m_marks->mark(std::string("post effect object draw") + (drawn ? "" : " (nothing)"));
        return drawn;
    }

private:
    GoldenMarks* m_marks;
};

class GoldenListener : public IVNSceneManagerListener {
public:
    explicit GoldenListener(GoldenMarks* marks) : m_marks(marks) {}
    void onBeforeDraw() override { m_marks->mark("before draw"); }

private:
    GoldenMarks* m_marks;
};

// A fixed size keeps the render targets, and with them the logged calls, the same on every
// machine. The first argument is ignored and both pointers must be valid.
void goldenScreenSize(std::int32_t, std::int32_t* width, std::int32_t* height) {
    *width = 64;
    *height = 32;
}

// The stand-in numbers its objects process-wide, so a handle's number depends on what ran
// before: handles are renumbered in order of first appearance ("#7" -> "h1"), kept across frames.
// Runs of equal neighbours fold into "<line> x<n>".
class GoldenCondenser {
public:
    // The lines A, A, B become "A x2" and "B". The run is local to one call, so equal lines at the
    // end of one frame and the start of the next do not fold together.
    std::vector<std::string> condense(const std::vector<std::string>& lines) {
        std::vector<std::string> out;
        std::string last;
        int run = 0;
        auto flush = [&] {
            // Nothing has been collected yet when the first line arrives, and nothing ever is for
            // empty input, so no blank line is written.
            if (run == 0) return;
            out.push_back(run == 1 ? last : last + " x" + std::to_string(run));
        };
        for (const std::string& raw : lines) {
            // Renumbered before the comparison, so runs are found on the stable names that end up
            // in the log.
            const std::string line = renumber(raw);
            if (run > 0 && line == last) {
                ++run;
                continue;
            }
            flush();
            last = line;
            run = 1;
        }
        // The loop writes a run only when a different line follows, so the last one has to be
        // written here.
        flush();
        return out;
    }

private:
    std::string renumber(const std::string& line) {
        // Each "#<digits>" handle becomes a stable name in order of first sight.
        std::string out;
        // Start of the text not yet copied. For "Set #7 to #12" on a fresh map, "Set " and "h1"
        // are written and the position moves past the 7; then " to " and "h2" follow, giving "Set
        // h1 to h2".
        std::size_t at = 0;
        for (std::size_t hash = line.find('#'); hash != std::string::npos;
             hash = line.find('#', hash + 1)) {
            std::size_t end = hash + 1;
            while (end < line.size() && line[end] >= '0' && line[end] <= '9') ++end;
            // A '#' without digits is plain text, as in the "## " that opens every mark. The copy
            // position is left alone, so the character is copied along with what follows.
            if (end == hash + 1) continue;
            out.append(line, at, hash - at);
            const unsigned long id = std::stoul(line.substr(hash + 1, end - hash - 1));
            auto found = m_names.find(id);
            // The size is read before the new entry goes in, hence the + 1: the first handle
            // becomes h1, the second h2.
            if (found == m_names.end())
                found = m_names.emplace(id, "h" + std::to_string(m_names.size() + 1)).first;
            out += found->second;
            at = end;
            // The loop searches on from hash + 1, which is then the first character after the
            // digits.
            hash = end - 1;
        }
        out.append(line, at, std::string::npos);
        return out;
    }

    // Lives as long as the condenser, not one call, so a resource seen in frame 0 has the same
    // name in frame 2.
    std::map<unsigned long, std::string> m_names;
};

class SceneGoldenTest : public scene_test::SceneFrameTest {
protected:
    void SetUp() override {
        SceneFrameTest::SetUp();
        if (HasFatalFailure()) return;
        // Comes before the mapper and the targets are set up, so marks made by them already have a
        // log to refer to.
        marks.setDevice(device->getD3DDevice());
        setShadowMapper(&mapper);
        // The mapper draws into a small colour map with its depth-stencil surface.
        mgfx::CDX9Texture* map = device->createTexture(64, 64, 1, mgfx::FORMAT_A8R8G8B8, 0, 0);
        mgfx::CDX9Surface* depth = device->createSurface(64, 64, mgfx::FORMAT_D24S8, 0, 0, false);
        ASSERT_NE(map, nullptr);
        ASSERT_NE(depth, nullptr);
        // The test drops its own references right after this call and relies on the hold the
        // mapper takes; TearDown passes nulls to make it let go.
        mapper.setShadowTarget(map, depth, 0);
        map->release();
        depth->release();

        // Render targets and the post-effect pack: the two base effects and one of ours.
        setRenderTargetSettings(0, 0, &goldenScreenSize);
        createRenderTargets();
        // All three entries share the same small plan and differ only in name. The last name must
        // match the one buildScene passes to loadPostEffect.
        std::vector<z64test::ResourceItem> items;
        for (const char* name : {VNPostEffectManager::kAlphaBlendEffect,
                                 VNPostEffectManager::kBaseEffect, "golden_tint.zps"})
            items.push_back({name, z64test::zpsFile(z64test::zpsSmallPlan()), 0});
        writeResource("PostEffect/pe_pack.vantor.gz",
                      z64test::resourceChunkStream(z64test::resourceArchive(items)));
        ASSERT_TRUE(loadPostEffectPack("PostEffect/pe_pack.vantor.gz"));

        // One effect pack: effect 100, one container that plays for a minute.
        mgfx::registerTextureLoader();
        mgfx::registerEffectLoader();
        z64test::EffectPackPlan effectPack;
        // The number 100 has to agree in three places: this name, the index written below, and the
        // play call in buildScene.
        effectPack.effects = {"100_golden"};
        // Three frames of 1/60 second are only 0.05 seconds, far below the 60 of the timer, so the
        // effect is still playing in the last frame.
        effectPack.data = {z64test::effectData(z64test::effectDataOfTimer({0.0f, 0.0f, 60.0f, 1}))};
        effectPack.stem = "golden";
        writeResource("Effect/000_golden.vantor", z64test::effectPack(effectPack));
        const std::string index = z64test::effectPackIndex({{"Effect/000_golden.vantor", {100}}});
        // Written before the table is created from it, and the table exists before the effect
        // system starts.
        writeHost("Saves/effect/eff_pack_list.xml", files_test::bytesOf(index));
        ASSERT_TRUE(VNNumberedResourceTable::create("Saves/effect/eff_pack_list.xml"));
        initializeEffectSystem();
        ASSERT_TRUE(isEffectSystemRunning());
    }
    void TearDown() override {
        // The users go before what they use: mapper, post effects, effects, drawables and manager
        // first, then the effect system, table, loaders, pack and targets. The mapper and
        // postEffects are members that outlive this function, so what they hold must be given up
        // here, before the base teardown.
        setShadowMapper(nullptr);
        mapper.setShadowTarget(nullptr, nullptr, 0);
        postEffects.finalize();
        effects.reset();
        drawables.clear();
        manager.reset();
        finalizeEffectSystem();
        VNNumberedResourceTable::destroy();
        setEffectLoader(nullptr);
        setTextureLoader(nullptr);
        releasePostEffectPack();
        releaseRenderTargets();
        SceneFrameTest::TearDown();
    }

    // A drawing model: a main header (index start base + 1) and a second-pass header (base + 2)
    // for scene slot `slot`, and the same for the caster set in slot `slot + 1`.
    mgfx::CModelObject* makeDrawingObject(std::uint32_t base, std::int16_t slot) {
        z64test::TestModelSpec spec;
        z64test::TestHeaderList main;
        z64test::TestHeaderList casters;
        // With base 100 and slot 1, submesh 0 starts at index 101 and its header uses shader slot
        // 1 in the main pass; submesh 1 starts at 102 and is drawn in the second pass.
        for (std::uint32_t n = 0; n < 2; ++n) {
            z64test::TestDrawHeader header;
            header.submeshes = {n};
            header.shaderOffset = slot;
            (n == 0 ? main.main : main.second).push_back(header);
            // The header was copied into its list already, so changing it here affects only the
            // caster set. Only the first header goes there: casters draw submesh 0 with slot + 1
            // and have no second-pass header.
            header.shaderOffset = static_cast<std::int16_t>(slot + 1);
            if (n == 0) casters.main.push_back(header);
            z64test::TestSubmesh sub;
            // The start index is what identifies a draw in the device log, so no two models may be
            // given bases whose values overlap.
            sub.ranges[0].startIndex = base + n + 1;
            spec.submeshes.push_back(sub);
        }
        spec.boneLists.emplace_back(1);
        spec.casters[0].push_back(main);
        spec.casters[1].push_back(casters);
        mgfx::testing::withSharedStreams(spec);
        return adoptModel(z64test::TestModelData::create(spec, device));
    }
    scene_test::FrameTestDrawable& addDrawing(std::int32_t list, std::int32_t kind, float z,
                                              std::uint32_t base, std::int16_t slot) {
        // The fixture owns the drawable and the manager is given a plain pointer. The returned
        // reference stays valid when more are added, as the vector moves only the owning pointers.
        drawables.push_back(
            std::make_unique<scene_test::FrameTestDrawable>(makeDrawingObject(base, slot), z));
        drawables.back()->coordinatorKind = kind;
        manager->addObject(drawables.back().get(), list);
        return *drawables.back();
    }
    void shaderInSlot(std::uint32_t slot, const std::string& name) {
        mgfx::SShaderCreateInfo info;
        info.device = device;
        info.stateManager = stateManager;
        GoldenShader* shader = mgfx::createShader<GoldenShader>(info);
        ASSERT_NE(shader, nullptr);
        shader->marks = &marks;
        shader->name = name;
        // onSetParameter compares bare addresses, so the dummy has to be seen as a texture context
        // here; a pointer to another base class of the same object could differ. Without a dummy
        // the pointer stays null.
        shader->whiteDummy =
            manager->dummyLightMap != nullptr
                ? dynamic_cast<mgfx::CDX9TexContext*>(manager->dummyLightMap->get())
                : nullptr;
        manager->scene->setShader(slot, shader);
        shader->release();  // the scene keeps it
    }

    void buildScene() {
        VNSceneManager& m = makeManager();
        ASSERT_NE(m.scene, nullptr);
        const float light[8] = {0.0f, -1.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f};
        m.sceneContext->setDirectionalLights(1, light);
        // Each drawing slot is followed by its caster slot, as makeDrawingObject expects: models
        // for slot 1 cast with slot 2, models for slot 3 with slot 4.
        shaderInSlot(1, "chara");
        shaderInSlot(2, "chara-caster");
        shaderInSlot(3, "lightmap");
        shaderInSlot(4, "lightmap-caster");

        // Opaque with two parts (the second hidden), transparent, additive, and a normal kind.
        scene_test::FrameTestDrawable& withParts = addDrawing(0, 0, 0.0f, 100, 1);
        // The parts get the bases 110 and 120, so the visible one draws from index 111 and 112.
        // The hidden one would show up as 121 or 122 if it were ever drawn.
        for (std::uint32_t i = 0; i < 2; ++i) {
            CharacterPart part;
            part.model = makeDrawingObject(110 + 10 * i, 1);
            part.visible = i == 0;
            withParts.parts.push_back(part);
        }
        // The bases lie 100 apart, so a start index in the log leads straight back to its
        // drawable: 201 can only be this one.
        addDrawing(0, 2, 2.0f, 200, 1).color.w = 0.5f;
        addDrawing(0, 3, 4.0f, 300, 1);
        addDrawing(0, 12, 6.0f, 400, 1);
        addDrawing(1, 0, 1.0f, 500, 3);  // light-mapped: the white dummy

        // Created here and not as a plain member, since its effect needs the effect system that
        // SetUp starts.
        effects = std::make_unique<GoldenEffects>(&marks);
        effects->layerList = {0};
        effects->slots[0] = new VNEffectObject();
        effects->slots[0]->play(100, nullptr, -1.0f, 0.0f, nullptr, 0);
        ASSERT_NE(effects->slots[0]->getInstance(), nullptr);
        m.effectManager = effects.get();

        postEffects.initialize();
        auto* tint = new GoldenPostEffectObject(&marks);
        EXPECT_TRUE(tint->loadPostEffect("golden_tint.zps"));
        // Put in list 1, the list applied within the scene manager's draw, and not in list 2,
        // which runFrame applies afterwards.
        ASSERT_TRUE(postEffects.addObject(tint, 1));
        m.setPostEffectManager(&postEffects);
        m.listener = &listener;
    }

    // One frame as the frame loop runs it: updates, then the draw bracketed by the game-mode
    // manager's post-effect steps inside the device's scene.
    void runFrame() {
        manager->update(kGoldenDt);
        postEffects.update(kGoldenDt);
        ASSERT_TRUE(device->beginScene(0, 0, 1.0f, 0));
        // The result is not checked here, but a failure would still be noticed because the
        // override marks it with different text.
        postEffects.beginSceneTarget(device, 0xFF000000u);
        marks.mark("scene draw");
        manager->draw(device);
        marks.mark("scene drawn");
        // When the draw has already resolved the scene, the target only needs ending, and the flag
        // is cleared so that the next frame starts unresolved. Otherwise the resolve is done here,
        // so it is not left out on either path.
        if (postEffects.isSceneResolved()) {
            postEffects.endSceneTarget(device);
            postEffects.setSceneResolved(false);
        } else {
            postEffects.resolveSceneTarget(device);
        }
        // Nothing was added to list 2 in this scene, so only its mark is certain to appear.
        postEffects.applyList(device, 2);
        // The argument is worked out before mark runs, so the device calls of drawBase stand above
        // this line in the log.
        marks.mark(postEffects.drawBase() ? "post draw base" : "post draw base (nothing)");
        device->endScene();
    }

    // The members below take its address, so it is declared first and destroyed last among them.
    GoldenMarks marks;
    GoldenMapper mapper{&marks};
    GoldenListener listener{&marks};
    GoldenPostEffects postEffects{&marks};
    std::unique_ptr<GoldenEffects> effects;
};

TEST_F(SceneGoldenTest, ThreeFramesMatchTheCheckedInCallLog) {
    buildScene();
    if (HasFatalFailure()) return;
    marks.take();  // set-up calls are not part of the frames

    std::vector<std::string> actual;
    // Shared by all frames, so a handle keeps its name from one frame to the next.
    GoldenCondenser condenser;
    for (int frame = 0; frame < kGoldenFrames; ++frame) {
        runFrame();
        if (HasFatalFailure()) return;
        // Kept uncondensed for the search below: folding would turn a repeated step into "<step>
        // x2", which no longer equals the text looked for.
        std::vector<std::string> lines = marks.take();
        // The device log is limited in length. The lines also include the marks, so this bound is
        // reached slightly before the log itself is full.
        ASSERT_LT(lines.size(), d3d9::kCallLogLines) << "the device log dropped calls";
        // Whatever the expectation says, every frame holds these steps.
        for (const char* step :
             {"## shadow pass 0 begin", "## shader chara-caster begin", "## shadow pass end",
              "## shader lightmap light map white dummy, no page",
              "## effects draw: 1 layer lists, 1 containers", "## post resolve scene target",
              "## post effect object draw", "## post begin second target",
              "## post end scene target", "## post draw base"})
            EXPECT_NE(std::find(lines.begin(), lines.end(), step), lines.end())
                << "frame " << frame << " lacks " << step;
        actual.push_back("-- frame " + std::to_string(frame));
        for (const std::string& line : condenser.condense(lines)) actual.push_back(line);
    }

    const std::filesystem::path expectedPath = z64test::sourceRoot() / kGoldenExpectation;
    std::vector<std::string> expected;
    const std::string error = z64test::goldenLines(expectedPath, actual, &expected);
    ASSERT_TRUE(error.empty()) << error;
    // When the expectation is being rewritten there is nothing to compare against.
    if (z64test::goldenUpdating()) return;
    std::size_t first = 0;
    while (first < expected.size() && first < actual.size() && expected[first] == actual[first])
        ++first;
    if (first == expected.size() && first == actual.size()) return;

    // The fixture's data folder goes with the test: the actual log stays in the folder the test
    // program was started in.
    const std::filesystem::path actualPath =
        std::filesystem::absolute(std::filesystem::path(oldDirectory) / "scene_golden_actual.log");
    {
        // The block closes the stream, so the file is complete before the failure names it. Binary
        // mode keeps the line ends as plain '\n' on Windows too.
        std::ofstream out(actualPath, std::ios::binary | std::ios::trunc);
        for (const std::string& line : actual) out << line << '\n';
    }
    // The index counts from 0, so 1 is added to give the line number an editor shows.
    ADD_FAILURE() << "the frames differ from " << expectedPath << " at line " << first + 1
                  << ":\n  expected: "
                  << (first < expected.size() ? expected[first] : std::string("(end)"))
                  << "\n  actual:   "
                  << (first < actual.size() ? actual[first] : std::string("(end)"))
                  << "\nthe actual log is in " << actualPath;
}

}  // namespace
}  // namespace vantor
