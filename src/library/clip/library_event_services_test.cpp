// The encyclopedia's clip window for the field: availability by event 192, the window's life,
// a chosen bookmark's four words, and closing after a choice.
#include "library/clip/library_event_services.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "save/state/event_state.h"

namespace library_event_services_test {
namespace {

// Takes a fixture-owned service through opening, input, choice, closing and release, checking what
// each step reports. Event progress lives outside the fixture, so it is reset both before and
// after each test. Choices and cancels are planted through window(), and a test that needs entries
// must set them itself because a newly opened window lists nothing.
constexpr float kFrame = 1.0f / 60.0f;

class LibraryEventServicesTest : public ::testing::Test {
protected:
    void SetUp() override { resetEventProgress(); }
    void TearDown() override {
        services.releaseClipWindow();
        resetEventProgress();
    }
    LibraryEventServices services;
};

TEST_F(LibraryEventServicesTest, TheClipListIsAvailableOnceEvent192HasRun) {
    const ScopedEventLibraryServices installed(&libraryEventServices());
    EXPECT_FALSE(eventLibraryServices().isLibraryClipAvailable());
    eventProgress().execFlag[191] = 1;
    eventProgress().execFlag[193] = 1;
    EXPECT_FALSE(eventLibraryServices().isLibraryClipAvailable()) << "only 192 counts";
    eventProgress().execFlag[192] = 1;
    EXPECT_TRUE(eventLibraryServices().isLibraryClipAvailable());
    // The fixture's own service agrees with the installed one because both read the shared event
    // progress and keep no copy of it.
    EXPECT_TRUE(services.isLibraryClipAvailable());
}

TEST_F(LibraryEventServicesTest, WithoutAWindowNothingIsOpenOrChosen) {
    // Filled with sevens so that a write by the failed choice would show.
    std::int32_t words[4] = {7, 7, 7, 7};
    EXPECT_EQ(services.window(), nullptr);
    EXPECT_FALSE(services.clipWindowInput(kFrame));
    EXPECT_FALSE(services.clipWindowChoice(words));
    services.updateClipWindow(kFrame);
    services.drawClipWindow();
    services.closeClipWindow();
    EXPECT_EQ(words[0], 7);
}

TEST_F(LibraryEventServicesTest, TheWindowOpensEmptyAndACancelClosesIt) {
    ASSERT_TRUE(services.openClipWindow());
    ASSERT_NE(services.window(), nullptr);
    EXPECT_TRUE(services.window()->entries().empty()) << "nothing fills the clip list yet";
    EXPECT_TRUE(services.clipWindowInput(kFrame));
    services.window()->cancel();
    EXPECT_FALSE(services.clipWindowInput(kFrame));
    // The window's m_closed stays set until a load, so further input keeps answering false.
    EXPECT_FALSE(services.clipWindowInput(kFrame)) << "stays closed";

    // openClipWindow finds the window still held, and load() clears its closed state, so no
    // release is needed in between.
    ASSERT_TRUE(services.openClipWindow()) << "the same window opens again";
    EXPECT_TRUE(services.clipWindowInput(kFrame));
    services.releaseClipWindow();
    EXPECT_EQ(services.window(), nullptr);
    EXPECT_FALSE(services.clipWindowInput(kFrame));
}

TEST_F(LibraryEventServicesTest, AChosenBookmarkComesOutAsItsBytesAndTheCloseEndsTheWindow) {
    ASSERT_TRUE(services.openClipWindow());
    ClipWindowCallOther& window = *services.window();
    LibraryBookmark chosen = makeEffectBookmark(300);
    // Cursor and pageBits are moved off their defaults so the comparison covers all four words,
    // not just the first, which holds page, flag and index.
    chosen.cursor = 5;
    chosen.pageBits = 0x0123456789abcdefULL;
    // Must follow openClipWindow, since the window does not exist before it. setEntries loads the
    // window again, which leaves nothing chosen.
    window.setEntries({makeItemBookmark(3), chosen});

    std::int32_t words[4] = {0, 0, 0, 0};
    EXPECT_TRUE(services.clipWindowInput(kFrame));
    EXPECT_FALSE(services.clipWindowChoice(words));
    window.choose(1);
    EXPECT_TRUE(services.clipWindowInput(kFrame)) << "a choice keeps the window open";
    ASSERT_TRUE(services.clipWindowChoice(words));
    std::int32_t expected[4];
    std::memcpy(expected, &chosen, sizeof expected);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(words[i], expected[i]) << i;

    services.closeClipWindow();
    EXPECT_FALSE(services.clipWindowChoice(words)) << "the choice is forgotten";
    // The answer comes from the service's closing flag; the window's own m_closed is false again
    // after close().
    EXPECT_FALSE(services.clipWindowInput(kFrame)) << "closed at the next input";
}

}  // namespace
}  // namespace library_event_services_test
