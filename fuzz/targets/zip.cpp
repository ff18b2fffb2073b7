// A zip archive from outside: listed, every entry read, then extracted into
// a folder of its own.
#include <filesystem>

#include "fuzz/support.h"
#include "platform/image/zip.h"

ZD_FUZZ_TARGET(zip) {
    static const std::string archive = zdfuzz::path("envoi.zip");
    static const std::string folder = zdfuzz::path("extrait");
    zdfuzz::writeFile(archive, zdfuzz::bytes(data, size));
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    try {
        auto z = plat::image::ZipArchive::open(archive);
        for (const auto& e : z.entries()) {
            try {
                (void)z.read(e.name);
            } catch (const plat::image::ZipError&) {
            }
        }
        z.extractAll(folder);
        z.discard();
    } catch (const plat::image::ZipError&) {
    }
    std::filesystem::remove_all(folder, ec);
}
