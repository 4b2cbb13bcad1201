// The picture layer: its pictures, cross-fades, removal rule, shake and event commands.
#include "widgets/screen/ipu_manager.h"

#include <cmath>
#include <cstddef>
#include <limits>

#include "app/memory/random.h"
#include "app/modes/core/object_heap.h"
#include "widgets/screen/ipu.h"
#include "widgets/widget_event_services.h"

// ---- PictureShake ----------------------------------------------------------------------------

void PictureShake::start(float amplitude, float seconds) {
    // A new shake replaces the running one outright; times do not add up. Starting with 0 seconds
    // therefore stops a shake.
    m_amplitude = amplitude;
    m_seconds = seconds;
}

void PictureShake::update(float dt) {
    // Endless times must be left alone: subtracting dt and clamping would turn -1 into 0 and end
    // the shake. A time between -1 and 0 is not endless, so it drops to 0 on the next update.
    if (isEndless() || m_seconds == 0.0f) return;
    const float left = m_seconds - dt;
    m_seconds = left > 0.0f ? left : 0.0f;
}

float PictureShake::offset() const {
    // A stopped shake returns before the random call, so it draws no random number.
    if (m_seconds == 0.0f) return 0.0f;
    // Truncated hundredths; an amplitude beyond the 32-bit range shakes by the largest one.
    const float scaled = std::fabs(std::trunc(m_amplitude * 100.0f));
    std::int32_t a = 0;
    // As a float this limit rounds up to 2^31, so every value that reaches it would overflow the
    // cast below. NaN fails both comparisons and leaves a at 0.
    if (scaled >= 2147483647.0f) {
        a = std::numeric_limits<std::int32_t>::max();
    } else if (scaled > 0.0f) {
        a = static_cast<std::int32_t>(scaled);
    }
    // The limit is symmetric and -a always fits, even at the maximum. An amplitude of 0.5 gives a
    // = 50, so the result lies in -0.50..0.50.
    return static_cast<float>(vantor::randomIntRange(-a, a)) / 100.0f;
}

// ---- IpuManager ------------------------------------------------------------------------------

IpuManager::IpuManager() = default;

IpuManager::~IpuManager() {
    while (!m_pictures.empty()) {
        vantor::deleteObject(m_pictures.front());
        m_pictures.pop_front();
    }
}

Ipu* IpuManager::newPicture() { return vantor::newObject<Ipu>(m_shaderKind); }

Ipu* IpuManager::front() const { return m_pictures.empty() ? nullptr : m_pictures.front(); }

Ipu* IpuManager::back() const { return m_pictures.empty() ? nullptr : m_pictures.back(); }

// Unlike ipuStillFading(), this does not ask whether the picture is shown. A wait on a hidden
// picture's fade therefore ends when updatePictures() removes that picture.
bool IpuManager::isAnyFading() const {
    for (const Ipu* picture : m_pictures) {
        if (picture->isFading()) return true;
    }
    return false;
}

void IpuManager::hideFront() {
    if (Ipu* picture = front()) picture->hide();
}

void IpuManager::update(float dt) { updatePictures(dt, false); }

void IpuManager::updateWaitingForFades(float dt) { updatePictures(dt, true); }

namespace {

// A hidden picture never advances its opacity, so only a shown one is still fading: otherwise
// a cross-fade to a number without a picture would hold the old picture (and any wait) forever.
bool ipuStillFading(const Ipu& picture) { return picture.isShown() && picture.isFading(); }

}  // namespace

void IpuManager::updatePictures(float dt, bool waitForFades) {
    // The time runs down before the offsets are drawn, so the frame in which a shake expires
    // already puts the pictures back at offset 0.
    m_shake.update(dt);
    const float shakeX = m_shake.offset();
    // A second draw makes the vertical offset independent of the horizontal one. Both are drawn
    // once per frame and shared, so overlapping pictures move together.
    const float shakeY = m_shake.offset();
    for (Ipu* picture : m_pictures) {
        picture->setScroll(shakeX, shakeY);
        picture->update(dt);
    }
    // Removal follows the picture updates, so a fade that ends in this frame releases the old
    // picture in this frame. The two branches exclude each other: after the old picture goes, a
    // newest one with index -1 stays until the next update.
    if (m_pictures.size() >= 2) {
        if (!ipuStillFading(*m_pictures.back())) {
            vantor::deleteObject(m_pictures.front());
            m_pictures.pop_front();
        }
    } else if (m_pictures.size() == 1) {
        Ipu* lone = m_pictures.front();
        if (lone->getPicture() == -1 && (!waitForFades || !ipuStillFading(*lone))) {
            vantor::deleteObject(lone);
            m_pictures.clear();
        }
    }
}

