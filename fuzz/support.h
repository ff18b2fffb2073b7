// Fuzz targets: one function per reader of outside files, fed one input at
// a time. In the fuzz build (clang, libFuzzer, sanitizers) each target is a
// program of its own; in the ordinary build the targets are gathered in a
// table, so that a test replays every input kept under fuzz/regressions/.
//
// A target lets through only what is not the reader's own typed error: an
// escaping exception of any other type is a fault, as is a crash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "platform/xbase/error.h"

namespace zdfuzz {

using Target = void (*)(const uint8_t* data, size_t size);

struct Registration {
    Registration(const char* name, Target target);
};
// Every target of the program, by name.
const std::map<std::string, Target>& targets();

// A folder of this process's own, made on first use and removed at exit.
const std::string& workFolder();
// A path in it.
std::string path(std::string_view name);
// Replaces the file's bytes in place (same file, so caches keyed on the
// file see one file, not a new one per input).
void writeFile(const std::string& path, std::string_view bytes);
inline std::string_view bytes(const uint8_t* data, size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// What the engine keeps between opens (descriptors, index pages), dropped
// after each input so that nothing grows over a long run.
void forgetEngineState();

// One QGuiApplication (offscreen), for the targets that decode or draw.
void ensureGui();

// Runs one step of a target, the engine's typed errors being expected
// outcomes of damaged input.
template <class F>
void attempt(F&& f) {
    try {
        f();
    } catch (const xbase::Error&) {
    }
}

}  // namespace zdfuzz

#ifdef ZD_FUZZ_BUILD
#define ZD_FUZZ_TARGET(name)                                                      \
    static void zdFuzzRun(const uint8_t* data, size_t size);                      \
    extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {     \
        zdFuzzRun(data, size);                                                    \
        return 0;                                                                 \
    }                                                                             \
    static void zdFuzzRun(const uint8_t* data, size_t size)
#else
#define ZD_FUZZ_TARGET(name)                                                      \
    static void zdFuzzRun(const uint8_t* data, size_t size);                      \
    static const ::zdfuzz::Registration zdFuzzRegistration(#name, &zdFuzzRun);    \
    static void zdFuzzRun(const uint8_t* data, size_t size)
#endif
