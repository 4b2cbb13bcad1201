// Tests of the DirectShow stand-in's filter graph: RenderFile, states, positions under the
// manual clock, time formats, the device enumerator, the DMO wrapper's property bag and
// scripted failures.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "platform/dshow/dshow_test_support.h"
#include "testing/platform_hooks.h"

namespace dshow::testing {
namespace {

using win32::E_FAIL;
using win32::E_INVALIDARG;
using win32::E_NOINTERFACE;

// Frame length in the 100-ns units that positions and durations use; the default movie of five
// frames lasts 5 * 400000 = 2'000'000 units, or 200 ms. The tests drive a graph through its public
// interfaces and compare the results with the snapshot from dshow_hooks::lastGraph. Device lists,
// intermediate answers, the byte format and failures are scripted through the same hooks before
// the call they should affect.
constexpr std::uint32_t kFrame = 400000;  // 40 ms

// Builds the movie in memory, so a test can damage the bytes before writing them to a file. The
// audio flag decides whether RenderFile has an audio path to build.
std::vector<std::uint8_t> movieBytes(bool audio, std::uint32_t frames = 5) {
    return z64test::movieFile(z64test::solidColourMovie(4, 2, frames, kFrame, audio,
                                                        {0xFF102030u, 0xFF405060u, 0xFF708090u}));
}

using GraphTest = DShowTest;

// Each case makes a fresh graph, adds the filters a player would add itself, renders one movie and
// compares the text the hooks give for filters and connections. Filters are listed in the order
// they were added, so the order of the set-up steps below is part of what is expected.
TEST_F(GraphTest, RenderFileBuildsTheVideoAndAudioPaths) {
    struct Case {
        const char* name;
        bool audio;
        // A renderer bound from the device entry "DirectSound: Speakers" added before.
        bool boundRenderer;
        // Filter names joined by '|' in the order of adding: first those the test adds, then those
        // RenderFile adds.
        const char* filters;
        // Each connection is written as "output filter>input filter", the video and audio branches
        // interleaved from the source outwards.
        const char* connections;
        // The device name the renderer stands for, which can differ from its name in the graph:
        // the last case adds it as "Audio Renderer" but expects "DirectSound: Speakers". It is
        // empty when there is no renderer.
        const char* renderer;
    };
    const Case cases[] = {
        {"video only", false, false, "MGFX_VMR9|Source|Video Decoder",
         "Source>Video Decoder|Video Decoder>MGFX_VMR9", ""},
        {"audio, default renderer added", true, false,
         "MGFX_VMR9|Source|Video Decoder|Audio Decoder|Default DirectSound Device",
         "Source>Video Decoder|Source>Audio Decoder|Video Decoder>MGFX_VMR9|"
         "Audio Decoder>Default DirectSound Device",
         "Default DirectSound Device"},
        {"audio, renderer already there", true, true,
         "Audio Renderer|MGFX_VMR9|Source|Video Decoder|Audio Decoder",
         "Source>Video Decoder|Source>Audio Decoder|Video Decoder>MGFX_VMR9|"
         "Audio Decoder>Audio Renderer",
         "DirectSound: Speakers"},
    };
    const char16_t* entries[] = {u"DirectSound: Speakers"};
    // The list holds only the speakers, yet the second case expects "Default DirectSound Device":
    // the renderer RenderFile adds by itself is not taken from this list.
    dshow_hooks::setAudioRenderers(entries, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IGraphBuilder* graph = create<IGraphBuilder>(CLSID_FilterGraph, IID_IGraphBuilder);
        ASSERT_NE(graph, nullptr);
        // The renderer goes in before the VMR9, which is why it leads the filter list of the last
        // case. RenderFile then connects to it and adds no second one.
        if (c.boundRenderer) {
            auto* devices = create<ICreateDevEnum>(CLSID_SystemDeviceEnum, IID_ICreateDevEnum);
            IEnumMoniker* list = nullptr;
            ASSERT_EQ(devices->CreateClassEnumerator(CLSID_AudioRendererCategory, &list, 0), S_OK);
            IMoniker* entry = nullptr;
            ASSERT_EQ(list->Next(1, &entry, nullptr), S_OK);
            void* raw = nullptr;
            ASSERT_EQ(entry->BindToObject(nullptr, nullptr, IID_IBaseFilter, &raw), S_OK);
            auto* renderer = static_cast<IBaseFilter*>(raw);
            EXPECT_EQ(graph->AddFilter(renderer, u"Audio Renderer"), S_OK);
            // From here on the graph's own reference keeps the renderer alive; this gives back the
            // one from BindToObject.
            renderer->Release();
            entry->Release();
            list->Release();
            devices->Release();
        }
        {
            auto* vmr = create<IBaseFilter>(CLSID_VideoMixingRenderer9, IID_IBaseFilter);
            ASSERT_EQ(graph->AddFilter(vmr, u"MGFX_VMR9"), S_OK);
            vmr->Release();
        }
        const std::u16string file = writeMovie("clip.wmv", movieBytes(c.audio));
        ASSERT_EQ(graph->RenderFile(file.c_str(), nullptr), S_OK);
        const dshow_hooks::GraphView view = dshow_hooks::lastGraph();
        EXPECT_TRUE(view.alive);
        EXPECT_STREQ(view.filters, c.filters);
        EXPECT_STREQ(view.connections, c.connections);
        EXPECT_STREQ(view.audioRenderer, c.renderer);
        // The stop position starts at the end of the movie: 5 * 400000 = 2'000'000.
        EXPECT_EQ(view.stopPosition, 5 * kFrame);
        auto* audio = query<IBasicAudio>(graph, IID_IBasicAudio);
        ASSERT_NE(audio, nullptr);
        EXPECT_EQ(audio->put_Volume(-100), c.audio ? S_OK : win32::E_NOTIMPL)
            << "volume only with an audio renderer";
        // Takes a new snapshot, since the one above was made before put_Volume.
        EXPECT_EQ(dshow_hooks::lastGraph().hasAudioVolume, c.audio);
        // The graph object implements IBasicAudio itself and has one reference count, so this
        // reference must go first or the Release below would not answer 0.
        audio->Release();
        EXPECT_EQ(graph->Release(), 0u);
        // The hook can still be asked after the graph is gone; it then reports a graph that is not
        // alive.
        EXPECT_FALSE(dshow_hooks::lastGraph().alive);
    }
}

// RenderFile must be all or nothing: after each refusal the filter list is the same as before,
// nothing is connected and no movie is held.
TEST_F(GraphTest, RenderFileRefusesWhatItCannotPlayAndLeavesTheGraphAsItWas) {
    // A valid movie with one extra byte; the parser has to account for the whole file, not just
    // find enough frames in it.
    std::vector<std::uint8_t> trailing = movieBytes(false);
    trailing.push_back(0);
    const std::string text = "not a movie of ours, whatever its name says";
    struct Case {
        const char* name;
        std::u16string file;
        bool withVmr;
        // The method whose next call should fail with the expected result, or null when the file
        // or the graph itself causes the failure.
        const char* scripted;
        HRESULT expected;
    };
    // The files are written while this table is built, so each case needs its own file name or a
    // later one would overwrite an earlier one.
    const Case cases[] = {
        {"missing file", nativeName("absent.wmv"), true, nullptr, VFW_E_NOT_FOUND},
        {"other content", writeMovie("real.wmv", {text.begin(), text.end()}), true, nullptr,
         VFW_E_UNSUPPORTED_STREAM},
        {"empty file", writeMovie("empty.wmv", {}), true, nullptr, VFW_E_UNSUPPORTED_STREAM},
        {"bytes after the last frame", writeMovie("long.wmv", trailing), true, nullptr,
         VFW_E_UNSUPPORTED_STREAM},
        {"no VMR9 to draw to", writeMovie("good.wmv", movieBytes(true)), false, nullptr, E_FAIL},
        {"scripted failure", writeMovie("good2.wmv", movieBytes(true)), true, "RenderFile",
         static_cast<HRESULT>(0x80070005u)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IGraphBuilder* graph = create<IGraphBuilder>(CLSID_FilterGraph, IID_IGraphBuilder);
        if (c.withVmr) {
            auto* vmr = create<IBaseFilter>(CLSID_VideoMixingRenderer9, IID_IBaseFilter);
            ASSERT_EQ(graph->AddFilter(vmr, u"MGFX_VMR9"), S_OK);
            vmr->Release();
        }
        if (c.scripted != nullptr) dshow_hooks::failCall(c.scripted, c.expected);
        // Taken after the VMR9 was added, so the lists compared below hold one filter, or none in
        // the case without a VMR9.
        const dshow_hooks::GraphView before = dshow_hooks::lastGraph();
        EXPECT_EQ(graph->RenderFile(c.file.c_str(), nullptr), c.expected);
        const dshow_hooks::GraphView after = dshow_hooks::lastGraph();
        EXPECT_EQ(after.filterCount, before.filterCount);
        EXPECT_STREQ(after.filters, before.filters);
        EXPECT_STREQ(after.connections, "");
        auto* seeking = query<IMediaSeeking>(graph, IID_IMediaSeeking);
        LONGLONG duration = 0;
        // The duration comes from the rendered movie, so a refusal here shows that the failed call
        // kept none, even where the file itself was valid.
        EXPECT_EQ(seeking->GetDuration(&duration), win32::E_NOTIMPL) << "no movie in the graph";
        seeking->Release();
        graph->Release();
    }
}

// Windows paths have to find files on a host whose file system may tell case apart and uses '/' as
// its separator.
TEST_F(GraphTest, RenderFileFindsTheFileWithoutRegardToCaseOrSlashes) {
    writeMovie("Opening.WMV", movieBytes(false));
    // The name differs from the written file in case and takes a detour through "movie/..", so the
    // path must be resolved and not just compared.
    std::string name = "Z:" + folder.string() + "/movie/../opening.wmv";
    // The directory has to exist before rendering, because a host may refuse to resolve ".."
    // through a missing one.
    std::filesystem::create_directories(folder / "movie");
    for (char& ch : name)
        if (ch == '/') ch = '\\';
    PlayerGraph g;
    EXPECT_EQ(g.render(u16(name)), S_OK);
    EXPECT_STREQ(dshow_hooks::lastGraph().connections,
                 "Source>Video Decoder|Video Decoder>MGFX_VMR9");
}

// After a real state change, GetState answers VFW_S_STATE_INTERMEDIATE for the scripted number of
// queries and S_OK from then on. With 3 queries, the fourth call after Run is the first to answer
// S_OK.
TEST_F(GraphTest, StateChangesStayIntermediateForTheScriptedNumberOfQueries) {
    const std::u16string file = writeMovie("clip.wmv", movieBytes(false));
    struct Change {
        const char* name;
        // A pointer to member, so that one loop can make all the transitions on the graph of the
        // current round.
        HRESULT (IMediaControl::*call)();
        OAFilterState state;
    };
    // The order matters: each entry starts from the state the one before left, and each must
    // really change the state, or no intermediate answers would follow. The last one leaves the
    // graph stopped for the checks after the loop.
    const Change changes[] = {
        {"Run", &IMediaControl::Run, State_Running},
        {"Pause", &IMediaControl::Pause, State_Paused},
        {"Run again", &IMediaControl::Run, State_Running},
        {"StopWhenReady", &IMediaControl::StopWhenReady, State_Stopped},
        {"Pause from stopped", &IMediaControl::Pause, State_Paused},
        {"Stop", &IMediaControl::Stop, State_Stopped},
    };
    for (int queries : {0, 1, 3}) {
        SCOPED_TRACE(queries);
        dshow_hooks::setIntermediateQueries(queries);
        // Made anew in each round, so the run count read at the end covers this round only.
        PlayerGraph g;
        ASSERT_EQ(g.render(file), S_OK);
        // No valid state has this value, so a GetState that succeeds without writing its result
        // would be noticed.
        OAFilterState state = -1;
        // Rendering is no state change: even with queries scripted, a new graph reports stopped at
        // once.
        EXPECT_EQ(g.control->GetState(0, &state), S_OK);
        EXPECT_EQ(state, State_Stopped);
        for (const Change& c : changes) {
            SCOPED_TRACE(c.name);
            ASSERT_EQ((g.control->*c.call)(), S_OK);
            for (int i = 0; i < queries; ++i) {
                state = -1;
                EXPECT_EQ(g.control->GetState(0, &state), VFW_S_STATE_INTERMEDIATE);
                // The state being entered is reported already while the change is still
                // intermediate.
                EXPECT_EQ(state, c.state);
            }
            state = -1;
            EXPECT_EQ(g.control->GetState(0, &state), S_OK);
            EXPECT_EQ(state, c.state);
            EXPECT_EQ(dshow_hooks::lastGraph().state, c.state);
        }
        // A call that changes nothing starts no intermediate answers.
        ASSERT_EQ(g.control->Stop(), S_OK);
        // The graph was stopped already, so the first query answers S_OK even when 3 intermediate
        // answers are scripted.
        EXPECT_EQ(g.control->GetState(0, &state), S_OK);
        // The failure is used up by one call: the next GetState returns E_FAIL and the one after
        // it works again.
        dshow_hooks::failCall("GetState", E_FAIL);
        EXPECT_EQ(g.control->GetState(0, &state), E_FAIL);
        EXPECT_EQ(g.control->GetState(0, &state), S_OK);
        // Counts the two Run entries of the table; pausing and stopping do not add to it.
        EXPECT_EQ(dshow_hooks::lastGraph().runCount, 2);
    }
}

// The steps build on each other: one graph is run, paused, stopped and sought under a clock that
// moves only when told to, so every expected position is the sum of the advances made while
// running.
TEST_F(GraphTest, PositionsFollowTheClockAndStopAtTheEnd) {
    z64test::ManualClock clock(10'000'000);  // one tick is 100 ns
    // Starting far from zero shows that only the time passed since Run counts, not the clock's
    // absolute value.
    clock.set(123'456'789);
    PlayerGraph g;
    ASSERT_EQ(g.render(writeMovie("clip.wmv", movieBytes(false))), S_OK);
    LONGLONG current = -1, stop = -1;
    // Refreshes both captured variables; the checks of stop rely on the call to positions() just
    // before them.
    auto positions = [&] {
        EXPECT_EQ(g.seeking->GetPositions(&current, &stop), S_OK);
        return current;
    };
    EXPECT_EQ(positions(), 0);
    EXPECT_EQ(stop, 5 * kFrame);
    clock.advance(300000);
    EXPECT_EQ(positions(), 0) << "a stopped graph keeps its position";

    ASSERT_EQ(g.control->Run(), S_OK);
    clock.advance(650000);
    EXPECT_EQ(positions(), 650000);
    ASSERT_EQ(g.control->Pause(), S_OK);
    clock.advance(5'000'000);
    EXPECT_EQ(positions(), 650000) << "a paused graph keeps its position";
    ASSERT_EQ(g.control->Run(), S_OK);
    clock.advance(100000);
    LONGLONG alone = -1;
    EXPECT_EQ(g.seeking->GetCurrentPosition(&alone), S_OK);
    // 650000 before the pause plus 100000 since the second Run; the 5'000'000 that passed while
    // paused are left out.
    EXPECT_EQ(alone, 750000);
    ASSERT_EQ(g.control->StopWhenReady(), S_OK);
    clock.advance(100000);
    EXPECT_EQ(positions(), 750000) << "StopWhenReady stops where the graph is";

    // Seeking and a stop position inside the movie.
    LONGLONG from = 1'000'000, to = 1'500'000;
    // Seeks while stopped; the next Run counts from the new position and not from 750000.
    ASSERT_EQ(g.seeking->SetPositions(&from, AM_SEEKING_AbsolutePositioning, &to,
                                      AM_SEEKING_AbsolutePositioning),
              S_OK);
    EXPECT_EQ(positions(), 1'000'000);
    EXPECT_EQ(stop, 1'500'000);
    ASSERT_EQ(g.control->Run(), S_OK);
    clock.advance(400000);
    EXPECT_EQ(positions(), 1'400'000);
    clock.advance(400000);
    // The clock alone would give 1'000'000 + 800'000 = 1'800'000, but the stop position limits
    // what is reported.
    EXPECT_EQ(positions(), 1'500'000) << "capped at the stop position";
    OAFilterState state = -1;
    // Run may leave one intermediate answer pending, so this first result is ignored and only the
    // second must be S_OK.
    g.control->GetState(0, &state);
    EXPECT_EQ(g.control->GetState(0, &state), S_OK);
    EXPECT_EQ(state, State_Running) << "at the end the graph runs on";

    // Only the stop moves: the end is the movie's again, and the position goes on from there.
    LONGLONG end = 5 * kFrame;
    // A null current is accepted here because its flag says that it is not to be moved.
    ASSERT_EQ(g.seeking->SetPositions(nullptr, AM_SEEKING_NoPositioning, &end,
                                      AM_SEEKING_AbsolutePositioning),
              S_OK);
    clock.advance(100000);
    // Capping limits only the reported value. The time went on to 1'800'000 behind the cap, so
    // 100000 more gives 1'900'000 and not 1'600'000.
    EXPECT_EQ(positions(), 1'900'000);
    clock.advance(10'000'000);
    EXPECT_EQ(positions(), 5 * kFrame);
    EXPECT_EQ(dshow_hooks::lastGraph().currentPosition, 5 * kFrame);

    // Positions are clamped to the movie; bad flags and null values are refused.
    LONGLONG past = 99 * kFrame, negative = -5;
    // The current value of 39'600'000 lies beyond the movie's end and the stop of -5 before its
    // start. The stop becomes 0, and a current position beyond it is then reported as 0 too.
    ASSERT_EQ(g.seeking->SetPositions(&past, AM_SEEKING_AbsolutePositioning, &negative,
                                      AM_SEEKING_AbsolutePositioning),
              S_OK);
    EXPECT_EQ(positions(), 0) << "a current past the stop reads as the stop";
    EXPECT_EQ(stop, 0);
    // Only the "none" and "absolute" flags used above are accepted; 2 is neither, so the call is
    // refused although its pointer is valid.
    EXPECT_EQ(g.seeking->SetPositions(&past, 2, nullptr, AM_SEEKING_NoPositioning), E_INVALIDARG);
    // Null is an error once the flag asks for a position, unlike the call above that moved only
    // the stop.
    EXPECT_EQ(g.seeking->SetPositions(nullptr, AM_SEEKING_AbsolutePositioning, nullptr, 0),
              win32::E_POINTER);
    LONGLONG duration = 0;
    EXPECT_EQ(g.seeking->GetDuration(&duration), S_OK);
    // The duration belongs to the movie and does not shrink with the stop position, which is 0 at
    // this point.
    EXPECT_EQ(duration, 5 * kFrame);
}

// The byte format is off until the hook allows it, and the hook also takes effect on a graph that
// is already rendered.
TEST_F(GraphTest, TheByteFormatIsAcceptedOnlyWhenAllowed) {
    z64test::ManualClock clock(10'000'000);
    PlayerGraph g;
    ASSERT_EQ(g.render(writeMovie("clip.wmv", movieBytes(false))), S_OK);
    EXPECT_EQ(g.seeking->IsFormatSupported(&TIME_FORMAT_MEDIA_TIME), S_OK);
    // The query answers S_FALSE, which counts as success, while setting the same format is an
    // error. Callers have to compare with S_OK rather than use SUCCEEDED.
    EXPECT_EQ(g.seeking->IsFormatSupported(&TIME_FORMAT_BYTE), S_FALSE);
    EXPECT_EQ(g.seeking->SetTimeFormat(&TIME_FORMAT_BYTE), E_INVALIDARG);
    // A GUID that is no time format at all is refused in the same way.
    EXPECT_EQ(g.seeking->SetTimeFormat(&MEDIATYPE_Video), E_INVALIDARG);

    dshow_hooks::setByteFormatAllowed(true);
    EXPECT_EQ(g.seeking->IsFormatSupported(&TIME_FORMAT_BYTE), S_OK);
    ASSERT_EQ(g.seeking->SetTimeFormat(&TIME_FORMAT_BYTE), S_OK);
    // The stop value is ignored because of its NoPositioning flag, so -1 must leave no trace.
    LONGLONG from = 800000, to = LONGLONG{-1};
    ASSERT_EQ(g.seeking->SetPositions(&from, AM_SEEKING_AbsolutePositioning, &to,
                                      AM_SEEKING_NoPositioning),
              S_OK);
    // Changing the format back keeps the position, so 800000 set as bytes is read below as 800000
    // units of media time, the start of the third frame.
    ASSERT_EQ(g.seeking->SetTimeFormat(&TIME_FORMAT_MEDIA_TIME), S_OK);
    LONGLONG current = -1;
    EXPECT_EQ(g.seeking->GetCurrentPosition(&current), S_OK);
    EXPECT_EQ(current, 800000) << "a byte position counts like media time";
}

// Follows the path a player takes from the enumerator through the monikers to names and renderers,
// first with the default list, then with a scripted one and last with an empty one.
TEST_F(GraphTest, TheDeviceEnumeratorListsTheScriptedAudioRenderers) {
    auto* devices = create<ICreateDevEnum>(CLSID_SystemDeviceEnum, IID_ICreateDevEnum);
    ASSERT_NE(devices, nullptr);
    // Asks for a new enumerator on each call, so a list scripted in between is seen. It gives an
    // empty vector when there is no enumerator.
    auto namesListed = [&] {
        std::vector<std::u16string> names;
        IEnumMoniker* list = nullptr;
        if (devices->CreateClassEnumerator(CLSID_AudioRendererCategory, &list, 0) != S_OK)
            return names;
        IMoniker* entry = nullptr;
        // The count may be null when one item is asked for; the loop ends with the first answer
        // other than S_OK.
        while (list->Next(1, &entry, nullptr) == S_OK) {
            void* raw = nullptr;
            EXPECT_EQ(entry->BindToStorage(nullptr, nullptr, IID_IPropertyBag, &raw), S_OK);
            auto* bag = static_cast<IPropertyBag*>(raw);
            VARIANT v;
            VariantInit(&v);
            // "Description" is not offered by this property bag, and a failed read must not spoil
            // the next one into the same variant.
            EXPECT_EQ(bag->Read(u"Description", &v, nullptr), E_INVALIDARG);
            EXPECT_EQ(bag->Read(u"FriendlyName", &v, nullptr), S_OK);
            EXPECT_EQ(v.vt, VT_BSTR);
            // Copies the text into the vector before VariantClear frees the string the variant
            // owns.
            names.emplace_back(v.bstrVal);
            VariantClear(&v);
            bag->Release();
            entry->Release();
        }
        list->Release();
        return names;
    };
    // Without any scripting there is exactly one entry, the default device.
    EXPECT_EQ(namesListed(), std::vector<std::u16string>{u"Default DirectSound Device"});
    const char16_t* entries[] = {u"DirectSound: Speakers", u"DirectSound: Headphones (USB)",
                                 u"Modem #1 Line Playback"};
    dshow_hooks::setAudioRenderers(entries, 3);
    EXPECT_EQ(namesListed(), (std::vector<std::u16string>{entries[0], entries[1], entries[2]}));

    // Binding gives a renderer of that entry; Next in a batch answers S_FALSE when short.
    IEnumMoniker* list = nullptr;
    ASSERT_EQ(devices->CreateClassEnumerator(CLSID_AudioRendererCategory, &list, 0), S_OK);
    IMoniker* batch[4] = {};
    ULONG fetched = 0;
    // Four are asked for and three exist: the answer is S_FALSE, yet the three monikers returned
    // are valid and must be released.
    EXPECT_EQ(list->Next(4, batch, &fetched), S_FALSE);
    EXPECT_EQ(fetched, 3u);
    void* raw = nullptr;
    // The second entry is chosen, so the check below would notice a renderer that was bound to the
    // first entry of the list.
    ASSERT_EQ(batch[1]->BindToObject(nullptr, nullptr, IID_IBaseFilter, &raw), S_OK);
    auto* renderer = static_cast<IBaseFilter*>(raw);
    CLSID clsid{};
    EXPECT_EQ(renderer->GetClassID(&clsid), S_OK);
    EXPECT_TRUE(clsid == CLSID_DSoundRender);
    IGraphBuilder* graph = create<IGraphBuilder>(CLSID_FilterGraph, IID_IGraphBuilder);
    ASSERT_EQ(graph->AddFilter(renderer, u"Audio Renderer"), S_OK);
    // Reports the device entry's name, not the "Audio Renderer" it was added under.
    EXPECT_STREQ(dshow_hooks::lastGraph().audioRenderer, "DirectSound: Headphones (USB)");
    EXPECT_EQ(graph->AddFilter(renderer, u"Again"), E_INVALIDARG) << "already in a graph";
    // The renderer outlives the graph here, because the test still holds the reference from
    // BindToObject.
    graph->Release();
    renderer->Release();
    // Only the fetched monikers are released; the fourth slot is still null.
    for (ULONG i = 0; i < fetched; ++i) batch[i]->Release();
    list->Release();

    // No entries, or another category: S_FALSE and no enumerator.
    dshow_hooks::setAudioRenderers(nullptr, 0);
    // Any non-null value will do, as it is never dereferenced: the check for null below then
    // proves that the call itself cleared the pointer.
    list = reinterpret_cast<IEnumMoniker*>(&clsid);
    EXPECT_EQ(devices->CreateClassEnumerator(CLSID_AudioRendererCategory, &list, 0), S_FALSE);
    EXPECT_EQ(list, nullptr);
    dshow_hooks::reset();
    // A filter's class id is not a device category, so there is nothing to list under it.
    EXPECT_EQ(devices->CreateClassEnumerator(CLSID_DSoundRender, &list, 0), S_FALSE);
    EXPECT_EQ(list, nullptr);
    devices->Release();
}

// What a player does to ask the audio decoder for high-resolution output: find the DMO wrapper
// whose output is connected with audio, disconnect both sides, write the property, reconnect.
TEST_F(GraphTest, TheDmoWrapperRecordsPropertyWritesAndItsPinsReconnect) {
    PlayerGraph g;
    ASSERT_EQ(g.render(writeMovie("clip.wmv", movieBytes(true))), S_OK);
    IEnumFilters* filters = nullptr;
    ASSERT_EQ(g.graph->EnumFilters(&filters), S_OK);
    IBaseFilter* found[8] = {};
    ULONG count = 0;
    EXPECT_EQ(filters->Next(8, found, &count), S_FALSE);
    filters->Release();
    // The VMR9, the source, the two decoders and the audio renderer. Fewer than the eight asked
    // for, hence the S_FALSE above.
    ASSERT_EQ(count, 5u);
    IBaseFilter* dmo = nullptr;
    for (ULONG i = 0; i < count; ++i) {
        CLSID clsid{};
        found[i]->GetClassID(&clsid);
        // Found by class id, since names in the graph are free text. The pointer borrows the
        // reference held in found and so needs no Release of its own.
        if (clsid == CLSID_DMOWrapperFilter) dmo = found[i];
    }
    ASSERT_NE(dmo, nullptr);
    IEnumPins* pins = nullptr;
    ASSERT_EQ(dmo->EnumPins(&pins), S_OK);
    IPin* pin = nullptr;
    IPin* output = nullptr;
    while (pins->Next(1, &pin, nullptr) == S_OK) {
        PIN_DIRECTION direction{};
        pin->QueryDirection(&direction);
        // Keeps the first output pin together with its reference; the other pins are given back at
        // once.
        if (direction == PINDIR_OUTPUT && output == nullptr) {
            output = pin;
        } else {
            pin->Release();
        }
    }
    pins->Release();
    ASSERT_NE(output, nullptr);
    IPin* peer = nullptr;
    // The peer has to be fetched before disconnecting, as afterwards the output no longer knows
    // it.
    ASSERT_EQ(output->ConnectedTo(&peer), S_OK);
    AM_MEDIA_TYPE type{};
    ASSERT_EQ(output->ConnectionMediaType(&type), S_OK);
    EXPECT_TRUE(type.majortype == MEDIATYPE_Audio);

    // Pins connect only while the graph is stopped.
    ASSERT_EQ(g.control->Run(), S_OK);
    EXPECT_EQ(g.graph->Disconnect(output), VFW_E_WRONG_STATE);
    ASSERT_EQ(g.control->Stop(), S_OK);

    // Disconnect clears only the side it is given, so a second call on that pin finds nothing to
    // do and answers S_FALSE.
    ASSERT_EQ(g.graph->Disconnect(output), S_OK);
    EXPECT_EQ(g.graph->Disconnect(output), S_FALSE);
    EXPECT_EQ(output->ConnectionMediaType(&type), VFW_E_NOT_CONNECTED);
    EXPECT_EQ(g.graph->ConnectDirect(output, peer, nullptr), VFW_E_ALREADY_CONNECTED)
        << "the peer still holds its side";
    // With both sides cleared the two pins can be connected again.
    ASSERT_EQ(g.graph->Disconnect(peer), S_OK);
    auto* bag = query<IPropertyBag>(dmo, IID_IPropertyBag);
    ASSERT_NE(bag, nullptr);
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BOOL;
    v.boolVal = VARIANT_TRUE;
    ASSERT_EQ(bag->Write(u"_HIRESOUTPUT", &v), S_OK);
    // Empties the variant, so the type and value checked below can only come from Read.
    VariantInit(&v);
    ASSERT_EQ(bag->Read(u"_HIRESOUTPUT", &v, nullptr), S_OK);
    EXPECT_EQ(v.vt, VT_BOOL);
    EXPECT_EQ(v.boolVal, VARIANT_TRUE);
    // The arguments are swapped: the first must be an output and the second an input pin.
    EXPECT_EQ(g.graph->ConnectDirect(peer, output, nullptr), E_INVALIDARG) << "directions";
    IPin* vmrInput = nullptr;
    {
        IEnumPins* vmrPins = nullptr;
        g.vmr->EnumPins(&vmrPins);
        vmrPins->Next(1, &vmrInput, nullptr);
        vmrPins->Release();
    }
    // The decoder's output is free at this point, but the VMR9's input still holds its video
    // connection, and one occupied side is enough to refuse.
    EXPECT_EQ(g.graph->ConnectDirect(output, vmrInput, nullptr), VFW_E_ALREADY_CONNECTED);
    // This also shows that the two refused attempts left both pins free.
    ASSERT_EQ(g.graph->ConnectDirect(output, peer, nullptr), S_OK);
    const dshow_hooks::GraphView view = dshow_hooks::lastGraph();
    // The record shows a true boolean as 1, although VARIANT_TRUE itself is -1.
    EXPECT_STREQ(view.propertyWrites, "Audio Decoder:_HIRESOUTPUT=1");
    // Searched for anywhere in the text, so the test does not depend on where a renewed connection
    // is listed.
    EXPECT_NE(std::strstr(view.connections, "Audio Decoder>Default DirectSound Device"), nullptr)
        << view.connections;
    vmrInput->Release();
    bag->Release();
    peer->Release();
    output->Release();
    // Pins are members of their filters, so the filters are let go last, after the pins and the
    // property bag.
    for (ULONG i = 0; i < count; ++i) found[i]->Release();
}

// Volumes are hundredths of a decibel from -10000 to 0; the refused values 1 and -10001 lie just
// outside each end.
TEST_F(GraphTest, VolumeNeedsAnAudioRendererAndKeepsToItsRange) {
    PlayerGraph g;
    ASSERT_EQ(g.render(writeMovie("clip.wmv", movieBytes(true))), S_OK);
    auto* audio = query<IBasicAudio>(g.graph, IID_IBasicAudio);
    ASSERT_NE(audio, nullptr);
    // A renderer alone does not count as a volume having been set; the flag turns on with the
    // first accepted put_Volume.
    EXPECT_FALSE(dshow_hooks::lastGraph().hasAudioVolume);
    EXPECT_EQ(audio->put_Volume(-2500), S_OK);
    EXPECT_EQ(audio->put_Volume(1), E_INVALIDARG);
    EXPECT_EQ(audio->put_Volume(-10001), E_INVALIDARG);
    LONG volume = 0;
    EXPECT_EQ(audio->get_Volume(&volume), S_OK);
    // The two refused values left the earlier -2500 in place.
    EXPECT_EQ(volume, -2500);
    dshow_hooks::GraphView view = dshow_hooks::lastGraph();
    EXPECT_TRUE(view.hasAudioVolume);
    EXPECT_EQ(view.audioVolume, -2500);
    audio->Release();
}

// Every scripted failure answers its result once, then the call works again.
TEST_F(GraphTest, ScriptedFailuresAnswerOnceEach) {
    PlayerGraph g;
    ASSERT_EQ(g.render(writeMovie("clip.wmv", movieBytes(true))), S_OK);
    auto* devices = create<ICreateDevEnum>(CLSID_SystemDeviceEnum, IID_ICreateDevEnum);
    const HRESULT kResult = static_cast<HRESULT>(0x8007001Fu);
    struct Case {
        const char* method;
        // Makes the call once and gives back whatever it obtained, so it can run twice in a row,
        // failing first and succeeding next.
        std::function<HRESULT()> call;
    };
    // Shared by the position calls below: it is 0 when SetPositions seeks, and the later reads
    // overwrite it.
    LONGLONG position = 0;
    const std::vector<Case> cases = {
        {"Run", [&] { return g.control->Run(); }},
        {"Pause", [&] { return g.control->Pause(); }},
        {"StopWhenReady", [&] { return g.control->StopWhenReady(); }},
        {"Stop", [&] { return g.control->Stop(); }},
        {"SetPositions",
         [&] {
             return g.seeking->SetPositions(&position, AM_SEEKING_AbsolutePositioning, nullptr,
                                            AM_SEEKING_NoPositioning);
         }},
        {"GetCurrentPosition", [&] { return g.seeking->GetCurrentPosition(&position); }},
        {"GetPositions", [&] { return g.seeking->GetPositions(&position, &position); }},
        {"SetTimeFormat", [&] { return g.seeking->SetTimeFormat(&TIME_FORMAT_MEDIA_TIME); }},
        {"put_Volume",
         [&] {
             // This query is for another interface than the one scripted below, so only put_Volume
             // itself fails.
             auto* audio = query<IBasicAudio>(g.graph, IID_IBasicAudio);
             const HRESULT hr = audio->put_Volume(0);
             audio->Release();
             return hr;
         }},
        {"QueryInterface(IMediaSeeking)",
         [&] {
             void* raw = nullptr;
             const HRESULT hr = g.graph->QueryInterface(IID_IMediaSeeking, &raw);
             // A failed query leaves raw null and there is nothing to release; the second,
             // successful call has a reference to give back.
             if (raw != nullptr) static_cast<IMediaSeeking*>(raw)->Release();
             return hr;
         }},
        {"EnumFilters",
         [&] {
             IEnumFilters* list = nullptr;
             const HRESULT hr = g.graph->EnumFilters(&list);
             if (list != nullptr) list->Release();
             return hr;
         }},
        {"CreateClassEnumerator",
         [&] {
             IEnumMoniker* list = nullptr;
             const HRESULT hr =
                 devices->CreateClassEnumerator(CLSID_AudioRendererCategory, &list, 0);
             if (list != nullptr) list->Release();
             return hr;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        dshow_hooks::failCall(c.method, kResult);
        EXPECT_EQ(c.call(), kResult);
        // Accepts any success code, as the point is only that the scripted failure is used up.
        EXPECT_TRUE(win32::SUCCEEDED(c.call()));
    }
    // Two failures are queued and then dropped by a count of 0 before any AddFilter uses them.
    dshow_hooks::failCall("AddFilter", kResult, 2);
    dshow_hooks::failCall("AddFilter", kResult, 0);
    auto* other = create<IBaseFilter>(CLSID_DMOWrapperFilter, IID_IBaseFilter);
    // A filter may also be added without a name.
    EXPECT_EQ(g.graph->AddFilter(other, nullptr), S_OK) << "count 0 clears";
    EXPECT_EQ(g.graph->RemoveFilter(other), S_OK);
    // Once removed, the filter is unknown to the graph. The pointer is still valid, because the
    // test keeps the reference from create until the Release below.
    EXPECT_EQ(g.graph->RemoveFilter(other), VFW_E_NOT_FOUND);
    other->Release();
    devices->Release();
}

}  // namespace
}  // namespace dshow::testing
