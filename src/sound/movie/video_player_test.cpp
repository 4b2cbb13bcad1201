// The video player on the DirectShow stand-in and a stand-in graphics device: states, opening,
// the audio renderer choice, seeking, status, volume, frames and the device reset.
#include "sound/movie/video_player.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gfx/device/device_test_support.h"
#include "platform/dshow/dshow.h"
#include "platform/win32/com.h"
#include "sound/mgfx/sound_device.h"
#include "sound/movie/video_streamset.h"
#include "system/mgfx/allocator.h"
#include "system/mgfx/streams.h"
#include "system/mgfx/system.h"
#include "testing/audio_rig.h"
#include "testing/movie_writer.h"
#include "testing/platform_hooks.h"

namespace mgfx {
namespace {

namespace hooks = dshow::dshow_hooks;

// Playback positions and clock steps in these tests are multiples of this frame length, so a
// ten-frame movie ends at 10'000'000 ticks, one second.
constexpr std::int64_t kFrame = 1'000'000;  // 100 ms in 100-ns units
// Frame i of a written movie is filled with entry i, so the colour read back from a texture tells
// which frame is being shown.
const std::vector<std::uint32_t> kColours = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF,
                                             0xFF808000, 0xFF008080, 0xFF800080, 0xFF404040,
                                             0xFFC0C0C0, 0xFF102030};

// Each test drives playback by hand through the manual clock. Players and sets go into vectors as
// they are created, so TearDown can release them even after a failed assertion, and then check
// that no graph object, COM entry or allocator block is left over.
class VideoPlayerTest : public testing::DeviceTest {
protected:
    void configure(S_DX9_GD_CREATE_PARAM& p, d3d9::Script&) override {
        p.behaviorFlags = 0x40 | d3d9::D3DCREATE_MULTITHREADED;
    }

    void SetUp() override {
        hooks::reset();
        DeviceTest::SetUp();
        static std::atomic<int> serial{0};
        // The process id keeps parallel test processes apart, and the serial number keeps tests
        // within one process apart.
        folder =
            std::filesystem::temp_directory_path() /
            ("z64_video_player_" + std::to_string(::getpid()) + "_" + std::to_string(serial++));
        std::filesystem::create_directories(folder);
        allocator = getSystem()->getAllocator();
        // Counted after the device is up, so the device's own blocks belong to the baseline.
        // TearDown therefore compares before it takes the device down.
        blocksBefore = allocator->getBlockCount();
    }

    void TearDown() override {
        // Players go before the sets and the sound device. A reference that a player failed to
        // give back would make the release of the sound device below return more than 0.
        for (CDX9VideoPlayer*& p : players) safeRelease(p);
        for (CVideoStreamset*& s : sets) safeRelease(s);
        if (sound != nullptr) {
            EXPECT_EQ(sound->release(), 0);
        }
        sound = nullptr;
        rig.reset();
        EXPECT_EQ(hooks::liveObjects(), 0);
        EXPECT_EQ(win32::com_hooks::apartmentDepth(), 0) << "the player balances its COM entry";
        EXPECT_EQ(allocator->getBlockCount(), blocksBefore);
        DeviceTest::TearDown();
        hooks::reset();
        // Takes the error code overload so that a folder that cannot be removed does not throw out
        // of TearDown.
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    std::string writeFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        const std::filesystem::path path = folder / name;
        // The stream closes when it leaves scope, so the file is completely written before a
        // player opens the returned path.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        return path.string();
    }
    // The file name depends only on the audio flag, so a second call with the same flag rewrites
    // the same path.
    std::string writeMovie(bool audio = false, std::uint32_t frames = 10) {
        return writeFile(audio ? "audio.wmv" : "movie.wmv",
                         z64test::movieFile(z64test::solidColourMovie(
                             16, 8, frames, static_cast<std::uint32_t>(kFrame), audio, kColours)));
    }

