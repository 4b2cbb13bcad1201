// A save killed half way loses nothing. Three child processes of this program share one
// documents folder: the first plays the workshop run up to its first save (slot 0); the second
// plays testdata/field_save_again_run.txt (Load on the title, slot 0, then the save point saves
// again over slot 0) with the slot writer's hold armed, and is killed with SIGKILL once half of
// the new image is in the temporary file; the third finds slot 0 as the first save wrote it,
// loads it into the workshop at the save point, and saves over it again, replacing the
// temporary file the kill left.
//
// The children are the KilledSaveChild cases, which skip unless the parent names the documents
// folder (Z64_KILLED_SAVE_DOCUMENTS). For the script's author, Z64_KILLED_SAVE_TRACE=<file> keeps
// the second run's trace there and its captures beside it.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/entry/key_log_run_test_support.h"
#include "app/entry/save_hold.h"

extern char** environ;

namespace field_killed_save_test {
namespace {

namespace fs = std::filesystem;
using vantor::key_log_run::Flow;
using vantor::key_log_run::Input;

constexpr char kDocumentsVariable[] = "Z64_KILLED_SAVE_DOCUMENTS";
constexpr char kHoldLine[] = "z64: the save is held with half of the slot file written";
// A child's whole run under the sanitisers on a loaded machine stays well inside this.
constexpr auto kChildBound = std::chrono::minutes(12);

constexpr Flow kWorkshopFirstSave{.name = "field_workshop",
                                  .updateVariable = "Z64_UPDATE_NOTHING",
                                  .traceHeader = "",
                                  .bootLogo = false,
                                  .titleSteps = false,
                                  .fieldLines = true,
                                  .clockLines = false,
                                  .slotLines = true};
constexpr Flow kSaveAgain{.name = "field_save_again",
                          .updateVariable = "Z64_UPDATE_NOTHING",
                          .traceHeader = "",
                          .bootLogo = false,
                          .titleSteps = false,
                          .fieldLines = true,
                          .clockLines = false,
                          .slotLines = true};

bool traced(const std::vector<std::string>& trace, const std::string& what) {
    for (const std::string& line : trace)
        if (line.find(what) != std::string::npos) return true;
    return false;
}

// A child's run in the parent's documents folder.
class KilledSaveChild : public vantor::key_log_run::KeyLogRun {
protected:
    explicit KilledSaveChild(const Flow& flow) : KeyLogRun(flow) {}
    void SetUp() override {
        const char* documents = std::getenv(kDocumentsVariable);
        if (documents == nullptr) GTEST_SKIP() << "a child of KilledSave only";
        KeyLogRun::SetUp();
        if (HasFatalFailure()) return;
        ::setenv("XDG_DOCUMENTS_DIR", documents, 1);
        armSaveHoldFromEnvironment();
    }
};

class KilledSaveFirst : public KilledSaveChild {
protected:
    KilledSaveFirst() : KilledSaveChild(kWorkshopFirstSave) {}
};

class KilledSaveAgain : public KilledSaveChild {
protected:
    KilledSaveAgain() : KilledSaveChild(kSaveAgain) {}
};

TEST_F(KilledSaveFirst, Child) {
    runScript(Input::playback);
    EXPECT_TRUE(traced(trace, "slot 0 written 768000 result 0"));
}

TEST_F(KilledSaveAgain, Child) {
    runScript(Input::playback);
    if (const char* keep = std::getenv("Z64_KILLED_SAVE_TRACE")) {
        std::ofstream out(keep, std::ios::binary);
        for (const std::string& line : trace) out << line << "\n";
        // The captures beside the trace, for the script's author.
        for (const z64test::GoldenFrame& frame : captures) {
            const std::string picture = std::string(keep) + "." + frame.name + ".png";
            d3d9::writePng(picture.c_str(), frame.width, frame.height, frame.bgra.data(),
                           frame.width * 4, false);
        }
    }
    // The load places the party in the workshop, and the save point saves over slot 0.
    EXPECT_TRUE(traced(trace, "field enter map 0 "));
    EXPECT_TRUE(traced(trace, "slot 0 written 768000 result 0"));
    EXPECT_EQ(exitCode, 0);
}

std::vector<char> fileBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

// One child: this program with a filter, its standard error read until it ends (or, with
// killAtHold, until the hold line, when it is killed). Answers the exit status (-1: killed by
// the test) and keeps what the child wrote.
struct Child {
    int status = -1;
    bool held = false;
    bool timedOut = false;
    std::string errors;
};

Child runChild(const std::string& filter, const fs::path& documents, bool killAtHold) {
    Child child;
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0) return child;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        if (entry.rfind("Z64_SAVE_HOLD=", 0) == 0 || entry.rfind(kDocumentsVariable, 0) == 0)
            continue;
        env.push_back(entry);
    }
    env.push_back(std::string(kDocumentsVariable) + "=" + documents.string());
    if (killAtHold) env.push_back("Z64_SAVE_HOLD=1");
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = fs::read_symlink("/proc/self/exe").string();
    std::string filterArgument = "--gtest_filter=" + filter;
    std::string brief = "--gtest_brief=1";
    char* argv[] = {program.data(), filterArgument.data(), brief.data(), nullptr};
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    if (spawned != 0) {
        ::close(pipeEnds[0]);
        return child;
    }
    const auto deadline = std::chrono::steady_clock::now() + kChildBound;
    char buffer[4096];
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            child.timedOut = true;
            break;
        }
        pollfd wait{pipeEnds[0], POLLIN, 0};
        if (::poll(&wait, 1, static_cast<int>(left.count())) <= 0) continue;
        const ssize_t got = ::read(pipeEnds[0], buffer, sizeof buffer);
        if (got <= 0) break;
        child.errors.append(buffer, static_cast<std::size_t>(got));
        if (killAtHold && child.errors.find(kHoldLine) != std::string::npos) {
            child.held = true;
            break;
        }
    }
    if (child.held || child.timedOut) ::kill(pid, SIGKILL);
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!child.held && !child.timedOut && WIFEXITED(status)) child.status = WEXITSTATUS(status);
    // A killed child leaves its run folder behind.
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(fs::temp_directory_path(), ignored)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("z64-framework-" + std::to_string(pid) + "-", 0) == 0)
            fs::remove_all(entry.path(), ignored);
    }
    return child;
}

