// Writes saved-variables files in the run-time's SAVE TO layout, for the
// fixtures of the packages' settings.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace memfixture {

struct Var {
    std::string name;
    char type = 'C';  // C, N, L, D
    std::string text;
    double number = 0;
    bool logical = false;
};

inline std::string header(const std::string& name, char type, size_t length, int decimals) {
    std::string h(32, '\0');
    if (name.size() <= 10) std::memcpy(h.data(), name.data(), name.size());
    h[11] = char(static_cast<unsigned char>(type) | 0x80);
    h[16] = char(length & 0xFF);
    h[17] = char(type == 'C' ? (length >> 8) & 0xFF : decimals);
    if (name.size() > 10) {
        h += char(name.size() & 0xFF);
        h += char(name.size() >> 8);
        h += name;
    }
    return h;
}

inline std::string doubleBytes(double d) {
    uint64_t bits = 0;
    std::memcpy(&bits, &d, sizeof d);
    std::string out;
    for (int i = 0; i < 8; ++i) out += char((bits >> (8 * i)) & 0xFF);
    return out;
}

inline std::string memFile(const std::vector<Var>& vars) {
    std::string out;
    for (const Var& v : vars) {
        switch (v.type) {
            case 'C':
                out += header(v.name, 'C', v.text.size() + 1, 0) + v.text + '\0';
                break;
            case 'N':
                out += header(v.name, 'N', 10, 2) + doubleBytes(v.number);
                break;
            case 'D':
                out += header(v.name, 'D', 8, 0) + doubleBytes(v.number);
                break;
            default:
                out += header(v.name, 'L', 1, 0) + char(v.logical ? 1 : 0);
                break;
        }
    }
    out += '\x1A';
    return out;
}

inline std::string texts(const std::vector<std::pair<std::string, std::string>>& values) {
    std::vector<Var> vars;
    for (const auto& [name, text] : values) vars.push_back({name, 'C', text});
    return memFile(vars);
}

}  // namespace memfixture
