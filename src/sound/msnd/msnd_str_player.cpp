// The stream player's life cycle, posting, status and its control thread's loop.
#include "sound/msnd/msnd_str_player.h"

#include "platform/win32/com.h"
#include "platform/win32/win32_sync.h"
#include "sound/msnd/msnd_device_core.h"
#include "sound/msnd/msnd_str_file.h"
#include "sound/msnd/msnd_types.h"

namespace msnd {
namespace {

// Runs the life of one stream player: callers leave a single command record under the player lock,
// and a control thread takes it, carries it out and keeps the fades moving. A post fills the
// record and sets the command event; the thread copies the record, clears its flags to free it and
// applies the copy. The voice reports its changes through a ring and a semaphore, the second thing
// the thread waits on. destroy joins the thread before it takes the voice and the reader down, and
// create starts with a destroy, so a player can be created again.
constexpr unsigned kPlayerThreadStack = 64 * 1024;
constexpr win32::DWORD kPlayerFadeWake = 5;  // ms between fader updates while something fades
constexpr win32::LONG kPlayerEventSlots = static_cast<win32::LONG>(CMsndStrPlayer::kEventRing);

}  // namespace

CMsndStrPlayer::CMsndStrPlayer() {
    win32::InitializeCriticalSection(&m_lock);
    initEmitter(m_emitter);
    m_emitter.lowPassFactor = 0.0f;
    m_volume.reset(1.0f);
    m_outerVolume.reset(1.0f);
    m_curve.reset(1.0f);
    m_pause.reset(1.0f);
    m_pitch.reset(0.0f);
    for (SLinearFader& track : m_tracks) track.reset(1.0f);
}

// destroy comes first because the control thread waits on the semaphore and enters the lock;
// neither may go while it still runs.
CMsndStrPlayer::~CMsndStrPlayer() {
    destroy();
    if (m_statusSemaphore != nullptr) win32::CloseHandle(m_statusSemaphore);
    m_statusSemaphore = nullptr;
    win32::DeleteCriticalSection(&m_lock);
}

std::int32_t CMsndStrPlayer::create(CMsndDeviceCore* device, const SStrPlayerParams& params) {
    destroy();
    m_device = device;
    m_outerVolume.reset(1.0f);
    m_curve.reset(1.0f);
    m_pause.reset(1.0f);
    m_volume.reset(1.0f);
    m_pitch.reset(0.0f);
    for (SLinearFader& track : m_tracks) track.reset(1.0f);
    m_state = 0;
    m_playPending = 0;
    m_sendLevel = 0.0f;
    m_muted = false;
    m_positional = false;
    m_outputSelector = params.outputSelector;
    m_eventWrite = 0;
    m_eventRead = 0;

    bool ok = device != nullptr;
    // The semaphore outlives destroy and is reused by the next create. Counts left over from
    // earlier cost no more than an extra wake, since handleVoiceEvent reads the voice's present
    // status and not the entry.
    if (ok && m_statusSemaphore == nullptr) {
        m_statusSemaphore = win32::CreateSemaphoreA(nullptr, 0, kPlayerEventSlots, nullptr);
        ok = m_statusSemaphore != nullptr;
    }
    if (ok) {
        // Auto-reset and initially unset: one wait consumes the signal, so takeCommands has to
        // empty the record before the thread waits again.
        m_commandEvent = win32::CreateEventA(win32::FALSE, win32::FALSE, nullptr);
        ok = m_commandEvent != nullptr;
    }
    if (ok) ok = win32::SUCCEEDED(m_slot.setBuffer(params.buffer, params.bufferSize));
    if (ok) ok = win32::SUCCEEDED(m_voice.initialize(device));
    if (ok) {
        m_voice.setCallback(&CMsndStrPlayer::voiceCallback, this);
        // Created suspended, so that the handle is stored and the priority set before the thread
        // runs its first instruction.
        m_thread = win32::BeginThreadEx(kPlayerThreadStack, &CMsndStrPlayer::threadMain, this,
                                        win32::CREATE_SUSPENDED, &m_threadId);
        ok = m_thread != nullptr;
    }
    if (!ok) {
        destroy();
        m_device = nullptr;
        return MSND_E_PLATFORM;
    }
    win32::SetThreadPriority(m_thread, win32::THREAD_PRIORITY_ABOVE_NORMAL);
    win32::ResumeThread(m_thread);
    return MSND_OK;
}

void CMsndStrPlayer::destroy() {
    if (m_thread != nullptr) {
        win32::EnterCriticalSection(&m_lock);
        // Or-ed in without waiting for the record to be free. A command still pending keeps its
        // own flags and file, which lets takeCommands give back the file of a play that will not
        // happen.
        m_pending.flags |= STR_CMD_QUIT;
        win32::LeaveCriticalSection(&m_lock);
        win32::SetEvent(m_commandEvent);
        win32::WaitForSingleObject(m_thread, win32::INFINITE);
        win32::CloseHandle(m_thread);
        m_thread = nullptr;
        m_threadId = 0;
    }
    // The voice goes before the reader, because it was started on the slot and takes its data from
    // there.
    m_voice.shutdown();
    m_slot.releaseReader();
    if (m_commandEvent != nullptr) win32::CloseHandle(m_commandEvent);
    m_commandEvent = nullptr;
    // A command that no thread will take still holds its file.
    if ((m_pending.flags & STR_CMD_PLAY) != 0 && m_pending.file != nullptr) {
        m_pending.file->releaseUse();
    }
    m_pending.flags = 0;
    m_pending.file = nullptr;
    m_state = 0;
    m_playPending = 0;
}

// ---------------------------------------------------------------------------------------------
// Callers

std::int32_t CMsndStrPlayer::postCommand(const SStrCommand& command, bool wait) {
    return post(command, nullptr, false, wait);
}

std::int32_t CMsndStrPlayer::postCommand3D(const SStrCommand& command, const SStrEmitter* emitter,
                                           bool wait) {
    return post(command, emitter, emitter != nullptr, wait);
}

// Returns 1 without touching anything when a command is pending and 'wait' is false. Otherwise the
// record, the emitter and the positional flag change together under the lock. A command posted
// without an emitter makes the stream non-positional, whatever it was before.
std::int32_t CMsndStrPlayer::post(const SStrCommand& command, const SStrEmitter* emitter,
                                  bool positional, bool wait) {
    if (command.flags == 0) return MSND_OK;
    win32::EnterCriticalSection(&m_lock);
    if (m_pending.flags != 0 && !wait) {
        win32::LeaveCriticalSection(&m_lock);
        return 1;
    }
    waitUntilTaken();
    m_state &= ~STR_STATE_FAILED;
    // getState reports these bits from the moment of posting, before the thread has woken, so a
    // caller polling right after a play does not take the old state for the new one.
    // playCarriedOut clears them.
    if ((command.flags & STR_CMD_PLAY) != 0) m_playPending = 3;
    m_positional = positional;
    if (emitter != nullptr) setEmitter(*emitter);
    copyStrCommand(m_pending, command);
    win32::SetEvent(m_commandEvent);
    win32::LeaveCriticalSection(&m_lock);
    return MSND_OK;
}

// The lock must be held exactly once on entry, or leaving it here would not let the control thread
// in. The flags are tested again after each re-entry, since another waiting caller may have filled
// the record first.
void CMsndStrPlayer::waitUntilTaken() {
    while (m_pending.flags != 0) {
        win32::LeaveCriticalSection(&m_lock);
        win32::Sleep(0);
        win32::EnterCriticalSection(&m_lock);
    }
}

void CMsndStrPlayer::setEmitter(const SStrEmitter& emitter) {
    m_emitter.position = emitter.position;
    m_emitter.velocity = emitter.velocity;
    m_emitter.minDistance = emitter.minDistance;
    m_emitter.maxDistance = emitter.maxDistance;
    if (m_device != nullptr) m_device->calculateEmitter(m_emitter);
}

std::int32_t CMsndStrPlayer::update3D(const SStrEmitter& emitter) {
    win32::EnterCriticalSection(&m_lock);
    // A pending command is let through first so that it is not applied with this newer emitter.
    // The flag is tested again below because the lock was released meanwhile and another post may
    // have ended the positional mode.
    if (m_positional) waitUntilTaken();
    if (!m_positional) {
        win32::LeaveCriticalSection(&m_lock);
        return 1;
    }
    setEmitter(emitter);
    applyGain();
    applyPitch();
    m_voice.setPan3D(m_emitter.panX, m_emitter.panY);
    win32::LeaveCriticalSection(&m_lock);
    return MSND_OK;
}

void CMsndStrPlayer::setMute(bool on) {
    win32::EnterCriticalSection(&m_lock);
    if (on != m_muted) {
        m_muted = on;
        applyGain();
    }
    win32::LeaveCriticalSection(&m_lock);
}

std::int32_t CMsndStrPlayer::getStatus(SStrPlayerStatus* status, float* level) {
    if (status == nullptr) return MSND_E_INVALID_ARG;
    win32::EnterCriticalSection(&m_lock);
    status->state = m_state;
    status->outerVolume = m_outerVolume.current;
    status->volume = m_volume.current;
    status->pitch = m_pitch.current;
    status->buffered = m_slot.getBufferedFraction();
    std::uint32_t loops = 0;
    std::uint32_t progress = 0;
    std::uint64_t samples = 0;
    float meter = 0.0f;
    m_voice.getStatus(&loops, &progress, &samples, &meter);
    status->loopCount = loops;
    // The voice counts progress in ten-thousandths: 2500 becomes 0.25.
    status->progress = static_cast<float>(progress) * 0.0001f;
    status->samplesPlayed = samples;
    if (level != nullptr) *level = meter;
    status->startFrame = m_slot.getStartFrame();
    m_slot.getInfo(&status->info);
    win32::LeaveCriticalSection(&m_lock);
    return MSND_OK;
}

std::uint32_t CMsndStrPlayer::getState() {
    win32::EnterCriticalSection(&m_lock);
    const std::uint32_t state = m_state | m_playPending;
    win32::LeaveCriticalSection(&m_lock);
    return state;
}

bool CMsndStrPlayer::commandPending() { return pendingFlags() != 0; }

std::uint32_t CMsndStrPlayer::pendingFlags() {
    win32::EnterCriticalSection(&m_lock);
    const std::uint32_t flags = m_pending.flags;
    win32::LeaveCriticalSection(&m_lock);
    return flags;
}

// ---------------------------------------------------------------------------------------------
// The control thread

std::uint32_t CMsndStrPlayer::now() const {
    const std::uint64_t passes = m_device->engineCallback().passCount();
    // One pass is 10 ms, so 37 passes give 370. Time stands still between passes, and two updates
    // within one pass compute the same fader values.
    return static_cast<std::uint32_t>(passes * 1000 / 100);
}

unsigned CMsndStrPlayer::threadMain(void* self) {
    static_cast<CMsndStrPlayer*>(self)->run();
    return 0;
}

void CMsndStrPlayer::run() {
    win32::SetCurrentThreadName("msnd stream player");
    const win32::HRESULT com = win32::CoInitializeEx(nullptr, win32::COINIT_MULTITHREADED);
    const win32::HANDLE handles[2] = {m_commandEvent, m_statusSemaphore};
    bool fading = false;
    bool quit = false;
    while (!quit) {
        // Sleeps without limit unless a fade runs. On a timeout neither branch below is taken and
        // the pass just updates the faders. With both handles signalled the lower index wins, so
        // commands go before voice events.
        const win32::DWORD wait = win32::WaitForMultipleObjects(
            2, handles, win32::FALSE, fading ? kPlayerFadeWake : win32::INFINITE);
        if (wait == win32::WAIT_FAILED) break;
        win32::EnterCriticalSection(&m_lock);
        if (wait == win32::WAIT_OBJECT_0) {
            quit = takeCommands();
        } else if (wait == win32::WAIT_OBJECT_0 + 1) {
            handleVoiceEvent();
        }
        const std::uint32_t t = now();
        fading = updateFaders(t);
        m_lastUpdate.store(t);
        win32::LeaveCriticalSection(&m_lock);
    }
    if (win32::SUCCEEDED(com)) win32::CoUninitialize();
}

void CMsndStrPlayer::voiceCallback(std::uint32_t code, std::uint32_t value, void* user) {
    auto* self = static_cast<CMsndStrPlayer*>(user);
    // Runs without the player lock: the callback alone moves the write index and the control
    // thread alone moves the read index. The entry is stored before the semaphore is released.
    const std::uint32_t at = self->m_eventWrite;
    self->m_events[at] = {code, value};
    self->m_eventWrite = (at + 1) % kEventRing;
    win32::ReleaseSemaphore(self->m_statusSemaphore, 1, nullptr);
}

// Loops because a play releases the lock while it opens the stream, and a caller may post the next
// command in that time. Its event stays set and causes one more pass that finds no flags.
bool CMsndStrPlayer::takeCommands() {
    while (m_pending.flags != 0) {
        copyStrCommand(m_taken, m_pending);
        // Clearing the flags frees the record for the next post. The file pointer is cleared with
        // it, as the use it stands for now belongs to the taken copy and must be released once.
        m_pending.flags = 0;
        m_pending.file = nullptr;
        m_pending.trackMask = 0;
        m_pending.filterMask = 0;
        const std::uint32_t t = now();
        // Quit outranks whatever shares the record: the rest is dropped, and a play gives back its
        // file unopened.
        if ((m_taken.flags & STR_CMD_QUIT) != 0) {
            stopNow();
            m_state = 0;
            m_playPending = 0;
            if ((m_taken.flags & STR_CMD_PLAY) != 0 && m_taken.file != nullptr) {
                m_taken.file->releaseUse();
            }
            m_taken.file = nullptr;
            return true;
        }
        applyCommand(m_taken, t);
    }
    return false;
}

void CMsndStrPlayer::handleVoiceEvent() {
    // The entry only says that something changed: the voice's own status is read instead.
    const SVoiceEvent event = m_events[m_eventRead];
    static_cast<void>(event);
    m_eventRead = (m_eventRead + 1) % kEventRing;
    std::uint32_t loops = 0;
    const std::uint32_t voiceState = m_voice.getStatus(&loops, nullptr, nullptr, nullptr);
    const bool playing = (m_state & STR_STATE_PLAYING) != 0;
    if (loops != 0 && playing) {
        m_state |= STR_STATE_LOOPS;
    } else {
        m_state &= ~STR_STATE_LOOPS;
    }
    if (voiceState == STR_STREAM_FAILED) m_state |= STR_STATE_FAILED;
    // A voice that ended or failed by itself takes the reader down with it. The failed bit set
    // just above survives the mask, so callers can tell a failure from a normal end.
    if (playing && (voiceState == STR_STREAM_STOPPED || voiceState == STR_STREAM_FAILED)) {
        stopNow();
        m_state &= STR_STATE_FAILED;
    }
}

}  // namespace msnd
