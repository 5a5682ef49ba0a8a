#pragma once

#include <cstdint>

// A modification time as ZIP records keep it: the MS-DOS date and time
// (what FileTimeToDosDateTime gives for a local time).
struct DosTime {
    std::uint16_t date = 0x21;  // 1980-01-01
    std::uint16_t time = 0;
};
