#pragma once

#include <cstdint>
#include <string>

// What long work is: saving a set ("Generuj", and installing a pack goes
// the same way), packing one, installing one.
enum class WorkKind { Save, Pack, Install };

// Watches long work as it goes, for a window that shows it: how many bytes
// it writes in all and has written so far, the file it is on, and whether
// the user asked to stop it (the work then ends as after a failure, and
// tells nothing). The core never waits on it. End may come more than once;
// Stopped keeps its answer after End.
class WorkObserver {
public:
    virtual ~WorkObserver() = default;
    virtual void Begin(WorkKind kind, const std::u16string& setName, std::uint64_t total) = 0;
    virtual void File(const std::u16string& path) = 0;
    virtual void Done(std::uint64_t bytes) = 0;  // more bytes written
    virtual bool Stopped() = 0;
    virtual void End() = 0;
};
