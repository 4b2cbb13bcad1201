// The video player's filter graph: building it, opening a movie into it, the audio renderer that
// matches the sound device and the high-resolution audio output of the audio decoder.
#include <cstddef>
#include <cstring>

#include "platform/dshow/dshow.h"
#include "platform/xaudio2/xaudio2.h"
#include "sound/mgfx/sound_device.h"
#include "sound/movie/video_player.h"
#include "sound/movie/video_streamset.h"
#include "sound/movie/vmr_allocator.h"
#include "sound/msnd/msnd_device_core.h"

namespace mgfx {
namespace {

// Room for the longest accepted name: 13 units of prefix, 242 of device name and 1 terminator make
// 256.
constexpr std::size_t kNameUnits = 256;
// Longest output device name that still fits "DirectSound: " and the terminator.
constexpr std::size_t kMaxDeviceName = 242;
constexpr std::size_t kMaxFilters = 256;

std::size_t unitsOf(const char16_t* text) {
    std::size_t n = 0;
    while (text[n] != 0) ++n;
    return n;
}

bool sameText(const char16_t* a, const char16_t* b) {
    std::size_t i = 0;
    for (; a[i] != 0 && a[i] == b[i]; ++i) {
    }
    // The loop stops at a difference or at the end of a; the units are equal here only when both
    // texts end together. For "ab" and "abc" it compares the terminator with 'c' and gives false.
    return a[i] == b[i];
}

// A connected output pin of the filter whose connection carries audio, with its peer; false when
// there is none.
bool findAudioOutput(dshow::IBaseFilter* filter, dshow::IPin** pin, dshow::IPin** peer) {
    dshow::IEnumPins* pins = nullptr;
    if (win32::FAILED(filter->EnumPins(&pins)) || pins == nullptr) return false;
    bool found = false;
    dshow::IPin* candidate = nullptr;
    win32::ULONG fetched = 0;
    while (!found && pins->Next(1, &candidate, &fetched) == win32::S_OK && fetched == 1) {
        dshow::PIN_DIRECTION direction = dshow::PINDIR_INPUT;
        dshow::IPin* connected = nullptr;
        dshow::AM_MEDIA_TYPE type{};
        // ConnectedTo fails on an unconnected pin, so such a pin is simply skipped.
        if (win32::SUCCEEDED(candidate->QueryDirection(&direction)) &&
            direction == dshow::PINDIR_OUTPUT &&
            win32::SUCCEEDED(candidate->ConnectedTo(&connected)) && connected != nullptr) {
            if (win32::SUCCEEDED(candidate->ConnectionMediaType(&type)) &&
                type.majortype == dshow::MEDIATYPE_Audio) {
                *pin = candidate;
                *peer = connected;
                found = true;
                // Skips both releases below: the references to the pin and its peer pass to the
                // caller, who must release them. The loop condition then ends the search.
                continue;
            }
            connected->Release();
        }
        candidate->Release();
    }
    pins->Release();
    return found;
}

}  // namespace

bool CDX9VideoPlayer::buildGraph() {
    // Each failure after this goes through here, so a half-built graph leaves no interface behind.
    const auto fail = [this] {
        releaseGraph();
        return false;
    };
    if (m_presenter == nullptr) return false;
    if (win32::FAILED(win32::CoCreateInstance(dshow::CLSID_FilterGraph, nullptr,
                                              win32::CLSCTX_INPROC_SERVER, dshow::IID_IGraphBuilder,
                                              reinterpret_cast<void**>(&m_graph))) ||
        win32::FAILED(win32::CoCreateInstance(dshow::CLSID_VideoMixingRenderer9, nullptr,
                                              win32::CLSCTX_INPROC_SERVER, dshow::IID_IBaseFilter,
                                              reinterpret_cast<void**>(&m_vmr)))) {
        return fail();
    }
    dshow::IVMRFilterConfig9* config = nullptr;
    if (win32::FAILED(m_vmr->QueryInterface(dshow::IID_IVMRFilterConfig9,
                                            reinterpret_cast<void**>(&config)))) {
        return fail();
    }
    // Renderless mode has to be set while the renderer is still unconnected, and before it is
    // given an allocator-presenter of our own.
    const win32::HRESULT mode = config->SetRenderingMode(dshow::VMR9Mode_Renderless);
    config->Release();
    if (win32::FAILED(mode)) return fail();
    dshow::IVMRSurfaceAllocatorNotify9* notify = nullptr;
    if (win32::FAILED(m_vmr->QueryInterface(dshow::IID_IVMRSurfaceAllocatorNotify9,
                                            reinterpret_cast<void**>(&notify)))) {
        return fail();
    }
    // The link runs both ways: the renderer learns which presenter to call, with the player's
    // address as the user id, and the presenter learns whom to notify. releaseGraph undoes the
    // second half.
    win32::HRESULT hr =
        notify->AdviseSurfaceAllocator(reinterpret_cast<dshow::DWORD_PTR>(this), m_presenter);
    if (win32::SUCCEEDED(hr)) hr = m_presenter->AdviseNotify(notify);
    notify->Release();
    if (win32::FAILED(hr)) return fail();
    return true;
}

bool CDX9VideoPlayer::open(CVideoStreamset* streamSet, std::uint32_t index,
                           std::int32_t audioValue) {
    if (streamSet == nullptr || streamSet->isInMemory() || streamSet->getFileName() == nullptr) {
        return false;
    }
    std::int32_t state = 0;
    // With a movie already loaded the call fails and leaves it untouched; teardownIfStopped has to
    // bring the state back to 0 first.
    if (!queryState(&state) || state != 0) return false;
    if (m_graph == nullptr || m_vmr == nullptr) return false;

    dshow::IEnumFilters* filters = nullptr;
    // Filters left by the previous movie, or by an open that failed midway, are cleared out. They
    // are collected first because removing a filter while enumerating would invalidate the
    // enumerator. The mixing renderer goes too, but m_vmr keeps it alive to be added again below.
    if (win32::SUCCEEDED(m_graph->EnumFilters(&filters)) && filters != nullptr) {
        dshow::IBaseFilter* held[kMaxFilters] = {};
        win32::ULONG count = 0;
        filters->Next(kMaxFilters, held, &count);
        filters->Release();
        for (win32::ULONG i = 0; i < count && i < kMaxFilters; ++i) {
            m_graph->RemoveFilter(held[i]);
            held[i]->Release();
        }
    }
    if (m_soundDevice != nullptr) {
        char16_t name[kNameUnits] = {};
        // Null is no error: RenderFile then picks an audio renderer itself. One that was found
        // must be in the graph before RenderFile, which tries filters already present first.
        dshow::IBaseFilter* renderer = findAudioRenderer(name);
        if (renderer != nullptr) {
            const win32::HRESULT hr = m_graph->AddFilter(renderer, name);
            // The graph holds its own reference once the filter is added, so this one is dropped
            // whether or not that succeeded.
            renderer->Release();
            if (win32::FAILED(hr)) return false;
        }
    }
    // Also ahead of RenderFile, so that the video stream connects to this renderer and its frames
    // reach the presenter.
    if (win32::FAILED(m_graph->AddFilter(m_vmr, u"MGFX_VMR9"))) return false;
    if (win32::FAILED(m_graph->RenderFile(streamSet->getFileName(), nullptr))) return false;
    // Needs the connections RenderFile has just made, and has to happen while the graph is still
    // stopped.
    enableHighResolutionOutput();

    if (win32::FAILED(m_graph->QueryInterface(dshow::IID_IMediaControl,
                                              reinterpret_cast<void**>(&m_control))) ||
        win32::FAILED(m_graph->QueryInterface(dshow::IID_IMediaSeeking,
                                              reinterpret_cast<void**>(&m_seeking)))) {
        // Dropping a control interface already obtained keeps the state at 0, so open can be tried
        // again.
        releaseControls();
        return false;
    }
    // Without this interface applyVolume does nothing, so a negative audioValue leaves the movie's
    // volume alone for later setVolume calls as well.
    if (m_soundDevice != nullptr && audioValue >= 0) {
        if (win32::FAILED(m_graph->QueryInterface(dshow::IID_IBasicAudio,
                                                  reinterpret_cast<void**>(&m_audio)))) {
            releaseControls();
            return false;
        }
        applyVolume();
    }
    // Referenced before the old set is released, so passing the set already held cannot destroy it
    // in between.
    streamSet->addRef();
    safeRelease(m_streamSet);
    m_streamSet = streamSet;
    m_index = index;
    m_audioValue = audioValue;
    m_entryBase = 0;
    m_entrySecond = 0;
    streamSet->getEntry(index, &m_entryBase, &m_entrySecond);
    // The previous movie's last frame must not end this one early.
    m_frameStart = 0;
    m_frameEnd = 0;
    return true;
}

dshow::IBaseFilter* CDX9VideoPlayer::findAudioRenderer(char16_t* name) {
    msnd::CMsndDeviceCore* core = m_soundDevice->getCore();
    // Null here means no particular renderer is needed. The caller has checked that m_soundDevice
    // is not null.
    if (core == nullptr || core->usesDefaultDevice()) return nullptr;
    xaudio2::XAUDIO2_DEVICE_DETAILS details{};
    if (win32::FAILED(core->getDeviceDetails(&details))) return nullptr;
    // Forces an end on the name so that the count below stays inside the array.
    details.DisplayName[kNameUnits - 1] = 0;
    const std::size_t length = unitsOf(details.DisplayName);
    if (length > kMaxDeviceName) return nullptr;
    static constexpr char16_t kPrefix[] = u"DirectSound: ";
    // The array size counts the terminator, so one is taken off: 14 - 1 = 13.
    constexpr std::size_t prefixUnits = sizeof(kPrefix) / sizeof(kPrefix[0]) - 1;
    std::memcpy(name, kPrefix, prefixUnits * sizeof(char16_t));
    // The extra unit copies the terminator. "Speakers" has 8 units, so 9 are copied after the 13
    // of the prefix.
    std::memcpy(name + prefixUnits, details.DisplayName, (length + 1) * sizeof(char16_t));

    dshow::ICreateDevEnum* devices = nullptr;
    if (win32::FAILED(win32::CoCreateInstance(
            dshow::CLSID_SystemDeviceEnum, nullptr, win32::CLSCTX_INPROC_SERVER,
            dshow::IID_ICreateDevEnum, reinterpret_cast<void**>(&devices)))) {
        return nullptr;
    }
    dshow::IEnumMoniker* entries = nullptr;
    const win32::HRESULT listed =
        devices->CreateClassEnumerator(dshow::CLSID_AudioRendererCategory, &entries, 0);
    devices->Release();
    // An empty category yields S_FALSE, a success code, with a null enumerator; hence the test for
    // S_OK itself.
    if (listed != win32::S_OK || entries == nullptr) {
        releaseCom(entries);
        return nullptr;
    }
    dshow::IBaseFilter* renderer = nullptr;
    dshow::IMoniker* entry = nullptr;
    win32::ULONG fetched = 0;
    while (renderer == nullptr && entries->Next(1, &entry, &fetched) == win32::S_OK &&
           fetched == 1) {
        dshow::IPropertyBag* properties = nullptr;
        if (win32::SUCCEEDED(entry->BindToStorage(nullptr, nullptr, dshow::IID_IPropertyBag,
                                                  reinterpret_cast<void**>(&properties)))) {
            dshow::VARIANT value;
            dshow::VariantInit(&value);
            // The name must match exactly, including the prefix under which the DirectSound
            // renderers are listed.
            if (win32::SUCCEEDED(properties->Read(u"FriendlyName", &value, nullptr)) &&
                value.vt == dshow::VT_BSTR && value.bstrVal != nullptr &&
                sameText(value.bstrVal, name)) {
                if (win32::FAILED(entry->BindToObject(nullptr, nullptr, dshow::IID_IBaseFilter,
                                                      reinterpret_cast<void**>(&renderer)))) {
                    // Keeps the loop going, so a matching entry that cannot be bound does not end
                    // the search.
                    renderer = nullptr;
                }
            }
            // Frees the string that Read allocated, on a match or not.
            dshow::VariantClear(&value);
            properties->Release();
        }
        entry->Release();
    }
    entries->Release();
    // The caller owns the reference, or gets null when no entry matched.
    return renderer;
}

void CDX9VideoPlayer::enableHighResolutionOutput() {
    dshow::IEnumFilters* filters = nullptr;
    if (win32::FAILED(m_graph->EnumFilters(&filters)) || filters == nullptr) return;
    dshow::IBaseFilter* filter = nullptr;
    win32::ULONG fetched = 0;
    bool done = false;
    while (!done && filters->Next(1, &filter, &fetched) == win32::S_OK && fetched == 1) {
        win32::CLSID clsid{};
        dshow::IPin* pin = nullptr;
        dshow::IPin* peer = nullptr;
        // The wrapper filter hosts decoders built as media objects, for video as well as audio, so
        // the connected audio output is what singles out the audio decoder.
        if (win32::SUCCEEDED(filter->GetClassID(&clsid)) &&
            clsid == dshow::CLSID_DMOWrapperFilter && findAudioOutput(filter, &pin, &peer)) {
            // Only the first such decoder is changed.
            done = true;
            // A connection is held by both pins, so each end is disconnected. The property is
            // written in between because the output format is settled when the pins connect.
            m_graph->Disconnect(pin);
            m_graph->Disconnect(peer);
            dshow::IPropertyBag* properties = nullptr;
            if (win32::SUCCEEDED(filter->QueryInterface(dshow::IID_IPropertyBag,
                                                        reinterpret_cast<void**>(&properties)))) {
                dshow::VARIANT value;
                dshow::VariantInit(&value);
                value.vt = dshow::VT_BOOL;
                value.boolVal = dshow::VARIANT_TRUE;
                properties->Write(u"_HIRESOUTPUT", &value);
                properties->Release();
            }
            // Runs even when the property could not be written, since the movie would otherwise
            // lose its sound. The null type lets the two pins negotiate the format again.
            m_graph->ConnectDirect(pin, peer, nullptr);
            // These are the references findAudioOutput handed over.
            pin->Release();
            peer->Release();
        }
        filter->Release();
    }
    filters->Release();
}

}  // namespace mgfx
