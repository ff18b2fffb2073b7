#include "common/data/temporaires.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <vector>

#include <unistd.h>

#include "common/data/globals.h"
#include "common/data/progression.h"
#include "platform/text/cp1252.h"
#include "platform/text/replace.h"
#include "platform/winpath/winpath.h"
#include "platform/xbase/error.h"
#include "platform/xbase/table.h"
#include "platform/xbase/workarea.h"

namespace zd {

namespace {

constexpr char kChiffres[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr uint64_t kNoms = 36ULL * 36 * 36 * 36 * 36 * 36 * 36;  // seven characters

// The run starts at a point drawn from the clock and the process, then
// counts: every name of the run differs until 36^7 names have been given.
uint64_t prochainNumero() {
    static std::atomic<uint64_t> compteur{[] {
        const auto t = std::chrono::steady_clock::now().time_since_epoch().count() ^
                       std::chrono::system_clock::now().time_since_epoch().count();
        return (uint64_t(t) * 2654435761ULL + uint64_t(::getpid()) * 40503ULL) % kNoms;
    }()};
    return compteur.fetch_add(1) % kNoms;
}

std::array<char, 256> construireTable() {
    std::array<char, 256> t;
    t.fill(' ');
    for (int c = '0'; c <= '9'; ++c) t[c] = char(c);
    for (int c = 'A'; c <= 'Z'; ++c) t[c] = char(c);
    for (int c = 'a'; c <= 'z'; ++c) t[c] = char(c);
    auto plage = [&](int de, int a, char v) {
        for (int c = de; c <= a; ++c) t[c] = v;
    };
    t[128] = 'C', t[129] = 'u', t[131] = 'f', t[136] = 'e', t[138] = 'S', t[140] = 'O';
    t[141] = 'i', t[142] = 'A', t[143] = 'A', t[144] = 'E', t[152] = 'y', t[153] = 'O';
    t[154] = 's', t[156] = 'o', t[159] = 'Y', t[161] = 'i', t[162] = 'c';
    plage(192, 198, 'A');
    t[199] = 'C';
    plage(200, 203, 'E');
    plage(204, 207, 'I');
    t[208] = 'D', t[209] = 'N';
    plage(210, 214, 'O');
    t[215] = 'x', t[216] = '0';
    plage(217, 220, 'U');
    t[221] = 'Y';
    plage(224, 230, 'a');
    t[231] = 'c';
    plage(232, 235, 'e');
    plage(236, 239, 'i');
    t[240] = 'o', t[241] = 'n';
    plage(242, 246, 'o');
    t[248] = '0';
    plage(249, 252, 'u');
    t[253] = 'y', t[255] = 'y';
    return t;
}

// Lines as the fixed-width import reads them: CR LF, LF or CR ends a line;
// a last line without an end still counts.
std::vector<std::string> lignes(const std::string& octets) {
    std::vector<std::string> out;
    size_t debut = 0;
    for (size_t i = 0; i < octets.size(); ++i) {
        if (octets[i] != '\r' && octets[i] != '\n') continue;
        out.push_back(octets.substr(debut, i - debut));
        if (octets[i] == '\r' && i + 1 < octets.size() && octets[i + 1] == '\n') ++i;
        debut = i + 1;
    }
    if (debut < octets.size()) out.push_back(octets.substr(debut));
    return out;
}

// Closes and erases the work table whatever happens.
struct TableDeTravail {
    std::string chemin;  // Windows form, with ".dbf"
    ~TableDeTravail() {
        xbase::workAreas().close("fic_accents");
        if (auto h = plat::winpath::mapper().tryToHost(chemin)) std::remove(h->c_str());
    }
};

}  // namespace

std::string DonnerTemporaire() {
    uint64_t n = prochainNumero();
    std::string sept(7, '0');
    for (int i = 6; i >= 0; --i, n /= 36) sept[size_t(i)] = kChiffres[n % 36];
    return globals().gsys2023 + "\\A" + sept;
}

const std::array<char, 256>& tableAccents() {
    static const std::array<char, 256> t = construireTable();
    return t;
}

std::string sansAccents(std::string_view texte) {
    const auto& t = tableAccents();
    std::string out(texte.size(), ' ');
    for (size_t i = 0; i < texte.size(); ++i) out[i] = t[static_cast<unsigned char>(texte[i])];
    return out;
}

void Suppression_Accents(std::string_view tfichiertexte, bool avecProgression) {
    const std::string fichier = plat::winpath::toHost(tfichiertexte);
    std::string octets;
    {
        std::ifstream in(fichier, std::ios::binary);
        if (!in)
            throw xbase::Error(xbase::kFileNotFound,
                               "File '" + std::string(tfichiertexte) + "' does not exist.");
        std::ostringstream ss;
        ss << in.rdbuf();
        octets = ss.str();
    }

    TableDeTravail travail{DonnerTemporaire() + ".dbf"};
    xbase::Table::create(travail.chemin,
                         {{"LIGNETEXTE", xbase::Type::Character, int(kLargeurLigneAccents)}});
    xbase::UseOptions o;
    o.alias = "fic_accents";
    o.exclusive = true;
    o.area = xbase::kFreeArea;
    xbase::Cursor& c = *xbase::workAreas().use(travail.chemin, o).cursor;
    for (const std::string& l : lignes(octets))
        c.appendRecord({xbase::Value::text(l.substr(0, kLargeurLigneAccents))});

    if (avecProgression)
        thermo_creer(plat::text::cp("Suppression des accents, pour transferts Internet"));
    for (c.goTop(); !c.eof(); c.skip()) {
        if (avecProgression) thermo_skip();
        const xbase::Value ligne = c.get(0);
        const std::string_view texte = xbase::trimRight(ligne.str());
        if (texte.empty()) continue;
        c.put(0, xbase::Value::text(sansAccents(texte)));
    }
    if (avecProgression) thermo_detruire();

    std::string sortie;
    sortie.reserve(size_t(c.recordCount()) * (kLargeurLigneAccents + 2));
    for (c.goTop(); !c.eof(); c.skip()) {
        std::string l = c.get(0).str();
        l.resize(kLargeurLigneAccents, ' ');
        sortie += l;
        sortie += "\r\n";
    }
    // Written beside the file and renamed over it: erasing the original
    // first, as the older code did, lost it when the write then failed.
    if (!plat::text::replaceFile(fichier, sortie))
        throw xbase::Error(xbase::kCannotWrite,
                           "Cannot write file '" + std::string(tfichiertexte) + "'.",
                           std::string(tfichiertexte));
}

}  // namespace zd
