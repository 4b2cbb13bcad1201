// A bounded record of the calls a provisional field part receives, for tests and traces.
//
// Keeps the newest kMax lines (a call made every frame cannot grow memory) and counts every
// call. Game thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

class FMCallLog {
public:
    static constexpr std::size_t kMax = 128;

    void add(std::string line) {
        ++m_count;
        m_lines.push_back(std::move(line));
        if (m_lines.size() > kMax) m_lines.pop_front();
    }
    void clear() {
        m_lines.clear();
        m_count = 0;
    }
    // The kept lines, oldest first.
    std::vector<std::string> lines() const { return {m_lines.begin(), m_lines.end()}; }
    // How many kept lines equal the text.
    std::size_t countOf(const std::string& line) const {
        std::size_t n = 0;
        for (const std::string& kept : m_lines) n += kept == line ? 1 : 0;
        return n;
    }
    bool has(const std::string& line) const { return countOf(line) != 0; }
    std::uint64_t total() const { return m_count; }

private:
    std::deque<std::string> m_lines;
    std::uint64_t m_count = 0;
};
