#include "shell/kit/fichiers.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/ftp/remotepath.h"
#include "platform/text/case.h"
#include "platform/text/cp1252.h"
#include "platform/winpath/winpath.h"
#include "shell/kit/texte.h"

namespace zd {

namespace fs = std::filesystem;

namespace {

bool aEffacer(const std::string& nom) {
    const std::string u = plat::text::upper(nom);
    const std::string fin = u.size() >= 3 ? u.substr(u.size() - 3) : u;
    for (const char* e : {"GIF", "JPG", "TXT", "ZIP", "BMP", "TRA"})
        if (fin == e) return true;
    const size_t point = u.rfind('.');
    return point != std::string::npos && u.substr(point + 1) == "OK";
}

}  // namespace

std::vector<std::string> gdelrep(std::string_view folder, std::string_view mask) {
    const std::string dossier = plat::winpath::addBs(folder);
    auto hote = plat::winpath::mapper().tryToHost(dossier);
    if (!hote) return {};
    std::vector<std::string> noms;
    std::error_code ec;
    for (fs::directory_iterator it(*hote, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        std::string nom = plat::text::fromUtf8(it->path().filename().string());
        if (plat::ftp::wildcardMatch(mask, nom)) noms.push_back(nom);
    }
    std::sort(noms.begin(), noms.end());
    std::vector<std::string> console;
    for (const std::string& nom : noms) {
        bool efface = false;
        if (aEffacer(nom)) {
            std::error_code rm;
            efface = fs::remove(fs::path(*hote) / plat::text::toUtf8(nom), rm) && !rm;
        }
        console.push_back(
            dossier + nom +
            (efface ? std::string(" - effacement") : plat::text::cp(" - non effacé")));
    }
    return console;
}

std::string gjustext(std::string_view name) {
    std::string s = alltrim(name);
    if (size_t p = s.rfind('/'); p != std::string::npos) s.erase(0, p + 1);
    if (size_t p = s.rfind('\\'); p != std::string::npos) s.erase(0, p + 1);
    const size_t point = s.find('.');
    return point == std::string::npos ? s : s.substr(point + 1);
}

}  // namespace zd
