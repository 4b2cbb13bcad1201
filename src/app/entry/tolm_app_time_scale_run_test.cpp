// A whole run on a copy of sample-data/ with the stepped clock: the time-scale channels exist
// from start to shut-down, and the title's game-mode manager advances all three.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "app/entry/entry.h"
#include "app/entry/sample_data_run_test_support.h"
#include "app/main/sequence_boot.h"
#include "app/main/tolm_app.h"
#include "camera/time/time_effect.h"
#include "testing/scoped_env.h"

namespace time_scale_run_test {
namespace {

using vantor::framework_test::SampleDataRun;

constexpr unsigned long kTimeScaleRunMaxFrames = 100000;

// On the title's first frame sets a curve of 0.05 s on every channel, which leaves the title's
// time as it is (start and end 1.0); ten frames later notes which channels still run.
class TimeScaleRunApp : public TolmApp {
public:
    int onLateUpdate(float frameTime) override {
        const int result = TolmApp::onLateUpdate(frameTime);
        ++frames;
        const char* screen = currentGameModeTypeName();
        if (titleFrame == 0 && screen != nullptr &&
            std::strcmp(screen, "GAME_MODE_TYPE_INFO_TITLE") == 0) {
            titleFrame = frames;
            channelsAtTitle = TimeEffect::channelsExist();
            for (std::int32_t channel = 0; channel < TimeEffect::kChannelCount; ++channel) {
                EventCommand set;
                for (std::int32_t word : {TimeEffect::kCmdSet, channel, 100, 100, 5, 72, 0})
                    set.push_back(word);
                TimeEffect::executeCommand(set);
                setActive += TimeEffect::isActive(channel) ? 1 : 0;
            }
        }
        if (titleFrame != 0 && frames == titleFrame + 10) {
            stillActive = 0;
            for (int channel = 0; channel < TimeEffect::kChannelCount; ++channel)
                stillActive += TimeEffect::isActive(channel) ? 1 : 0;
            vantor::requestExit();
        }
        if (frames >= kTimeScaleRunMaxFrames) vantor::requestExit();
        // The boot rests in its last state until the effects are registered.
        if (SequenceBoot::publishedState() == SequenceBoot::kStateDone) std::this_thread::yield();
        return result;
    }

    unsigned long frames = 0;
    unsigned long titleFrame = 0;
    bool channelsAtTitle = false;
    int setActive = 0;
    int stillActive = -1;  // -1 until counted
};

class TolmAppTimeScaleRun : public SampleDataRun {
protected:
    z64test::ScopedEnv steppedClock{"Z64_STEPPED_CLOCK", std::string("1")};
};

TEST_F(TolmAppTimeScaleRun, TheTitlesManagerAdvancesTheChannelsThatLiveForTheRun) {
    TimeScaleRunApp app;
    EXPECT_EQ(run(app), 0);
    ASSERT_NE(app.titleFrame, 0u) << "no title after " << app.frames << " frames";
    EXPECT_TRUE(app.channelsAtTitle);
    EXPECT_EQ(app.setActive, TimeEffect::kChannelCount);
    EXPECT_EQ(app.stillActive, 0);
    EXPECT_FALSE(TimeEffect::channelsExist());
}

}  // namespace
}  // namespace time_scale_run_test
