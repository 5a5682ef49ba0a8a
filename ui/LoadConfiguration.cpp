// The program's load configuration: Windows 10 (from version 1607) reads
// DependentLoadFlags from it when it loads the libraries of the program's
// import table at start, and with LOAD_LIBRARY_SEARCH_SYSTEM32 looks for them
// in the system folder only, never beside the program. Older systems ignore
// the field. The build points the image's load-configuration directory at
// this object (cmake/fill-load-config.sh), with the size its Size field gives.
#include <windows.h>

#include <cstddef>

namespace {

constexpr WORD kSearchSystem32 = 0x0800;  // LOAD_LIBRARY_SEARCH_SYSTEM32

// Windows XP wants 64 as the size of a 32-bit program's load configuration
// (Microsoft's documentation of the structure says so); 64 bytes reach just
// past DependentLoadFlags, EditList and SecurityCookie and stop before the
// safe exception handler table, so no loader finds a table (which, empty,
// would make it refuse every exception handler of the program), and the
// security cookie's address, 0, asks the loader to set none. The x86_64
// program has no handler table and gives the whole structure the headers know.
constexpr DWORD kSize = sizeof(void*) == 4 ? 64 : sizeof(IMAGE_LOAD_CONFIG_DIRECTORY);
// DependentLoadFlags is called Reserved1 in mingw-w64's headers.
static_assert(offsetof(IMAGE_LOAD_CONFIG_DIRECTORY, Reserved1) + sizeof(WORD) <= kSize);

constexpr IMAGE_LOAD_CONFIG_DIRECTORY LoadConfiguration() {
    IMAGE_LOAD_CONFIG_DIRECTORY configuration = {};
    configuration.Size = kSize;
    configuration.Reserved1 = kSearchSystem32;
    return configuration;
}

}  // namespace

// The name the linker looks for.
extern "C" const IMAGE_LOAD_CONFIG_DIRECTORY _load_config_used = LoadConfiguration();
