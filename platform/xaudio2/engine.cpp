// The audio engine stand-in's engine object: COM class, devices, callbacks, rendering forms,
// output sinks and the test hooks.
#include <algorithm>
#include <chrono>
#include <thread>

#include "platform/xaudio2/engine_internal.h"

namespace xaudio2 {

// Runs the engine object and the process-wide state that its hooks change. An engine takes its
// mode at construction: a Manual one renders when renderPasses is called, a Clocked one from its
// own thread, from steps of the stepped clock, and when it is stopped or destroyed. Those clocked
// paths meet in renderDuePasses, which compares the clock with the passes already counted.
// passLock covers a whole pass and is taken before lock, which guards callbacks and voices, or
// clockMutex, which guards the clock's figures. Devices, sink factories, planned failures and the
// list of live voices sit in Shared under its own mutex.
const win32::CLSID CLSID_XAudio2 = {
    0x5A0C9E11, 0x3B2D, 0x4F61, {0x9A, 0x10, 0x00, 0x7A, 0x64, 0x55, 0x41, 0x01}};
const IID IID_IXAudio2 = {
    0x5A0C9E11, 0x3B2D, 0x4F61, {0x9A, 0x10, 0x00, 0x7A, 0x64, 0x55, 0x41, 0x02}};

namespace detail {

std::atomic<long> g_liveEngines{0};
std::atomic<long> g_liveVoices{0};
std::atomic<long> g_liveEffects{0};

namespace {

// A planned failure for one call. With count 2 and skip 1, the first call succeeds, the next two
// return result and the fourth succeeds again.
struct FailureEntry {
    HRESULT result = S_OK;
    int count = 0;
    int skip = 0;  // calls that still go through first
};

// Sizes the failures array, so it depends on Start having the highest value in hooks::Call. A call
// placed after it would index past the end.
constexpr int kCallCount = static_cast<int>(hooks::Call::Start) + 1;

using CrtU16String =
    std::basic_string<char16_t, std::char_traits<char16_t>, platform::CrtAllocator<char16_t>>;

// Counterpart of hooks::Device whose strings use the CRT allocator, so the shared list, which is
// not freed at exit, keeps its text there too.
struct DeviceEntry {
    CrtU16String id;
    CrtU16String displayName;
    XAUDIO2_DEVICE_ROLE role;
    UINT32 channels;
    UINT32 channelMask;
};

DeviceEntry toEntry(const hooks::Device& device) {
    return DeviceEntry{CrtU16String(device.id.begin(), device.id.end()),
                       CrtU16String(device.displayName.begin(), device.displayName.end()),
                       device.role, device.channels, device.channelMask};
}

// One mutex guards every member. It is not recursive, so code holding it must not call a function
// that locks it again, such as renderMode or lookupVoice.
struct Shared {
    std::mutex mutex;
    platform::CrtVector<DeviceEntry> devices;
    platform::CrtVector<VoiceCore*> voices;  // live voices of every engine
    FailureEntry failures[kCallCount];
    platform::CrtVector<OutputSinkFactory> sinkFactories;
    RenderMode mode = RenderMode::Manual;
};

hooks::Device defaultDevice() {
    return hooks::Device{u"z64-default", u"Default stereo output", GlobalDefaultDevice, 2,
                         SPEAKER_FRONT_LEFT | SPEAKER_FRONT_RIGHT};
}

// The first call builds the object, with the default device in its list; C++ makes that
// initialization run once even when threads race. Being built on demand, it also works during
// static initialization.
Shared& shared() {
    static Shared* s = [] {
        Shared* made = new (platform::crtAllocate(sizeof(Shared))) Shared();
        made->devices.push_back(toEntry(defaultDevice()));
        return made;
    }();  // never destroyed: engines' threads may outlive statics
    return *s;
}

HRESULT createEngine(const IID& iid, void** out) {
    Engine* engine = new Engine();
    const HRESULT hr = engine->QueryInterface(iid, out);
    // Gives up the creator's own reference. After a successful QueryInterface the caller's
    // reference remains; after a refused one this ends the engine.
    engine->Release();
    return hr;
}

// Registers the engine class when this file is linked (it defines CLSID_XAudio2).
const bool g_registered = [] {
    win32::registerComClass(CLSID_XAudio2, &createEngine);
    return true;
}();

// Cuts the name to 255 characters so that the terminator fits: a name of 300 keeps its first 255.
void copyName(const CrtU16String& from, char16_t (&to)[256]) {
    const std::size_t n = std::min<std::size_t>(from.size(), 255);
    std::copy(from.begin(), from.begin() + static_cast<std::ptrdiff_t>(n), to);
    to[n] = u'\0';
}

// Set while a thread renders due passes, so that a callback of those passes that stops the
// engine or destroys a voice does not start a pass inside a pass.
thread_local bool t_renderingDue = false;

unsigned clockThreadProc(void* arg) {
    static_cast<Engine*>(arg)->clockLoop();
    return 0;
}

}  // namespace

// Uses up one step of the plan per call, so a caller must ask once per operation. S_OK means that
// the operation should go ahead.
HRESULT takeFailure(hooks::Call call) {
    Shared& s = shared();
    std::lock_guard<std::mutex> guard(s.mutex);
    FailureEntry& entry = s.failures[static_cast<int>(call)];
    if (entry.count <= 0) return S_OK;
    if (entry.skip > 0) {
        --entry.skip;
        return S_OK;
    }
    --entry.count;
    return entry.result;
}

// Also discards whatever was recorded. A passCount of zero turns recording off, as push then
// returns at once.
void PassRing::configure(std::size_t floatsPerPass, std::size_t passCount) {
    passFloats = floatsPerPass;
    passes = passCount;
    data.assign(floatsPerPass * passCount, 0.0f);
    next = count = 0;
}

// pass must hold passFloats floats. When the ring is full, next is the oldest slot, which is the
// one overwritten.
void PassRing::push(const float* pass) {
    if (passes == 0) return;
    std::copy(pass, pass + passFloats,
              data.begin() + static_cast<std::ptrdiff_t>(next * passFloats));
    next = (next + 1) % passes;
    if (count < passes) ++count;
}

std::vector<float> PassRing::read() const {
    std::vector<float> out;
    out.reserve(count * passFloats);
    // Finds the oldest pass. With 4 slots, next at 1 and count 4, that is slot 1; with next at 2
    // and count 2, it is slot 0. Adding passes first keeps the unsigned subtraction from wrapping,
    // and the divisor 1 avoids dividing by zero for an unconfigured ring, whose count is 0.
    const std::size_t first = (next + passes - count) % (passes == 0 ? 1 : passes);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = ((first + i) % passes) * passFloats;
        out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                   data.begin() + static_cast<std::ptrdiff_t>(at + passFloats));
    }
    return out;
}

