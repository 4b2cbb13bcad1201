// DirectInput stand-in: the scripted hardware list and the test hooks that drive it.
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/dinput/registry.h"

namespace dinput {

Registry& Registry::get() {
    static Registry registry;
    return registry;
}

// Null means an index outside the pool or a place whose entry was already freed, so callers must
// check the result.
Entry* Registry::entry(int poolIndex) {
    if (poolIndex < 0 || static_cast<std::size_t>(poolIndex) >= pool.size()) return nullptr;
    return pool[static_cast<std::size_t>(poolIndex)].get();
}

// Device numbers count from base, the pool size at the last reset: with base 5, device 2 is pool
// place 7. A bad number ends the process in scriptError, so callers get a valid index.
int Registry::poolIndexOf(int device) {
    if (device < 0 || base + static_cast<std::size_t>(device) >= pool.size()) {
        scriptError("no such device", device);
    }
    return static_cast<int>(base) + device;
}

HRESULT Registry::takeFailure(Op op) {
    // Bound by reference so that the countdown is stored: a failure armed with 2 is returned
    // twice, then DI_OK follows.
    auto& [hr, times] = failures[static_cast<std::size_t>(op)];
    if (times == 0) return DI_OK;
    --times;
    return hr;
}

// The object's own flag can be out of date, because a loss changes only the entry. The acquisition
// counts only while the entry is plugged, not detached and still at the epoch the object
// remembers.
bool Registry::holds(const IDirectInputDevice8A& object) {
    const Entry* e = entry(object.index_);
    return object.acquired_ && e != nullptr && e->plugged && !e->detached &&
           object.epoch_ == e->epoch;
}

HRESULT Registry::readable(IDirectInputDevice8A& object) {
    if (!object.acquired_) return DIERR_NOTACQUIRED;
    if (holds(object)) return DI_OK;
    // Clearing the flag here is what makes the loss show up once; the next call stops at the first
    // test with DIERR_NOTACQUIRED.
    object.acquired_ = false;
    return DIERR_INPUTLOST;
}

bool Registry::anyHolds(int poolIndex) {
    return std::any_of(objects.begin(), objects.end(), [&](IDirectInputDevice8A* object) {
        return object->index_ == poolIndex && holds(*object);
    });
}

void Registry::queueKey(int poolIndex, DWORD dik, bool down) {
    // Counts each event, even one that no object stores, so the numbers an object sees rise but
    // can have gaps.
    ++sequence;
    for (IDirectInputDevice8A* object : objects) {
        if (object->index_ != poolIndex || !holds(*object) || object->bufferSize_ == 0) continue;
        // Only unread events take up room. With 5 stored, 2 of them handed out and a size of 4, 3
        // are waiting and one more fits.
        if (object->queue_.size() - object->nextEvent_ >= object->bufferSize_) {
            object->overflowed_ = true;
            continue;
        }
        object->queue_.push_back({dik, down ? 0x80u : 0u, sequence, sequence, 0});
    }
}

void Registry::add(IDirectInputDevice8A* object) {
    objects.push_back(object);
    if (Entry* e = entry(object->index_)) ++e->openObjects;
}

void Registry::remove(IDirectInputDevice8A* object) {
    objects.erase(std::remove(objects.begin(), objects.end(), object), objects.end());
    Entry* e = entry(object->index_);
    if (e == nullptr) return;
    // A detached entry lives until its last object is gone. The place is emptied and not erased,
    // because erasing would shift the pool indexes that other objects hold.
    if (--e->openObjects == 0 && e->detached)
        pool[static_cast<std::size_t>(object->index_)].reset();
}

// Does not return, and callers rely on that: they go on to use the index or entry without another
// check.
void scriptError(const char* what, int device) {
    std::fprintf(stderr, "dinput::Hardware: %s (device %d)\n", what, device);
    std::abort();
}

DWORD formatSize(const DIDATAFORMAT* format) {
    if (format == nullptr) return 0;
    if (format->kind == c_dfDIJoystick2.kind) return sizeof(DIJOYSTATE2);
    if (format->kind == c_dfDIKeyboard.kind) return 256;
    return 0;
}

namespace {

// Z64_PAD_PRESS_EVERY: a decimal count 1..1000000; anything else (or nothing) means off (0).
int pressSettingFromEnvironment() {
    constexpr int kMost = 1000000;
    const char* text = std::getenv("Z64_PAD_PRESS_EVERY");
    if (text == nullptr || *text == '\0') return 0;
    int value = 0;
    for (const char* p = text; *p != '\0'; ++p) {
        if (*p < '0' || *p > '9') return 0;
        value = value * 10 + (*p - '0');
        // Checked after each digit, so value is at most 1000000 before the next multiplication and
        // an int cannot overflow, however long the text is.
        if (value > kMost) return 0;
    }
    return value;
}

// Expects the mutex held.
Entry& addEntryLocked(Registry& r, Kind kind, BYTE subtype, int buttons, std::uint32_t productWord,
                      const char* name) {
    auto e = std::make_unique<Entry>();
    const auto poolIndex = static_cast<std::uint32_t>(r.pool.size());
    e->kind = kind;
    e->subtype = subtype;
    e->buttons = buttons;
    e->name = name;
    // Unique for the life of the process, so objects kept across a reset never match new ones.
    e->instance = {0x5F3A0000u + poolIndex,
                   static_cast<std::uint16_t>(kind == Kind::Pad ? 1 : 2),
                   0x11D0,
                   {0x9E, 0x4C, 0x00, 0x80, 0x5F, 0x3A, 0x64, 0x01}};
    e->product = {productWord, 0, 0, {0, 0, 'P', 'I', 'D', 'V', 'I', 'D'}};
    // 0xFFFFFFFF is a centred hat; zero would read as pushed forward.
    for (DWORD& pov : e->pad.rgdwPOV) pov = 0xFFFFFFFFu;
    r.pool.push_back(std::move(e));
    // The entry lives on the heap, so this reference stays good when the pool vector grows.
    return *r.pool.back();
}

int addEntry(Kind kind, BYTE subtype, int buttons, std::uint32_t productWord, const char* name) {
    Registry& r = Registry::get();
    std::lock_guard lock(r.mutex);
    addEntryLocked(r, kind, subtype, buttons, productWord, name);
    return static_cast<int>(r.pool.size() - 1 - r.base);
}

}  // namespace

void plugRunPadFromEnvironment() {
    const int every = pressSettingFromEnvironment();
    if (every == 0) return;
    Registry& r = Registry::get();
    std::lock_guard lock(r.mutex);
    // The search starts at base, so a run pad from before a reset does not count. Search and
    // adding share one lock, so two interfaces created at once cannot both add a pad.
    for (std::size_t i = r.base; i < r.pool.size(); ++i) {
        if (r.pool[i] && r.pool[i]->pressEvery > 0) return;
    }
    addEntryLocked(r, Kind::Pad, 0, kRunPadButtons, kRunPadProduct, "pad").pressEvery = every;
}

namespace {

// Runs f(registry, entry, poolIndex) under the lock for a device number.
template <typename F>
auto withDevice(int device, F f) {
    Registry& r = Registry::get();
    std::lock_guard lock(r.mutex);
    const int poolIndex = r.poolIndexOf(device);
    return f(r, *r.pool[static_cast<std::size_t>(poolIndex)], poolIndex);
}

Entry& padEntry(Registry& r, int device) {
    Entry& e = r.device(device);
    if (e.kind != Kind::Pad) scriptError("not a pad", device);
    return e;
}

void keyEvent(int device, DWORD dik, bool down) {
    withDevice(device, [&](Registry& r, Entry& e, int poolIndex) {
        if (e.kind != Kind::Keyboard) scriptError("not a keyboard", device);
        if (dik >= e.keys.size()) scriptError("key code out of range", device);
        // An unplugged keyboard ignores the event altogether: neither its key state nor a queue
        // changes.
        if (!e.plugged) return;
        e.keys[dik] = down ? 0x80 : 0;
        r.queueKey(poolIndex, dik, down);
    });
}

}  // namespace

void Hardware::reset() {
    Registry& r = Registry::get();
    std::lock_guard lock(r.mutex);
    for (std::size_t i = r.base; i < r.pool.size(); ++i) {
        Entry* e = r.pool[i].get();
        if (e == nullptr) continue;
        // Entries without open objects are freed. The others must stay, since objects still refer
        // to them by index, and the new epoch ends their acquisitions.
        if (e->openObjects == 0) {
            r.pool[i].reset();
        } else {
            e->detached = true;
            e->plugged = false;
            ++e->epoch;
        }
    }
    // New devices get numbers from 0 again, while their pool places, and so their instances, stay
    // new.
    r.base = r.pool.size();
    r.failures = {};
}

int Hardware::addPad(std::uint32_t productWord, int buttons, const char* name) {
    if (buttons < 0 || buttons > 128) scriptError("a pad has 0 to 128 buttons", buttons);
    return addEntry(Kind::Pad, 0, buttons, productWord, name ? name : "pad");
}

int Hardware::addKeyboard(BYTE subtype) {
    return addEntry(Kind::Keyboard, subtype, 256, 0, "keyboard");
}

void Hardware::unplug(int device) {
    withDevice(device, [](Registry&, Entry& e, int) {
        e.plugged = false;
        // Without the new epoch, plugging the device back in would make an old acquisition valid
        // again.
        ++e.epoch;
        e.keys.fill(0);
    });
}

void Hardware::plug(int device) {
    withDevice(device, [](Registry&, Entry& e, int) { e.plugged = true; });
}

void Hardware::loseAcquisition(int device) {
    withDevice(device, [](Registry&, Entry& e, int) { ++e.epoch; });
}

DIJOYSTATE2& Hardware::padState(int device) {
    Registry& r = Registry::get();
    std::lock_guard lock(r.mutex);
    return padEntry(r, device).pad;
}

void Hardware::setButton(int device, int button, bool down) {
    Registry& r = Registry::get();
    std::lock_guard lock(r.mutex);
    Entry& e = padEntry(r, device);
    if (button < 0 || button >= e.buttons) scriptError("button out of range", device);
    e.pad.rgbButtons[button] = down ? 0x80 : 0;
}

void Hardware::setHat(int device, DWORD value) {
    Registry& r = Registry::get();
    std::lock_guard lock(r.mutex);
    padEntry(r, device).pad.rgdwPOV[0] = value;
}

void Hardware::keyDown(int device, DWORD dik) { keyEvent(device, dik, true); }
void Hardware::keyUp(int device, DWORD dik) { keyEvent(device, dik, false); }

void Hardware::failNext(Op op, HRESULT hr, unsigned times) {
    if (op >= Op::Count) scriptError("no such operation", static_cast<int>(op));
    Registry& r = Registry::get();
    std::lock_guard lock(r.mutex);
    // Replaces whatever was armed for this operation; a count of 0 disarms it.
    r.failures[static_cast<std::size_t>(op)] = {hr, times};
}

GUID Hardware::instanceOf(int device) {
    return withDevice(device, [](Registry&, Entry& e, int) { return e.instance; });
}

GUID Hardware::productOf(int device) {
    return withDevice(device, [](Registry&, Entry& e, int) { return e.product; });
}

bool Hardware::isAcquired(int device) {
    return withDevice(device,
                      [](Registry& r, Entry&, int poolIndex) { return r.anyHolds(poolIndex); });
}

int Hardware::openDevices() {
    Registry& r = Registry::get();
    std::lock_guard lock(r.mutex);
    return static_cast<int>(r.objects.size());
}

std::pair<LONG, LONG> Hardware::axisRange(int device, DWORD offset) {
    return withDevice(device, [&](Registry&, Entry& e, int) -> std::pair<LONG, LONG> {
        // Offset 8 is axis 2. An offset between axes or past the last one gives 0 to 0, the same
        // answer as a range that was not set.
        if (offset % 4 != 0 || offset / 4 >= static_cast<DWORD>(kPadAxes)) return {0, 0};
        return e.ranges[offset / 4];
    });
}

DWORD Hardware::axisMode(int device) {
    return withDevice(device, [](Registry&, Entry& e, int) { return e.axisMode; });
}

DWORD Hardware::bufferSize(int device) {
    return withDevice(device, [](Registry&, Entry& e, int) { return e.bufferSize; });
}

}  // namespace dinput
