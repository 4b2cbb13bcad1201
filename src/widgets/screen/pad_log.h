// Development recorder of the pad: writes every poll of the pad device into "ROOT:keylog.dat"
// and plays such a file back in an endless loop. The pad device does the reading and writing
// through its recorder and player slots; PadLog opens and closes the file and fills the slots.
//
// At most one exists (vantor::VNSingleton); nothing in the game creates it. Game thread only;
// the slots themselves are locked against the pad's polls.
#pragma once

#include <cstdint>

#include "app/memory/singleton.h"

namespace mgfx {
struct S_LOCKED_STREAM;
class CSimpleFileInputStream;
class CSimpleFileOutputStream;
}  // namespace mgfx

class PadLog : public vantor::VNSingleton<PadLog> {
public:
    enum : std::int32_t { MODE_IDLE = 0, MODE_RECORDING = 1, MODE_PLAYING = 2 };
    static constexpr const char* kFileName = "ROOT:keylog.dat";

    // Registers the singleton with both links detached, idle.
    PadLog();
    // Takes both links out of the pad, then frees them and the streams.
    ~PadLog() override;
    PadLog(const PadLog&) = delete;
    PadLog& operator=(const PadLog&) = delete;

    // Creates the two file streams; with a pad device, fresh detached links as well.
    void createStreams();
    // Ends a playback and a recording, then records into a new file. Without streams nothing
    // starts.
    void startRecording();
    void stopRecording();
    // Plays the file from its start. Without streams nothing starts.
    void startPlayback();
    void stopPlayback();
    // Once per frame: buttons 7 and 8 held with 14 pressed start a playback when idle; at the
    // end of the file the playback starts over and the loop count rises.
    void update();
    // Takes the links out of the pad and frees them and both streams.
    void releaseStreams();

    std::int32_t getMode() const { return m_mode; }
    std::int32_t getLoopCount() const { return m_loopCount; }

private:
    void resetLinks();
    void freeLinks();

    mgfx::S_LOCKED_STREAM* m_recorder = nullptr;
    mgfx::S_LOCKED_STREAM* m_player = nullptr;
    mgfx::CSimpleFileInputStream* m_input = nullptr;
    mgfx::CSimpleFileOutputStream* m_output = nullptr;
    std::int32_t m_mode = MODE_IDLE;
    std::int32_t m_loopCount = 0;
};
