// The 2D effect timeline player on writer-made timelines over the in-memory effect system:
// reading groups and entries, instance ids, entry timing, placement on the screen camera, moves,
// finishing, the parameters sent to the effects, sounds, drawing and missing files.
#include "camera/effect/ez_effect_player.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "camera/effect/camera_effect_test_support.h"
#include "camera/effect/effect_manager.h"
#include "gfx/effect/effect_display_list.h"
#include "sound/calls/sound_calls.h"
#include "sound/mgfx/sound_effect_manager.h"
#include "sound/msnd/msnd_se_manager.h"
#include "sound/se/sound_effect_player.h"
#include "testing/ez_effect_timeline_writer.h"
#include "testing/sound/sound_session.h"

namespace {

using camera_effect_test::CameraEffectTest;
using camera_effect_test::kPlainEffect;
using z64test::EzTimelineEff;
using z64test::EzTimelineFile;
using z64test::EzTimelineGroup;

// Each test writes a timeline with load(), starts plays, steps update() by chosen times and then
// checks the player's instances or the effects that the manager holds. The fixture joins one
// manager to one player. Effects outlive the instances that started them, so tests that need an
// exact count empty the manager with killAll() between rounds. Drawing is checked through the
// display list of the spare group, and sounds through a call hook and the request behind the
// voice.
constexpr const char* kEzTimeline = "Saves/ez_eff_player/test.xml";

// The hook is a plain function pointer and can carry no state, so the list it fills is reached
// through this global. While it is null, lines are dropped.
std::vector<std::string>* g_ezSoundLines = nullptr;
void keepEzSoundLine(const char* line) {
    if (g_ezSoundLines != nullptr) g_ezSoundLines->emplace_back(line);
}

// The request the effect manager holds for a voice's sound; null when it holds none.
const msnd::impl::se::SSeRequest* requestOf(const vantor::VNSoundBuffer& voice) {
    mgfx::CSoundEffectManager* manager = getSoundEffectPlayer().effectManager();
    // Handle 0 is taken as a voice without a sound, so the list is not searched for it.
    if (manager == nullptr || voice.handle() == 0) return nullptr;
    for (auto* r = manager->getManager()->activeHandles().head; r != nullptr; r = r->next) {
        if (r->id == voice.handle()) return &r->request;
    }
    return nullptr;
}

// The default emission life of 5 is longer than the steps of these tests, so an instance does not
// end while its entries are being checked.
EzTimelineEff ezEntry(float timing, std::int32_t number, float emitLife = 5.0f) {
    EzTimelineEff e;
    e.timing = timing;
    e.effNo = number;
    e.emitLife = emitLife;
    return e;
}

class EzEffectPlayerTest : public CameraEffectTest {
protected:
    void SetUp() override {
        CameraEffectTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it must be asked
        // for here before objects are built on an unfinished fixture.
        if (HasFatalFailure()) return;
        manager = std::make_unique<EffectManager>();
        player = std::make_unique<EzEffectPlayer>();
        player->attachEffectManager(manager.get());
    }
    void TearDown() override {
        // The player holds a plain pointer to the manager, so it goes first; both go before the
        // base fixture is taken down.
        player.reset();
        manager.reset();
        CameraEffectTest::TearDown();
    }
    void load(const std::vector<EzTimelineGroup>& groups) {
        EzTimelineFile file;
        file.groups = groups;
        const std::string text = z64test::ezEffectTimelineXml(file);
        // The path is the same for each call, so a later load() in a test replaces the timeline,
        // and the player drops its instances with the old groups.
        writeHost(kEzTimeline, std::vector<std::uint8_t>(text.begin(), text.end()));
        player->load(kEzTimeline);
    }
    static EzTimelineGroup group(std::vector<EzTimelineEff> entries) {
        EzTimelineGroup g;
        g.entries = std::move(entries);
        return g;
    }
    // The only effect of the manager.
    EffectObject* only() {
        // This is an EXPECT because the fatal form cannot be used in a function that returns a
        // value. Callers check the pointer for null themselves.
        EXPECT_EQ(manager->countEffects(), 1);
        return manager->findEffectByNumber(kPlainEffect);
    }

