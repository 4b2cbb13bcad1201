// Motion controller: motion lists from resources, play operations, face layers and queries.
#include "scene/chara/motion_controller.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "app/memory/random.h"
#include "gfx/model/model_object.h"
#include "gfx/model/motion_data.h"
#include "scene/chara/chara_base.h"
#include "scene/services/scene_queries.h"
#include "system/files/resource_service.h"

namespace vantor {
namespace {

// Turns loaded resource handles into lists of motions and keeps the state of what plays on the
// body, the face layers and the overlay. Handles are first only stored; acceptLoadedMotions waits
// for them and builds the entries that the play calls and queries then use by index. The layer
// count has to be set before that, because it decides how a package is split into groups. Entries
// only borrow their handles and motion data, so they must be dropped together with the stored
// handles.
std::atomic<std::int32_t> g_motionFaceLayerHold{0};

// The position in this table is the layer index used throughout the controller.
constexpr const char* kMotionLayerTags[3] = {"_Brw_", "_Eye_", "_Mth_"};

const mgfx::CMotionData* motionOfHandle(const VNResourceHandle* handle) {
    if (handle == nullptr) return nullptr;
    // The cast gives null both for a handle without an object and for an object of another type,
    // so callers need just one check.
    return dynamic_cast<const mgfx::CMotionData*>(handle->get());
}

// A failed load does not count as still loading. Waiting then succeeds, and the missing object
// shows up later as a null motion.
bool motionHandleStillLoading(int state) {
    return state == RESOURCE_CREATED || state == RESOURCE_LOADING || state == RESOURCE_QUEUED;
}

// Waits for the handle; false when the program quits first.
bool motionWaitFor(const VNResourceHandle* handle) {
    // Quitting is checked before the wait, to avoid starting one, and again after it, because a
    // wait can end while the handle is still unfinished. The handle must not be null.
    if (sceneQuitting()) return false;
    const int state = handle->wait();
    return !sceneQuitting() && !motionHandleStillLoading(state);
}

void motionReleaseHandle(VNResourceHandle*& handle) {
    if (handle == nullptr) return;
    // The load is allowed to settle before the reference is dropped. Setting the caller's pointer
    // to null makes a second call do nothing.
    handle->wait();
    handle->release();
    handle = nullptr;
}

}  // namespace

std::int32_t faceLayerOfName(const char* text) {
    if (text == nullptr) return -1;
    for (std::int32_t i = 0; i < 3; ++i) {
        // The text is searched for inside the tag and not the other way round: "Eye" gives 1,
        // while a longer name that merely contains "_Eye_" gives -1.
        if (std::strstr(kMotionLayerTags[i], text) != nullptr) return i;
    }
    return -1;
}

std::int32_t getFaceLayerHold() { return g_motionFaceLayerHold.load(); }

// The value is shared by all controllers. The return is the value just stored, not the one it
// replaced.
std::int32_t setFaceLayerHold(std::int32_t value) {
    g_motionFaceLayerHold.store(value);
    return value;
}

float returnZeroFloat(float) { return 0.0f; }

VNMotionController::~VNMotionController() { releaseResources(); }

// ---- Resources ---------------------------------------------------------------------------------

bool VNMotionController::addMotionResource(VNResourceHandle* handle, bool release) {
    // Nothing is waited for here. The controller later releases this handle, so the caller hands
    // over one reference; a null handle is accepted and skipped when the list is read.
    m_pending.push_back({handle, false, release});
    return true;
}

bool VNMotionController::setOverlayPackage(VNResourceHandle* handle) {
    // With taken false, the next acceptLoadedMotions reads the package.
    m_overlayPackage = {handle, false, false};
    return true;
}

bool VNMotionController::setExpressionPackage(VNResourceHandle* handle) {
    m_expressionPackage = {handle, false, false};
    return true;
}

// Can be called repeatedly: the taken flags keep a resource from being added twice. A false return
// means that a wait was cut short; whatever was finished before it stays in the lists, and a later
// call carries on from there.
bool VNMotionController::acceptLoadedMotions() {
    for (PendingMotionResource& pending : m_pending) {
        if (pending.taken) continue;
        if (pending.handle == nullptr) {
            pending.taken = true;
            continue;
        }
        if (!motionWaitFor(pending.handle)) return false;
        const std::vector<VNResourceHandle*>& items = pending.handle->subHandles();
        // A handle without sub-handles is a single motion, added without layer motions. If it
        // holds no motion data it stays pending and is tried again on the next call.
        if (items.empty()) {
            const mgfx::CMotionData* motion = motionOfHandle(pending.handle);
            if (motion == nullptr) continue;  // stays pending
            m_motions.push_back({pending.handle, motion, {}, pending.release});
            pending.taken = true;
            continue;
        }
        // A package repeats one body motion followed by one motion for each layer. With 3 layers
        // the groups start at items 0, 4, 8 and so on; a count of zero or less makes every item a
        // body motion.
        const std::size_t group = 1 + static_cast<std::size_t>(std::max(m_layerCount, 0));
        for (std::size_t i = 0; i < items.size(); i += group) {
            const mgfx::CMotionData* body = motionOfHandle(items[i]);
            // The first group without a body motion ends the package. Groups before it remain in
            // the list and the package still counts as taken.
            if (body == nullptr) break;
            MotionEntry entry{items[i], body, {}, pending.release};
            // The last group may be cut short: 6 items with 3 layers leave the second entry with a
            // single layer motion. Code that reads layerMotions therefore checks its size first.
            for (std::size_t j = i + 1; j < i + group && j < items.size(); ++j) {
                entry.layerMotions.push_back(motionOfHandle(items[j]));
            }
            m_motions.push_back(std::move(entry));
        }
        pending.taken = true;
    }

    if (m_overlayPackage.handle != nullptr && !m_overlayPackage.taken) {
        if (!motionWaitFor(m_overlayPackage.handle)) return false;
        for (VNResourceHandle* item : m_overlayPackage.handle->subHandles()) {
            // Null items are left out, so overlay indices can differ from item positions. An item
            // without motion data still gets an entry, with a null motion.
            if (item == nullptr) continue;
            m_overlayMotions.push_back({item, motionOfHandle(item), {}, m_overlayPackage.release});
        }
        m_overlayPackage.taken = true;
    }

    // While there are no layers the package stays untaken, so it is picked up by a later call once
    // a layer count is set.
    if (m_expressionPackage.handle != nullptr && !m_expressionPackage.taken && m_layerCount > 0) {
        if (!motionWaitFor(m_expressionPackage.handle)) return false;
        const std::vector<VNResourceHandle*>& items = m_expressionPackage.handle->subHandles();
        const std::size_t group = static_cast<std::size_t>(m_layerCount);
        for (std::size_t i = 0; i < items.size(); i += group) {
            MotionEntry entry{nullptr, nullptr, {}, m_expressionPackage.release};
            for (std::size_t j = i; j < i + group; ++j) {
                // Short groups are padded with null, so each expression has exactly one slot for
                // each layer. setLayerMotionByName depends on this fixed spacing when it divides
                // an item index.
                entry.layerMotions.push_back(j < items.size() ? motionOfHandle(items[j]) : nullptr);
            }
            m_expressions.push_back(std::move(entry));
        }
        m_expressionPackage.taken = true;
    }
    return true;
}

// Only asks and never waits. Null handles are passed over, so a controller with nothing queued
// reports true.
bool VNMotionController::isLoaded() const {
    for (const PendingMotionResource& pending : m_pending) {
        if (pending.handle != nullptr && !pending.handle->isLoaded()) return false;
    }
    if (m_overlayPackage.handle != nullptr && !m_overlayPackage.handle->isLoaded()) return false;
    if (m_expressionPackage.handle != nullptr && !m_expressionPackage.handle->isLoaded()) {
        return false;
    }
    return true;
}

bool VNMotionController::purgeReleasedMotions() {
    // The entries go before the handles because they borrow from them. Both carry the same release
    // flag, so an entry and its handle disappear in the same call.
    std::erase_if(m_motions, [](const MotionEntry& entry) { return entry.release; });
    std::erase_if(m_pending, [](PendingMotionResource& pending) {
        if (!pending.release) return false;
        if (pending.handle != nullptr) pending.handle->release();
        return true;
    });
    // Removing entries shifts the indices of those behind them, and layers may point at released
    // data, so play state cannot be kept.
    resetPlay();
    return true;
}

bool VNMotionController::releaseResources() {
    for (PendingMotionResource& pending : m_pending) motionReleaseHandle(pending.handle);
    motionReleaseHandle(m_overlayPackage.handle);
    motionReleaseHandle(m_expressionPackage.handle);
    m_expressions.clear();
    m_overlayMotions.clear();
    m_pending.clear();
    m_motions.clear();
    // Nothing may keep pointing at the released motions.
    resetPlay();
    // resetPlay leaves the overlay alone, so it is switched off separately.
    m_overlay.active = false;
    return true;
}

// ---- Play --------------------------------------------------------------------------------------

// With a blend time the current motion becomes the previous one, blended out over that time;
// without, there is no previous motion.
void VNMotionController::beginBlend(float blendTime) {
    if (blendTime > 0.0f) {
        // This copy must be made before the caller overwrites m_current, otherwise the new motion
        // would be blended with itself.
        m_previous = m_current;
        m_previous.finished = false;
        m_blendElapsed = 0.0f;
        m_blendDuration = blendTime;
    } else {
        m_previous.motion = -1;
    }
}

void VNMotionController::play(std::int32_t motion, float blendTime, float start, float end,
                              bool loop, float speed) {
    // An index outside the list stops playback instead of keeping the old motion.
    if (motion < 0 || static_cast<std::size_t>(motion) >= m_motions.size()) {
        stop();
        return;
    }
    beginBlend(blendTime);
    m_current.motion = motion;
    m_current.start = start;
    // A negative start plays from frame 0, while m_current.start keeps the value as given. A
    // negative end stands for the motion's full length, as getFrameRange resolves it.
    m_current.frame = start >= 0.0f ? start : 0.0f;
    m_current.end = end;
    syncLayerFrames(m_current.frame);
    m_current.loop = loop;
    m_current.speed = speed;
    m_current.timer = -1.0f;
    const MotionEntry& entry = m_motions[static_cast<std::size_t>(motion)];
    // Both limits are needed, since setLayerCount with zero or less changes the count but leaves
    // the old layers in place.
    for (std::int32_t i = 0; i < m_layerCount && static_cast<std::size_t>(i) < m_layers.size();
         ++i) {
        MotionLayer& layer = m_layers[static_cast<std::size_t>(i)];
        // Every counted layer is replaced here, including one that shows an expression. An entry
        // without a motion for the layer clears it.
        layer.motion = static_cast<std::size_t>(i) < entry.layerMotions.size()
                           ? entry.layerMotions[static_cast<std::size_t>(i)]
                           : nullptr;
        layer.frame = start;
        layer.speed = speed;
    }
}

void VNMotionController::playByName(const char* name, float start, float end, bool loop,
                                    float speed) {
    const std::int32_t motion = findMotionByName(name);
    if (motion < 0) {
        stop();
        return;
    }
    m_current.motion = motion;
    m_current.start = start;
    m_current.end = end;
    m_current.loop = loop;
    m_current.speed = speed;
    m_current.finished = false;
    m_current.timer = -1.0f;
    m_current.frame = start >= 0.0f ? start : 0.0f;
    const MotionEntry& entry = m_motions[static_cast<std::size_t>(motion)];
    for (std::int32_t i = 0; i < m_layerCount && static_cast<std::size_t>(i) < m_layers.size() &&
                             static_cast<std::size_t>(i) < entry.layerMotions.size();
         ++i) {
        MotionLayer& layer = m_layers[static_cast<std::size_t>(i)];
        const mgfx::CMotionData* motionData = entry.layerMotions[static_cast<std::size_t>(i)];
        // Unlike play, this leaves a layer alone when it shows an expression or when the new body
        // motion has nothing for it.
        if (layer.followsBody && motionData != nullptr) {
            layer.motion = motionData;
            layer.frame = start;
            layer.speed = speed;
        }
    }
}

void VNMotionController::playByNameBlended(const char* name, float blendTime, float start,
                                           float end, bool loop, float speed) {
    // The blend is prepared first, while m_current still describes the old motion. If the name is
    // then not found, the current motion stops but the old one remains as the previous motion.
    beginBlend(blendTime);
    playByName(name, start, end, loop, speed);
}

void VNMotionController::stop() {
    m_current.motion = -1;
    m_current.start = -1.0f;
    m_current.end = -1.0f;
    m_current.loop = false;
    m_current.speed = 1.0f;
    m_current.finished = true;
    // Every layer loses its motion and follows the body again, which also ends expressions set by
    // name. The previous motion and the overlay are not touched.
    for (MotionLayer& layer : m_layers) layer = {true, nullptr, -1.0f, 1.0f};
}

void VNMotionController::resetPlay() {
    // In contrast to stop, each layer keeps its followsBody flag, and the previous motion is
    // cleared as well.
    for (MotionLayer& layer : m_layers) {
        layer.motion = nullptr;
        layer.frame = 0.0f;
        layer.speed = 1.0f;
    }
    m_current = MotionPlayState{};
    m_previous = MotionPlayState{};
}

void VNMotionController::setSpeed(float speed) {
    m_current.speed = speed;
    for (MotionLayer& layer : m_layers) {
        // Layers without a motion keep their speed; setAllLayerSpeeds changes them too.
        if (layer.motion != nullptr) layer.speed = speed;
    }
}

void VNMotionController::syncLayerFrames(float frame) {
    const mgfx::CModelObject* face = m_owner != nullptr ? m_owner->faceModel() : nullptr;
    // Layer frames matter only with a face model that has shape data, so without one they stay as
    // they are.
    if (face == nullptr || face->shapeData == nullptr) return;
    for (MotionLayer& layer : m_layers) {
        if (layer.followsBody) layer.frame = frame;
    }
}

void VNMotionController::randomizeFrame() {
    const mgfx::CMotionData* motion = getCurrentMotionData();
    if (motion == nullptr) return;
    float high = motion->duration();
    // The end narrows the range only when it is set and lies inside the motion. With start 10 and
    // duration 100, an end of 40 gives 10 to 40 and an end of -1 gives 10 to 100.
    if (m_current.end >= 0.0f && m_current.end < high) high = m_current.end;
    m_current.frame = randomFloatRange(std::max(m_current.start, 0.0f), high);
}

void VNMotionController::playOverlay(float position, float end, float speed, float weight) {
    // Only the first overlay motion is considered. When it is missing, the overlay state stays
    // exactly as it was.
    if (m_overlayMotions.empty() || m_overlayMotions.front().motion == nullptr) return;
    m_overlay.position = position;
    m_overlay.end = end;
    m_overlay.speed = speed;
    m_overlay.weight = weight;
    m_overlay.active = true;
}

// ---- Layers ------------------------------------------------------------------------------------

void VNMotionController::setLayerCount(std::int32_t n) {
    m_layerCount = n;
    // Zero or less stores the count and stops there. A positive count rebuilds all layers and
    // caches, dropping whatever the layers were playing.
    if (n <= 0) return;
    m_layers.assign(static_cast<std::size_t>(n), MotionLayer{true, nullptr, 0.0f, 1.0f});
    m_layerCaches.assign(static_cast<std::size_t>(n), {});
}

void VNMotionController::setFaceMotion(const char* text) {
    const std::int32_t index = faceLayerOfName(text);
    if (index < 0 || static_cast<std::size_t>(index) >= m_layers.size()) return;
    if (m_current.motion < 0 || static_cast<std::size_t>(m_current.motion) >= m_motions.size()) {
        return;
    }
    const MotionEntry& entry = m_motions[static_cast<std::size_t>(m_current.motion)];
    const std::size_t i = static_cast<std::size_t>(index);
    // Gives the layer back to the body: it takes the motion that belongs to the current entry,
    // starts at frame 0 and follows again.
    m_layers[i] = {true, i < entry.layerMotions.size() ? entry.layerMotions[i] : nullptr, 0.0f,
                   1.0f};
}

void VNMotionController::resetFaceLayers() {
    const MotionEntry* entry =
        m_current.motion >= 0 && static_cast<std::size_t>(m_current.motion) < m_motions.size()
            ? &m_motions[static_cast<std::size_t>(m_current.motion)]
            : nullptr;
    // Does for all layers what setFaceMotion does for one. Without a valid current motion the
    // layers are still reset, but with no motion to show.
    for (std::size_t i = 0; i < m_layers.size(); ++i) {
        const mgfx::CMotionData* motion =
            entry != nullptr && i < entry->layerMotions.size() ? entry->layerMotions[i] : nullptr;
        m_layers[i] = {true, motion, 0.0f, 1.0f};
    }
}

std::int32_t VNMotionController::setLayerMotionByName(const char* text, bool reset) {
    const std::int32_t item = findExpressionItem(text);
    if (item < 0 || m_layerCount <= 0) return item;
    // Items run through the layers of one expression before the next begins. With 3 layers, item 7
    // is layer 1 (7 % 3) of expression 2 (7 / 3).
    const std::size_t layerIndex = static_cast<std::size_t>(item % m_layerCount);
    const std::size_t expression = static_cast<std::size_t>(item / m_layerCount);
    // The name is looked up in the package itself, which may have items before acceptLoadedMotions
    // has built the expressions. The item index is returned even when no layer was changed.
    if (layerIndex >= m_layers.size() || expression >= m_expressions.size()) return item;
    const MotionEntry& entry = m_expressions[expression];
    MotionLayer& layer = m_layers[layerIndex];
    layer.motion =
        layerIndex < entry.layerMotions.size() ? entry.layerMotions[layerIndex] : nullptr;
    // Detaches the layer, so syncLayerFrames and playByName pass it by until stop, setFaceMotion
    // or resetFaceLayers attaches it again.
    layer.followsBody = false;
    if (reset) {
        layer.frame = 0.0f;
        layer.speed = 1.0f;
    }
    return item;
}

void VNMotionController::setLayerSpeedByName(const char* text, float speed) {
    const std::int32_t index = faceLayerOfName(text);
    if (index < 0 || static_cast<std::size_t>(index) >= m_layers.size()) return;
    m_layers[static_cast<std::size_t>(index)].speed = speed;
}

void VNMotionController::setAllLayerSpeeds(float speed) {
    for (MotionLayer& layer : m_layers) layer.speed = speed;
}

// ---- Queries -----------------------------------------------------------------------------------

std::int32_t VNMotionController::findMotionByName(const char* text) const {
    if (text == nullptr || *text == '\0') return -1;
    const std::size_t length = std::strlen(text);
    for (std::size_t i = 0; i < m_motions.size(); ++i) {
        const VNResourceHandle* handle = m_motions[i].handle;
        if (handle == nullptr) continue;
        const std::string& name = handle->name();
        // The name is cut at its first dot, or used whole when it has none, and the text must
        // match the end of that part. For "chr_walk.mot" the cut is 8, so "walk" is compared from
        // position 4. The first match in list order wins.
        const std::size_t cut = std::min(name.find('.'), name.size());
        if (cut >= length && name.compare(cut - length, length, text) == 0) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

std::int32_t VNMotionController::findExpressionItem(const char* text) const {
    if (m_expressionPackage.handle == nullptr || text == nullptr || *text == '\0') return -1;
    const std::vector<VNResourceHandle*>& items = m_expressionPackage.handle->subHandles();
    for (std::size_t i = 0; i < items.size(); ++i) {
        // Here the text may stand anywhere in the name. Null items are skipped but still counted,
        // which keeps the index in step with the layer grouping.
        if (items[i] != nullptr && items[i]->name().find(text) != std::string::npos) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

float VNMotionController::getMotionLength(std::int32_t motion) const {
    // A length of 0 stands for a bad index as well as for an entry without motion data.
    if (motion < 0 || static_cast<std::size_t>(motion) >= m_motions.size()) return 0.0f;
    const mgfx::CMotionData* data = m_motions[static_cast<std::size_t>(motion)].motion;
    return data != nullptr ? data->duration() : 0.0f;
}

void VNMotionController::getFrameRange(float& start, float& end) const {
    start = m_current.start < 0.0f ? 0.0f : m_current.start;
    end = m_current.end;
    const mgfx::CMotionData* motion = getCurrentMotionData();
    // Start -1 and end -1 on a motion of length 60 become 0 and 60. Without motion data a negative
    // end is passed on unchanged.
    if (end < 0.0f && motion != nullptr) end = motion->duration();
}

std::int32_t VNMotionController::getMotionNames(std::vector<std::string>& names) const {
    names.resize(m_motions.size());
    for (std::size_t i = 0; i < m_motions.size(); ++i) {
        // Entries without a handle get an empty name, so positions in the result remain valid
        // motion indices.
        names[i] = m_motions[i].handle != nullptr ? m_motions[i].handle->name() : std::string();
    }
    return static_cast<std::int32_t>(m_motions.size());
}

std::int32_t VNMotionController::getReleaseFlags(std::vector<bool>& flags) const {
    flags.resize(m_motions.size());
    for (std::size_t i = 0; i < m_motions.size(); ++i) flags[i] = m_motions[i].release;
    return static_cast<std::int32_t>(m_motions.size());
}

const char* VNMotionController::getCurrentMotionName() const {
    if (m_current.motion < 0 || static_cast<std::size_t>(m_current.motion) >= m_motions.size()) {
        return nullptr;
    }
    const VNResourceHandle* handle = m_motions[static_cast<std::size_t>(m_current.motion)].handle;
    return handle != nullptr ? handle->name().c_str() : nullptr;
}

const mgfx::CMotionData* VNMotionController::getCurrentMotionData() const {
    if (m_current.motion < 0 || static_cast<std::size_t>(m_current.motion) >= m_motions.size()) {
        return nullptr;
    }
    return m_motions[static_cast<std::size_t>(m_current.motion)].motion;
}

// Null also means that there is nothing to blend from, because beginBlend without a blend time
// sets the previous index to -1.
const mgfx::CMotionData* VNMotionController::getPreviousMotionData() const {
    if (m_previous.motion < 0 || static_cast<std::size_t>(m_previous.motion) >= m_motions.size()) {
        return nullptr;
    }
    return m_motions[static_cast<std::size_t>(m_previous.motion)].motion;
}

}  // namespace vantor
