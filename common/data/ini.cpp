/*
 * Reads and writes single INI values through the platform's profile calls, with each path resolved
 * by iniPath first. A value is read into a blank-filled buffer and trimmed; gini joins both
 * directions, so that a blank entry takes the caller's default and is then read again.
 */
#include "common/data/ini.h"

#include "common/data/globals.h"
#include "platform/ini/profile.h"
#include "platform/winpath/winpath.h"

namespace zd {

namespace {
constexpr std::size_t kBuffer = 144;
}

std::string iniPath(std::string_view file) {
    const std::string& start = globals().gcrepexec;
    if (plat::winpath::isAbsolute(file) || start.empty()) return std::string(file);
    // A path starting at a slash has no drive but already counts from the root, so the start
    // folder must not go in front.
    if (!file.empty() && (file.front() == '\\' || file.front() == '/')) return std::string(file);
    if (file.size() >= 2 && file[1] == ':')
        return std::string(file);  // drive-relative: the layer decides
    return plat::winpath::join(start, file);
}

std::string ginird(std::string_view section, std::string_view key, std::string_view file) {
    // The buffer of blanks the value is read into: what follows the NUL
    // stays blank and is trimmed away with the NUL itself.
    std::string buffer(kBuffer, ' ');
    const std::size_t n =
        plat::ini::getPrivateProfileString(section, key, "", buffer.data(), kBuffer, iniPath(file));
    if (n == 0) return " ";
    const auto last = buffer.find_last_not_of(' ');
    // For abc the last non-blank is the NUL at index 3: the size becomes 4 and pop_back leaves
    // abc. Blanks ending the value itself stand before the NUL and survive.
    buffer.resize(last == std::string::npos ? 0 : last + 1);
    if (!buffer.empty()) buffer.pop_back();
    return buffer;
}

void giniwr(std::string_view section, std::string_view key, std::string_view value,
            std::string_view file) {
    plat::ini::writePrivateProfileString(section, key, value, iniPath(file));
}

std::string gini(std::string_view section, std::string_view key, std::string& var,
                 std::string_view file) {
    std::string value = ginird(section, key, file);
    if (value.find_first_not_of(' ') == std::string::npos) {
        giniwr(section, key, var, file);
        value = ginird(section, key, file);
    }
    var = value;
    return value;
}

}  // namespace zd
