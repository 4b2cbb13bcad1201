// The hash table: nodes in insertion order, chained through per-bucket index lists.
#include "table.h"

#include <bit>
#include <new>
#include <utility>

#include "string_table.h"
#include "vm.h"

namespace sq {

namespace {

// Slots are appended to a node array, and each bucket holds the index of its newest node, from
// which chainNext leads to older ones. newSlot appends when findNode misses; remove unlinks a node
// and leaves a hole that iteration skips. When the array is full, rebuild moves the live nodes
// into fresh arrays, closing the holes and possibly changing node indices.
constexpr std::uint64_t kTableNegativeZeroBits = 0x80000000u;
// Node positions are 32-bit.
constexpr std::size_t kTableMaxCapacity = std::size_t{1} << 30;

}  // namespace

std::uint32_t hashKeyBits(const Value& key) {
    // The type goes into the top byte so that equal payloads of different types enter the mix as
    // different numbers. Going through keyCompareBits gives -0.0 the hash of 0.0, which findNode
    // needs to match them.
    std::uint64_t x = keyCompareBits(key) ^ (static_cast<std::uint64_t>(key.type()) << 56);
    // A 64-bit finaliser mix.
    x ^= x >> 33;
    x *= 0xff51afd7ed558ccdULL;
    x ^= x >> 33;
    x *= 0xc4ceb9fe1a85ec53ULL;
    x ^= x >> 33;
    return static_cast<std::uint32_t>(x);
}

Table* Table::create(VM& vm, std::size_t capacity) {
    void* block = vm.memory().allocate(sizeof(Table));
    if (block == nullptr) return nullptr;
    auto* table = new (block) Table(vm);
    // The limit is tested before rounding up, so bit_ceil gets only sizes it can represent; 5
    // becomes 8. A capacity of 0 allocates no arrays until the first newSlot.
    if (capacity > 0 &&
        (capacity > kTableMaxCapacity || !table->rebuild(std::bit_ceil(capacity)))) {
        table->destroy();
        return nullptr;
    }
    return table;
}

Table::~Table() {
    clear();
    setDelegate(nullptr);
}

void Table::destroy() { destroyFixedObject(this, memory()); }

void Table::clearReferences() {
    clear();
    setDelegate(nullptr);
}

void Table::visitReferences(ReferenceVisitor visit, void* user) const {
    for (std::size_t i = 0; i < m_used; ++i) {
        const Node& n = m_nodes[i];
        if (n.key.isReference()) visit(n.key.asObject(), user);
        if (n.value.isReference()) visit(n.value.asObject(), user);
    }
    if (m_delegate != nullptr) visit(m_delegate, user);
}

bool Table::set(const Value& key, const Value& value) {
    if (key.isNull()) return false;
    std::int32_t i = findNode(key, hashKey(key));
    if (i < 0) return false;
    m_nodes[i].value = value;
    return true;
}

bool Table::newSlot(const Value& key, const Value& value) {
    if (key.isNull()) return false;
    std::uint32_t hash = hashKey(key);
    std::int32_t i = findNode(key, hash);
    if (i >= 0) {
        m_nodes[i].value = value;
        return true;
    }
    // Copies first: key or value may live in this table's nodes, which a rebuild moves.
    Value k = key.type() == Type::Float && key.bits() == kTableNegativeZeroBits
                  ? Value::number(0.0f)
                  : key;
    Value v = value;
    if (m_used == m_capacity) {
        // Sized from live slots plus about a quarter, not from used nodes. Four live slots need 6
        // and get 8; three live slots and one hole need 4, so the rebuild only compacts. A table
        // with many holes can shrink.
        std::size_t capacity = 4;
        while (capacity < m_count + 1 + m_count / 4) capacity *= 2;
        if (capacity > kTableMaxCapacity) return false;
        if (!rebuild(capacity)) return false;
    }
    std::size_t n = m_used++;
    // Taken after any rebuild, which replaces both the bucket array and the mask.
    std::int32_t& head = m_buckets[hash & (m_capacity - 1)];
    new (&m_nodes[n]) Node{std::move(k), std::move(v), hash, head};
    head = static_cast<std::int32_t>(n);
    ++m_count;
    return true;
}

// The node stays in the array with its key moved out; next and rebuild know a hole by its null
// key. Other nodes keep their indices, so an iteration position stays usable.
bool Table::remove(const Value& key, Value* removed) {
    if (key.isNull() || m_capacity == 0) return false;
    std::uint32_t hash = hashKey(key);
    std::int32_t* link = &m_buckets[hash & (m_capacity - 1)];
    while (*link >= 0) {
        Node& n = m_nodes[*link];
        if (n.hash == hash && n.key.type() == key.type() && n.key.bits() == keyCompareBits(key)) {
            *link = n.chainNext;
            n.chainNext = -1;
            // The table is consistent before the old key and value are dropped.
            Value oldKey = std::move(n.key);
            Value oldValue = std::move(n.value);
            --m_count;
            if (removed != nullptr) *removed = std::move(oldValue);
            return true;
        }
        link = &n.chainNext;
    }
    return false;
}

// The members are reset before the nodes are destroyed, because dropping a value can destroy other
// objects; anything that reaches this table meanwhile finds it empty.
void Table::clear() {
    Node* nodes = m_nodes;
    std::size_t capacity = m_capacity;
    std::size_t used = m_used;
    Memory& mem = memory();
    mem.free(m_buckets, capacity * sizeof(std::int32_t));
    m_nodes = nullptr;
    m_buckets = nullptr;
    m_capacity = m_used = m_count = 0;
    for (std::size_t i = 0; i < used; ++i) nodes[i].~Node();
    mem.free(nodes, capacity * sizeof(Node));
}

// Capacity must be a power of two and hold all live slots. Both blocks are obtained before a node
// is touched, so a failure leaves the table unchanged.
bool Table::rebuild(std::size_t capacity) {
    Memory& mem = memory();
    void* nodesBlock = mem.allocate(capacity * sizeof(Node));
    void* bucketsBlock = mem.allocate(capacity * sizeof(std::int32_t));
    if (nodesBlock == nullptr || bucketsBlock == nullptr) {
        mem.free(nodesBlock, capacity * sizeof(Node));
        mem.free(bucketsBlock, capacity * sizeof(std::int32_t));
        return false;
    }
    auto* nodes = static_cast<Node*>(nodesBlock);
    auto* buckets = static_cast<std::int32_t*>(bucketsBlock);
    for (std::size_t i = 0; i < capacity; ++i) buckets[i] = -1;
    std::size_t used = 0;
    for (std::size_t i = 0; i < m_used; ++i) {
        Node& old = m_nodes[i];
        if (!old.key.isNull()) {
            // Stored hashes are reused, and walking in index order keeps the insertion order.
            std::int32_t& head = buckets[old.hash & (capacity - 1)];
            new (&nodes[used]) Node{std::move(old.key), std::move(old.value), old.hash, head};
            head = static_cast<std::int32_t>(used);
            ++used;
        }
        old.~Node();
    }
    mem.free(m_nodes, m_capacity * sizeof(Node));
    mem.free(m_buckets, m_capacity * sizeof(std::int32_t));
    m_nodes = nodes;
    m_buckets = buckets;
    m_capacity = capacity;
    m_used = used;
    return true;
}

// With a hole at node 1 of three, position 0 returns 1, then 1 returns 3, then 3 returns -1. On
// -1, key and value are left untouched.
std::int32_t Table::next(std::int32_t position, Value& key, Value& value) const {
    if (position < 0) return -1;
    for (auto i = static_cast<std::size_t>(position); i < m_used; ++i) {
        const Node& n = m_nodes[i];
        if (!n.key.isNull()) {
            key = n.key;
            value = n.value;
            return static_cast<std::int32_t>(i + 1);
        }
    }
    return -1;
}

void Table::setDelegate(Table* delegate) {
    // The new reference is taken before the old one is dropped, so setting the same delegate again
    // cannot free it.
    if (delegate != nullptr) delegate->incRef();
    Table* old = m_delegate;
    m_delegate = delegate;
    if (old != nullptr) old->decRef();
}

}  // namespace sq
