#pragma once

#include <cstdint>
#include <string>

#include "system/SystemOperations.h"
#include "system/WorkObserver.h"

// Begins long work on the system's observer and ends it when it goes out of
// scope (or earlier, through End, before the outcome is told).
class WorkScope {
public:
    WorkScope(SystemOperations& system, WorkKind kind, const std::u16string& setName,
              std::uint64_t total)
        : m_system(system) {
        m_system.BeginWork(kind, setName, total);
    }
    ~WorkScope() { End(); }
    WorkScope(const WorkScope&) = delete;
    WorkScope& operator=(const WorkScope&) = delete;
    void End() {
        if (!m_ended) {
            m_ended = true;
            m_system.EndWork();
        }
    }

private:
    SystemOperations& m_system;
    bool m_ended = false;
};
