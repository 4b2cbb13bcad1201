// The store platform stand-in: absent and present modes, callback delivery, achievements kept
// in the stats folder's file, and files that are not ours.
#include "platform/steam/steam.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/win32/win32.h"

namespace steam {
namespace {

class SteamTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetSteam();
        static std::atomic<int> counter{0};
        folder_ =
            std::filesystem::temp_directory_path() / ("z64-steam-" + std::to_string(::getpid()) +
                                                      "-" + std::to_string(counter.fetch_add(1)));
        std::filesystem::remove_all(folder_);
        ASSERT_TRUE(std::filesystem::create_directories(folder_));
    }
    void TearDown() override {
        resetSteam();
        std::filesystem::remove_all(folder_);
    }
    std::string file() const { return (folder_ / "store_achievements.txt").string(); }
    void writeFile(const std::string& bytes) const {
        std::ofstream(file(), std::ios::binary) << bytes;
    }
    std::string readFile() const {
        std::ifstream in(file(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static bool achieved(const char* name) {
        bool value = false;
        EXPECT_TRUE(SteamUserStats()->GetAchievement(name, &value)) << name;
        return value;
    }

    std::filesystem::path folder_;
};

// Records every result it is given, as "id:result[:name]".
struct Recorder {
    std::vector<std::string> seen;
    void onReceived(UserStatsReceived_t* data) { add(1101, data->gameId, data->result, ""); }
    void onStored(UserStatsStored_t* data) { add(1102, data->gameId, data->result, ""); }
    void onAchievement(UserAchievementStored_t* data) {
        add(1103, data->gameId, data->result, data->achievementName);
    }
    void add(int id, std::uint64_t gameId, int result, const std::string& name) {
        EXPECT_EQ(gameId, expectedGameId);
        seen.push_back(std::to_string(id) + ":" + std::to_string(result) +
                       (name.empty() ? "" : ":" + name));
    }
    std::uint64_t expectedGameId = 1;
};

TEST_F(SteamTest, AbsentModeFromTheHookOrTheEnvironment) {
    setAbsent(true);
    EXPECT_FALSE(SteamAPI_Init());
    EXPECT_EQ(SteamUserStats(), nullptr);
    EXPECT_EQ(SteamUser(), nullptr);
    SteamAPI_RunCallbacks();  // harmless while not started

    resetSteam();
    ::setenv("Z64_STEAM", "absent", 1);
    EXPECT_FALSE(SteamAPI_Init());
    ::setenv("Z64_STEAM", "present", 1);
    EXPECT_TRUE(SteamAPI_Init());
    ::unsetenv("Z64_STEAM");
    EXPECT_TRUE(SteamAPI_Init());  // a second start is fine
    ASSERT_NE(SteamUserStats(), nullptr);
    EXPECT_TRUE(SteamUser()->BLoggedOn());
    setLoggedOn(false);
    EXPECT_FALSE(SteamUser()->BLoggedOn());
    EXPECT_FALSE(SteamUserStats()->RequestCurrentStats());
    setLoggedOn(true);
    EXPECT_TRUE(SteamUserStats()->RequestCurrentStats());
    setLoggedOn(false);
    resetSteam();  // logs the user on again
    ASSERT_TRUE(SteamAPI_Init());
    EXPECT_TRUE(SteamUser()->BLoggedOn());
    setAppId(0x12345678);
    EXPECT_EQ(SteamUtils()->GetAppID(), 0x12345678u);
    SteamAPI_Shutdown();
    EXPECT_EQ(SteamUserStats(), nullptr);
    EXPECT_EQ(SteamUtils(), nullptr);
}

TEST_F(SteamTest, ResultsArriveAtTheNextRunInOrder) {
    ASSERT_TRUE(SteamAPI_Init());
    setAppId(0x7F000123);
    Recorder recorder;
    recorder.expectedGameId = 0x000123;  // the low 24 bits
    MemberCallback<Recorder, UserStatsReceived_t> received(&recorder, &Recorder::onReceived);
    MemberCallback<Recorder, UserStatsStored_t> stored(&recorder, &Recorder::onStored);
    MemberCallback<Recorder, UserAchievementStored_t> achievement(&recorder,
                                                                  &Recorder::onAchievement);
    EXPECT_TRUE(received.isRegistered());
    EXPECT_EQ(stored.callbackId(), 1102);

    UserStats* stats = SteamUserStats();
    ASSERT_TRUE(stats->RequestCurrentStats());
    EXPECT_TRUE(recorder.seen.empty());
    ASSERT_TRUE(stats->SetAchievement("ACH_07"));
    ASSERT_TRUE(stats->SetAchievement("ACH_02"));
    ASSERT_TRUE(stats->SetAchievement("ACH_02"));
    ASSERT_TRUE(stats->StoreStats());
    SteamAPI_RunCallbacks();
    EXPECT_EQ(recorder.seen,
              (std::vector<std::string>{"1101:1", "1103:1:ACH_02", "1103:1:ACH_07", "1102:1"}));
    recorder.seen.clear();
    SteamAPI_RunCallbacks();
    EXPECT_TRUE(recorder.seen.empty());

    // Stored again: nothing newly achieved; an unregistered callback hears nothing.
    stored.unregister();
    EXPECT_FALSE(stored.isRegistered());
    stats->StoreStats();
    stats->RequestCurrentStats();
    SteamAPI_RunCallbacks();
    EXPECT_EQ(recorder.seen, std::vector<std::string>{"1101:1"});

    // Shutdown drops what was not delivered.
    recorder.seen.clear();
    stats->RequestCurrentStats();
    SteamAPI_Shutdown();
    ASSERT_TRUE(SteamAPI_Init());
    SteamAPI_RunCallbacks();
    EXPECT_TRUE(recorder.seen.empty());
}

// A handler that asks again and removes a later registration while results are delivered.
struct Reentrant {
    int runs = 0;
    CallbackBase* victim = nullptr;
    void onReceived(UserStatsReceived_t*) {
        ++runs;
        if (runs == 1) SteamUserStats()->RequestCurrentStats();
        if (victim != nullptr) SteamAPI_UnregisterCallback(victim);
    }
};

TEST_F(SteamTest, HandlersMayRequestAndUnregisterWhileRunning) {
    ASSERT_TRUE(SteamAPI_Init());
    Reentrant first, second;
    MemberCallback<Reentrant, UserStatsReceived_t> a(&first, &Reentrant::onReceived);
    {
        MemberCallback<Reentrant, UserStatsReceived_t> b(&second, &Reentrant::onReceived);
        first.victim = &b;
        SteamUserStats()->RequestCurrentStats();
        SteamAPI_RunCallbacks();
        EXPECT_EQ(first.runs, 1);
        EXPECT_EQ(second.runs, 0);  // unregistered by the first handler before its turn
        EXPECT_FALSE(b.isRegistered());
        first.victim = nullptr;
    }
    SteamAPI_RunCallbacks();  // the request made inside the handler
    EXPECT_EQ(first.runs, 2);
    {
        MemberCallback<Reentrant, UserStatsReceived_t> gone(&second, &Reentrant::onReceived);
    }  // destroyed while registered: unregistered
    SteamUserStats()->RequestCurrentStats();
    SteamAPI_RunCallbacks();
    EXPECT_EQ(first.runs, 3);
    EXPECT_EQ(second.runs, 0);
}

TEST_F(SteamTest, AchievementsPersistThroughTheFile) {
    setStatsFolder(folder_.c_str());
    ASSERT_TRUE(SteamAPI_Init());
    UserStats* stats = SteamUserStats();
    EXPECT_EQ(stats->GetNumAchievements(), 45u);
    EXPECT_STREQ(stats->GetAchievementName(0), "ACH_00");
    EXPECT_STREQ(stats->GetAchievementName(44), "ACH_44");
    EXPECT_STREQ(stats->GetAchievementName(45), "");
    EXPECT_FALSE(stats->SetAchievement("NOT_ONE"));
    bool value = true;
    EXPECT_FALSE(stats->GetAchievement("NOT_ONE", &value));
    EXPECT_FALSE(stats->GetAchievement("ACH_01", nullptr));

    ASSERT_TRUE(stats->SetAchievement("ACH_03"));
    ASSERT_TRUE(stats->SetAchievement("ACH_40"));
    ASSERT_TRUE(stats->StoreStats());
    ASSERT_TRUE(stats->SetAchievement("ACH_10"));  // never stored
    EXPECT_EQ(readFile(), "ACH_03\nACH_40\n");
    SteamAPI_Shutdown();

    ASSERT_TRUE(SteamAPI_Init());
    EXPECT_TRUE(achieved("ACH_03"));
    EXPECT_TRUE(achieved("ACH_40"));
    EXPECT_FALSE(achieved("ACH_10"));
    ASSERT_TRUE(SteamUserStats()->ClearAchievement("ACH_03"));
    ASSERT_TRUE(SteamUserStats()->StoreStats());
    EXPECT_EQ(readFile(), "ACH_40\n");
    ASSERT_TRUE(SteamUserStats()->ResetAllStats(true));
    EXPECT_EQ(readFile(), "");
    SteamAPI_Shutdown();

    // Without a folder, achievements last only until shutdown.
    setStatsFolder(nullptr);
    ASSERT_TRUE(SteamAPI_Init());
    SteamUserStats()->SetAchievement("ACH_05");
    EXPECT_TRUE(SteamUserStats()->StoreStats());
    SteamAPI_Shutdown();
    ASSERT_TRUE(SteamAPI_Init());
    EXPECT_FALSE(achieved("ACH_05"));
}

win32::DWORD failStoreWritesHalfWay(bool write, win32::HANDLE, win32::DWORD bytes,
                                    win32::DWORD* allow) {
    if (!write) return win32::ERROR_SUCCESS;
    *allow = bytes / 2;
    return win32::ERROR_DISK_FULL;
}

// A store whose write fails half way, or whose folder cannot be written, reports the failure
// and keeps the stored file byte for byte; the achievements stay to be stored again.
TEST_F(SteamTest, FailedStoresKeepTheStoredFile) {
    setStatsFolder(folder_.c_str());
    ASSERT_TRUE(SteamAPI_Init());
    ASSERT_TRUE(SteamUserStats()->SetAchievement("ACH_01"));
    ASSERT_TRUE(SteamUserStats()->StoreStats());
    const std::string stored = readFile();
    ASSERT_EQ(stored, "ACH_01\n");
    Recorder recorder;
    MemberCallback<Recorder, UserStatsStored_t> onStored(&recorder, &Recorder::onStored);
    MemberCallback<Recorder, UserAchievementStored_t> onAchievement(&recorder,
                                                                    &Recorder::onAchievement);
    SteamAPI_RunCallbacks();
    recorder.seen.clear();
    const auto onlyTheFile = [&] {
        std::size_t n = 0;
        for (const auto& e : std::filesystem::directory_iterator(folder_)) {
            (void)e;
            ++n;
        }
        return n == 1;
    };

    ASSERT_TRUE(SteamUserStats()->SetAchievement("ACH_30"));
    win32::setFileFaultHook(&failStoreWritesHalfWay);
    SteamUserStats()->StoreStats();
    win32::setFileFaultHook(nullptr);
    SteamAPI_RunCallbacks();
    EXPECT_EQ(recorder.seen, std::vector<std::string>{"1102:2"});
    EXPECT_EQ(readFile(), stored);
    EXPECT_TRUE(onlyTheFile());

    std::filesystem::permissions(folder_, std::filesystem::perms(0500));
    if (::access(folder_.c_str(), W_OK) != 0) {  // root may write anyway
        recorder.seen.clear();
        SteamUserStats()->StoreStats();
        SteamAPI_RunCallbacks();
        EXPECT_EQ(recorder.seen, std::vector<std::string>{"1102:2"});
        EXPECT_EQ(readFile(), stored);
        EXPECT_TRUE(onlyTheFile());
    }
    std::filesystem::permissions(folder_, std::filesystem::perms(0700));

    recorder.seen.clear();
    ASSERT_TRUE(SteamUserStats()->StoreStats());
    SteamAPI_RunCallbacks();
    EXPECT_EQ(recorder.seen, (std::vector<std::string>{"1103:1:ACH_30", "1102:1"}));
    EXPECT_EQ(readFile(), "ACH_01\nACH_30\n");
    EXPECT_TRUE(onlyTheFile());
}

TEST_F(SteamTest, FilesThatAreNotOursReadAsNoAchievements) {
    struct Case {
        const char* label;
        std::string bytes;
        bool ach01;
    };
    const Case cases[] = {
        {"plain", "ACH_01\n", true},
        {"crlf, blank lines, unknown names", "\r\nUNKNOWN\r\nACH_01\r\n\r\n", true},
        {"no final line end", "ACH_01", true},
        {"binary", std::string("ACH_01\n\x00\x01\xFF", 9), false},
        {"spaces", "ACH_01\nACH 02\n", false},
        {"overlong line", "ACH_01\n" + std::string(200, 'A') + "\n", false},
        {"too large", "ACH_01\n" + std::string(70000, '\n'), false},
        {"empty", "", false},
    };
    setStatsFolder(folder_.c_str());
    for (const Case& c : cases) {
        writeFile(c.bytes);
        ASSERT_TRUE(SteamAPI_Init());
        EXPECT_EQ(achieved("ACH_01"), c.ach01) << c.label;
        EXPECT_FALSE(achieved("ACH_02")) << c.label;
        SteamAPI_Shutdown();
    }
    // A folder path in native form works as well; a folder that cannot be written reports
    // the failure in the stored result.
    const std::string native = "Z:" + folder_.string();
    setStatsFolder(native.c_str());
    writeFile("ACH_09\n");
    ASSERT_TRUE(SteamAPI_Init());
    EXPECT_TRUE(achieved("ACH_09"));
    SteamAPI_Shutdown();

    setStatsFolder((folder_ / "missing").c_str());
    ASSERT_TRUE(SteamAPI_Init());
    Recorder recorder;
    MemberCallback<Recorder, UserStatsStored_t> stored(&recorder, &Recorder::onStored);
    MemberCallback<Recorder, UserAchievementStored_t> achievement(&recorder,
                                                                  &Recorder::onAchievement);
    SteamUserStats()->SetAchievement("ACH_01");
    EXPECT_TRUE(SteamUserStats()->StoreStats());
    SteamAPI_RunCallbacks();
    EXPECT_EQ(recorder.seen, std::vector<std::string>{"1102:2"});
}

TEST_F(SteamTest, ConfiguredNames) {
    const char* names[] = {"FIRST", "SECOND"};
    setAchievementNames(names, 2);
    setStatsFolder(folder_.c_str());
    writeFile("SECOND\nACH_00\n");
    ASSERT_TRUE(SteamAPI_Init());
    EXPECT_EQ(SteamUserStats()->GetNumAchievements(), 2u);
    EXPECT_STREQ(SteamUserStats()->GetAchievementName(1), "SECOND");
    EXPECT_FALSE(achieved("FIRST"));
    EXPECT_TRUE(achieved("SECOND"));
    EXPECT_FALSE(SteamUserStats()->SetAchievement("ACH_00"));
}

}  // namespace
}  // namespace steam
