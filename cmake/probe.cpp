// A program built as a is built: by configure with each configuration's
// flags (cmake/flags.cmake), to learn what the toolchain makes of them, and
// by the tests beside a, so that what a shows is held to what the same
// compiler and flags make of this (tests/check_hardening.cmake). Each
// function below is of a kind one protection acts on; a_probe_facts says
// what the preprocessor defined.

#include <cstddef>
#include <cstdio>
#include <cstring>

#define A_TEXT(x) #x
#define A_VALUE(x) A_TEXT(x)

// One line, found in the linked file by its start.
extern const char a_probe_facts[];
const char a_probe_facts[] = "a-probe-facts:"
#ifdef __GLIBC__
                             " glibc"
#endif
#ifdef __OPTIMIZE__
                             " optimised"
#endif
#ifdef _FORTIFY_SOURCE
                             " fortify=" A_VALUE(_FORTIFY_SOURCE)
#endif
#if defined(__has_builtin)
#if __has_builtin(__builtin_dynamic_object_size)
                             " dynamic-object-size"
#endif
#endif
#if defined(__SSP_STRONG__) || defined(__SSP_ALL__)
                             " protector"
#endif
#if defined(__CET__) && (__CET__ & 1)
                             " ibt"
#endif
#if defined(__ARM_FEATURE_BTI_DEFAULT) && __ARM_FEATURE_BTI_DEFAULT
                             " bti"
#endif
#if defined(__ARM_FEATURE_PAC_DEFAULT) && __ARM_FEATURE_PAC_DEFAULT
                             " pac"
#endif
    ;

#if defined(__GNUC__)
#define A_APART __attribute__((noinline))
#else
#define A_APART
#endif

namespace {

// A buffer on the stack whose address escapes, which the stack protector
// (strong) guards, filled by a copy of a length known only at run time,
// which fortify checks.
A_APART int copy_in(const char* text) {
    char buffer[64];
    std::memcpy(buffer, text, std::strlen(text) + 1);
    return buffer[0];
}

// A frame larger than any guard between the stack and what lies below it
// (Arm's is 64 KiB), which stack clash protection probes as it grows.
A_APART int large_frame(int seed) {
    volatile char pages[32 * 4096];
    for (std::size_t i = 0; i < sizeof pages; i += 4096) pages[i] = static_cast<char>(seed + static_cast<int>(i));
    return pages[seed & 1];
}

}  // namespace

// Run with no argument, it returns 0: a link that runs at all runs this.
int main(int argc, char** argv) {
    if (argc > 1) return std::puts(a_probe_facts) < 0 ? 1 : copy_in(argv[1]) + large_frame(argc);
    return argc < 1;
}
