// Development recorder of the pad: file streams and the pad device's recorder and player slots.
#include "widgets/screen/pad_log.h"

#include "app/input/input.h"
#include "system/input/standard_devices.h"
#include "system/mgfx/streams.h"

namespace {

// Switches the pad device between live input, recording and playback by filling its recorder and
// player slots with locked links. A start opens the file, puts the link into the slot and then
// attaches the stream; a stop empties the slot, detaches the stream and closes the file. The mode
// ties these together, since each stop acts only in its own mode. Streams come from
// createStreams(), so a start before it does nothing.
constexpr int kFilePriority = 2;

mgfx::S_LOCKED_STREAM* newLink() {
    auto* link = new mgfx::S_LOCKED_STREAM();
    link->createLock();  // without a lock the slot is still usable from the game thread
    return link;
}

void deleteLink(mgfx::S_LOCKED_STREAM*& link) {
    // Null is accepted and the caller's pointer is cleared, so freeing the links twice does no
    // harm.
    if (link == nullptr) return;
    link->releaseLock();
    delete link;
    link = nullptr;
}

}  // namespace

PadLog::PadLog() : vantor::VNSingleton<PadLog>(this) {
    m_recorder = newLink();
    m_player = newLink();
}

PadLog::~PadLog() { releaseStreams(); }

void PadLog::createStreams() {
    // Both stops must run before resetLinks() deletes the links, because an active mode still uses
    // them.
    stopRecording();
    stopPlayback();
    if (m_input == nullptr) m_input = new mgfx::CSimpleFileInputStream();
    if (m_output == nullptr) m_output = new mgfx::CSimpleFileOutputStream();
    if (vantor::getInputPad() != nullptr) resetLinks();
}

void PadLog::startRecording() {
    stopPlayback();
    stopRecording();
    if (m_output == nullptr || m_recorder == nullptr) return;
    m_mode = MODE_RECORDING;
    m_output->open(kFileName, 0, kFilePriority, false);
    if (mgfx::CDX9StandardPad* pad = vantor::getInputPad()) pad->setRecorder(m_recorder);
    m_recorder->attach(m_output);
}

void PadLog::stopRecording() {
    // Recording mode is entered only with a link and a stream present, so the calls below need no
    // null checks.
    if (m_mode != MODE_RECORDING) return;
    m_mode = MODE_IDLE;
    if (mgfx::CDX9StandardPad* pad = vantor::getInputPad()) pad->setRecorder(nullptr);
    m_recorder->attach(nullptr);
    m_output->close();
}

void PadLog::startPlayback() {
    // A recording still running would write into the file being read and could never be
    // stopped once the mode says playing.
    stopRecording();
    stopPlayback();
    if (m_input == nullptr || m_player == nullptr) return;
    m_mode = MODE_PLAYING;
    m_input->open(kFileName, 0, kFilePriority, false);
    if (mgfx::CDX9StandardPad* pad = vantor::getInputPad()) pad->setPlayer(m_player);
    m_player->attach(m_input);
}

void PadLog::stopPlayback() {
    if (m_mode != MODE_PLAYING) return;
    m_mode = MODE_IDLE;
    if (mgfx::CDX9StandardPad* pad = vantor::getInputPad()) pad->setPlayer(nullptr);
    m_player->attach(nullptr);
    m_input->close();
}

void PadLog::update() {
    // Tested only when idle, so a combination read from the file cannot restart its own playback.
    if (m_mode == MODE_IDLE && vantor::isPadButton(7, vantor::PAD_QUERY_HELD, "#_") &&
        vantor::isPadButton(8, vantor::PAD_QUERY_HELD, "#_") &&
        vantor::isPadButton(14, vantor::PAD_QUERY_PRESSED, "#_")) {
        m_loopCount = 0;
        startPlayback();
    }
    // Passing the last record counts as the end. The restart leaves the loop count alone; only the
    // combination above zeroes it.
    if (m_mode == MODE_PLAYING && m_input->getPosition() >= m_input->getSize()) {
        ++m_loopCount;
        stopPlayback();
        startPlayback();
    }
}

void PadLog::releaseStreams() {
    stopRecording();
    stopPlayback();
    freeLinks();
    delete m_input;
    m_input = nullptr;
    delete m_output;
    m_output = nullptr;
}

void PadLog::resetLinks() {
    freeLinks();
    m_recorder = newLink();
    m_player = newLink();
}

void PadLog::freeLinks() {
    // The slots are emptied before the links are deleted, or the pad would keep dangling pointers.
    if (mgfx::CDX9StandardPad* pad = vantor::getInputPad()) {
        pad->setRecorder(nullptr);
        pad->setPlayer(nullptr);
    }
    deleteLink(m_recorder);
    deleteLink(m_player);
}
