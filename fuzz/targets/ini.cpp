// A settings file as a user or another program left it: every section and
// key read, then a key written, a key removed and a section deleted.
#include "fuzz/support.h"
#include "platform/ini/profile.h"

ZD_FUZZ_TARGET(ini) {
    static const std::string file = zdfuzz::path("param.ini");
    zdfuzz::writeFile(file, zdfuzz::bytes(data, size));
    const std::vector<std::string> sections = plat::ini::sectionNames(file);
    for (size_t s = 0; s < sections.size() && s < 32; ++s) {
        const std::vector<std::string> keys = plat::ini::keyNames(sections[s], file);
        for (size_t k = 0; k < keys.size() && k < 64; ++k) {
            char small[8];
            plat::ini::getPrivateProfileString(sections[s], keys[k], "", small, sizeof small, file);
            (void)plat::ini::readString(sections[s], keys[k], "", file, 4096);
        }
    }
    (void)plat::ini::readString("FTP", "BaseDir", "défaut", file);
    plat::ini::writePrivateProfileString("Application", "Donnees", std::string_view("2.60"), file);
    if (!sections.empty()) {
        plat::ini::writePrivateProfileString(sections[0], "Nouvelle", std::string_view("v"), file);
        plat::ini::writePrivateProfileString(sections[0], "Nouvelle", std::nullopt, file);
        plat::ini::deleteSection(sections.back(), file);
    }
    (void)plat::ini::sectionNames(file);
}
