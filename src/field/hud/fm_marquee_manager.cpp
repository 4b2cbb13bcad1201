// The least ticker queue: posting through the window, the priority order and the line text.
#include "field/hud/fm_marquee_manager.h"

#include "field/data/marquee_table.h"
#include "save/state/event_state.h"

bool FMMarqueeManager::post(std::int32_t kind, std::int32_t value, std::int32_t nameKind) {
    MarqueeTable* table = MarqueeTable::instance();
    if (table == nullptr || kind < 0) return false;
    const MarqueeEntry& entry = table->entryOf(kind);
    if (!isEventWindowOpen(entry.startEvent, entry.endEvent, false)) return false;
    return push({kind, value, nameKind});
}

bool FMMarqueeManager::push(const Message& message) {
    MarqueeTable* table = MarqueeTable::instance();
    if (table == nullptr || message.kind < 0) return false;
    const std::int32_t num = table->entryOf(message.kind).num;
    auto at = m_queue.begin();
    while (at != m_queue.end() && table->entryOf(at->kind).num > num) ++at;
    m_queue.insert(at, message);
    return true;
}

bool FMMarqueeManager::pushNotice(std::int32_t kind, std::int32_t parameter, std::int32_t key) {
    const MarqueeTable* table = MarqueeTable::existing();
    if (table == nullptr || table->find(kind) == nullptr) return false;
    return push({kind, parameter, key});
}

std::string FMMarqueeManager::lineOf(std::int32_t kind, const std::string& name) {
    const MarqueeTable* table = MarqueeTable::existing();
    const MarqueeEntry* entry = table != nullptr ? table->find(kind) : nullptr;
    if (entry == nullptr) return {};
    // The format comes from a data file: only its first "%s" is filled, nothing else is read.
    std::string line = entry->message;
    const std::size_t slot = line.find("%s");
    if (slot != std::string::npos) line.replace(slot, 2, name);
    if (line.size() > kLineBytes - 1) line.resize(kLineBytes - 1);
    return line;
}