bool IpuManager::draw() {
    bool drew = false;
    for (Ipu* picture : m_pictures) {
        if (picture->draw()) drew = true;
    }
    return drew;
}

void IpuManager::showPicture(std::int32_t number, bool force) {
    if (m_pictures.empty()) {
        Ipu* created = newPicture();
        if (created == nullptr) return;
        m_pictures.push_back(created);
    }
    Ipu* newest = m_pictures.back();
    newest->setPicture(number, force);
    // Only the newest picture goes. During a cross-fade the older one stays and becomes the
    // newest.
    if (newest->getPicture() == -1) {
        vantor::deleteObject(newest);
        m_pictures.pop_back();
    }
}

void IpuManager::crossFade(std::int32_t number, float seconds) {
    // Trimming to one before adding keeps the layer at two pictures at most. It happens even if
    // creating the new picture then fails.
    while (m_pictures.size() > 1) {
        vantor::deleteObject(m_pictures.front());
        m_pictures.pop_front();
    }
    Ipu* created = newPicture();
    if (created == nullptr) return;
    // A number without a picture is not rejected here, as it is in showPicture(); the picture is
    // added with index -1 and left to the updates to remove.
    created->setPicture(number, false);
    m_pictures.push_back(created);
    Ipu* oldest = m_pictures.front();
    // A zero-second fade makes the old picture opaque at once, even if it was itself half faded
    // in. On an empty layer the front is the new picture, which must keep its own fade.
    if (oldest != created) oldest->fadeIn(0.0f);
    created->fadeIn(seconds);
}

// ---- Event commands --------------------------------------------------------------------------

bool IpuManager::acceptsCommand(const EventCommand& cmd) {
    // The range test relies on the layer's codes being consecutive; a new code has to extend the
    // range at its end.
    return !cmd.empty() && cmd[0] >= ECT_IPU_SHOW && cmd[0] <= ECT_IPU_MAP_DEFAULT;
}

bool IpuManager::waitsOnCommand(const EventCommand& cmd) {
    return !cmd.empty() && cmd[0] == ECT_IPU_GENERAL_WAIT;
}

bool IpuManager::execute(const EventCommand& cmd) {
    if (cmd.empty()) return true;
    // Word 0 is the command code, so arguments start at word 1. Each variable is preset because a
    // missing word leaves its default in place.
    std::size_t cursor = 1;
    switch (cmd[0]) {
        case ECT_IPU_SHOW: {
            std::int32_t number = -1;
            readNextArg(&cmd, cursor, number);
            showPicture(number, false);
            break;
        }
        case ECT_IPU_CROSS_FADE: {
            std::int32_t number = -1;
            float seconds = 0.0f;
            readNextArg(&cmd, cursor, number);
            readNextArgHundredths(&cmd, cursor, seconds);
            crossFade(number, seconds);
            break;
        }
        case ECT_IPU_SHADER: {
            std::int32_t flag = 0;
            readNextArg(&cmd, cursor, flag);
            setShaderKind(flag != 0 ? Ipu::kShaderDrive : Ipu::kShaderPlain);
            break;
        }
        case ECT_IPU_SHAKE: {
            float amplitude = 0.0f;
            float seconds = 0.0f;
            readNextArgHundredths(&cmd, cursor, amplitude);
            readNextArgHundredths(&cmd, cursor, seconds);
            startShake(amplitude, seconds);
            break;
        }
        case ECT_IPU_MOVE: {
            // The command carries three components per point, so w stays 0 in both.
            Vector4 from{0.0f, 0.0f, 0.0f, 0.0f};
            Vector4 to{0.0f, 0.0f, 0.0f, 0.0f};
            float seconds = 0.0f;
            for (float* word : {&from.x, &from.y, &from.z, &to.x, &to.y, &to.z, &seconds})
                readNextArgHundredths(&cmd, cursor, *word);
            if (Ipu* newest = back()) newest->moveTo(from, to, seconds);
            break;
        }
        case ECT_IPU_MAP_DEFAULT:
            showPicture(widgetEventServices().getDefaultPictureForMap(), false);
            break;
        // The wait commands do nothing when executed; isFinished() is what holds the queue for
        // them.
        default:
            break;
    }
    return true;
}

bool IpuManager::isFinished(float, const EventCommand& cmd) {
    if (cmd.empty()) return true;
    switch (cmd[0]) {
        case ECT_IPU_WAIT_FADE:
            return !isAnyFading();
        case ECT_IPU_WAIT_SHAKE:
            // An endless shake counts as finished, since waiting for it would block the queue for
            // good.
            return !m_shake.isActive() || m_shake.isEndless();
        case ECT_IPU_WAIT_MOVE:
            return m_pictures.empty() || !m_pictures.back()->isMoving();
        default:
            return true;
    }
}