    // Builds a stream set with one entry: 8 bytes of magic, six 32-bit words, then the data. The
    // entry table starts at 24 and ends at 32, so 16 data bytes give a total size of 48, and none
    // gives 32, the smallest total the reader accepts for one entry.
    static std::vector<std::uint8_t> setHeader(std::uint32_t base, std::uint32_t second,
                                               std::uint32_t dataBytes) {
        std::vector<std::uint8_t> h(32);
        std::memcpy(h.data(), "SV9V0000", 8);
        const std::uint32_t words[] = {32 + dataBytes, 24, 0, 1, base, second};
        std::memcpy(h.data() + 8, words, sizeof(words));
        h.resize(h.size() + dataBytes, 0x5A);
        return h;
    }
    // The set copies the header and the path into its own block, so the local stream and bytes may
    // go away on return. The creation reference belongs to the vector.
    CVideoStreamset* fileSet(const std::string& path, std::uint32_t base = 0) {
        const std::vector<std::uint8_t> bytes = setHeader(base, 7, 0);
        CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
        CVideoStreamset* set = createVideoStreamsetForFile(&stream, path.c_str(), nullptr);
        if (set != nullptr) sets.push_back(set);
        return set;
    }
    CVideoStreamset* memorySet() {
        const std::vector<std::uint8_t> bytes = setHeader(0, 0, 16);
        CByteArrayInputStream stream;
        stream.setBuffer(bytes.data(), 0, static_cast<std::uint32_t>(bytes.size()));
        CVideoStreamset* set = createVideoStreamsetInMemory(&stream, nullptr);
        if (set != nullptr) sets.push_back(set);
        return set;
    }

    CDX9VideoPlayer* newPlayer(CSoundDevice* soundDevice = nullptr) {
        CDX9VideoPlayer* p = createVideoPlayer(device, soundDevice, nullptr);
        if (p != nullptr) players.push_back(p);
        return p;
    }
    void release(CDX9VideoPlayer* p) {
        for (CDX9VideoPlayer*& held : players) {
            if (held == p) safeRelease(held);
        }
    }

    // A sound device over a core whose output is device 'index' of the list.
    CSoundDevice* soundDevice(std::uint32_t index,
                              const std::vector<xaudio2::hooks::Device>& devices) {
        msnd::SDeviceCoreParams params = z64test::AudioRig::gameParams();
        params.deviceIndex = index;
        // The sound device runs on this rig's core, so the sound device has to be released before
        // the rig is reset, here and in any test that does it early.
        rig = std::make_unique<z64test::AudioRig>(params, devices);
        if (rig->result() != 0) return nullptr;
        SSoundDeviceDesc desc;
        desc.externalCore = rig->core();
        sound = createSoundDevice(1, &desc, nullptr);
        return sound;
    }

    std::int32_t state(CDX9VideoPlayer* p) {
        // A failed query gives -1, which no real state uses, so it cannot be mistaken for 0, the
        // state without a movie.
        std::int32_t s = -1;
        return p->queryState(&s) ? s : -1;
    }
    // States seen until the player settles (the last one included).
    std::vector<std::int32_t> settle(CDX9VideoPlayer* p) {
        std::vector<std::int32_t> seen;
        for (int i = 0; i < 16; ++i) {
            seen.push_back(state(p));
            // 1, 3 and 5 are the states on the way to playing (2), paused (4) and stopped (6). The
            // limit of 16 queries ends the loop if the player never settles.
            if (seen.back() != 1 && seen.back() != 3 && seen.back() != 5) break;
        }
        return seen;
    }
    // Opens the movie and starts it from 0 to its end; the player then plays.
    void start(CDX9VideoPlayer* p, CVideoStreamset* set, std::int32_t audioValue = -1) {
        // A fatal assertion leaves only this helper and not the calling test, which goes on with a
        // player that may not be playing.
        ASSERT_TRUE(p->open(set, 0, audioValue));
        ASSERT_TRUE(p->playRange(0, -1));
        p->waitStable();
        ASSERT_EQ(state(p), 2);
    }
    void advance(std::int64_t ticks) {
        clock.advance(ticks);
        ASSERT_TRUE(hooks::waitForPresentations(2000));
    }
    // The current frame's colour (X8R8G8B8, without alpha), or 1 without a frame.
    std::uint32_t frameColour(CDX9VideoPlayer* p, SVideoFrame* frame = nullptr) {
        SVideoFrame local;
        if (frame == nullptr) frame = &local;
        // The failure value 1 equals no entry of kColours without its alpha, so a missing frame
        // cannot pass a colour comparison.
        if (!p->getFrameTexture(frame) || frame->texture == nullptr) return 1;
        auto* texture = static_cast<d3d9::IDirect3DTexture9*>(frame->texture->texture);
        d3d9::IDirect3DSurface9* level = nullptr;
        if (d3d9::FAILED(texture->GetSurfaceLevel(0, &level))) return 1;
        std::uint32_t value = 0;
        // Reads the pixel in row 3, column 5, at 4 bytes per pixel. It lies inside the 16 by 8
        // frame, and any other pixel would do since the frames are one solid colour.
        std::memcpy(&value, level->bytes() + 3 * level->pitch() + 5 * 4, 4);
        level->Release();
        return value & 0x00FFFFFF;
    }

