// The audio engine stand-in's processing pass: sources, submixes by stage and the mastering
// voice, each through its effect chain, volumes and output matrices.
#include <algorithm>
#include <cstddef>
#include <cstring>

#include "platform/xaudio2/engine_internal.h"

namespace xaudio2::detail {

namespace {

// Runs the voice's chain and volumes over `frames` (input channels, 480 frames) into its work
// buffer and mixes the result into its sends; answers whether the output is valid.
bool processVoice(VoiceCore& voice, const float* frames, bool valid) {
    // Follows the width of the interleaved data in work as it passes down the chain: a mono voice
    // with a mono-to-stereo effect starts at 1 and ends at 2.
    UINT32 channels = voice.inputChannels;
    float* work = voice.work.data();
    // Effects run in place, so they get a copy and the caller's frames stay untouched. The work
    // buffer must already hold the widest point of the chain.
    std::memcpy(work, frames, static_cast<std::size_t>(channels) * PASS_FRAMES * sizeof(float));
    // Silent input does not skip the chain, since an effect can still turn it into valid output,
    // as a reverb tail does.
    XAPO_BUFFER_FLAGS flags = valid ? XAPO_BUFFER_VALID : XAPO_BUFFER_SILENT;
    for (HostedEffect& effect : voice.effects) {
        XAPO_PROCESS_BUFFER_PARAMETERS in{work, flags, PASS_FRAMES};
        // The output flags start as the input flags, so an effect that leaves them alone passes
        // the state on unchanged.
        XAPO_PROCESS_BUFFER_PARAMETERS out{work, flags, PASS_FRAMES};
        // A disabled effect is still called, with 0 as its last argument, because its output may
        // have another channel count than its input.
        effect.xapo->Process(1, &in, 1, &out, effect.enabled ? 1 : 0);
        channels = effect.outputChannels;
        flags = out.BufferFlags;
        if (flags == XAPO_BUFFER_SILENT) {
            // The flag alone does not clear the samples; zeroing keeps leftovers from reaching the
            // next effect.
            std::memset(work, 0, static_cast<std::size_t>(channels) * PASS_FRAMES * sizeof(float));
        }
    }
    // The loops below read work as outCh interleaved channels, so this must equal the width the
    // chain ended with.
    const UINT32 outCh = voice.outputChannels;
    const bool outValid = flags == XAPO_BUFFER_VALID;
    if (!outValid) {
        // Silence: zeros for the tap and the capture; the sends would only add zeros.
        std::memset(work, 0, static_cast<std::size_t>(outCh) * PASS_FRAMES * sizeof(float));
        // Silent passes are pushed as well, which keeps the tap in step with the passes. The size
        // check matters because push gets only a pointer and relies on passFloats for the length.
        if (voice.tapping &&
            voice.tap.passFloats == static_cast<std::size_t>(outCh) * PASS_FRAMES) {
            voice.tap.push(work);
        }
        // Leaving here does not touch the destinations' inputValid, so a voice whose senders are
        // all silent is itself processed as silent.
        return false;
    }
    for (UINT32 f = 0; f < PASS_FRAMES; ++f) {
        float* frame = work + static_cast<std::size_t>(f) * outCh;
        for (UINT32 c = 0; c < outCh; ++c) {
            frame[c] = frame[c] * voice.channelVolumes[c] * voice.volume;
        }
    }
    // The tap hears the voice after its volumes but before any output matrix.
    if (voice.tapping && voice.tap.passFloats == static_cast<std::size_t>(outCh) * PASS_FRAMES) {
        voice.tap.push(work);
    }
    for (Send& send : voice.sends) {
        VoiceCore& dest = *send.voice;
        const UINT32 destCh = dest.inputChannels;
        const float* matrix = send.matrix.data();
        float* target = dest.input.data();
        for (UINT32 f = 0; f < PASS_FRAMES; ++f) {
            const float* frame = work + static_cast<std::size_t>(f) * outCh;
            float* into = target + static_cast<std::size_t>(f) * destCh;
            for (UINT32 d = 0; d < destCh; ++d) {
                const float* row = matrix + static_cast<std::size_t>(d) * outCh;
                // Starts from what earlier senders left there, so the sends add up; renderPass
                // zeroes the inputs first.
                float sum = into[d];
                // Folding stereo to mono with the row {0.5, 0.5}, a frame of {0.2, 0.4} adds 0.3
                // to the destination.
                for (UINT32 c = 0; c < outCh; ++c) sum += row[c] * frame[c];
                into[d] = sum;
            }
        }
        dest.inputValid = true;
    }
    return outValid;
}

void deliverEvents(VoiceCore& voice) {
    IXAudio2VoiceCallback* callback = voice.callback;
    if (callback == nullptr) return;
    // Runs on the rendering thread without the engine lock taken by renderPass, in the order the
    // queue recorded the events.
    for (const SourceEvent& event : voice.events) {
        switch (event.kind) {
            case SourceEventKind::BufferStart:
                callback->OnBufferStart(event.context);
                break;
            case SourceEventKind::LoopEnd:
                callback->OnLoopEnd(event.context);
                break;
            case SourceEventKind::BufferEnd:
                callback->OnBufferEnd(event.context);
                break;
            case SourceEventKind::StreamEnd:
                callback->OnStreamEnd();
                break;
        }
    }
}

UINT32 bytesRequired(VoiceCore& voice) {
    XAUDIO2_VOICE_STATE state{};
    voice.queue->getState(&state);
    // Nothing is asked for while the voice is stopped or still has a buffer queued.
    if (!voice.queue->started() || state.BuffersQueued != 0) return 0;
    const double frames = static_cast<double>(PASS_FRAMES) * voice.sampleRate / ENGINE_SAMPLE_RATE *
                          voice.queue->frequencyRatio();
    // Adding one before truncation rounds up, and gives a spare frame when the count is whole. At
    // half the engine rate, ratio 1 and 4 bytes per frame, 240 becomes 241 frames, or 964 bytes.
    return static_cast<UINT32>(frames + 1.0) * voice.blockAlign;
}

}  // namespace

bool Engine::renderPass() {
    // Held for the whole pass, while the engine lock is taken only for the two stretches that read
    // or change voice state. The scratch lists and masterOut depend on this lock.
    std::lock_guard<std::recursive_mutex> pass(passLock);
    {
        std::lock_guard<std::recursive_mutex> guard(lock);
        if (master == nullptr || !started.load()) return false;
        // Copied because the callbacks run after the engine lock is released, when the registered
        // list may change.
        passCallbacks = callbacks;
        passSources.clear();
        for (VoiceCore* voice : voices) {
            if (voice->kind == hooks::VoiceKind::Source) passSources.push_back(voice);
        }
    }
    for (IXAudio2EngineCallback* callback : passCallbacks) callback->OnProcessingPassStart();

    // The sources' data, with their callbacks outside the engine lock.
    for (VoiceCore* voice : passSources) {
        if (voice->callback != nullptr) {
            // Comes before the pull, so a buffer submitted from this callback can still be heard
            // in the same pass.
            voice->callback->OnVoiceProcessingPassStart(bytesRequired(*voice));
        }
        voice->events.clear();
        // Read after the start callback and before the events are delivered: a voice started in
        // the former counts at once, and one stopped by the latter still plays the frames just
        // pulled.
        voice->sourceValid = voice->queue->started();
        voice->queue->pull(voice->sourceFrames.data(), PASS_FRAMES, voice->events);
        deliverEvents(*voice);
        if (voice->callback != nullptr) voice->callback->OnVoiceProcessingPassEnd();
    }

    {
        std::lock_guard<std::recursive_mutex> guard(lock);
        // Checked again because the engine lock was free during the callbacks and the mastering
        // voice may be gone.
        if (master == nullptr) return false;
        passOrder.clear();
        for (VoiceCore* voice : voices) {
            if (voice->kind != hooks::VoiceKind::Source) {
                // Every submix and mastering input has to be cleared before the first voice is
                // processed, as senders add into it.
                std::fill(voice->input.begin(), voice->input.end(), 0.0f);
                voice->inputValid = false;
            }
            if (voice->kind == hooks::VoiceKind::Submix) passOrder.push_back(voice);
        }
        // Ascending stage, creation order within a stage (an insertion sort: no allocation).
        for (std::size_t i = 1; i < passOrder.size(); ++i) {
            VoiceCore* voice = passOrder[i];
            std::size_t at = i;
            // The strict comparison keeps equal stages in creation order: A2, B0, C2, D1 becomes
            // B0, D1, A2, C2.
            while (at > 0 && passOrder[at - 1]->stage > voice->stage) {
                passOrder[at] = passOrder[at - 1];
                --at;
            }
            passOrder[at] = voice;
        }
        // Sources go first, then submixes by stage, then the mastering voice, so an input is
        // complete before it is read. A send to a submix already processed would be lost, as the
        // next pass clears it.
        for (VoiceCore* voice : voices) {
            if (voice->kind == hooks::VoiceKind::Source) {
                processVoice(*voice, voice->sourceFrames.data(), voice->sourceValid);
            }
        }
        for (VoiceCore* voice : passOrder) {
            processVoice(*voice, voice->input.data(), voice->inputValid);
        }
        processVoice(*master, master->input.data(), master->inputValid);
        const std::size_t floats = static_cast<std::size_t>(master->outputChannels) * PASS_FRAMES;
        // The ring's entry size must follow the mastering voice's width before the push below. The
        // width starts at 0, so the first pass also sets up the ring.
        if (master->outputChannels != masterOutChannels) {
            masterOutChannels = master->outputChannels;
            capture.configure(floats, capturePasses);
        }
        // Copied so the sinks can read it after the engine lock is released. Only the output's
        // floats are taken, as work may be wider; silent output arrives as zeros.
        masterOut.assign(master->work.begin(),
                         master->work.begin() + static_cast<std::ptrdiff_t>(floats));
        capture.push(masterOut.data());
        ++passes;
    }

    for (IXAudio2EngineCallback* callback : passCallbacks) callback->OnProcessingPassEnd();
    // Sinks run outside the engine lock but still under passLock, so no other thread's pass can
    // overwrite masterOut meanwhile.
    for (OutputSink* sink : sinks) sink->onPass(masterOut.data(), PASS_FRAMES, masterOutChannels);
    return true;
}

}  // namespace xaudio2::detail
