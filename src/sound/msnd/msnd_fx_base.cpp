// Effect-object base: reference count, registration properties, format negotiation, locking,
// and the lock-free hand-over of parameter blocks.
#include "sound/msnd/msnd_fx_base.h"

#include <bit>
#include <cstring>

#include "platform/cpu/cpu.h"

namespace msnd {

using namespace xaudio2;
using win32::HRESULT;
using win32::ULONG;

namespace {

// Marks the hand-over slot as empty (consumer) or held by the audio thread (producer).
std::uint8_t* const kBlockMarker = reinterpret_cast<std::uint8_t*>(~std::uintptr_t{0});

// Producer: the slot's low bit tells that the block holds results not yet read (blocks are
// 4-byte aligned). Kept in the slot itself so that a read never misses a pass or goes back to
// older results.
constexpr std::uintptr_t kNewerResults = 1;
// A block at 0x1000 is published as 0x1001. The flagged value is not a usable address until
// withoutFlag has cleared the bit.
std::uint8_t* withNewerFlag(std::uint8_t* block) {
    return reinterpret_cast<std::uint8_t*>(reinterpret_cast<std::uintptr_t>(block) | kNewerResults);
}
std::uint8_t* withoutFlag(std::uint8_t* block) {
    return reinterpret_cast<std::uint8_t*>(reinterpret_cast<std::uintptr_t>(block) &
                                           ~kNewerResults);
}
// Also true for kBlockMarker, whose bits are all set, so a reader must rule out the marker before
// asking this.
bool hasNewerResults(std::uint8_t* block) {
    return (reinterpret_cast<std::uintptr_t>(block) & kNewerResults) != 0;
}

// Bytes that follow the plain header in WAVEFORMATEXTENSIBLE: 2 for the sample union, 4 for the
// channel mask and 16 for the sub-format GUID.
constexpr std::uint16_t kExtensionSize = 22;

bool sameSubFormatFamily(const GUID& g) {
    // The tail shared by every sub-format made from a plain format tag.
    const GUID base = subFormatOf(0);
    // The tag is a 16-bit number kept in Data1, so a larger Data1 cannot have come from a format
    // tag even if the tail matches.
    return g.Data2 == base.Data2 && g.Data3 == base.Data3 &&
           std::memcmp(g.Data4, base.Data4, sizeof(g.Data4)) == 0 && g.Data1 <= 0xFFFFu;
}

// Each mask has exactly as many bits set as there are channels, for instance 0x33 for four, so it
// passes the bit count in validateFormat. Other counts get 0, meaning no mask, which that check
// skips.
std::uint32_t channelMaskFor(std::uint16_t channels) {
    switch (channels) {
        case 1:
            return 0x4;
        case 2:
            return 0x3;
        case 3:
            return 0xB;
        case 4:
            return 0x33;
        case 5:
            return 0x3B;
        case 6:
            return 0x3F;
        case 7:
            return 0x70F;
        case 8:
            return 0x63F;
        default:
            return 0;
    }
}

template <class T>
T clampTo(T v, T lo, T hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}

// Block size comes first because the byte rate is computed from it: 32 bits and 2 channels give 8
// bytes, and at 48000 Hz 384000 bytes per second. Must run after any change of bits, channels or
// rate.
void recomputeSizes(WAVEFORMATEX* f) {
    f->nBlockAlign = static_cast<std::uint16_t>(f->wBitsPerSample * f->nChannels / 8);
    f->nAvgBytesPerSec = f->nBlockAlign * f->nSamplesPerSec;
}

// Zero valid bits in an extensible header mean that the whole container is used. Resolving that
// here lets a plain header and an extensible one compare equal.
std::uint16_t validBitsOf(const WAVEFORMATEX* f) {
    if (f->wFormatTag == WAVE_FORMAT_EXTENSIBLE && f->cbSize >= kExtensionSize) {
        const auto* ext = reinterpret_cast<const WAVEFORMATEXTENSIBLE*>(f);
        return ext->Samples.wValidBitsPerSample != 0 ? ext->Samples.wValidBitsPerSample
                                                     : f->wBitsPerSample;
    }
    return f->wBitsPerSample;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// CMsndFXBase

CMsndFXBase::CMsndFXBase(const XAPO_REGISTRATION_PROPERTIES* registration,
                         std::uint32_t processorFeatures)
    : m_registration(registration), m_simd((processorFeatures & kFeatureSse2) != 0) {}

// Covers an effect destroyed while still locked. After UnlockForProcess the pointer is already
// null, so the table is not freed twice.
CMsndFXBase::~CMsndFXBase() { win32::CoTaskMemFree(m_matrixCoefficients); }

// A successful query adds a reference that the caller must release; an unknown interface sets the
// output to null.
HRESULT CMsndFXBase::QueryInterface(const win32::IID& iid, void** out) {
    if (out == nullptr) return win32::E_POINTER;
    if (iid == IID_IXAPO || iid == win32::IID_IUnknown) {
        *out = static_cast<IXAPO*>(this);
        AddRef();
        return win32::S_OK;
    }
    *out = nullptr;
    return win32::E_NOINTERFACE;
}

// fetch_add returns the count from before the addition, hence the + 1 for the new count.
ULONG CMsndFXBase::AddRef() { return static_cast<ULONG>(m_refCount.fetch_add(1) + 1); }

ULONG CMsndFXBase::Release() {
    const std::int32_t left = m_refCount.fetch_sub(1) - 1;
    // The owner keeps the memory: only the destructor runs.
    if (left == 0) this->~CMsndFXBase();
    // Reads the local copy of the count, because the object may already have been destroyed at
    // this point.
    return static_cast<ULONG>(left);
}

// The caller receives its own copy and has to free it with CoTaskMemFree. If the allocation fails
// the output is null.
HRESULT CMsndFXBase::GetRegistrationProperties(XAPO_REGISTRATION_PROPERTIES** properties) {
    if (properties == nullptr) return win32::E_POINTER;
    auto* copy = static_cast<XAPO_REGISTRATION_PROPERTIES*>(
        win32::CoTaskMemAlloc(sizeof(XAPO_REGISTRATION_PROPERTIES)));
    *properties = copy;
    if (copy == nullptr) return win32::E_OUTOFMEMORY;
    std::memcpy(copy, m_registration, sizeof(*copy));
    return win32::S_OK;
}

// Has three outcomes. E_INVALIDARG means a malformed or self-contradictory header, S_OK means
// consistent 32-bit float, and XAPO_E_FORMAT_UNSUPPORTED means a header that is acceptable but not
// float. In the last case alone, overwrite rewrites the header into a float format the effect can
// offer instead.
HRESULT CMsndFXBase::validateFormat(WAVEFORMATEX* format, bool overwrite) {
    if (format == nullptr) return win32::E_INVALIDARG;
    if (format->nChannels == 0 || format->nSamplesPerSec == 0) return win32::E_INVALIDARG;

    const bool extensible = format->wFormatTag == WAVE_FORMAT_EXTENSIBLE;
    auto* ext = reinterpret_cast<WAVEFORMATEXTENSIBLE*>(format);
    std::uint32_t kind = format->wFormatTag;
    std::uint16_t validBits = 0;
    if (extensible) {
        // Has to come before any read through ext: a smaller cbSize means that the extension
        // fields are not there.
        if (format->cbSize < kExtensionSize) return win32::E_INVALIDARG;
        // A mask that is present must name one speaker per channel: 0x3 fits stereo, 0x7 does not.
        // Zero means no assignment and is accepted.
        if (ext->dwChannelMask != 0 &&
            std::popcount(ext->dwChannelMask) != static_cast<int>(format->nChannels)) {
            return win32::E_INVALIDARG;
        }
        // An unrelated sub-format becomes kind 0, which skips the PCM and float checks and ends as
        // unsupported rather than invalid.
        kind = sameSubFormatFamily(ext->SubFormat) ? ext->SubFormat.Data1 : 0;
        validBits = ext->Samples.wValidBitsPerSample;
    }

    const std::uint16_t bits = format->wBitsPerSample;
    if (kind == WAVE_FORMAT_PCM || kind == WAVE_FORMAT_IEEE_FLOAT) {
        if (kind == WAVE_FORMAT_PCM) {
            if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return win32::E_INVALIDARG;
            // Zero means not stated. 20 is allowed here though not as a container size, since
            // 20-bit samples travel in 24 or 32 bits.
            if (validBits != 0 && validBits != 8 && validBits != 16 && validBits != 20 &&
                validBits != 24 && validBits != 32) {
                return win32::E_INVALIDARG;
            }
            if (validBits > bits) return win32::E_INVALIDARG;
        } else {
            if (bits != 32) return win32::E_INVALIDARG;
            if (validBits != 0 && validBits != 32) return win32::E_INVALIDARG;
        }
        // The derived fields must agree with the basic ones: 16-bit stereo needs a block of 4
        // bytes and, at 44100 Hz, 176400 bytes per second.
        if (format->nBlockAlign != bits * format->nChannels / 8) return win32::E_INVALIDARG;
        if (format->nAvgBytesPerSec !=
            std::uint32_t{format->nBlockAlign} * format->nSamplesPerSec) {
            return win32::E_INVALIDARG;
        }
        // Float leaves here, before the rewriting below; PCM passed the same checks but goes on to
        // be reported as unsupported.
        if (kind == WAVE_FORMAT_IEEE_FLOAT) return win32::S_OK;
    }

    if (overwrite) {
        // Extension fields are written only if the header has them; a plain header ends before
        // that memory.
        if (extensible) {
            ext->SubFormat = KSDATAFORMAT_SUBTYPE_IEEE_FLOAT;
            ext->Samples.wValidBitsPerSample = 32;
        } else {
            format->wFormatTag = WAVE_FORMAT_IEEE_FLOAT;
        }
        format->nChannels = clampTo<std::uint16_t>(format->nChannels, 1, 64);
        format->nSamplesPerSec = clampTo<std::uint32_t>(format->nSamplesPerSec, 1000, 200000);
        format->wBitsPerSample = 32;
        // Brings the derived sizes in line with the new values: 16-bit stereo at 44100 Hz goes
        // from 4 to 8 bytes per block and from 176400 to 352800 bytes per second.
        recomputeSizes(format);
        if (extensible && ext->dwChannelMask != 0 &&
            std::popcount(ext->dwChannelMask) != static_cast<int>(format->nChannels)) {
            ext->dwChannelMask = channelMaskFor(format->nChannels);
        }
    }
    return XAPO_E_FORMAT_UNSUPPORTED;
}

HRESULT CMsndFXBase::formatSupported(const WAVEFORMATEX* otherSide, const WAVEFORMATEX* requested,
                                     WAVEFORMATEX** supported) {
    if (otherSide == nullptr || requested == nullptr) return win32::E_INVALIDARG;
    // The cast is harmless because with overwrite false validateFormat writes nothing.
    const HRESULT structural = validateFormat(const_cast<WAVEFORMATEX*>(requested), false);
    if (structural == win32::E_INVALIDARG) return win32::E_INVALIDARG;

    const std::uint32_t flags = m_registration->Flags;
    // Only properties that the registration flags tie together can cause a mismatch. Valid bits
    // are passed in already resolved by validBitsOf, so an unstated 0 is not taken for a
    // difference.
    auto mismatch = [flags](const WAVEFORMATEX& a, const WAVEFORMATEX& b, std::uint16_t aValid,
                            std::uint16_t bValid) {
        return ((flags & XAPO_FLAG_CHANNELS_MUST_MATCH) && a.nChannels != b.nChannels) ||
               ((flags & XAPO_FLAG_FRAMERATE_MUST_MATCH) && a.nSamplesPerSec != b.nSamplesPerSec) ||
               ((flags & XAPO_FLAG_BITSPERSAMPLE_MUST_MATCH) &&
                (a.wBitsPerSample != b.wBitsPerSample || aValid != bValid));
    };

    // Without an output pointer this is a plain yes-or-no query: nothing is allocated and no
    // alternative is built.
    if (supported == nullptr) {
        if (structural != win32::S_OK) return structural;
        return mismatch(*requested, *otherSide, validBitsOf(requested), validBitsOf(otherSide))
                   ? XAPO_E_FORMAT_UNSUPPORTED
                   : win32::S_OK;
    }

    *supported = nullptr;
    auto* copy =
        static_cast<WAVEFORMATEXTENSIBLE*>(win32::CoTaskMemAlloc(sizeof(WAVEFORMATEXTENSIBLE)));
    if (copy == nullptr) return win32::E_OUTOFMEMORY;
    // Copying the full structure is covered by the check above, which refused an extensible header
    // with too small an extension.
    if (requested->wFormatTag == WAVE_FORMAT_EXTENSIBLE) {
        std::memcpy(copy, requested, sizeof(*copy));
    } else {
        // A plain header is widened to the extensible form, so a suggestion has one layout
        // whatever the caller passed. Zeroing first leaves no stray bytes in the extension.
        std::memset(copy, 0, sizeof(*copy));
        std::memcpy(&copy->Format, requested, sizeof(WAVEFORMATEX));
        copy->Format.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
        copy->Format.cbSize = kExtensionSize;
        copy->Samples.wValidBitsPerSample = requested->wBitsPerSample;
        copy->SubFormat = subFormatOf(requested->wFormatTag);
        copy->dwChannelMask = channelMaskFor(requested->nChannels);
    }

    // Runs on the private copy, so the caller's header stays unchanged while PCM, for instance, is
    // turned into 32-bit float.
    HRESULT hr = validateFormat(&copy->Format, true);
    if (hr == win32::S_OK || hr == XAPO_E_FORMAT_UNSUPPORTED) {
        WAVEFORMATEX& f = copy->Format;
        bool changed = false;
        // The other side wins over the request for each property that must match. This follows the
        // rewrite to float so that its values are the final ones.
        if ((flags & XAPO_FLAG_CHANNELS_MUST_MATCH) && f.nChannels != otherSide->nChannels) {
            f.nChannels = otherSide->nChannels;
            copy->dwChannelMask = channelMaskFor(f.nChannels);
            changed = true;
        }
        if ((flags & XAPO_FLAG_FRAMERATE_MUST_MATCH) &&
            f.nSamplesPerSec != otherSide->nSamplesPerSec) {
            f.nSamplesPerSec = otherSide->nSamplesPerSec;
            changed = true;
        }
        if (flags & XAPO_FLAG_BITSPERSAMPLE_MUST_MATCH) {
            const std::uint16_t otherValid = validBitsOf(otherSide);
            if (f.wBitsPerSample != otherSide->wBitsPerSample || validBitsOf(&f) != otherValid) {
                f.wBitsPerSample = otherSide->wBitsPerSample;
                copy->Samples.wValidBitsPerSample = otherValid;
                changed = true;
            }
        }
        if (changed) {
            recomputeSizes(&f);
            // The request was valid in itself but does not fit the other side. With a rate that
            // must match, a request for 48000 Hz against 44100 Hz ends here with 44100 Hz as the
            // suggestion.
            hr = XAPO_E_FORMAT_UNSUPPORTED;
        }
    }
    // A suggestion is handed out only with the unsupported result, and the caller then owns it. In
    // every other case the copy is freed and the output stays null.
    if (hr == XAPO_E_FORMAT_UNSUPPORTED) {
        *supported = &copy->Format;
    } else {
        win32::CoTaskMemFree(copy);
    }
    return hr;
}

HRESULT CMsndFXBase::IsInputFormatSupported(const WAVEFORMATEX* outputFormat,
                                            const WAVEFORMATEX* requestedInputFormat,
                                            WAVEFORMATEX** supportedInputFormat) {
    // The input must already be a format the effect runs.
    if (requestedInputFormat == nullptr ||
        validateFormat(const_cast<WAVEFORMATEX*>(requestedInputFormat), false) != win32::S_OK) {
        return win32::E_INVALIDARG;
    }
    return formatSupported(outputFormat, requestedInputFormat, supportedInputFormat);
}

HRESULT CMsndFXBase::IsOutputFormatSupported(const WAVEFORMATEX* inputFormat,
                                             const WAVEFORMATEX* requestedOutputFormat,
                                             WAVEFORMATEX** supportedOutputFormat) {
    // It is again the input format that must be runnable as it stands. The requested output may be
    // something else, such as PCM, and then gets a suggestion instead of E_INVALIDARG.
    if (inputFormat == nullptr ||
        validateFormat(const_cast<WAVEFORMATEX*>(inputFormat), false) != win32::S_OK) {
        return win32::E_INVALIDARG;
    }
    return formatSupported(inputFormat, requestedOutputFormat, supportedOutputFormat);
}

HRESULT CMsndFXBase::Initialize(const void*, std::uint32_t) { return win32::S_OK; }

void CMsndFXBase::Reset() {}

// Runs on both lock and unlock. Setting the pointer to null after the free is what allows calls in
// a row.
void CMsndFXBase::resetLockState() {
    win32::CoTaskMemFree(m_matrixCoefficients);
    m_matrixCoefficients = nullptr;
    m_matrixMixFunction = nullptr;
    m_srcFormatType = 7;
    m_scalarMatrix = true;
}

float* CMsndFXBase::passSamples(std::uint32_t inputCount,
                                const XAPO_PROCESS_BUFFER_PARAMETERS* inputs,
                                std::uint32_t& frames) const {
    // Set first so that every early return reports 0 frames along with the null pointer.
    frames = 0;
    if (inputCount == 0 || inputs == nullptr || inputs[0].pBuffer == nullptr ||
        inputs[0].BufferFlags != XAPO_BUFFER_VALID) {
        return nullptr;
    }
    // Caps the pass at the size agreed in LockForProcess: with 480 locked, a buffer claiming 512
    // is processed for 480.
    frames = inputs[0].ValidFrameCount < m_maxFrames ? inputs[0].ValidFrameCount : m_maxFrames;
    return frames != 0 ? static_cast<float*>(inputs[0].pBuffer) : nullptr;
}

HRESULT CMsndFXBase::LockForProcess(std::uint32_t inputCount,
                                    const XAPO_LOCKFORPROCESS_BUFFER_PARAMETERS* inputs,
                                    std::uint32_t outputCount,
                                    const XAPO_LOCKFORPROCESS_BUFFER_PARAMETERS* outputs) {
    // All refusals happen before any member changes, so a failed call leaves an earlier lock in
    // force.
    if (inputCount != 1 || outputCount != 1 || inputs == nullptr || outputs == nullptr ||
        inputs[0].pFormat == nullptr || outputs[0].pFormat == nullptr ||
        inputs[0].pFormat->nChannels == 0) {
        return win32::E_INVALIDARG;
    }
    // Locking again without an unlock between is allowed for: the previous matrix is released
    // here.
    resetLockState();
    // Copied by value, so the caller's format need not outlive the call. The output format is only
    // checked for presence.
    m_lockedFormat = *inputs[0].pFormat;
    m_maxFrames = inputs[0].MaxFrameCount;
    m_locked = true;
    return win32::S_OK;
}

void CMsndFXBase::UnlockForProcess() {
    m_locked = false;
    resetLockState();
}

std::uint32_t CMsndFXBase::CalcInputFrames(std::uint32_t outputFrameCount) {
    return outputFrameCount;
}

std::uint32_t CMsndFXBase::CalcOutputFrames(std::uint32_t inputFrameCount) {
    return inputFrameCount;
}

// SetParameters calls this before its own checks, so an override also sees null data, wrong sizes
// and calls made on a producer, and must check for itself.
void CMsndFXBase::onSetParameters(const void*, std::uint32_t) {}

// ---------------------------------------------------------------------------------------------
// CMsndFXParametersBase
//
// Consumer (caller writes, audio reads): the caller fills a free block and exchanges it into the
// slot; the audio thread exchanges the marker into the slot and adopts what it finds. When the
// caller finds the marker, the audio thread has adopted the block handed over before, so the
// free block is the one that is neither that block nor the one just handed over.
//
// Producer (audio writes, caller reads): the audio thread takes its block out of the slot
// (marker while it writes) and puts it back, flagged as newer results, when the pass ends; the
// caller swaps its readable block for a flagged one with a compare-exchange, waiting out the
// marker.

CMsndFXParametersBase::CMsndFXParametersBase(const XAPO_REGISTRATION_PROPERTIES* registration,
                                             std::uint8_t* blocks, std::uint32_t parameterSize,
                                             bool producer, std::uint32_t processorFeatures)
    : CMsndFXBase(registration, processorFeatures),
      m_blocks(blocks),
      m_parameterSize(parameterSize),
      m_producer(producer) {
    // A producer uses two blocks: the slot starts with block 0, unflagged as there are no results
    // yet, and the reader holds block 1. A consumer needs three: the audio thread starts on block
    // 0, the caller fills block 1 and block 2 is spare. The memory behind blocks must hold them
    // one after another.
    if (producer) {
        m_processingBlock.store(block(0));
        m_readableIndex = 1;
    } else {
        m_processingBlock.store(kBlockMarker);
        m_audioBlock = block(0);
        m_lastSetBlock = block(0);
        m_fillingBlock = block(1);
    }
}

CMsndFXParametersBase::~CMsndFXParametersBase() = default;

// Answers for the parameter interface and leaves the rest to the base. References taken through
// either interface go to the same counter.
HRESULT CMsndFXParametersBase::QueryInterface(const win32::IID& iid, void** out) {
    if (out != nullptr && iid == IID_IXAPOParameters) {
        *out = static_cast<IXAPOParameters*>(this);
        AddRef();
        return win32::S_OK;
    }
    return CMsndFXBase::QueryInterface(iid, out);
}

ULONG CMsndFXParametersBase::AddRef() { return CMsndFXBase::AddRef(); }

ULONG CMsndFXParametersBase::Release() { return CMsndFXBase::Release(); }

void CMsndFXParametersBase::SetParameters(const void* parameters, std::uint32_t byteSize) {
    onSetParameters(parameters, byteSize);
    // A wrong size or a producer is ignored without a report, since the method returns nothing.
    if (parameters == nullptr || byteSize != m_parameterSize || m_producer) return;
    // The audio thread cannot reach this block until the exchange below. Two overlapping
    // SetParameters calls would fill the same block, so the caller has to make them one at a time.
    std::memcpy(m_fillingBlock, parameters, m_parameterSize);
    std::uint8_t* const filled = m_fillingBlock;
    // Publishes the filled block (full fence) and takes back one the audio thread cannot see.
    std::uint8_t* const previous = m_processingBlock.exchange(filled, std::memory_order_seq_cst);
    // Starting with block 1 being filled: the first call finds the marker, publishes 1 and picks 2
    // next. A second call before any pass publishes 2 and gets 1 back, so the newest values
    // replace those never used.
    if (previous != kBlockMarker) {
        m_fillingBlock = previous;  // handed over before but never adopted
    } else {
        // The marker means that the audio thread now works on m_lastSetBlock. Excluding that block
        // and the one just published rules out at most two of the three, so the search ends by
        // index 2.
        std::uint32_t free = 0;
        while (block(free) == filled || block(free) == m_lastSetBlock) ++free;
        m_fillingBlock = block(free);
    }
    // Updated last, because the search above still needs the block from the call before.
    m_lastSetBlock = filled;
}

void CMsndFXParametersBase::GetParameters(void* parameters, std::uint32_t byteSize) {
    if (parameters == nullptr || byteSize != m_parameterSize) return;
    if (!m_producer) {
        // Returns what was last set, even if no pass has adopted it yet. Before the first
        // SetParameters this is the initial content of block 0.
        std::memcpy(parameters, m_lastSetBlock, m_parameterSize);
        return;
    }
    std::uint8_t* const readable = block(m_readableIndex);
    for (;;) {
        std::uint8_t* published = m_processingBlock.load(std::memory_order_acquire);
        // Tested ahead of the flag, because the marker has its low bit set too and would pass for
        // a block with newer results.
        if (published == kBlockMarker) {  // a pass is writing it
            cpu::pause();
            continue;
        }
        // No pass has finished since the last swap, so the block already held is the latest and is
        // simply copied again.
        if (!hasNewerResults(published)) break;
        // Fails if a pass takes the block between the load and this point, and the weak form may
        // also fail for no reason; either way the loop looks again. On success the reader's old
        // block goes in without the flag and is the one the next pass writes.
        if (m_processingBlock.compare_exchange_weak(published, readable,
                                                    std::memory_order_seq_cst)) {
            // Turns the address back into an index: with 64-byte blocks, an offset of 64 from
            // m_blocks is block 1.
            m_readableIndex =
                static_cast<std::uint32_t>((withoutFlag(published) - m_blocks) / m_parameterSize);
            break;
        }
    }
    std::memcpy(parameters, block(m_readableIndex), m_parameterSize);
}

// Returns the block for this pass. On a producer every call must be paired with endProcess: until
// then the slot holds the marker and GetParameters keeps spinning.
std::uint8_t* CMsndFXParametersBase::beginProcess() {
    if (m_producer) {
        m_audioBlock =
            withoutFlag(m_processingBlock.exchange(kBlockMarker, std::memory_order_seq_cst));
        return m_audioBlock;
    }
    std::uint8_t* const handed =
        m_processingBlock.exchange(kBlockMarker, std::memory_order_seq_cst);
    // Finding the marker means nothing was set since the last pass, so the block adopted earlier
    // stays in use.
    if (handed != kBlockMarker) m_audioBlock = handed;
    return m_audioBlock;
}

void CMsndFXParametersBase::endProcess() {
    // A consumer has nothing to give back: it keeps its block between passes, and the marker left
    // in the slot tells SetParameters so.
    if (!m_producer) return;
    // An interlocked exchange: a full fence, so the results are complete before they show.
    m_processingBlock.exchange(withNewerFlag(m_audioBlock), std::memory_order_seq_cst);
}

}  // namespace msnd