    z64test::ManualClock clock;
    z64test::InstantSleep sleep;
    std::filesystem::path folder;
    IMemoryAllocator* allocator = nullptr;
    std::int32_t blocksBefore = 0;
    std::vector<CDX9VideoPlayer*> players;
    std::vector<CVideoStreamset*> sets;
    std::unique_ptr<z64test::AudioRig> rig;
    CSoundDevice* sound = nullptr;
};

TEST_F(VideoPlayerTest, StatesFollowTheGraph) {
    // Makes each transition show its in-between state for one query, which is why settle sees 1
    // before 2, 3 before 4 and 5 before 6.
    hooks::setIntermediateQueries(1);
    CDX9VideoPlayer* p = newPlayer();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(state(p), 0) << "no movie";
    ASSERT_TRUE(p->open(fileSet(writeMovie()), 0, -1));
    EXPECT_EQ(state(p), 6) << "opened and stopped";

    ASSERT_TRUE(p->playRange(0, -1));
    EXPECT_EQ(settle(p), (std::vector<std::int32_t>{1, 2}));
    EXPECT_EQ(hooks::lastGraph().state, dshow::State_Running);
    p->pause();
    EXPECT_EQ(settle(p), (std::vector<std::int32_t>{3, 4}));
    EXPECT_EQ(hooks::lastGraph().state, dshow::State_Paused);
    p->pause();  // only from playing
    EXPECT_EQ(state(p), 4);
    p->resume();
    EXPECT_EQ(settle(p), (std::vector<std::int32_t>{1, 2}));
    p->resume();  // only from paused
    EXPECT_EQ(state(p), 2);
    EXPECT_FALSE(p->playRange(0, -1)) << "only when stopped";
    p->stopAndSave();
    EXPECT_EQ(settle(p), (std::vector<std::int32_t>{5, 6}));
    EXPECT_EQ(hooks::lastGraph().state, dshow::State_Stopped);

    // Running at the stop position counts as stopped.
    ASSERT_TRUE(p->playRange(0, -1));
    p->waitStable();
    // Twenty frames of time on a ten-frame movie carry the position to the stop position, while
    // the graph itself goes on running.
    advance(20 * kFrame);
    EXPECT_EQ(hooks::lastGraph().state, dshow::State_Running);
    EXPECT_EQ(hooks::lastGraph().currentPosition, hooks::lastGraph().stopPosition);
    EXPECT_EQ(state(p), 6);

    // A failing query answers nothing; the status fails with it.
    hooks::failCall("GetState", win32::E_FAIL);
    SVideoPlayerStatus status;
    EXPECT_FALSE(p->getStatus(&status));
    // getStatus used up the scripted failure, so this query is answered again.
    EXPECT_EQ(state(p), 6);

    // The graph is still running here although the player reports 6. The teardown accepts that
    // state and has to stop the graph as well as drop the movie.
    p->teardownIfStopped();
    EXPECT_EQ(state(p), 0);
    EXPECT_EQ(hooks::lastGraph().state, dshow::State_Stopped);
}

TEST_F(VideoPlayerTest, WaitStableEndsWhenTheQueryFails) {
    hooks::setIntermediateQueries(1000);
    CDX9VideoPlayer* p = newPlayer();
    ASSERT_TRUE(p->open(fileSet(writeMovie()), 0, -1));
    ASSERT_TRUE(p->playRange(0, -1));
    EXPECT_EQ(state(p), 1);
    hooks::failCall("GetState", win32::E_FAIL, 1);
    // The difference in sleep calls shows how often waitStable went round its polling loop.
    const std::uint64_t before = sleep.calls();
    // Without the failure this would poll about 1000 times.
    p->waitStable();
    EXPECT_LT(sleep.calls() - before, 1000u);
}

TEST_F(VideoPlayerTest, OpenIsRefused) {
    const std::string movie = writeMovie();
    const std::string notMovie = writeFile("text.wmv", {'n', 'o', 't', ' ', 'a', ' ', 'm', 'o'});
    struct Case {
        const char* name;
        int kind;  // 0 in-memory set, 1 already open, 2 no decoder, 3 missing file, 4 failing call
    };
    for (const Case& c : {Case{"in memory", 0}, Case{"not stopped-empty", 1}, Case{"no decoder", 2},
                          Case{"missing file", 3}, Case{"RenderFile fails", 4}}) {
        SCOPED_TRACE(c.name);
        CDX9VideoPlayer* p = newPlayer();
        ASSERT_NE(p, nullptr);
        CVideoStreamset* set = fileSet(movie);
        // Baseline for every case: a refused open must leave this count as it was, and a
        // successful one adds a single reference until teardown or release.
        const std::int32_t setRefs = set->getRefCount();
        switch (c.kind) {
            case 0:
                EXPECT_FALSE(p->open(memorySet(), 0, -1));
                break;
            case 1:
                ASSERT_TRUE(p->open(set, 0, -1));
                EXPECT_FALSE(p->open(set, 0, -1));
                // One reference from the first open and none from the refused second one.
                EXPECT_EQ(set->getRefCount(), setRefs + 1);
                // Returns the player to state 0 and gives the reference back, so that the checks
                // shared by all cases after the switch hold here too.
                p->teardownIfStopped();
                break;
            case 2:
                EXPECT_FALSE(p->open(fileSet(notMovie), 0, -1));
                break;
            case 3:
                EXPECT_FALSE(p->open(fileSet((folder / "absent.wmv").string()), 0, -1));
                break;
            case 4:
                // The scripted failure is used up by this open, which lets the open after the
                // switch succeed on the same player.
                hooks::failCall("RenderFile", dshow::VFW_E_UNSUPPORTED_STREAM);
                EXPECT_FALSE(p->open(set, 0, -1));
                break;
        }
        EXPECT_EQ(state(p), 0);
        EXPECT_EQ(set->getRefCount(), setRefs);
        // The graph takes the next movie.
        EXPECT_TRUE(p->open(set, 0, -1));
        EXPECT_EQ(state(p), 6);
        // Releasing the player with its movie still open must also drop the reference it holds on
        // the set.
        release(p);
        EXPECT_EQ(set->getRefCount(), setRefs);
    }
}

TEST_F(VideoPlayerTest, AudioRendererMatchesTheSoundDevice) {
    // The prefix "DirectSound: " has 13 characters, so 242 more make 255 and 243 make 256. The
    // first name is still matched; the second falls back to the default renderer although the list
    // holds its exact entry.
    const std::u16string name242(242, u'x');
    const std::u16string name243(243, u'y');
    // The lower-case entry stands before the exact one, so a comparison that ignored case would
    // pick the wrong renderer.
    const char16_t* rendererNames[] = {u"Default DirectSound Device", u"DirectSound: Speakers",
                                       u"DirectSound: headphones", u"DirectSound: Headphones"};
    std::u16string long242 = u"DirectSound: " + name242;
    std::u16string long243 = u"DirectSound: " + name243;
    struct Case {
        const char* name;
        std::uint32_t index;
        std::u16string deviceName;
        std::string expected;
    };
    const Case cases[] = {
        {"default output device", 0, u"Headphones", "Default DirectSound Device"},
        {"named device, exact case", 1, u"Headphones", "DirectSound: Headphones"},
        {"242 characters", 1, name242, "DirectSound: " + std::string(242, 'x')},
        {"243 characters", 1, name243, "Default DirectSound Device"},
        {"no entry of that name", 1, u"Speakers 2", "Default DirectSound Device"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const char16_t* names[] = {rendererNames[0], rendererNames[1], rendererNames[2],
                                   rendererNames[3], long242.c_str(),  long243.c_str()};
        hooks::setAudioRenderers(names, 6);
        // Device 0 is the global default and is named Speakers. The first case still expects the
        // default renderer, although the list has an entry "DirectSound: Speakers".
        CSoundDevice* soundDev =
            soundDevice(c.index, {{u"dev0", u"Speakers", xaudio2::GlobalDefaultDevice, 2, 0x3},
                                  {u"dev1", c.deviceName, xaudio2::NotDefaultDevice, 2, 0x3}});
        ASSERT_NE(soundDev, nullptr);
        CDX9VideoPlayer* p = newPlayer(soundDev);
        ASSERT_TRUE(p->open(fileSet(writeMovie(true)), 0, -1));
        const hooks::GraphView graph = hooks::lastGraph();
        EXPECT_EQ(std::string(graph.audioRenderer), c.expected);
        // A chosen renderer is in the graph before the VMR9 filter.
        const std::string filters = graph.filters;
        // A search from position 0 only is a test for the prefix: it separates the cases that
        // choose a named renderer from those that fall back.
        if (c.expected.rfind("DirectSound: ", 0) == 0) {
            // (the stand-in keeps filter names shortened)
            const std::size_t bar = filters.find('|');
            ASSERT_NE(bar, std::string::npos) << filters;
            // The name before the first bar may be cut short, so it is checked to be a beginning
            // of the expected name and not equal to it.
            EXPECT_EQ(c.expected.rfind(filters.substr(0, bar), 0), 0u) << filters;
            EXPECT_EQ(filters.find("MGFX_VMR9"), bar + 1) << filters;
        } else {
            EXPECT_EQ(filters.find("DirectSound: "), std::string::npos) << filters;
        }
        release(p);
        // The player is already gone, so this must be the last reference. Sound device and rig are
        // then cleared so that the next case can build its own, and TearDown does not release them
        // twice.
        EXPECT_EQ(sound->release(), 0);
        sound = nullptr;
        rig.reset();
    }
}

TEST_F(VideoPlayerTest, HighResolutionOutputOfTheAudioDecoder) {
    CDX9VideoPlayer* p = newPlayer();
    ASSERT_TRUE(p->open(fileSet(writeMovie(true)), 0, -1));
    hooks::GraphView graph = hooks::lastGraph();
    // The whole record is compared, so a second write or a write to another filter would fail too.
    EXPECT_STREQ(graph.propertyWrites, "Audio Decoder:_HIRESOUTPUT=1") << "written once, true";
    const std::string connections = graph.connections;
    EXPECT_NE(connections.find("Audio Decoder>Default DirectSound Device"), std::string::npos)
        << "reconnected: " << connections;
    ASSERT_TRUE(p->playRange(0, -1));
    p->waitStable();
    // The graph must still be able to play after the decoder's output was reconnected.
    EXPECT_EQ(state(p), 2);

    // A movie without audio has no decoder to set.
    CDX9VideoPlayer* silent = newPlayer();
    ASSERT_TRUE(silent->open(fileSet(writeMovie(false)), 0, -1));
    EXPECT_STREQ(hooks::lastGraph().propertyWrites, "");
}

TEST_F(VideoPlayerTest, PlayRangeInBytesAndInMediaTime) {
    const std::string movie = writeMovie();
    struct Case {
        bool bytes;
        std::int64_t start, end;
        std::int64_t current, stop;  // as the graph holds them
    };
    // The base of the set's entry is added to both ends of the range. In bytes 1000 becomes 1040;
    // in media time the sum is also multiplied by 10, so 1000 becomes 10400 and 500000 becomes
    // 5000400. An end of -1 leaves the stop at the movie's end in both formats.
    const std::uint32_t base = 40;
    for (const Case& c :
         {Case{true, 1000, 5000, 1040, 5040}, Case{false, 1000, 500000, 10400, 5000400},
          Case{false, 20000, -1, 200400, 10 * kFrame}, Case{true, 20000, -1, 20040, 10 * kFrame}}) {
        SCOPED_TRACE(std::to_string(c.bytes) + " " + std::to_string(c.start));
        // Decides which format the graph takes: with the byte format refused, the player has to
        // fall back to media time.
        hooks::setByteFormatAllowed(c.bytes);
        CDX9VideoPlayer* p = newPlayer();
        ASSERT_TRUE(p->open(fileSet(movie, base), 0, -1));
        ASSERT_TRUE(p->playRange(c.start, c.end));
        const hooks::GraphView graph = hooks::lastGraph();
        EXPECT_EQ(graph.currentPosition, c.current);
        EXPECT_EQ(graph.stopPosition, c.stop);
        EXPECT_EQ(graph.runCount, 1);
        // The status position counts from the start read back in media time.
        SVideoPlayerStatus status;
        ASSERT_TRUE(p->getStatus(&status));
        // No frame time has been added yet, so the position is the start alone: 10400 ticks read
        // as 1040 microseconds.
        EXPECT_EQ(status.position, c.current / 10);
        release(p);
    }
}

TEST_F(VideoPlayerTest, StatusPositionAndStopBeforeTheEnd) {
    CDX9VideoPlayer* p = newPlayer();
    // Seconds into a ten-frame movie: from frame 3 to its end.
    ASSERT_TRUE(p->open(fileSet(writeMovie()), 0, -1));
    // The start is in microseconds: 300000 is 3'000'000 ticks, the beginning of frame 3.
    ASSERT_TRUE(p->playRange(300000, -1));
    p->waitStable();
    advance(2 * kFrame + kFrame / 2);  // frames 3, 4 and 5 shown
    SVideoFrame frame;
    EXPECT_EQ(frameColour(p, &frame), kColours[5] & 0xFFFFFF);
    // Frame times count from where playback began and not from the start of the movie, so frame 5
    // of a run from frame 3 starts at two frames.
    EXPECT_EQ(frame.start, 2 * kFrame);
    EXPECT_EQ(frame.end, 3 * kFrame);
    SVideoPlayerStatus status;
    ASSERT_TRUE(p->getStatus(&status));
    EXPECT_EQ(status.state, 2);
    // The start of the shown frame plus the start of the range: 200000 + 300000 gives 500000
    // microseconds.
    EXPECT_EQ(status.position, (2 * kFrame + 3 * kFrame) / 10) << "microseconds";

    // Frame 7 shown: the frame after it still ends before the stop position.
    advance(2 * kFrame);
    EXPECT_EQ(frameColour(p), kColours[7] & 0xFFFFFF);
    ASSERT_TRUE(p->getStatus(&status));
    EXPECT_EQ(status.state, 2);
    EXPECT_EQ(hooks::lastGraph().state, dshow::State_Running);
    // Frame 8 shown: the end of the frame after it (twice its end minus its start) reaches the
    // stop position, so the graph stops when ready.
    advance(kFrame);
    // Counted in frames from the start of the run, frame 8 lasts from 5 to 6, so the next one ends
    // at 2 * 6 - 5 = 7, and the stop lies at 10 - 3 = 7. For frame 7 the same sum was 2 * 5 - 4 =
    // 6, still short of it.
    EXPECT_EQ(frameColour(p), kColours[8] & 0xFFFFFF);
    ASSERT_TRUE(p->getStatus(&status));
    // The status still reports playing at this moment; the stop is visible only after waitStable
    // has returned.
    EXPECT_EQ(status.state, 2);
    EXPECT_EQ(status.position, (5 * kFrame + 3 * kFrame) / 10);
    p->waitStable();
    EXPECT_EQ(hooks::lastGraph().state, dshow::State_Stopped);
    EXPECT_EQ(state(p), 6);
}

TEST_F(VideoPlayerTest, MovieRunToItsEndDrawsNothingMore) {
    CDX9VideoPlayer* p = newPlayer();
    start(p, fileSet(writeMovie()));
    advance(kFrame / 2);
    EXPECT_EQ(frameColour(p), kColours[0] & 0xFFFFFF);
    advance(30 * kFrame);
    SVideoPlayerStatus status;
    ASSERT_TRUE(p->getStatus(&status));
    EXPECT_EQ(status.state, 6);
    SVideoFrame frame;
    // With the movie at its end there is no frame to hand out: the call fails and the texture
    // stays null, so a caller has nothing left to draw.
    EXPECT_FALSE(p->getFrameTexture(&frame));
    EXPECT_EQ(frame.texture, nullptr);
}

TEST_F(VideoPlayerTest, FramesCycleThroughFourTexturesHoldingTheirColour) {
    CDX9VideoPlayer* p = newPlayer();
    start(p, fileSet(writeMovie()));
    std::vector<const void*> textures;
    for (int i = 0; i < 6; ++i) {
        // The first step is half a frame and the others are whole ones, so each reading falls in
        // the middle of a frame, away from the boundaries.
        advance(i == 0 ? kFrame / 2 : kFrame);
        SVideoFrame frame;
        EXPECT_EQ(frameColour(p, &frame), kColours[i] & 0xFFFFFF) << i;
        ASSERT_NE(frame.texture, nullptr);
        EXPECT_EQ(frame.texture->width, 16);
        EXPECT_EQ(frame.texture->height, 8);
        textures.push_back(frame.texture->texture);
    }
    for (int i = 0; i < 4; ++i) {
        for (int j = i + 1; j < 4; ++j) EXPECT_NE(textures[i], textures[j]) << i << j;
    }
    // Frame 4 is drawn into the texture of frame 0 and frame 5 into that of frame 1, so a texture
    // kept by a caller holds its picture only until the cycle comes round.
    EXPECT_EQ(textures[4], textures[0]);
    EXPECT_EQ(textures[5], textures[1]);
    // A paused movie still has its frame.
    p->pause();
    p->waitStable();
    EXPECT_EQ(frameColour(p), kColours[5] & 0xFFFFFF);
}

TEST_F(VideoPlayerTest, VolumeInHundredthsOfADecibelKeptForTheNextOpen) {
    CSoundDevice* soundDev = soundDevice(0, {});
    ASSERT_NE(soundDev, nullptr);
    const std::string movie = writeMovie(true);
    CDX9VideoPlayer* p = newPlayer(soundDev);
    EXPECT_FLOAT_EQ(p->getVolume(), 1.0f);
    // Set before any movie is open, so there is no graph to apply it to yet and the player has to
    // remember it.
    p->setVolume(0.5f);
    ASSERT_TRUE(p->open(fileSet(movie), 0, 0));
    EXPECT_TRUE(hooks::lastGraph().hasAudioVolume);
    // The level becomes 2000 * log10(level): 0.5 gives -602.06, kept as -602.
    EXPECT_EQ(hooks::lastGraph().audioVolume, -602) << "the kept level applied at open";

    struct Case {
        float level;
        float kept;
        dshow::LONG volume;
    };
    // The fraction is cut off toward zero: 0.002 gives -5397.94 and is set as -5397. Levels are
    // held between 0 and 1, and 0.00001 already reaches the floor of -10000, which 0 uses as well
    // since it has no logarithm.
    for (const Case& c :
         {Case{1.0f, 1.0f, 0}, Case{2.0f, 1.0f, 0}, Case{0.25f, 0.25f, -1204},
          Case{0.002f, 0.002f, -5397}, Case{0.00002f, 0.00002f, -9397},
          Case{0.00001f, 0.00001f, -10000}, Case{0.0f, 0.0f, -10000}, Case{-3.0f, 0.0f, -10000}}) {
        SCOPED_TRACE(c.level);
        p->setVolume(c.level);
        EXPECT_FLOAT_EQ(p->getVolume(), c.kept);
        EXPECT_EQ(hooks::lastGraph().audioVolume, c.volume);
    }

    // Audio value -1 leaves the movie's volume alone.
    p->setVolume(0.25f);
    CDX9VideoPlayer* untouched = newPlayer(soundDev);
    untouched->setVolume(0.5f);
    ASSERT_TRUE(untouched->open(fileSet(movie), 0, -1));
    const hooks::GraphView graph = hooks::lastGraph();
    EXPECT_TRUE(!graph.hasAudioVolume || graph.audioVolume == 0) << graph.audioVolume;
}

TEST_F(VideoPlayerTest, ResolverLivesWithThePlayers) {
    struct Recorder : IDX9DeviceLostResolver {
        int lost = 0;
        void onLost(CDX9GraphicsDevice*) override { ++lost; }
        void onReset(CDX9GraphicsDevice*) override {}
    } recorder;
    const auto loseDevice = [this] {
        // Presenting runs the scripted loss and the reset, so when present returns the resolver's
        // onLost and onReset have both had their turn.
        d3d()->scriptLoss(0);
        device->present(nullptr);
        ASSERT_FALSE(device->isLost());
    };
    device->setSecondaryLostResolver(&recorder);
    // The first player finds the list empty and installs the shared resolver in place of the
    // recorder; the second only joins the list.
    CDX9VideoPlayer* first = newPlayer();
    CDX9VideoPlayer* second = newPlayer();
    const std::string movie = writeMovie();
    start(second, fileSet(movie));
    loseDevice();
    EXPECT_EQ(recorder.lost, 0) << "the players' resolver replaced it";
    EXPECT_EQ(state(second), 2) << "the playing movie came back";

    release(first);
    loseDevice();
    EXPECT_EQ(state(second), 2) << "still installed for the second player";

    // The last player to unlink sets the device's resolver to null whatever is installed, so even
    // this recorder is removed and its count stays 0.
    device->setSecondaryLostResolver(&recorder);
    release(second);
    loseDevice();
    EXPECT_EQ(recorder.lost, 0) << "the last player removed the resolver";
    EXPECT_EQ(hooks::liveObjects(), 0);
}

TEST_F(VideoPlayerTest, ResetRestoresPausedOrPlayingAtThePosition) {
    const std::string movie = writeMovie();
    for (bool paused : {true, false}) {
        SCOPED_TRACE(paused ? "paused" : "playing");
        CDX9VideoPlayer* p = newPlayer();
        start(p, fileSet(movie));
        advance(3 * kFrame + kFrame / 2);
        EXPECT_EQ(frameColour(p), kColours[3] & 0xFFFFFF);
        if (paused) {
            p->pause();
            p->waitStable();
            ASSERT_EQ(state(p), 4);
        }
        // Taken before the loss, since the graph that holds it does not survive; the rebuilt graph
        // must report the same 3.5 frames.
        const std::int64_t position = hooks::lastGraph().currentPosition;
        EXPECT_EQ(position, 3 * kFrame + kFrame / 2);

        d3d()->scriptLoss(0);
        device->present(nullptr);
        ASSERT_FALSE(device->isLost()) << "the player let the default pool go";

        const hooks::GraphView graph = hooks::lastGraph();
        ASSERT_TRUE(graph.alive);
        EXPECT_EQ(graph.currentPosition, position);
        EXPECT_EQ(graph.stopPosition, 10 * kFrame);
        EXPECT_EQ(state(p), paused ? 4 : 2);
        EXPECT_EQ(graph.state, paused ? dshow::State_Paused : dshow::State_Running);

        advance(kFrame);
        // One more frame of time leaves a paused movie at 3.5 frames and takes a playing one to
        // 4.5, where frame 4 is shown.
        EXPECT_EQ(hooks::lastGraph().currentPosition, paused ? position : position + kFrame);
        if (!paused) {
            EXPECT_EQ(frameColour(p), kColours[4] & 0xFFFFFF);
            SVideoPlayerStatus status;
            ASSERT_TRUE(p->getStatus(&status));
            // The status is in microseconds and the saved position in 100 ns ticks, hence the
            // factor of 10.
            EXPECT_GE(status.position * 10, position);
        }
        release(p);
    }
}

TEST_F(VideoPlayerTest, CreationFailsCleanly) {
    win32::com_hooks::failCreateInstance(dshow::CLSID_VideoMixingRenderer9, win32::E_FAIL);
    EXPECT_EQ(createVideoPlayer(device, nullptr, nullptr), nullptr);
    // The two scripted failures hit different steps of the creation. No live objects afterwards
    // means that whatever had been created before the failing step was released again.
    win32::com_hooks::failCreateInstance(dshow::CLSID_FilterGraph, win32::E_OUTOFMEMORY);
    EXPECT_EQ(createVideoPlayer(device, nullptr, nullptr), nullptr);
    // Clears the scripted failures, so the null result below can only come from the allocator.
    win32::com_hooks::reset();
    EXPECT_EQ(hooks::liveObjects(), 0);
    // With an allocator that holds nothing yet.
    CMemoryAllocator empty;
    EXPECT_EQ(createVideoPlayer(device, nullptr, &empty), nullptr);
}

}  // namespace
}  // namespace mgfx
