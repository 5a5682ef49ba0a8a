#pragma once

// Work that may run on a thread beside the caller's (see RunBeside). It may
// use the system's file operations, and nothing else of the caller's.
class SideTask {
public:
    virtual ~SideTask() = default;
    virtual void Run() = 0;
};
