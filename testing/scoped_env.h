// An environment variable changed for one scope and put back (or removed again) at its end.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>

namespace z64test {

class ScopedEnv {
public:
    explicit ScopedEnv(const char* name) : m_name(name) {
        if (const char* value = std::getenv(name)) m_saved = value;
    }
    // Sets the variable, or removes it for nullopt.
    ScopedEnv(const char* name, const std::optional<std::string>& value) : ScopedEnv(name) {
        if (value) {
            set(*value);
        } else {
            unset();
        }
    }
    ~ScopedEnv() {
        if (m_saved) {
            ::setenv(m_name, m_saved->c_str(), 1);
        } else {
            ::unsetenv(m_name);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

    void set(const std::string& value) const { ::setenv(m_name, value.c_str(), 1); }
    void unset() const { ::unsetenv(m_name); }

private:
    const char* m_name;
    std::optional<std::string> m_saved;
};

}  // namespace z64test
