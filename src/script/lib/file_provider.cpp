// The in-memory file provider: files as byte strings keyed by path.
#include "file_provider.h"

#include <cstring>

namespace sq {

class MemoryFileStream final : public FileStream {
public:
    MemoryFileStream(std::string& bytes, bool canRead, bool canWrite, bool append, bool partial)
        : m_bytes(bytes),
          m_canRead(canRead),
          m_canWrite(canWrite),
          m_append(append),
          m_partial(partial) {}

    std::size_t read(void* out, std::size_t size) override {
        if (!m_canRead || m_position >= m_bytes.size()) return 0;
        const std::size_t left = m_bytes.size() - m_position;
        if (size > left) {
            if (!m_partial) return 0;
            size = left;
        }
        std::memcpy(out, m_bytes.data() + m_position, size);
        m_position += size;
        return size;
    }
    bool partialReads() const override { return m_partial; }
    bool write(const void* data, std::size_t size) override {
        if (!m_canWrite) return false;
        if (m_append) m_position = m_bytes.size();
        if (m_position + size > m_bytes.size()) m_bytes.resize(m_position + size);
        if (size != 0) std::memcpy(m_bytes.data() + m_position, data, size);
        m_position += size;
        return true;
    }
    bool readOnly() const override { return !m_canWrite; }
    bool seek(std::int64_t offset, SeekOrigin origin) override {
        std::int64_t base = 0;
        if (origin == SeekOrigin::Current) base = static_cast<std::int64_t>(m_position);
        if (origin == SeekOrigin::End) base = static_cast<std::int64_t>(m_bytes.size());
        const std::int64_t target = base + offset;
        if (target < 0 || target > static_cast<std::int64_t>(m_bytes.size())) return false;
        m_position = static_cast<std::size_t>(target);
        return true;
    }
    std::int64_t tell() const override { return static_cast<std::int64_t>(m_position); }
    std::int64_t length() const override { return static_cast<std::int64_t>(m_bytes.size()); }
    bool atEnd() const override { return m_position >= m_bytes.size(); }
    bool flush() override { return true; }

private:
    std::string& m_bytes;
    std::size_t m_position = 0;
    bool m_canRead;
    bool m_canWrite;
    bool m_append;
    bool m_partial;
};

MemoryFileProvider::~MemoryFileProvider() = default;

std::string MemoryFileProvider::file(const std::string& path) const {
    const auto it = m_files.find(path);
    return it == m_files.end() ? std::string() : it->second;
}

FileStream* MemoryFileProvider::open(const char* path, const char* mode) {
    if (path == nullptr || mode == nullptr) return nullptr;
    const bool plus = std::strchr(mode, '+') != nullptr;
    bool canRead = true;
    bool canWrite = false;
    bool append = false;
    bool create = false;
    bool truncate = false;
    switch (mode[0]) {
        case 'r':
            canWrite = plus;
            break;
        case 'w':
            canRead = plus;
            canWrite = create = truncate = true;
            break;
        case 'a':
            canRead = plus;
            canWrite = create = append = true;
            break;
        default:
            return nullptr;
    }
    if (m_readOnly) {
        canRead = true;
        canWrite = create = truncate = append = false;
    }
    auto it = m_files.find(path);
    if (it == m_files.end()) {
        if (!create) return nullptr;
        it = m_files.emplace(path, std::string()).first;
    }
    if (truncate) it->second.clear();
    ++m_open;
    // std::map nodes stay put while other files are added, so the stream may keep a reference.
    return new MemoryFileStream(it->second, canRead, canWrite, append, m_partialReads);
}

void MemoryFileProvider::close(FileStream* stream) {
    if (stream == nullptr) return;
    --m_open;
    delete stream;
}

}  // namespace sq