    std::unique_ptr<EffectManager> manager;
    std::unique_ptr<EzEffectPlayer> player;
};

TEST_F(EzEffectPlayerTest, ReadsEveryAttributeAndSkipsOddElements) {
    EzTimelineEff full;
    full.timing = 0.25f;
    full.effNo = 7;
    full.posX = 1.5f;
    full.posY = 2.5f;
    full.moveTime = 3.0f;
    full.posEndX = 4.0f;
    full.posEndY = 5.0f;
    full.scaleX = 0;
    full.scaleY = 50;
    full.scaleZ = 300;
    full.rotX = 10.0f;
    full.rotY = 20.0f;
    full.rotZ = 30.0f;
    full.emitLife = 0.5f;
    full.pLife = 2.0f;
    full.r = 1;
    full.g = 2;
    full.b = 3;
    full.a = 4;
    full.seNo = 259;
    full.vol = 0.5f;
    full.pitch = -0.25f;
    // The odd entries and groups carry usable attributes, so the element name alone is the reason
    // they are skipped.
    EzTimelineEff odd = ezEntry(9.0f, 9);
    odd.element = "note";
    EzTimelineGroup first = group({odd, full, odd, EzTimelineEff{}});
    first.posX = 12.0f;
    first.posY = -3.0f;
    EzTimelineGroup oddGroup = group({ezEntry(1.0f, 1)});
    oddGroup.element = "group";
    // Four groups are written and two are kept: first becomes group 0 and the empty one becomes
    // group 1.
    load({oddGroup, first, oddGroup, EzTimelineGroup{}});

    ASSERT_EQ(player->groups().size(), 2u);
    const EzEffectGroup& g = player->groups()[0];
    EXPECT_EQ(g.offsetX, 12.0f);
    EXPECT_EQ(g.offsetY, -3.0f);
    ASSERT_EQ(g.entries.size(), 2u);
    const EzEffectEntry& e = g.entries[0];
    EXPECT_EQ(e.timing, 0.25f);
    EXPECT_EQ(e.effectNumber, 7);
    EXPECT_EQ(e.startX, 1.5f);
    EXPECT_EQ(e.startY, 2.5f);
    EXPECT_EQ(e.moveTime, 3.0f);
    EXPECT_EQ(e.endX, 4.0f);
    EXPECT_EQ(e.endY, 5.0f);
    EXPECT_EQ(e.scaleX, 100);  // 0 reads as 100
    EXPECT_EQ(e.scaleY, 50);
    EXPECT_EQ(e.scaleZ, 300);
    EXPECT_EQ(e.rotX, 10.0f);
    EXPECT_EQ(e.rotY, 20.0f);
    EXPECT_EQ(e.rotZ, 30.0f);
    EXPECT_EQ(e.emitLife, 0.5f);
    EXPECT_EQ(e.particleLife, 2.0f);
    // The weights give each channel a digit of its own, 1 + 20 + 300 + 4000 = 4321, so swapped
    // channels would show.
    EXPECT_EQ(e.red + e.green * 10 + e.blue * 100 + e.alpha * 1000, 4321);
    EXPECT_EQ(e.seNumber, 259);
    EXPECT_EQ(e.volume, 0.5f);
    EXPECT_EQ(e.pitch, -0.25f);
    // Defaults.
    const EzEffectEntry& d = g.entries[1];
    EXPECT_EQ(d.timing, 0.0f);
    EXPECT_EQ(d.effectNumber, -1);
    EXPECT_EQ(d.scaleX + d.scaleY + d.scaleZ, 300);
    EXPECT_EQ(d.particleLife, -1.0f);
    EXPECT_EQ(d.red + d.green + d.blue, 3 * 128);
    EXPECT_EQ(d.alpha, 255);
    EXPECT_EQ(d.seNumber, -1);
    EXPECT_EQ(d.volume, 1.0f);
    EXPECT_EQ(d.pitch, 0.0f);
    EXPECT_TRUE(player->groups()[1].entries.empty());
    // A group that was never played reports the zero position that load() gave it.
    EXPECT_EQ(player->lastPlayPosition(1).x, 0.0f);
}

TEST_F(EzEffectPlayerTest, IdsAreTheSmallestFreeAndReusedAfterAFinish) {
    load({group({ezEntry(0.0f, kPlainEffect, 0.5f)})});
    EXPECT_EQ(player->play(0, {0, 0, 0, 0}), 0);
    EXPECT_EQ(player->play(0, {5, 6, 0, 0}, 1.0f, 0.3f), 1);
    EXPECT_EQ(player->lastPlayPosition(0).x, 5.0f);
    player->update(0.6f);  // the first is past 0.5; the second, delayed, is at 0.3
    EXPECT_TRUE(player->isFinished(0));
    EXPECT_FALSE(player->isFinished(1));
    // Id 0 came free with the first play's end, while 1 is still running, so the next two plays
    // get 0 and 2.
    EXPECT_EQ(player->play(0, {0, 0, 0, 0}), 0);
    EXPECT_EQ(player->play(0, {0, 0, 0, 0}), 2);
    // One group is loaded, so 1 is the first index past the end.
    for (std::int32_t bad : {-1, 1, 100}) EXPECT_EQ(player->play(bad, {0, 0, 0, 0}), -1);
    // An id that was never given out is answered like one whose play has ended.
    EXPECT_TRUE(player->isFinished(42));
    player->removeInstance(2);
    EXPECT_EQ(player->findInstance(2), nullptr);
    // The 9 shows that index is really written. Instances stay in the order they were started,
    // here 1 and then 0, so id 1 sits in slot 0.
    std::size_t index = 9;
    ASSERT_NE(player->findInstance(1, &index), nullptr);
    EXPECT_EQ(index, 0u);
}

TEST_F(EzEffectPlayerTest, EntriesFireInTheFrameThatReachesTheirTiming) {
    load({group({ezEntry(0.0f, kPlainEffect), ezEntry(0.2f, kPlainEffect)})});
    const std::int32_t id = player->play(0, {0, 0, 0, 0});
    player->update(0.0f);  // dt 0 fires nothing and keeps the time
    EXPECT_EQ(manager->countEffects(), 0);
    EXPECT_EQ(player->findInstance(id)->time, 0.0f);
    player->update(0.1f);
    EXPECT_EQ(manager->countEffects(), 1);
    // 0.1f + 0.1f is exactly 0.2f, so this window ends right on the second timing and leaves it
    // out.
    player->update(0.1f);  // 0.2 lies in the next window, not this one
    EXPECT_EQ(manager->countEffects(), 1);
    player->update(0.1f);
    EXPECT_EQ(manager->countEffects(), 2);
    // The window from 0.3 to 1.3 holds neither timing, and the instance is still running, as its
    // entries last until 5.0 and 5.2.
    player->update(1.0f);  // each fires once
    EXPECT_EQ(manager->countEffects(), 2);

    // Half a second of offset delays both entries.
    manager->killAll();
    // Killing the effects does not stop the plays; without this line the old instance would go on
    // beside the new one.
    player->clearInstances();
    player->play(0, {0, 0, 0, 0}, 1.0f, 0.5f);
    // The clock runs from -0.5 to -0.1, short of the first timing.
    player->update(0.4f);
    EXPECT_EQ(manager->countEffects(), 0);
    player->update(0.2f);  // -0.1 .. 0.1
    EXPECT_EQ(manager->countEffects(), 1);
    player->update(0.2f);  // 0.1 .. 0.3
    EXPECT_EQ(manager->countEffects(), 2);
}

TEST_F(EzEffectPlayerTest, FilePositionsAreScreenPixelsAndMovesSlowToTheEnd) {
    EzTimelineEff still = ezEntry(0.0f, kPlainEffect);
    still.posX = 60.0f;
    still.posY = 70.0f;
    EzTimelineGroup g = group({still});
    g.posX = 10.0f;
    g.posY = 20.0f;
    EzTimelineEff moving = ezEntry(0.0f, kPlainEffect);
    moving.moveTime = 1.0f;
    moving.posEndX = 390.0f;
    moving.posEndY = 10.0f;
    load({g, group({moving})});

    // Play position, group offset and entry start add up: x is 30 + 10 + 60 = 100, and y is 10 +
    // 20 + 70 = 100 down from the top.
    player->play(0, {30, 10, 0, 0});
    player->update(0.1f);
    EffectObject* object = only();
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->position.x, 100.0f);
    EXPECT_EQ(object->position.y, 620.0f);  // pixel (100, 100) of the screen
    // The camera sees the plane z = 0 as the 1280 x 720 screen, y upwards.
    const float* vp = player->camera().viewProjection;
    // Multiplies the row vector (x, y, 0, 1) by the matrix, so the z row drops out and elements 12
    // to 15 are added as they are. After the division by w, the range -1 to 1 is spread over 1280
    // pixels across and, turned over, 720 down.
    auto project = [vp](float x, float y, float& sx, float& sy) {
        const float cx = x * vp[0] + y * vp[4] + vp[12];
        const float cy = x * vp[1] + y * vp[5] + vp[13];
        const float cw = x * vp[3] + y * vp[7] + vp[15];
        sx = (cx / cw + 1.0f) * 640.0f;
        sy = (1.0f - cy / cw) * 360.0f;
    };
    float sx = 0.0f;
    float sy = 0.0f;
    project(object->position.x, object->position.y, sx, sy);
    EXPECT_NEAR(sx, 100.0f, 0.01f);
    EXPECT_NEAR(sy, 100.0f, 0.01f);

