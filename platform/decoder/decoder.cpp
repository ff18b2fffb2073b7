#include "platform/decoder/decoder.h"

#include <dlfcn.h>

#include <map>
#include <mutex>

namespace plat::decoder {

namespace {

using Fn = int (*)(const char*, const char*, int, char*);

// dlopen handles stay open for the run: settings are decoded a few times at
// start-up, and unloading buys nothing.
void* load(const std::string& path) {
    static std::map<std::string, void*> loaded;
    static std::mutex m;
    std::lock_guard lock(m);
    auto it = loaded.find(path);
    if (it != loaded.end()) return it->second;
    void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        const char* why = dlerror();
        throw Error("Cannot load decoder library " + path + (why ? std::string(": ") + why : ""),
                    path);
    }
    loaded.emplace(path, h);
    return h;
}

std::string trimBlanks(std::string_view s) {
    size_t b = s.find_first_not_of(' ');
    if (b == std::string_view::npos) return {};
    size_t e = s.find_last_not_of(' ');
    return std::string(s.substr(b, e - b + 1));
}

}  // namespace

std::string call(const std::string& libraryPath, Direction direction, std::string_view key,
                 std::string_view input) {
    void* h = load(libraryPath);
    const char* name = direction == Direction::Encrypt ? "encrypt" : "decrypt";
    auto fn = reinterpret_cast<Fn>(dlsym(h, name));
    if (!fn)
        throw Error(std::string("Decoder library lacks the function ") + name + ": " + libraryPath,
                    libraryPath);
    std::string k(key), in(input);
    std::string out(kBufferSize, ' ');
    fn(k.c_str(), in.c_str(), kBufferSize, out.data());
    std::string_view v(out);
    size_t nul = v.find('\0');
    if (nul != std::string_view::npos) v = v.substr(0, nul);
    return trimBlanks(v);
}

}  // namespace plat::decoder
