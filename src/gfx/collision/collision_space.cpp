// Collision spaces: membership over plain lists, numbering, the dirty queue and passes.
#include "gfx/collision/collision_space.h"

#include <algorithm>

#include "gfx/collision/collision_character.h"
#include "gfx/collision/world/collision_proxy.h"
#include "gfx/collision/world/collision_world.h"

namespace mgfx {

// Keeps a space's members in two lists, proxies and characters, and numbers them in one run:
// proxies first, then character bodies. Adding and removing edit a list first and then renumber
// from the place of change, because queueProxy finds a member by its number. The queue holds bare
// pointers, so removal takes a member out of it before giving up the reference. A pass empties the
// queue and clears the dirty marks of all members.
CCollisionSpace::~CCollisionSpace() {
    // The members' references go in clear(); a derived space has already run its own part.
    for (Entry& entry : m_proxies) {
        entry.proxy->setSpace(nullptr, -1);
        entry.proxy->release();
    }
    for (CCollisionCharacter* character : m_characters) {
        character->proxy()->setSpace(nullptr, -1);
        character->release();
    }
    if (CCollisionWorld* world = getCollisionWorld()) world->removeSpace(this);
}

void CCollisionSpace::onFinalRelease() { delete this; }

bool CCollisionSpace::setCallback(std::uint32_t group, std::uint32_t kind, std::uint32_t mode,
                                  CollisionCallback* callback) {
    if (kind > 1) return false;
    // The bit repeats every 32 groups while matching uses 16 bits: group 33 gets the bit value 2,
    // the same as group 1, yet has its own entry.
    const SCollisionCallbackEntry entry{callback, mode, group, 1u << (group % 32)};
    for (Callback& c : m_callbacks) {
        if (c.kind == kind && (c.entry.group & 0xFFFFu) == (group & 0xFFFFu)) {
            c.entry = entry;
            return true;
        }
    }
    m_callbacks.push_back(Callback{kind, entry});
    return true;
}

SCollisionCallbackEntry CCollisionSpace::callback(std::uint32_t group, std::uint32_t kind) const {
    for (const Callback& c : m_callbacks) {
        if (c.kind == kind && (c.entry.group & 0xFFFFu) == (group & 0xFFFFu)) return c.entry;
    }
    return SCollisionCallbackEntry{};
}

void CCollisionSpace::reportPair(const CCollisionBpPair& pair) {
    m_pendingLock.lock();
    const std::int32_t now = m_pending.testKind;
    // Traced from -1: a report of 0 is kept, a following 1 replaces it, another 0 is then ignored,
    // and a 3 replaces whatever is there. After a 3 only another 3 gets in.
    if (now == -1 || (now == 0 && pair.testKind == 1) || pair.testKind == 3) m_pending = pair;
    m_pendingLock.unlock();
}

CCollisionBpPair CCollisionSpace::pendingPair() const {
    m_pendingLock.lock();
    const CCollisionBpPair pair = m_pending;
    m_pendingLock.unlock();
    return pair;
}

void CCollisionSpace::runPass() {
    m_queueLock.lock();
    m_queued.clear();
    m_queueLock.unlock();
    // Walks all members, not just the queued ones, so a mark set without a queue entry is cleared
    // too.
    for (Entry& entry : m_proxies) entry.proxy->setDirty(false);
    for (CCollisionCharacter* character : m_characters) character->proxy()->setDirty(false);
    ++m_passes;
}

void CCollisionSpace::update(std::uint32_t, void*) { runPass(); }

void CCollisionSpace::detect(bool, bool, bool, std::uint32_t, void*) {
    runPass();
    m_passOpen = true;
}

void CCollisionSpace::finishPass() { m_passOpen = false; }

CCollisionSpace::Entry* CCollisionSpace::find(const CCollisionProxy* proxy) {
    for (Entry& entry : m_proxies) {
        if (entry.proxy == proxy) return &entry;
    }
    return nullptr;
}

CCollisionProxy* CCollisionSpace::memberAt(std::int32_t index) const {
    if (index < 0) return nullptr;
    const auto i = static_cast<std::size_t>(index);
    if (i < m_proxies.size()) return m_proxies[i].proxy;
    // With 3 proxies and 2 characters, index 4 gives character 1 and index 5 gives null.
    if (i - m_proxies.size() < m_characters.size())
        return m_characters[i - m_proxies.size()]->proxy();
    return nullptr;
}

// Call it after the list has changed; members before first keep their numbers. An erased member is
// not reached, so the caller must reset that one itself.
void CCollisionSpace::renumber(std::size_t first) {
    const std::size_t proxies = m_proxies.size();
    for (std::size_t i = first; i < proxies + m_characters.size(); ++i) {
        CCollisionProxy* member =
            i < proxies ? m_proxies[i].proxy : m_characters[i - proxies]->proxy();
        member->setSpace(this, static_cast<std::int32_t>(i));
    }
}

void CCollisionSpace::queueProxy(std::int32_t index) {
    if (memberAt(index) == nullptr) return;
    m_queueLock.lock();
    // Compares pointers, since a number may pass to another member before the next pass.
    if (std::find(m_queued.begin(), m_queued.end(), memberAt(index)) == m_queued.end())
        m_queued.push_back(memberAt(index));
    m_queueLock.unlock();
}

std::size_t CCollisionSpace::queuedCount() const {
    m_queueLock.lock();
    const std::size_t n = m_queued.size();
    m_queueLock.unlock();
    return n;
}

bool CCollisionSpace::isQueued(const CCollisionProxy* proxy) const {
    m_queueLock.lock();
    const bool queued = std::find(m_queued.begin(), m_queued.end(), proxy) != m_queued.end();
    m_queueLock.unlock();
    return queued;
}

void CCollisionSpace::unqueue(const CCollisionProxy* proxy) {
    m_queueLock.lock();
    m_queued.erase(std::remove(m_queued.begin(), m_queued.end(), proxy), m_queued.end());
    m_queueLock.unlock();
}

void CCollisionSpace::addProxy(CCollisionProxy* proxy) {
    if (proxy == nullptr || find(proxy) != nullptr) return;
    // Hidden from castRay and sweepFraction until insertBroadPhase sets the flag.
    m_proxies.push_back(Entry{proxy, false});
    proxy->addRef();
    // The characters behind it move up by one.
    renumber(m_proxies.size() - 1);
    // Needs the number that renumber has just given.
    queueProxy(proxy->spaceIndex());
    proxy->setDirty(true);
}

void CCollisionSpace::insertBroadPhase(CCollisionProxy* proxy) {
    if (Entry* entry = find(proxy)) entry->broadPhase = true;
}

void CCollisionSpace::removeBroadPhase(CCollisionProxy* proxy) {
    if (Entry* entry = find(proxy)) entry->broadPhase = false;
}

void CCollisionSpace::removeProxy(CCollisionProxy* proxy) {
    const auto it = std::find_if(m_proxies.begin(), m_proxies.end(),
                                 [proxy](const Entry& e) { return e.proxy == proxy; });
    if (it == m_proxies.end()) return;
    const auto at = static_cast<std::size_t>(it - m_proxies.begin());
    m_proxies.erase(it);
    // Removing B from A, B, C with character X leaves at = 1: C goes from 2 to 1 and X from 3 to
    // 2.
    renumber(at);
    unqueue(proxy);
    // Detach first: the release may destroy the proxy.
    proxy->setSpace(nullptr, -1);
    proxy->release();
}

void CCollisionSpace::addCharacter(CCollisionCharacter* character) {
    if (character == nullptr || containsCharacter(character)) return;
    m_characters.push_back(character);
    character->addRef();
    // The newcomer is last, so only it needs a number.
    renumber(m_proxies.size() + m_characters.size() - 1);
    CCollisionProxy* body = character->proxy();
    queueProxy(body->spaceIndex());
    body->setDirty(true);
}

void CCollisionSpace::removeCharacter(CCollisionCharacter* character) {
    const auto it = std::find(m_characters.begin(), m_characters.end(), character);
    if (it == m_characters.end()) return;
    const auto at = static_cast<std::size_t>(it - m_characters.begin());
    m_characters.erase(it);
    renumber(m_proxies.size() + at);
    unqueue(character->proxy());
    // The body is reached through the character, so this must come before the release.
    character->proxy()->setSpace(nullptr, -1);
    character->release();
}

// Looks only through the proxy list; characters have containsCharacter.
bool CCollisionSpace::contains(const CCollisionProxy* proxy) const {
    return std::any_of(m_proxies.begin(), m_proxies.end(),
                       [proxy](const Entry& e) { return e.proxy == proxy; });
}

bool CCollisionSpace::containsCharacter(const CCollisionCharacter* character) const {
    return std::find(m_characters.begin(), m_characters.end(), character) != m_characters.end();
}

void CCollisionSpace::clear() {
    std::vector<Entry> proxies;
    // Taking the lists out first means the space is already empty when a release destroys a
    // member. Callbacks and the pass count stay.
    proxies.swap(m_proxies);
    std::vector<CCollisionCharacter*> characters;
    characters.swap(m_characters);
    m_queueLock.lock();
    m_queued.clear();
    m_queueLock.unlock();
    for (Entry& entry : proxies) {
        entry.proxy->setSpace(nullptr, -1);
        entry.proxy->release();
    }
    for (CCollisionCharacter* character : characters) {
        character->proxy()->setSpace(nullptr, -1);
        character->release();
    }
}

}  // namespace mgfx
