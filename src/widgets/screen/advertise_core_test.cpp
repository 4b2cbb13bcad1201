// The overlay animation over the in-memory effect system: replays by interval, the group guard,
// reset keeping the active flag, the area in centre-relative coordinates and seeded positions.
#include "widgets/screen/advertise_core.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/memory/screen.h"
#include "camera/effect/camera_effect_test_support.h"
#include "camera/effect/effect_manager.h"
#include "camera/effect/ez_effect_player.h"
#include "platform/win32/win32.h"
#include "testing/ez_effect_timeline_writer.h"

namespace {

// Runs the overlay on a timeline of one group with a single long-lived effect. Each play adds one
// entry to the player's instances and none runs out during a test, so plays() works as a play
// counter that a reset takes back to 0. The tests use it to check when plays start, and read the
// stored state and positions directly.
class AdvertiseCoreTest : public camera_effect_test::CameraEffectTest {
protected:
    void SetUp() override {
        CameraEffectTest::SetUp();
        if (HasFatalFailure()) return;
        z64test::EzTimelineEff entry;
        entry.effNo = camera_effect_test::kPlainEffect;
        entry.emitLife = 10.0f;  // every play stays running for the whole test
        z64test::EzTimelineGroup group;
        group.entries.push_back(entry);
        z64test::EzTimelineFile file;
        file.groups.push_back(group);
        const std::string text = z64test::ezEffectTimelineXml(file);
        // The timeline has to be in place before initialize() loads it.
        writeHost(AdvertiseCore::kTimeline, std::vector<std::uint8_t>(text.begin(), text.end()));
        // A fixed size makes the screen centre 640, 360, which the expected coordinates rest on.
        vantor::setScreenSize(1280, 720);
        overlay = new AdvertiseCore();
        overlay->initialize();
    }
    void TearDown() override {
        // instance() is null once a test has deleted the overlay itself, while the overlay pointer
        // would still hold the old address and be deleted twice.
        delete AdvertiseCore::instance();
        CameraEffectTest::TearDown();
    }
    std::size_t plays() const { return overlay->player()->instances().size(); }

    AdvertiseCore* overlay = nullptr;
};

TEST_F(AdvertiseCoreTest, InitialisesAsASingletonOnAClaimedGroup) {
    EXPECT_EQ(AdvertiseCore::instance(), overlay);
    ASSERT_NE(overlay->effectManager(), nullptr);
    ASSERT_NE(overlay->player(), nullptr);
    EXPECT_EQ(overlay->player()->effectManager(), overlay->effectManager());
    EXPECT_EQ(overlay->effectManager()->drawMode(), EffectManager::kDrawSpare);
    EXPECT_EQ(overlay->player()->groups().size(), 1u);
    EXPECT_TRUE(overlay->isActive() && overlay->isEnabled());
    EXPECT_EQ(overlay->group(), -1);
    EXPECT_FLOAT_EQ(overlay->interval(), 0.1f);
    delete overlay;
    EXPECT_EQ(AdvertiseCore::instance(), nullptr);
}

TEST_F(AdvertiseCoreTest, ARepeatStartsOnTheFirstUpdateWhoseElapsedTimeReachedTheInterval) {
    overlay->start(0, true, 0.1f);
    EXPECT_EQ(plays(), 1u);
    // Elapsed before each update: 0, 0.04, 0.08, then 0.12 replays.
    const std::size_t expected[] = {1, 1, 1, 2, 2, 2, 3};
    for (std::size_t count : expected) {
        overlay->update(0.04f);
        EXPECT_EQ(plays(), count);
    }
    // Without repeat the first play is the only one; a disabled overlay does not advance.
    overlay->reset();
    overlay->start(0, false, 0.1f);
    // The fifth update starts from 0.16, past the interval, so a repeating overlay would have
    // played again by then.
    for (int i = 0; i < 5; ++i) overlay->update(0.04f);
    EXPECT_EQ(plays(), 1u);
    overlay->setEnabled(false);
    const float elapsed = overlay->elapsed();
    overlay->update(1.0f);
    EXPECT_EQ(overlay->elapsed(), elapsed);
    // Not initialised: nothing advances.
    delete overlay;
    // The new instance has no player and its active flag is 0, so advance() returns before it adds
    // any time. TearDown deletes it.
    overlay = new AdvertiseCore();
    overlay->update(1.0f);
    EXPECT_EQ(overlay->elapsed(), 0.0f);
}

TEST_F(AdvertiseCoreTest, OnlyGroupZeroStartsAndResetKeepsTheActiveFlag) {
    // Repeat and interval differ from their defaults here, so finding the defaults afterwards
    // proves that the group is checked before anything is stored.
    overlay->start(2, true, 0.5f);
    EXPECT_EQ(overlay->group(), -1);
    EXPECT_FALSE(overlay->repeat());
    EXPECT_FLOAT_EQ(overlay->interval(), 0.1f);
    EXPECT_EQ(plays(), 0u);

    overlay->setArea(0, 100, 0, 100);
    overlay->start(0, true, 0.5f);
    // Gives the elapsed time a value above 0, so that the reset has something to clear.
    overlay->update(0.2f);
    overlay->reset();
    EXPECT_EQ(overlay->group(), -1);
    EXPECT_FALSE(overlay->repeat());
    EXPECT_FLOAT_EQ(overlay->interval(), 0.1f);
    EXPECT_EQ(overlay->elapsed(), 0.0f);
    // The combined bits are 0 only when all four values are 0.
    EXPECT_EQ(overlay->xFrom() | overlay->xTo() | overlay->yFrom() | overlay->yTo(), 0);
    EXPECT_EQ(plays(), 0u);
    EXPECT_GE(overlay->effectManager()->countEffects(), 1);  // started effects keep playing
    EXPECT_TRUE(overlay->isActive());
    overlay->start(0, true, 0.1f);
    EXPECT_EQ(plays(), 1u);
}

TEST_F(AdvertiseCoreTest, TheAreaIsCentreRelativeYUpAndPositionsFollowTheSeed) {
    overlay->setArea(100, 300, 50, 200);
    // Half of the screen is taken off: 100 - 640 = -540 across, and 360 - 50 = 310 upwards.
    EXPECT_EQ(overlay->xFrom(), -540);
    EXPECT_EQ(overlay->xTo(), -340);
    EXPECT_EQ(overlay->yFrom(), 310);
    EXPECT_EQ(overlay->yTo(), 160);

    // The first seeding reveals the next two numbers; the second rewinds the generator so that
    // start() draws the same two, x first.
    win32::srand(77);
    const int xDraw = win32::rand();
    const int yDraw = win32::rand();
    win32::srand(77);
    overlay->start(0, true, 0.1f);
    ASSERT_EQ(plays(), 1u);
    const Vector4& at = overlay->player()->instances()[0].position;
    // Both ends count, so x has -340 + 540 + 1 = 201 possible values. The y range runs from its
    // lower end, 160, over 310 - 160 + 1 = 151 values, although yFrom is the larger bound.
    EXPECT_EQ(at.x, static_cast<float>(-540 + xDraw % 201));
    EXPECT_EQ(at.y, static_cast<float>(160 + yDraw % 151));
    EXPECT_EQ(at.z, 0.0f);
}

}  // namespace