    manager->killAll();
    player->clearInstances();
    // With a zero base the move starts at (0, 720). It ends at x = 390 + 10 = 400 and y = 720 -
    // (10 + 20) = 690.
    player->play(1, {0, 0, 0, 0}, 1.0f, 0.0f, {10, 20, 0, 0});
    // The manager has taken its step before the effect exists, so none of this half second counts
    // towards the move.
    player->update(0.5f);  // fires at its start
    object = only();
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->position.x, 0.0f);
    EXPECT_EQ(object->position.y, 720.0f);
    player->update(0.5f);
    // A steady slowdown to rest covers 1 - 0.5 * 0.5 = 0.75 of the way in half the time, and 0.75
    // * 400 = 300.
    EXPECT_NEAR(object->position.x, 300.0f, 0.01f);  // 75 % of the way at half time
    EXPECT_NEAR(object->position.y, 720.0f - 0.75f * 30.0f, 0.01f);
    player->update(0.5f);
    EXPECT_NEAR(object->position.x, 400.0f, 0.01f);  // end plus the play's end offset
    EXPECT_NEAR(object->position.y, 690.0f, 0.01f);
}

TEST_F(EzEffectPlayerTest, AGroupOfNoEmissionFinishesAfterItsLastTimingWhileEffectsShow) {
    // With no emission life the group ends at its last timing, 0.3. The clock is at 0.2 after the
    // first step and at 0.4 after the second, which both fires the second entry and removes the
    // instance.
    load({group({ezEntry(0.0f, kPlainEffect, 0.0f), ezEntry(0.3f, kPlainEffect, 0.0f)})});
    const std::int32_t id = player->play(0, {0, 0, 0, 0});
    player->update(0.2f);
    EXPECT_FALSE(player->isFinished(id));
    player->update(0.2f);
    EXPECT_TRUE(player->isFinished(id));
    EXPECT_TRUE(player->instances().empty());
    // The instance is gone but its effects are not: the manager decides how long they live.
    EXPECT_GE(manager->countEffects(), 1);
}

