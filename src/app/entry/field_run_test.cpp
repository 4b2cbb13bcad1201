// The golden key-log run of the field: the program's whole run on a copy of sample-data/, from
// the boot through a new game started the short way (start at the press-start screen, New game,
// the two event lines) onto the field, where the script's field part plays (testdata/
// field_run.txt) on the shared harness (key_log_run_test_support.h). Its flow is compared with
// testdata/field_run.trace and the frames presented at the script's captures with
// golden/field_<name>.png.
//
// Settings: Z64_UPDATE_GOLDEN=1 rewrites the images, Z64_UPDATE_FIELD_RUN=1 the trace (both by
// the playback case only).
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "app/entry/field_run_test_support.h"
#include "system/files/resource_requests.h"

namespace {

using vantor::key_log_run::Input;
using vantor::key_log_run::kFieldFlow;

// Requests of the field's packages made slow: each yields the processor this many times first.
constexpr int kSlowRequestYields = 2000;
std::atomic<int> g_slowedRequests{0};

void slowFieldRequest(const char* name, std::uint32_t) {
    if (name == nullptr || std::strstr(name, "Field/") == nullptr) return;
    g_slowedRequests.fetch_add(1);
    for (int i = 0; i < kSlowRequestYields; ++i) std::this_thread::yield();
}

class FieldRun : public vantor::key_log_run::KeyLogRun {
protected:
    FieldRun() : KeyLogRun(kFieldFlow) {}
    void TearDown() override {
        vantor::setResourceRequestObserver(nullptr);
        KeyLogRun::TearDown();
    }
};

TEST_F(FieldRun, Playback) {
    runAndCheck(Input::playback, true);
    EXPECT_EQ(exitCode, 0);
}

// The same lines on the pad itself, recorded from the hand-over (the field part's from its
// start): the run is the played one.
TEST_F(FieldRun, Recording) { runAndCheck(Input::recording, false); }

// The boot's data loaders held for many frames and the field's package requests slowed: the
// boot and the map load take longer, the field part is the same.
TEST_F(FieldRun, SlowedBootAndMapLoad) {
    g_slowedRequests = 0;
    vantor::setGameDataPause(&vantor::key_log_run::slowPause);
    vantor::setResourceRequestObserver(&slowFieldRequest);
    runAndCheck(Input::playback, false, true);
    EXPECT_GT(vantor::key_log_run::g_heldSteps.load(), 0);
    EXPECT_GT(g_slowedRequests.load(), 0);
}

}  // namespace
