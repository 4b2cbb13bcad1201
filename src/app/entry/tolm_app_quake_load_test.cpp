// The camera-quake table in whole runs on a copy of sample-data/: the loading step reads the
// sample table; a missing or broken table is reported on the debug output, leaves an empty table
// and the run still ends with 0.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/entry/sample_data_run_test_support.h"
#include "app/framework/framework_test_support.h"
#include "app/main/tolm_app.h"
#include "camera/camera/camera_quake_data.h"

namespace tolm_app_quake_load_test {
namespace {

namespace fs = std::filesystem;
using vantor::framework_test::SampleDataRun;

constexpr char kQuakeFailureLine[] =
    "z64: the camera-quake table Saves/cameraQuake/camera_quake_data.xml could not be read\n";

// Notes the quake table once the loading step is done and ends the run.
class QuakeLoadApp : public TolmApp {
public:
    int onUpdate(float frameTime) override {
        TolmApp::onUpdate(frameTime);
        if (!sawLoaded) {
            if (!vantor::framework_test::loadStepDone(*this, loadWaits)) return 0;
            sawLoaded = true;
            records = cameraQuakeDataCount();
            for (std::int32_t id = 0; id < records; ++id) {
                const CameraQuakeData* record = getCameraQuakeData(id);
                bool moves = false;
                for (const CameraQuakeEnvelope& e : record->envelopes)
                    for (const CameraQuakeKey& key : e.keys) moves = moves || key.point != 0.0f;
                if (moves) shaking.push_back(id);
            }
            vantor::requestExit();
        }
        return 0;
    }

    bool sawLoaded = false;
    int loadWaits = 0;
    std::int32_t records = -1;
    std::vector<std::int32_t> shaking;  // ids of records with a non-zero key
};

class TolmAppQuakeLoadRun : public SampleDataRun {
protected:
    fs::path quakeFile() const { return game / kCameraQuakeFile; }
};

TEST_F(TolmAppQuakeLoadRun, TheSampleTableIsReadWithItsElevenQuakes) {
    QuakeLoadApp app;
    EXPECT_EQ(run(app), 0);
    ASSERT_TRUE(app.sawLoaded);
    EXPECT_EQ(app.records, 36);
    EXPECT_EQ(app.shaking, (std::vector<std::int32_t>{0, 1, 2, 3, 4, 30, 31, 32, 33, 34, 35}));
    EXPECT_EQ(output.find("camera-quake"), std::string::npos) << output;
    // Shut-down released the table.
    EXPECT_FALSE(isCameraQuakeDataLoaded());
}

TEST_F(TolmAppQuakeLoadRun, AMissingOrBrokenTableIsReportedAndTheRunGoesOn) {
    std::string text;
    {
        std::ifstream in(quakeFile(), std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_GT(text.size(), 100u);
    struct Case {
        const char* what;
        bool present;
        std::string content;
    };
    const Case cases[] = {
        {"removed", false, ""},
        {"cut inside an element", true, text.substr(0, text.size() / 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(quakeFile());
        if (c.present) std::ofstream(quakeFile(), std::ios::binary) << c.content;
        resetProcessFlags();
        QuakeLoadApp app;
        EXPECT_EQ(run(app), 0);
        ASSERT_TRUE(app.sawLoaded);
        EXPECT_EQ(app.records, 0);
        EXPECT_NE(output.find(kQuakeFailureLine), std::string::npos) << output;
        EXPECT_EQ(processFlags().finished.load(), 1);
    }
}

}  // namespace
}  // namespace tolm_app_quake_load_test
