#include "export/prtrlog.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <memory>

#include "platform/text/cp1252.h"
#include "platform/ui/boxes.h"
#include "platform/winpath/winpath.h"

namespace zd {

namespace {

struct FermeFichier {
    void operator()(std::FILE* f) const {
        if (f) std::fclose(f);
    }
};

std::unique_ptr<std::FILE, FermeFichier>& gfpPrTrLog() {
    static std::unique_ptr<std::FILE, FermeFichier> f;
    return f;
}

std::string deux(int n) {
    char b[8];
    std::snprintf(b, sizeof b, "%02d", n);
    return b;
}

std::string hostFolder(const std::string& folder) {
    if (!folder.empty() && folder[0] == '/') return folder;
    auto h = plat::winpath::mapper().tryToHost(folder);
    return h ? *h : folder;
}

}  // namespace

EtatRun& etatRun() {
    return globals().run;
}

std::string nomPrTrLog(const std::tm& t) {
    return "PrTr_" + std::to_string(t.tm_year + 1900) + deux(t.tm_mon + 1) + deux(t.tm_mday) + "_" +
           deux(t.tm_hour) + deux(t.tm_min) + ".log";
}

Resultat ouvrirPrTrLog(const std::string& folder, const std::tm& debut) {
    gfpPrTrLog().reset();
    const std::filesystem::path dossier = hostFolder(folder);
    std::error_code ec;
    std::filesystem::create_directory(dossier, ec);
    std::filesystem::path p = dossier / nomPrTrLog(debut);
    gfpPrTrLog().reset(std::fopen(p.c_str(), "ab"));
    if (gfpPrTrLog()) return {};
    const int why = errno;
    const std::string message =
        plat::text::cp(
            "Le journal de la préparation et du transfert ne peut pas "
            "être créé dans le dossier ") +
        folder + plat::text::cp(" : la préparation et le transfert se font sans lui.");
    plat::ui::messageBox(message, int(plat::ui::Icon::Exclamation));
    return Resultat::echec(plat::Error(plat::kCannotWrite, message, p.string(), why));
}

bool prTrLogOuvert() {
    return gfpPrTrLog() != nullptr;
}

void prtrlog(std::string_view message) {
    std::FILE* f = gfpPrTrLog().get();
    if (!f) return;
    std::fwrite(message.data(), 1, message.size(), f);
    std::fwrite("\r\n", 1, 2, f);
}

void fermerPrTrLog(const std::tm& fin) {
    if (!gfpPrTrLog()) return;
    std::string etoiles(18, '*');
    prtrlog("");
    prtrlog(etoiles);
    prtrlog(plat::text::cp("* Fin à ") + deux(fin.tm_hour) + ":" + deux(fin.tm_min) + ":" +
            deux(fin.tm_sec) + " *");
    prtrlog(etoiles);
    gfpPrTrLog().reset();
}

}  // namespace zd
