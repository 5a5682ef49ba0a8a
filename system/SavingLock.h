#pragma once

#include <string>

#include "system/SystemOperations.h"

// Holds the saving lock of a program folder for as long as it lives.
class SavingLock {
public:
    SavingLock(SystemOperations& system, const std::u16string& programDirectory)
        : m_system(system), m_held(system.LockSaving(programDirectory)) {}
    ~SavingLock() {
        if (m_held) {
            m_system.UnlockSaving();
        }
    }
    SavingLock(const SavingLock&) = delete;
    SavingLock& operator=(const SavingLock&) = delete;
    bool Held() const { return m_held; }

private:
    SystemOperations& m_system;
    bool m_held;
};