std::string tail(const std::string& text) {
    return text.size() > 4000 ? text.substr(text.size() - 4000) : text;
}

TEST(KilledSave, AKillDuringASaveLosesNothing) {
    if (std::getenv(kDocumentsVariable) != nullptr) GTEST_SKIP() << "not in a child";
    const fs::path documents =
        fs::temp_directory_path() / ("z64-killed-save-" + std::to_string(::getpid()));
    fs::remove_all(documents);
    fs::create_directories(documents);
    const fs::path saves = documents / "Harbeck" / "Z64" / "SAVEDATA";

    const Child first = runChild("KilledSaveFirst.Child", documents, false);
    ASSERT_EQ(first.status, 0) << tail(first.errors);
    const std::vector<char> saved = fileBytes(saves / "GAMEDATA00");
    ASSERT_EQ(saved.size(), 768000u);

    const Child killed = runChild("KilledSaveAgain.Child", documents, true);
    ASSERT_TRUE(killed.held) << "the second save never reached its hold: " << tail(killed.errors);
    EXPECT_EQ(fileBytes(saves / "GAMEDATA00"), saved) << "the kill changed slot 0";
    ASSERT_TRUE(fs::exists(saves / "GAMEDATA00.tmp")) << "the kill came before the save began";
    EXPECT_EQ(fs::file_size(saves / "GAMEDATA00.tmp"), 768000u / 2)
        << "half the image, then the kill";

    const Child third = runChild("KilledSaveAgain.Child", documents, false);
    EXPECT_EQ(third.status, 0) << tail(third.errors);
    EXPECT_FALSE(fs::exists(saves / "GAMEDATA00.tmp")) << "the next save left the file";
    EXPECT_EQ(fileBytes(saves / "GAMEDATA00").size(), 768000u);
    fs::remove_all(documents);
}

}  // namespace
}  // namespace field_killed_save_test
