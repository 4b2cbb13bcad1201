// Provisional: the least field ticker (marquee) queue. Messages are posted by kind when the
// kind's event window in the marquee table is open, queued by the kind's priority (higher
// first, newest first among equals), and a line is the kind's message with one name put in.
// The drawing and the choice of the name come with the field HUD.
//
// Exists while constructed (made by the field HUD); null outside a field. Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>

#include "app/memory/singleton.h"

class FMMarqueeManager : public vantor::VNSingleton<FMMarqueeManager> {
public:
    // A queued message: the marquee kind, the value it announces and which table names it.
    struct Message {
        std::int32_t kind = -1;
        std::int32_t value = 0;
        std::int32_t nameKind = 0;
    };
    // The bytes of a shown line, its terminator included.
    static constexpr std::size_t kLineBytes = 128;

    FMMarqueeManager() : VNSingleton(this) {}
    ~FMMarqueeManager() override = default;

    // Queues the message when its kind's window (start event run or none, end event not run
    // or none) is open; false when dropped.
    bool post(std::int32_t kind, std::int32_t value, std::int32_t nameKind);
    // Queues the message in front of the first queued one whose kind's num is not above its
    // own; kinds below 0 are ignored (false).
    bool push(const Message& message);
    // Queues a message of the kind when the marquee table has an entry for it.
    bool pushNotice(std::int32_t kind, std::int32_t parameter, std::int32_t key);
    void clear() { m_queue.clear(); }

    // The queue, the message shown first at the front.
    const std::deque<Message>& queue() const { return m_queue; }

    // The line of a kind: its message with the first "%s" replaced by the name, cut to
    // kLineBytes - 1 bytes. Empty when the kind has no message.
    static std::string lineOf(std::int32_t kind, const std::string& name);

private:
    std::deque<Message> m_queue;
};