Engine::Engine() {
    // Read once at creation, so a later setRenderMode does not switch this engine.
    mode = renderMode();
    ++g_liveEngines;
}

Engine::~Engine() {
    // The thread goes first, so that no pass of its own runs during the teardown. The passes still
    // due are then rendered here, with false because quit is already set and would end the loop at
    // once.
    stopClockThread();
    renderDuePasses(false);
    // Voices go senders first: sources, submixes from the lowest stage up, the mastering voice.
    while (!voices.empty()) {
        VoiceCore* lowest = voices.front();
        for (VoiceCore* voice : voices) {
            if (voice->rank() < lowest->rank()) lowest = voice;
        }
        // Must take the voice out of voices, or this loop would not end.
        destroyVoice(lowest, true);
    }
    deleteSinks();
    --g_liveEngines;
}

HRESULT Engine::QueryInterface(const IID& iid, void** out) {
    if (out == nullptr) return E_POINTER;
    if (iid == IID_IXAudio2 || iid == win32::IID_IUnknown) {
        AddRef();
        *out = static_cast<IXAudio2*>(this);
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG Engine::AddRef() { return static_cast<ULONG>(++refs); }

ULONG Engine::Release() {
    // The count is kept in a local because the object may be gone by the return.
    const long left = --refs;
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
}

HRESULT Engine::GetDeviceCount(UINT32* count) {
    if (count == nullptr) return E_INVALIDARG;
    Shared& s = shared();
    std::lock_guard<std::mutex> guard(s.mutex);
    *count = static_cast<UINT32>(s.devices.size());
    return S_OK;
}

HRESULT Engine::GetDeviceDetails(UINT32 index, XAUDIO2_DEVICE_DETAILS* details) {
    if (details == nullptr) return E_INVALIDARG;
    Shared& s = shared();
    std::lock_guard<std::mutex> guard(s.mutex);
    if (index >= s.devices.size()) return E_INVALIDARG;
    const DeviceEntry& device = s.devices[index];
    *details = XAUDIO2_DEVICE_DETAILS{};
    copyName(device.id, details->DeviceID);
    copyName(device.displayName, details->DisplayName);
    details->Role = device.role;
    WAVEFORMATEXTENSIBLE& format = details->OutputFormat;
    // Assigns the whole inner record, so the extensible tag and size have to be set after it.
    format.Format = floatFormat(device.channels);
    format.Format.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
    format.Format.cbSize = sizeof(WAVEFORMATEXTENSIBLE) - sizeof(WAVEFORMATEX);
    format.Samples.wValidBitsPerSample = 32;
    format.dwChannelMask = device.channelMask;
    format.SubFormat = KSDATAFORMAT_SUBTYPE_IEEE_FLOAT;
    return S_OK;
}

HRESULT Engine::Initialize(UINT32, UINT32) {
    // Tested before takeFailure, so a repeated call does not use up a planned failure. A planned
    // failure leaves initialized false, and Initialize can be called again.
    if (initialized) return XAUDIO2_E_INVALID_CALL;
    const HRESULT failure = takeFailure(hooks::Call::Initialize);
    if (FAILED(failure)) return failure;
    initialized = true;
    if (mode == RenderMode::Clocked) startClockThread();
    return S_OK;
}

HRESULT Engine::RegisterForCallbacks(IXAudio2EngineCallback* callback) {
    if (callback == nullptr) return E_INVALIDARG;
    std::lock_guard<std::recursive_mutex> guard(lock);
    // A callback registered twice is stored once and is called once per event.
    if (std::find(callbacks.begin(), callbacks.end(), callback) == callbacks.end()) {
        callbacks.push_back(callback);
    }
    return S_OK;
}

void Engine::UnregisterForCallbacks(IXAudio2EngineCallback* callback) {
    // Waits for a pass in progress, so the callback is not called after this returns.
    std::lock_guard<std::recursive_mutex> pass(passLock);
    std::lock_guard<std::recursive_mutex> guard(lock);
    callbacks.erase(std::remove(callbacks.begin(), callbacks.end(), callback), callbacks.end());
}

HRESULT Engine::StartEngine() {
    // Resets the clock just on the change from stopped to started. A second call while running
    // must not move the origin, or passes already due would be lost.
    if (!started.exchange(true)) restartClockNow();
    return S_OK;
}

void Engine::StopEngine() {
    // Has to come before started is cleared, because renderDuePasses renders nothing for a stopped
    // engine.
    renderDuePasses(false);
    started = false;
}

void Engine::raiseCriticalError(HRESULT error) {
    started = false;  // the device is gone: nothing more is rendered
    platform::CrtVector<IXAudio2EngineCallback*> copy;
    {
        std::lock_guard<std::recursive_mutex> guard(lock);
        // The callbacks run from a copy with the lock released, so one that registers or
        // unregisters does not disturb the loop.
        copy = callbacks;
    }
    for (IXAudio2EngineCallback* callback : copy) callback->OnCriticalError(error);
}

// Origin and pass count are reset together under clockMutex, since due passes are worked out from
// both. Time spent stopped is therefore not caught up.
void Engine::restartClockNow() {
    std::lock_guard<std::mutex> guard(clockMutex);
    win32::QueryPerformanceFrequency(&clockFrequency);
    win32::QueryPerformanceCounter(&clockOrigin);
    clockRendered = 0;
}

void Engine::startClockThread() {
    quit = false;
    restartClockNow();
    thread = win32::BeginThreadEx(0, &clockThreadProc, this, 0, nullptr);
    // Each step of the stepped clock renders what it made due before it returns.
    win32::addClockStepHook(&Engine::renderOnStep, this);
}

void Engine::renderOnStep(void* engine) { static_cast<Engine*>(engine)->renderDuePasses(false); }

void Engine::stopClockThread() {
    // There is no thread in Manual mode or before Initialize, and a second call ends here as well.
    if (thread == nullptr) return;
    win32::removeClockStepHook(&Engine::renderOnStep, this);
    {
        std::lock_guard<std::mutex> guard(clockMutex);
        // Set under clockMutex so that the change cannot fall between the loop's test of quit and
        // its wait, where the wake-up would be missed. The mutex is released before the join
        // because the loop needs it to finish.
        quit = true;
    }
    clockWake.notify_all();
    win32::WaitForSingleObject(thread, win32::INFINITE);
    win32::CloseHandle(thread);
    thread = nullptr;
}

void Engine::clockLoop() {
    win32::SetCurrentThreadName("audio engine");
    while (!quit.load()) {
        // Passing true lets a stop request end a long run of overdue passes after the current one.
        renderDuePasses(true);
        // A real wait, whatever hook the process's Sleep has: the clock is what the passes follow.
        const auto wait = std::chrono::milliseconds(millisecondsToNextPass());
        // This local hides the engine's member of the same name; it holds clockMutex, not the lock
        // for voices and callbacks.
        std::unique_lock<std::mutex> lock(clockMutex);
        clockWake.wait_for(lock, wait, [this] { return quit.load(); });
    }
}

win32::DWORD Engine::millisecondsToNextPass() {
    // Between 1 and 10 ms: the next pass's time by the clock, rounded up.
    std::lock_guard<std::mutex> guard(clockMutex);
    if (clockFrequency <= 0) return 1;
    win32::LONGLONG now = 0;
    win32::QueryPerformanceCounter(&now);
    const win32::LONGLONG elapsed = now > clockOrigin ? now - clockOrigin : 0;
    const std::uint64_t next = clockRendered + 1;
    // Clock ticks at which the next pass is due, rounded up. Whole seconds and the rest are
    // multiplied apart to keep the products small. At 10000000 ticks per second, pass 250 is due
    // at 2 x 10000000 + 5000000 = 25000000.
    const auto nextAt = static_cast<win32::LONGLONG>(
        (next / 100) * static_cast<std::uint64_t>(clockFrequency) +
        ((next % 100) * static_cast<std::uint64_t>(clockFrequency) + 99) / 100);
    if (nextAt <= elapsed) return 1;
    // Rounded up so the thread does not wake just short of the pass: 30000 ticks left at that
    // frequency are 3 ms, and 30001 become 4.
    const win32::LONGLONG ms = ((nextAt - elapsed) * 1000 + clockFrequency - 1) / clockFrequency;
    return static_cast<win32::DWORD>(std::clamp<win32::LONGLONG>(ms, 1, 10));
}

void Engine::renderDuePasses(bool stopOnQuit) {
    if (mode != RenderMode::Clocked || t_renderingDue) return;
    t_renderingDue = true;
    for (;;) {
        // A pass counted is rendered before anyone else may render or destroy a voice.
        std::lock_guard<std::recursive_mutex> pass(passLock);
        {
            // One pass per 10 ms of the platform clock since the engine (re)started.
            std::lock_guard<std::mutex> guard(clockMutex);
            win32::LONGLONG now = 0;
            win32::QueryPerformanceCounter(&now);
            const win32::LONGLONG elapsed = now > clockOrigin ? now - clockOrigin : 0;
            std::uint64_t due = 0;
            if (clockFrequency > 0) {
                // Passes due so far, split the same way but rounded down: 25050000 ticks at
                // 10000000 per second give 200 + 50 = 250.
                due = static_cast<std::uint64_t>(elapsed / clockFrequency) * 100 +
                      static_cast<std::uint64_t>((elapsed % clockFrequency) * 100 / clockFrequency);
            }
            if ((stopOnQuit && quit.load()) || !started.load() || clockRendered >= due) break;
            // Counted under clockMutex, which is released again before rendering. Another thread
            // that looks next sees this pass as taken and does not render it twice.
            ++clockRendered;
        }
        if (win32::isSteppedClockOn()) waitForFedSources();
        renderPass();
    }
    t_renderingDue = false;
}

// Polls until no source voice awaits data, for at most 250 ms in total, not per voice. The lock is
// dropped between polls so that other threads can take it to feed the queues. The deadline uses
// steady_clock, as the stepped clock need not move while this waits.
void Engine::waitForFedSources() {
    constexpr auto kFeedWaitMs = std::chrono::milliseconds(250);
    const auto deadline = std::chrono::steady_clock::now() + kFeedWaitMs;
    for (;;) {
        bool waiting = false;
        {
            std::lock_guard<std::recursive_mutex> guard(lock);
            for (VoiceCore* voice : voices) {
                if (voice->queue != nullptr && voice->queue->awaitsData(PASS_FRAMES)) {
                    waiting = true;
                    break;
                }
            }
        }
        if (!waiting) return;
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    std::lock_guard<std::recursive_mutex> guard(lock);
    for (VoiceCore* voice : voices) {
        // Asks again after the deadline, because data may have arrived since the last poll; just
        // the queues still waiting are waived.
        if (voice->queue != nullptr && voice->queue->awaitsData(PASS_FRAMES)) {
            voice->queue->waiveWait();
        }
    }
}

void Engine::createSinks(UINT32 channels) {
    platform::CrtVector<OutputSinkFactory> factories;
    {
        Shared& s = shared();
        std::lock_guard<std::mutex> guard(s.mutex);
        // The factories are copied so that they run without the shared mutex, which they would
        // block on if they called a function that locks it.
        factories = s.sinkFactories;
    }
    for (OutputSinkFactory factory : factories) {
        OutputSink* sink = factory(channels, ENGINE_SAMPLE_RATE);
        if (sink != nullptr) sinks.push_back(sink);
    }
}

void Engine::deleteSinks() {
    // The engine owns the sinks its factories returned and deletes them here.
    for (OutputSink* sink : sinks) delete sink;
    sinks.clear();
}

// An unchecked cast, so engine must be an object of this Engine class and not another
// implementation of the interface.
Engine* asEngine(IXAudio2* engine) { return static_cast<Engine*>(engine); }

void registerVoice(VoiceCore* core) {
    Shared& s = shared();
    std::lock_guard<std::mutex> guard(s.mutex);
    s.voices.push_back(core);
}

void unregisterVoice(VoiceCore* core) {
    Shared& s = shared();
    std::lock_guard<std::mutex> guard(s.mutex);
    s.voices.erase(std::remove(s.voices.begin(), s.voices.end(), core), s.voices.end());
}

// Compares addresses without reading through voice, so an unknown pointer or null gives null
// unless a listed voice has that address. The mutex is released on return, so the caller has to
// see to it that the voice stays alive.
VoiceCore* lookupVoice(IXAudio2Voice* voice) {
    Shared& s = shared();
    std::lock_guard<std::mutex> guard(s.mutex);
    for (VoiceCore* core : s.voices) {
        if (core->iface == voice) return core;
    }
    return nullptr;
}

// Replaces the whole list. An empty one is allowed, and GetDeviceCount then reports 0.
void setDevices(const std::vector<hooks::Device>& devices) {
    Shared& s = shared();
    std::lock_guard<std::mutex> guard(s.mutex);
    s.devices.clear();
    for (const hooks::Device& device : devices) s.devices.push_back(toEntry(device));
}

// Voices and sink factories are left alone: the voices belong to engines that may still be alive.
void resetShared() {
    Shared& s = shared();
    std::lock_guard<std::mutex> guard(s.mutex);
    s.devices.clear();
    s.devices.push_back(toEntry(defaultDevice()));
    for (FailureEntry& entry : s.failures) entry = FailureEntry{};
    s.mode = RenderMode::Manual;
}

void setFailure(hooks::Call call, HRESULT result, int count, int skip) {
    Shared& s = shared();
    std::lock_guard<std::mutex> guard(s.mutex);
    // Replaces any earlier plan for the call. Negative numbers count as zero, and a count of zero
    // cancels the plan.
    s.failures[static_cast<int>(call)] =
        FailureEntry{result, count > 0 ? count : 0, skip > 0 ? skip : 0};
}

}  // namespace detail

void registerOutputSinkFactory(OutputSinkFactory factory) {
    if (factory == nullptr) return;
    detail::Shared& s = detail::shared();
    std::lock_guard<std::mutex> guard(s.mutex);
    // Registering a factory again has no effect, so an engine does not get two sinks from it.
    if (std::find(s.sinkFactories.begin(), s.sinkFactories.end(), factory) ==
        s.sinkFactories.end()) {
        s.sinkFactories.push_back(factory);
    }
}

// Affects sinks created later; those an engine already holds stay until the engine deletes them.
void unregisterOutputSinkFactory(OutputSinkFactory factory) {
    detail::Shared& s = detail::shared();
    std::lock_guard<std::mutex> guard(s.mutex);
    s.sinkFactories.erase(std::remove(s.sinkFactories.begin(), s.sinkFactories.end(), factory),
                          s.sinkFactories.end());
}

void setRenderMode(RenderMode mode) {
    detail::Shared& s = detail::shared();
    std::lock_guard<std::mutex> guard(s.mutex);
    s.mode = mode;
}

RenderMode renderMode() {
    detail::Shared& s = detail::shared();
    std::lock_guard<std::mutex> guard(s.mutex);
    return s.mode;
}

int renderPasses(IXAudio2* engine, int passes) {
    if (engine == nullptr) return 0;
    detail::Engine* e = detail::asEngine(engine);
    // A Clocked engine is refused, as its passes follow the clock and extra ones would run ahead
    // of it.
    if (e->mode != RenderMode::Manual) return 0;
    int done = 0;
    for (int i = 0; i < passes; ++i) {
        // Stops at the first pass that is not rendered, so the result can be lower than passes; a
        // negative number of passes gives 0.
        if (!e->renderPass()) break;
        ++done;
    }
    return done;
}

}  // namespace xaudio2
