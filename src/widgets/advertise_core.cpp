// The advertisement overlay player.
#include "widgets/advertise_core.h"

namespace {
AdvertiseCore g_advertise;
// Existence is only this flag: the object has static storage, so create() and destroy() assign it
// a fresh value instead of allocating.
bool g_advertiseExists = false;
}  // namespace

AdvertiseCore* AdvertiseCore::get() { return g_advertiseExists ? &g_advertise : nullptr; }

AdvertiseCore* AdvertiseCore::create() {
    if (!g_advertiseExists) {
        g_advertise = AdvertiseCore();
        g_advertiseExists = true;
    }
    return &g_advertise;
}

void AdvertiseCore::destroy() {
    g_advertise = AdvertiseCore();
    g_advertiseExists = false;
}

// With 16 ids held a further one is dropped, but m_playing is still set.
void AdvertiseCore::add(std::int32_t id) {
    if (m_count < kMaxEntries) m_ids[m_count++] = id;
    m_playing = true;
}

void AdvertiseCore::reset() {
    m_playing = false;
    m_count = 0;
}
