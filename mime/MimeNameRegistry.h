// A process-wide list of (name, factory) pairs, in the order of registering: the coding, the
// field-coder and the media-type registries are each one of these. Names are static text compared
// without case; the lists are filled at start-up and only read afterwards, so they need no lock.
#pragma once

#include <utility>
#include <vector>

// ASCII case-insensitive equality, as every name lookup of the library compares.
bool MimeNameEquals(const char* a, const char* b);

template <typename Factory> class CMimeNameRegistry {
  public:
    // Removes every entry named name, then appends the pair when factory is not null.
    void Register(const char* name, Factory factory) {
        for (auto it = m_entries.begin(); it != m_entries.end();) {
            if (MimeNameEquals(it->first, name))
                it = m_entries.erase(it);
            else
                ++it;
        }
        if (factory)
            m_entries.emplace_back(name, factory);
    }

    // The first matching entry's factory; null when no entry matches.
    Factory Find(const char* name) const {
        for (const auto& entry : m_entries) {
            if (MimeNameEquals(entry.first, name))
                return entry.second;
        }
        return nullptr;
    }

  private:
    std::vector<std::pair<const char*, Factory>> m_entries;
};