TEST_F(EzEffectPlayerTest, ParametersScaleRotationAndColourReachTheEffect) {
    struct Case {
        EzTimelineEff entry;
        float lifeFactor;
        float timeLimit;
        bool lifeSent;
        float colour[4];
        float scale[3];
    };
    EzTimelineEff plain = ezEntry(0.0f, kPlainEffect, 0.5f);
    EzTimelineEff set = plain;
    set.pLife = 2.0f;
    // 255, 0, 51 and 102 over 255 give the expected 1.0, 0.0, 0.2 and 0.4. The limit is the life
    // 0.5 times the play's factor 2, and the scale of 0 comes out as 1.0.
    set.r = 255;
    set.g = 0;
    set.b = 51;
    set.a = 102;
    set.scaleX = 0;
    set.scaleY = 50;
    set.scaleZ = 250;
    set.rotZ = 90.0f;
    EzTimelineEff negative = plain;
    // -3 shows that each negative life is left out, not just the default -1.
    negative.pLife = -3.0f;
    const Case cases[] = {
        {plain, 1.0f, 0.5f, false, {128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1.0f}, {1, 1, 1}},
        {set, 2.0f, 1.0f, true, {1.0f, 0.0f, 0.2f, 0.4f}, {1.0f, 0.5f, 2.5f}},
        {negative, 1.0f, 0.5f, false, {128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1.0f}, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        // Killing the effects and loading anew, which drops the instances, leaves exactly one
        // effect for only() in each round.
        manager->killAll();
        load({group({c.entry})});
        player->play(0, {0, 0, 0, 0}, c.lifeFactor);
        player->update(0.1f);
        EffectObject* object = only();
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->getTimeLimit(), c.timeLimit);
        EXPECT_EQ(object->getLayer(), 4);  // the spare group
        const mgfx::CEffectContainer* container = firstContainer(object);
        ASSERT_NE(container, nullptr);
        // Bit 0 of the mask tells whether parameter 0, the particle life, was sent at all. The
        // value alone could not tell an unsent life from a default.
        EXPECT_EQ((sentParameterMask(*container) & 1u) != 0, c.lifeSent);
        if (c.lifeSent) {
            EXPECT_EQ(sentParameter(*container, 0), 2.0f);
        }
        // The four colour channels are parameters 8 to 11, in the order red, green, blue, alpha.
        for (std::uint32_t i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(sentParameter(*container, 8 + i), c.colour[i]);
        EXPECT_FLOAT_EQ(object->scale.x, c.scale[0]);
        EXPECT_FLOAT_EQ(object->scale.y, c.scale[1]);
        EXPECT_FLOAT_EQ(object->scale.z, c.scale[2]);
    }
    // The last case has no rotation. The table has no column for it, so the entry with 90 degrees
    // is played once more below and must arrive as half of pi.
    EXPECT_FLOAT_EQ(only()->extraRotation.z, 0.0f);
    manager->killAll();
    load({group({set})});
    player->play(0, {0, 0, 0, 0});
    player->update(0.1f);
    EXPECT_FLOAT_EQ(only()->extraRotation.z, 3.14159265f / 2.0f);
}

TEST_F(EzEffectPlayerTest, ASoundEntryWithoutEffectOnlyPlaysTheSound) {
    // The engine's sound objects over the fixture's resource folder, the three banks written there.
    z64test::SoundSession sounds(folder / "Data" / "Win32", 8);
    ASSERT_TRUE(sounds.ok());
    std::vector<std::string> lines;
    // The global points to a local vector, so hook and pointer are both reset below before the
    // vector goes out of scope.
    g_ezSoundLines = &lines;
    setSoundCallHook(&keepEzSoundLine);
    // Effect number -1 skips the effect branch, so the sound calls are the only result of this
    // entry.
    EzTimelineEff sound = ezEntry(0.0f, -1);
    sound.seNo = 259;
    sound.vol = 0.5f;
    sound.pitch = -0.25f;
    load({group({sound})});
    player->play(0, {0, 0, 0, 0});
    player->update(0.1f);
    setSoundCallHook(nullptr);
    g_ezSoundLines = nullptr;
    // The order counts as well: volume and pitch must be set before the sound is started.
    EXPECT_EQ(lines,
              (std::vector<std::string>{"setNextSeVolume 0.5", "setSePitch -0.25", "playSe 259"}));
    EXPECT_EQ(manager->countEffects(), 0);
    // The entry's volume and pitch reach the voice's sound (cue 3 of the third bank), the volume
    // scaled by the master volume and the 2D voices' 0.3.
    SoundEffectPlayer& se = getSoundEffectPlayer();
    // One voice is taken, and it is the first one, which the checks below look at.
    EXPECT_EQ(se.countFreeVoices(), SoundEffectPlayer::kVoices - 1);
    const vantor::VNSoundBuffer* voice = se.getVoice(0);
    EXPECT_EQ(voice->state(), vantor::VNSoundBuffer::STATE_PLAYING);
    EXPECT_EQ(voice->bank(), 2);
    EXPECT_EQ(voice->index(), 3);
    const msnd::impl::se::SSeRequest* request = requestOf(*voice);
    ASSERT_NE(request, nullptr);
    EXPECT_FLOAT_EQ(request->volume, se.masterVolume() * 0.5f * 0.3f);
    EXPECT_FLOAT_EQ(request->pitch, -0.25f);
    // Puts the pitch back to 0 after the entry set it to -0.25.
    setSePitch(0.0f);
}

TEST_F(EzEffectPlayerTest, AttachDrawAndMissingFiles) {
    // Both hold before any timeline is loaded, because attaching the manager in SetUp makes it
    // claim the spare group.
    EXPECT_EQ(manager->drawMode(), EffectManager::kDrawSpare);
    EXPECT_EQ(manager->layerList, std::vector<std::int32_t>{4});

    // An idle manager draws nothing; with an effect the spare group is drawn.
    load({group({ezEntry(0.0f, kPlainEffect)})});
    // The test compares against this starting count, so it does not rely on the list being unused
    // before.
    const std::uint32_t before = vantor::getEffectDisplayList(4)->drawCount();
    player->draw(device);
    EXPECT_EQ(vantor::getEffectDisplayList(4)->drawCount(), before);
    // play() only adds the instance; the effect appears with the update that follows, and only
    // then is there something to draw.
    player->play(0, {0, 0, 0, 0});
    player->update(0.1f);
    player->draw(device);
    EXPECT_EQ(vantor::getEffectDisplayList(4)->drawCount(), before + 1);

    // A missing file leaves no groups, and every play answers -1.
    player->load("Saves/ez_eff_player/missing.xml");
    EXPECT_TRUE(player->groups().empty());
    EXPECT_TRUE(player->instances().empty());
    EXPECT_EQ(player->play(0, {0, 0, 0, 0}), -1);
    // Reload reads the remembered name again.
    player->load(kEzTimeline);
    // clear() empties the groups but not the file name, so the group found after reload() must
    // come from a fresh read.
    player->clear();
    player->reload();
    EXPECT_EQ(player->groups().size(), 1u);

    // Without a manager nothing runs.
    EzEffectPlayer lone;
    // Loading and playing need no manager; update() and draw() return at once without one.
    lone.load(kEzTimeline);
    lone.play(0, {0, 0, 0, 0});
    lone.update(1.0f);
    lone.draw(device);
    EXPECT_EQ(lone.instances().size(), 1u);
    // With an emission life of 5 the instance would outlast one second anyway, so the unmoved
    // clock is what shows that update() did nothing.
    EXPECT_EQ(lone.instances()[0].time, 0.0f);
}

}  // namespace
