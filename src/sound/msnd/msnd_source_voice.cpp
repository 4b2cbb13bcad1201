// The streaming voices' source-voice wrapper: creation with its chain and sends, speaker layouts,
// the output matrix and the setters.
#include "sound/msnd/msnd_source_voice.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/win32/com.h"
#include "platform/xaudio2/builtin_effects.h"
#include "sound/msnd/msnd_device_core.h"

namespace msnd {

namespace source_voice_layout {

// Back left and right, and below side left and right, as bits of the Windows speaker mask.
// buildLayout moves a lone back pair to the sides.
constexpr std::uint32_t kBackPair = 0x30;
constexpr std::uint32_t kSidePair = 0x600;

// The speaker mask a one-track source without a mask gets for its channel count.
std::uint32_t defaultMask(std::uint32_t channels) {
    switch (channels) {
        case 2:
            return 0x3;
        case 3:
            return 0xB;
        case 4:
            return 0x33;
        case 5:
            return 0x607;
        case 6:
            return 0x60F;
        case 7:
            return 0x70F;
        case 8:
            return 0x63F;
        default:
            return 0;
    }
}

// The speaker mask that the Vorbis channel order implies, or 0 for a count without one.
std::uint32_t vorbisMask(std::uint32_t channels) {
    switch (channels) {
        case 3:
            return 0x7;
        case 5:
            return 0x607;
        case 6:
            return 0x60F;
        case 7:
            return 0x70F;
        case 8:
            return 0x63F;
        default:
            return 0;
    }
}

// Rows of one source channel; with a second row it sits on both at 0.7071.
struct Placement {
    std::int8_t row;
    std::int8_t second;  // -1 none
};

// Placement of a speaker-mask bit (bit index), row -1 for a bit without a row.
Placement placementOfBit(std::uint32_t bit) {
    // Rows 0 to 7 are front left, front right, centre, low frequency, side left, side right, back
    // left and back right. The mask's bit order puts the back pair before the sides, hence 6 and 7
    // at bits 4 and 5. Speakers without a row of their own are split: back centre, bit 8, goes to
    // rows 6 and 7.
    static constexpr Placement kBits[11] = {{0, -1}, {1, -1}, {2, -1}, {3, -1}, {6, -1}, {7, -1},
                                            {0, 2},  {1, 2},  {6, 7},  {4, -1}, {5, -1}};
    return bit < 11 ? kBits[bit] : Placement{-1, -1};
}

}  // namespace source_voice_layout

CMsndSourceVoice::~CMsndSourceVoice() { destroy(); }

win32::HRESULT CMsndSourceVoice::create(
    CMsndDeviceCore* device, const xaudio2::WAVEFORMATEX* format, std::uint32_t channelMask,
    bool vorbisOrder, std::uint32_t trackCount, float baseVolume, std::uint32_t filterCount,
    std::uint32_t voiceFlags, float maxFrequencyRatio, xaudio2::IXAudio2VoiceCallback* callback,
    std::uint8_t outputSelector, bool levelMeter, std::uint32_t /*reserved*/) {
    using namespace xaudio2;
    using namespace source_voice_layout;
    // These arguments are refused before destroy, so the previous voice survives; after a later
    // failure the wrapper holds no voice.
    if (device == nullptr || format == nullptr || filterCount > kMaxFilters)
        return win32::E_INVALIDARG;
    destroy();

    const std::uint32_t channels = format->nChannels;
    if (channels < 1 || channels > kMaxChannels || trackCount == 0 || channels % trackCount != 0)
        return win32::E_FAIL;
    const std::uint32_t perTrack = channels / trackCount;
    // Several tracks must be stereo, quad or six-channel each: 6 channels in 3 tracks pass with 2
    // each, 6 in 2 tracks fail with 3 each.
    if (trackCount > 1 ? (perTrack != 2 && perTrack != 4 && perTrack != 6) : channels > 8)
        return win32::E_FAIL;

    // The size test makes sure that the extensible fields really follow the basic format. Mono is
    // left out, so a mono voice created with mask 0 keeps it and can be panned.
    if (channelMask == 0 && trackCount == 1 && channels > 1 &&
        format->wFormatTag == WAVE_FORMAT_EXTENSIBLE && format->cbSize >= 22) {
        channelMask = reinterpret_cast<const WAVEFORMATEXTENSIBLE*>(format)->dwChannelMask;
    }
    // The Vorbis mask replaces the one passed in. For a count without one, such as 4, the flag is
    // dropped and the channels are placed by mask.
    if (vorbisOrder) {
        if (trackCount > 1) return win32::E_FAIL;
        const std::uint32_t mask = vorbisMask(channels);
        if (mask != 0) {
            channelMask = mask;
        } else {
            vorbisOrder = false;
        }
    }

    m_sends.route(*device, outputSelector);

    // The chain: the meter, then the filters.
    XAUDIO2_EFFECT_DESCRIPTOR chain[1 + kMaxFilters] = {};
    std::uint32_t count = 0;
    IUnknown* meter = nullptr;
    // A meter that cannot be created is not an error: the voice is made without it, m_meterIndex
    // stays -1 and getLevel returns S_FALSE.
    if (levelMeter && win32::SUCCEEDED(win32::CoCreateInstance(
                          CLSID_AudioVolumeMeter, nullptr, win32::CLSCTX_INPROC_SERVER,
                          win32::IID_IUnknown, reinterpret_cast<void**>(&meter)))) {
        m_meterIndex = static_cast<std::int32_t>(count);
        chain[count++] = {meter, win32::TRUE, channels};
    }
    std::uint32_t filters = filterCount;
    // A caller that asks for the platform's own filter gets one biquad in the chain instead; the
    // flag is removed below so that the voice is not given both.
    if (filters == 0 && (voiceFlags & XAUDIO2_VOICE_USEFILTER) != 0) filters = 1;
    CMsndFXBiquadFilter* made[kMaxFilters] = {};
    win32::HRESULT hr = win32::S_OK;
    for (std::uint32_t i = 0; i < filters; ++i) {
        made[i] = m_filters[i].construct(device->processorFeatures());
        if (made[i] == nullptr) {
            hr = win32::E_FAIL;  // the previous voice's effect is still held
            break;
        }
        // The position depends on the meter: the first filter is effect 1 behind a meter and
        // effect 0 without one. setFilterParams addresses the effect by this index.
        m_filterIndex[i] = static_cast<std::int32_t>(count);
        chain[count++] = {static_cast<IXAPO*>(made[i]), win32::TRUE, channels};
    }
    if (filters > 0) voiceFlags &= ~XAUDIO2_VOICE_USEFILTER;

    IXAudio2SourceVoice* voice = nullptr;
    if (win32::SUCCEEDED(hr)) {
        IXAudio2* engine = device->getEngine();
        if (engine == nullptr) {
            hr = win32::E_FAIL;
        } else {
            const XAUDIO2_VOICE_SENDS sendList = m_sends.list();
            const XAUDIO2_EFFECT_CHAIN effectChain{count, chain};
            hr = engine->CreateSourceVoice(&voice, format, voiceFlags, maxFrequencyRatio, callback,
                                           &sendList, count > 0 ? &effectChain : nullptr);
            // getEngine hands over a reference, which is given back whether or not the voice was
            // created.
            engine->Release();
        }
    }
    // The engine holds its own references to the chain now (or never took them).
    if (meter != nullptr) meter->Release();
    for (CMsndFXBiquadFilter* fx : made) {
        if (fx != nullptr) fx->Release();
    }
    if (win32::FAILED(hr) || voice == nullptr) {
        // The indices were set while the chain was built, and there is no voice for them to refer
        // to.
        m_meterIndex = m_filterIndex[0] = m_filterIndex[1] = -1;
        return win32::FAILED(hr) ? hr : win32::E_FAIL;
    }

    m_voice = voice;
    m_channels = channels;
    m_channelMask = channelMask;
    m_trackCount = trackCount;
    m_vorbisOrder = vorbisOrder;
    // A voice whose highest ratio is below 1 cannot play at pitch 0, so the recorded pitch starts
    // at that limit: 0.5 gives -1 octave.
    m_pitch = maxFrequencyRatio < 1.0f ? std::log2(maxFrequencyRatio) : 0.0f;
    m_pan = 0.0f;
    m_lowFrequencyLevel = 0.0f;
    m_sendLevel = 0.0f;
    std::fill(std::begin(m_user), std::end(m_user), 0.0f);
    // Starts m_user as the identity, so each speaker row passes straight through until setMatrix
    // changes it.
    for (std::uint32_t i = 0; i < voice_routing::kMainRows; ++i)
        m_user[i * voice_routing::kMainRows + i] = 1.0f;
    for (auto& g : m_sendGains) g[0] = g[1] = 0.0f;

    hr = m_voice->SetVolume(baseVolume);
    if (win32::SUCCEEDED(hr)) {
        if (channels == 1) {
            // Takes the gains the second send has at present, or 1 and 1 without such a send. They
            // matter when neither route below replaces them.
            float gains[voice_routing::kEffectSendChannels] = {1.0f, 1.0f};
            if (m_sends.count >= 2) {
                m_voice->GetOutputMatrix(m_sends.send[1].pOutputVoice, 1,
                                         voice_routing::kEffectSendChannels, gains);
            }
            m_sendGains[0][0] = gains[0];
            m_sendGains[0][1] = gains[1];
            voice_routing::SMonoRoute route;
            // Without a mask the mono voice is panned, starting at 0. With one it goes to its
            // speaker, and a mask without a route leaves the main mix untouched and sets the
            // effect send alone.
            if (m_channelMask == 0) {
                route = voice_routing::panRoute(m_pan);
                hr = applyMonoRoute(route);
            } else if (voice_routing::speakerRoute(m_channelMask, m_lowFrequencyLevel, route)) {
                hr = applyMonoRoute(route);
            } else {
                hr = voice_routing::applyEffectSend(m_voice, m_sends, 1, m_sendGains, m_sendLevel,
                                                    0);
            }
            // applyMonoRoute does not cover the third send, so it is set here.
            if (win32::SUCCEEDED(hr))
                hr = voice_routing::applyThirdSend(m_voice, m_sends, 1, m_sendGains, 1.0f, 0);
        } else {
            buildLayout();
            hr = applyOutputMatrix();
        }
    }
    // A voice that could not be fully set up is not kept, so a non-null m_voice has been through
    // its volume and routing.
    if (win32::FAILED(hr)) {
        destroy();
        return hr;
    }
    return win32::S_OK;
}

// May be called repeatedly. The other fields keep their values, which is why the setters test
// m_voice first.
void CMsndSourceVoice::destroy() {
    if (m_voice != nullptr) m_voice->DestroyVoice();
    m_voice = nullptr;
    m_meterIndex = m_filterIndex[0] = m_filterIndex[1] = -1;
}

// Fills m_layout with the gain of each channel of one track on each speaker row; applyOutputMatrix
// repeats it for the other tracks.
void CMsndSourceVoice::buildLayout() {
    using namespace source_voice_layout;
    for (auto& row : m_layout) std::fill(std::begin(row), std::end(row), 0.0f);
    const std::uint32_t k = trackChannels();
    auto place = [&](std::uint32_t channel, Placement p) {
        if (p.row < 0) return;
        // A channel on two rows gets 0.7071 on each, which keeps its total power at 1.
        const float gain = p.second >= 0 ? voice_routing::kFold : 1.0f;
        m_layout[p.row][channel] = gain;
        if (p.second >= 0) m_layout[p.second][channel] = gain;
    };
    auto placeRows = [&](const std::int8_t* rows, std::uint32_t n) {
        for (std::uint32_t c = 0; c < n && c < k; ++c) place(c, {rows[c], -1});
    };

    // Tracks have a fixed order and ignore the mask: a quad track uses the front and side pairs, a
    // six-channel one rows 0 to 5 in turn.
    if (m_trackCount > 1) {
        static constexpr std::int8_t kTrack[6] = {0, 1, 2, 3, 4, 5};
        static constexpr std::int8_t kQuad[4] = {0, 1, 4, 5};
        if (k == 4) {
            placeRows(kQuad, 4);
        } else {
            placeRows(kTrack, k);
        }
        return;
    }
    if (m_vorbisOrder) {
        // Front left, centre, right, side left, side right, then the count's tail.
        static constexpr std::int8_t kFront[5] = {0, 2, 1, 4, 5};
        placeRows(kFront, std::min<std::uint32_t>(k, 5));
        // Places what follows the first five channels: low frequency comes last, and with 7
        // channels a single back centre comes before it, split over both back rows.
        switch (k) {
            case 6:
                place(5, {3, -1});
                break;
            case 7:
                place(5, {6, 7});
                place(6, {3, -1});
                break;
            case 8:
                place(5, {6, -1});
                place(6, {7, -1});
                place(7, {3, -1});
                break;
            default:
                break;
        }
        return;
    }
    std::uint32_t mask = m_channelMask != 0 ? m_channelMask : defaultMask(k);
    // A back pair without sides is played from the sides: 0x33 becomes 0x603, so four channels
    // land on rows 0, 1, 4 and 5, as in a quad track. 0x63F has both pairs and is left alone.
    if ((mask & kBackPair) == kBackPair && (mask & kSidePair) == 0)
        mask = (mask & ~kBackPair) | kSidePair;
    std::uint32_t channel = 0;
    // Channels follow the set bits from lowest to highest: 0xB puts them on rows 0, 1 and 3. A bit
    // without a row still uses up its channel, and channels left over when the bits run out stay
    // silent.
    for (std::uint32_t bit = 0; bit < 32 && channel < k; ++bit) {
        if ((mask & (1u << bit)) == 0) continue;
        place(channel++, placementOfBit(bit));
    }
}

// Multiplies the user matrix by the layout for one track, copies the result to each track's
// columns, then sets the main mix and the two sends. The out flag tells a refused main mix from a
// send that failed later.
win32::HRESULT CMsndSourceVoice::applyOutputMatrix(bool* mainMixApplied) {
    if (mainMixApplied != nullptr) *mainMixApplied = false;
    const std::uint32_t k = trackChannels();
    float one[voice_routing::kMainRows][8] = {};
    for (std::uint32_t row = 0; row < voice_routing::kMainRows; ++row) {
        for (std::uint32_t c = 0; c < k; ++c) {
            float sum = 0.0f;
            for (std::uint32_t s = 0; s < voice_routing::kMainRows; ++s)
                sum += m_user[row * voice_routing::kMainRows + s] * m_layout[s][c];
            one[row][c] = sum;
        }
    }
    float levels[voice_routing::kMainRows * kMaxChannels] = {};
    float gains[kMaxChannels][2] = {};
    for (std::uint32_t t = 0; t < m_trackCount; ++t) {
        for (std::uint32_t c = 0; c < k; ++c) {
            const std::uint32_t column = t * k + c;
            for (std::uint32_t row = 0; row < voice_routing::kMainRows; ++row)
                levels[row * m_channels + column] = one[row][c];
            // Stereo fold for the sends: the front speaker in full, plus centre, side and back of
            // the same side at 0.7071. Row 3, low frequency, is left out.
            gains[column][0] =
                one[0][c] + voice_routing::kFold * (one[2][c] + one[4][c] + one[6][c]);
            gains[column][1] =
                one[1][c] + voice_routing::kFold * (one[2][c] + one[5][c] + one[7][c]);
        }
    }
    win32::HRESULT hr = voice_routing::applyMainMix(m_voice, m_sends, m_channels, levels, 0);
    if (win32::FAILED(hr)) return hr;
    if (mainMixApplied != nullptr) *mainMixApplied = true;
    // Stored after the main mix is accepted, so a refused matrix does not change the gains that
    // setSendLevel uses later.
    std::memcpy(m_sendGains, gains, sizeof(m_sendGains));
    hr = voice_routing::applyEffectSend(m_voice, m_sends, m_channels, m_sendGains, m_sendLevel, 0);
    if (win32::FAILED(hr)) return hr;
    hr = voice_routing::applyThirdSend(m_voice, m_sends, m_channels, m_sendGains, 1.0f, 0);
    return win32::FAILED(hr) ? hr : win32::S_OK;
}

// Shared by create and both pan setters. The gains are stored because setSendLevel applies them
// again with a new level.
win32::HRESULT CMsndSourceVoice::applyMonoRoute(const voice_routing::SMonoRoute& route) {
    m_sendGains[0][0] = route.gains[0];
    m_sendGains[0][1] = route.gains[1];
    win32::HRESULT hr = voice_routing::applyMainMix(m_voice, m_sends, 1, route.rows, 0);
    if (win32::FAILED(hr)) return hr;
    hr = voice_routing::applyEffectSend(m_voice, m_sends, 1, m_sendGains, m_sendLevel, 0);
    return win32::FAILED(hr) ? hr : win32::S_OK;
}

// S_FALSE counts as success in COM, so a call without a voice is reported as nothing done, not as
// an error.
win32::HRESULT CMsndSourceVoice::setVolume(float volume) {
    return m_voice != nullptr ? m_voice->SetVolume(volume) : win32::S_FALSE;
}

// Leaves m_pitch as it is; setPitch is the one that records it.
win32::HRESULT CMsndSourceVoice::setFrequencyRatio(float ratio) {
    return m_voice != nullptr ? m_voice->SetFrequencyRatio(ratio) : win32::S_FALSE;
}

win32::HRESULT CMsndSourceVoice::setPitch(float octaves) {
    if (m_voice == nullptr) return win32::S_FALSE;
    m_pitch = octaves;
    // Octaves to ratio: -1 gives 0.5, 1 gives 2.
    return m_voice->SetFrequencyRatio(std::exp2(octaves));
}

win32::HRESULT CMsndSourceVoice::setTrackVolume(std::uint32_t track, float volume) {
    if (m_voice == nullptr || track >= m_trackCount) return win32::S_FALSE;
    float volumes[kMaxChannels] = {};
    if (m_trackCount == 1) {
        std::fill(volumes, volumes + m_channels, volume);
    } else {
        // The platform call sets every channel at once, so the current volumes are read first and
        // only this track's are replaced: track 1 of stereo tracks is channels 2 and 3.
        m_voice->GetChannelVolumes(m_channels, volumes);
        const std::uint32_t k = trackChannels();
        std::fill(volumes + track * k, volumes + (track + 1) * k, volume);
    }
    return m_voice->SetChannelVolumes(m_channels, volumes);
}

win32::HRESULT CMsndSourceVoice::setSendLevel(float level) {
    if (m_voice == nullptr) return win32::S_FALSE;
    m_sendLevel = level;
    return voice_routing::applyEffectSend(m_voice, m_sends, m_channels, m_sendGains, level, 0);
}

win32::HRESULT CMsndSourceVoice::setFilterParams(std::uint32_t filter,
                                                 const SBiquadParams& params) {
    // An index of -1 means that this filter was not put in the chain.
    if (m_voice == nullptr || filter >= kMaxFilters || m_filterIndex[filter] < 0)
        return win32::S_FALSE;
    return m_voice->SetEffectParameters(static_cast<std::uint32_t>(m_filterIndex[filter]), &params,
                                        sizeof(params));
}

win32::HRESULT CMsndSourceVoice::setMatrix(const float* matrix) {
    if (m_voice == nullptr || m_channels < 2) return win32::S_FALSE;
    float wanted[voice_routing::kMainRows * voice_routing::kMainRows] = {};
    // A null matrix restores the identity.
    if (matrix != nullptr) {
        std::memcpy(wanted, matrix, sizeof(wanted));
    } else {
        for (std::uint32_t i = 0; i < voice_routing::kMainRows; ++i)
            wanted[i * voice_routing::kMainRows + i] = 1.0f;
    }
    // An unchanged matrix makes no platform calls.
    if (std::equal(std::begin(wanted), std::end(wanted), std::begin(m_user))) return win32::S_FALSE;
    float previous[voice_routing::kMainRows * voice_routing::kMainRows];
    std::memcpy(previous, m_user, sizeof(previous));
    // Has to be in place before the call, because applyOutputMatrix reads m_user. If only a send
    // fails, the new matrix stays and the error is still returned.
    std::memcpy(m_user, wanted, sizeof(m_user));
    bool applied = false;
    const win32::HRESULT hr = applyOutputMatrix(&applied);
    // A matrix the main mix refused leaves the one in place.
    if (!applied) std::memcpy(m_user, previous, sizeof(m_user));
    return hr;
}

win32::HRESULT CMsndSourceVoice::setPan(float x) {
    // A mono voice with a speaker mask is tied to its speaker, and voices with more channels are
    // placed by the matrix, so neither can be panned.
    if (m_voice == nullptr || m_channels != 1 || m_channelMask != 0) return win32::S_FALSE;
    m_pan = x;
    return applyMonoRoute(voice_routing::panRoute(x));
}

win32::HRESULT CMsndSourceVoice::setPan3D(float x, float y, bool centreMode) {
    if (m_voice == nullptr || m_channels != 1 || m_channelMask != 0) return win32::S_FALSE;
    // Records x alone; y and the centre mode act on this call's route and are not kept.
    m_pan = x;
    return applyMonoRoute(voice_routing::pan3DRoute(x, y, centreMode, m_lowFrequencyLevel));
}

win32::HRESULT CMsndSourceVoice::getLevel(float* level) {
    // Cleared first, so the caller reads 0 on each early return.
    if (level != nullptr) *level = 0.0f;
    if (level == nullptr || m_voice == nullptr || m_meterIndex < 0 || m_meterIndex > 2)
        return win32::S_FALSE;
    xaudio2::VolumeMeterLevels levels{};
    const win32::HRESULT hr = m_voice->GetEffectParameters(static_cast<std::uint32_t>(m_meterIndex),
                                                           &levels, sizeof(levels));
    if (win32::FAILED(hr)) return hr;
    // Bounds the loop by the size of the peak array, whatever count the meter reports.
    const std::uint32_t n = std::min(levels.ChannelCount, xaudio2::VOLUMEMETER_MAX_CHANNELS);
    float sum = 0.0f;
    // Peaks add up as power: 0.6 and 0.8 give 1.0, and two channels at full scale give about 1.41,
    // so the result can exceed 1.
    for (std::uint32_t c = 0; c < n; ++c) sum += levels.PeakLevels[c] * levels.PeakLevels[c];
    *level = std::sqrt(sum);
    return win32::S_OK;
}

}  // namespace msnd
