#include "shell/kit/settings.h"

#include <cmath>
#include <cstdlib>

#include "common/data/globals.h"
#include "platform/text/cp1252.h"
#include "shell/kit/ini_procs.h"

namespace zd {

namespace {

std::string paramIni() {
    const Globals& g = globals();
    return g.gcrepexec + g.gcinifile;
}

bool beginsWith(const std::string& s, char c) {
    return !s.empty() && s[0] == c;
}

}  // namespace

long long settingNumber(const std::string& text) {
    const char* p = text.c_str();
    while (*p == ' ') ++p;
    char* end = nullptr;
    double v = std::strtod(p, &end);
    if (end == p || !std::isfinite(v)) return 0;
    return static_cast<long long>(std::trunc(v));
}

void psini() {
    Globals& g = globals();
    g.gcapp = "Zelbor Diffusion";
    g.gcicone = "icone.ico";
    g.gcapprevis = "2.40";
    g.gcparrevis = "2.40";
    g.gcmode = "002";
    g.gcvisucompconf = "O";
    g.gcseloger = "O";

    struct Column {
        const char* key;
        std::string* pos;
        const char* posDefault;
        std::string* width;
        const char* widthDefault;
    };
    const Column columns[] = {
        {"Vendeur", &g.gcvendeurpos, "8", &g.gcvendeurwidth, "142"},
        {"Genre", &g.gcgenrepos, "2", &g.gcgenrewidth, "69"},
        {"Prix", &g.gcprixpos, "9", &g.gcprixwidth, "71"},
        {"Mandataire", &g.gcmandatairepos, "4", &g.gcmandatairewidth, "70"},
        {"Numero", &g.gcnumeropos, "6", &g.gcnumerowidth, "62"},
        {"Mandat", &g.gcmandatpos, "5", &g.gcmandatwidth, "50"},
        {"Avancement", &g.gcavancemntpos, "7", &g.gcavancemntwidth, "27"},
        {"Transfert", &g.gcbralunepos, "10", &g.gcbralunewidth, "90"},
        {"Transaction", &g.gctransactionpos, "3", &g.gctransactionwidth, "56"},
        {"Source", &g.gcsourcepos, "1", &g.gcsourcewidth, "75"},
    };
    const std::string file = paramIni();
    for (const Column& c : columns) {
        *c.pos = c.posDefault;
        *c.width = c.widthDefault;
    }
    for (const Column& c : columns) gini("Position", c.key, *c.pos, file);
    for (const Column& c : columns) gini("Taille", c.key, *c.width, file);
}

void pbralini(const PortalDefaults& defaults) {
    Globals& g = globals();
    const std::string file = paramIni();
    g.gcpart = g.gcapp;

    g.gcbral_adh.clear();
    g.gcbral_ftpbasedir.clear();
    g.gcbral_ftpsite = defaults.site;
    g.gcbral_ftpcompte = defaults.compte;
    g.gcbral_ftppasse = defaults.passe;
    g.gctxftp_upload = "20";
    g.gctxftp_mode = "2";
    g.gctxftp_port = "21";
    g.gctxftp_timeout = "60";
    g.gctxftp_position = "0";
    g.gcbral_ftpmode = "A";
    g.gcpemrolan = "N";

    gini("SITE", plat::text::cp("Adhérent"), g.gcbral_adh, file);
    gini("FTP", "BaseDir", g.gcbral_ftpbasedir, file);
    gini("FTP", "Site", g.gcbral_ftpsite, file);
    gini("FTP", "Compte", g.gcbral_ftpcompte, file);
    gini("FTP", "Passe", g.gcbral_ftppasse, file);
    gini("FTP", "txftp_upload", g.gctxftp_upload, file);
    gini("FTP", "txftp_mode", g.gctxftp_mode, file);
    gini("FTP", "txftp_port", g.gctxftp_port, file);
    gini("FTP", "txftp_timeout", g.gctxftp_timeout, file);
    gini("FTP", "txftp_position", g.gctxftp_position, file);
    gini("FTP", "Mode", g.gcbral_ftpmode, file);

    // Read only: an absent key keeps the filter on.
    g.glfiltreag = !beginsWith(ginird("SITE", "FiltreAg", file), 'N');

    bool* photos[] = {&g.gTrOvPhoto1, &g.gTrOvPhoto2, &g.gTrOvPhoto3, &g.gTrOvPhoto4,
                      &g.gTrOvPhoto5};
    for (int i = 0; i < 5; ++i) {
        std::string value = "O";
        gini("PHOTO", "TrOvPhoto" + std::to_string(i + 1), value, file);
        *photos[i] = beginsWith(value, 'O');
    }

    std::string doss;
    gini("SITE", "gnDoss007", doss, file);
    g.gndoss007 = settingNumber(doss);

    gini("SITE", "Pemrolan", g.gcpemrolan, file);
}

}  // namespace zd
