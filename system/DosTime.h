#pragma once

#include <cstdint>

// A modification time as ZIP records keep it: the MS-DOS date and time
// (what FileTimeToDosDateTime gives for a local time).
struct DosTime {
    std::uint16_t date = 0x21;  // 1980-01-01
    std::uint16_t time = 0;
};

// When a file was last written, as an entry of a pack records it: seconds
// since 1970-01-01 UTC where the entry has an extended timestamp, else its
// MS-DOS date and time, a local time.
struct ModifiedTime {
    bool universal = false;
    std::int64_t unixSeconds = 0;  // when universal
    DosTime local;                 // otherwise
};
