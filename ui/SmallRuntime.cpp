// Linked into the release program only, which is built without exception
// support: the program itself never throws or catches, and a failure to get
// memory ends it. These replace the standard library's throwing helpers and
// its verbose terminate handler, so that the exception, string and symbol
// demangling machinery they would pull in stays out of the executable.
#include <cstdlib>
#include <new>

// A failure to get memory ends the program, as the throwing operator new
// would when nothing catches; without it, the whole exception runtime (its
// allocator, personality routine and unwinder) stays out of the program.
void* operator new(std::size_t size) {
    if (void* memory = std::malloc(size != 0 ? size : 1)) {
        return memory;
    }
    std::abort();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete(void* memory) noexcept {
    std::free(memory);
}
void operator delete[](void* memory) noexcept {
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}
void operator delete[](void* memory, std::size_t) noexcept {
    std::free(memory);
}

namespace std {
void __throw_length_error(const char*) {
    abort();
}
void __throw_logic_error(const char*) {
    abort();
}
void __throw_out_of_range_fmt(const char*, ...) {
    abort();
}
void __throw_bad_alloc() {
    abort();
}
void __throw_bad_array_new_length() {
    abort();
}
void __throw_bad_function_call() {
    abort();
}
}  // namespace std

namespace __gnu_cxx {
void __verbose_terminate_handler() {
    std::abort();
}
}  // namespace __gnu_cxx
