#include "export/selection.h"

#include <cmath>
#include <cstdio>

#include "platform/text/case.h"
#include "platform/text/cp1252.h"
#include "platform/ui/boxes.h"
#include "platform/xbase/format.h"
#include "platform/xbase/order.h"
#include "platform/xbase/workarea.h"
#include "shell/kit/slots.h"
#include "shell/kit/texte.h"

namespace zd {

using plat::text::cp;

namespace {

const std::string& libNon() {
    return cp("Non");
}

}  // namespace

std::string libelleMode(double mode) {
    if (mode == 0) return libNon();
    if (mode == 1) return cp("Sans les photos");
    if (mode == 2) return cp("Avec la 1ère photo");
    if (mode == 3) return cp("Avec toutes les photos");
    return {};
}

std::optional<int> modeDuLibelle(std::string_view libelle) {
    std::string_view l = xbase::trimRight(libelle);
    for (int m = 0; m <= 3; ++m)
        if (l == libelleMode(m)) return m;
    return std::nullopt;
}

std::string libelleSuivant(std::string_view libelle) {
    // Non -> 1ère photo -> toutes -> sans -> Non.
    static const int suivant[] = {2, 0, 3, 1};
    if (auto m = modeDuLibelle(alltrim(libelle))) return libelleMode(suivant[*m]);
    return libNon();
}

ResultatCycle cycleMode(std::string_view libelle, std::string_view genre,
                        std::string_view avancemnt, std::string_view genresGeres) {
    std::string l = alltrim(libelle);
    if (l == libNon()) {
        // An empty genre has no first letter: nothing to find.
        if (genre.empty() || genresGeres.find(genre[0]) == std::string_view::npos)
            return {l, RefusMode::GenreNonGere};
        std::string_view a = xbase::trimRight(avancemnt);
        if (a == "COM" || a == "ACT" || a == "RET" || a == "EST")
            return {l, RefusMode::Indisponible};
    }
    return {libelleSuivant(l), RefusMode::Aucun};
}

const std::string& messageRefus(RefusMode refus) {
    static const std::string vide;
    switch (refus) {
        case RefusMode::GenreNonGere:
            return cp("Impossible de transférer ce bien. Ce genre n'est pas géré.");
        case RefusMode::Indisponible:
            return cp("Impossible de transférer ce bien. Il n'est pas disponible.");
        case RefusMode::Aucun:
            break;
    }
    return vide;
}

std::string cliquerMode(std::string_view libelle, std::string_view genre,
                        std::string_view avancemnt, std::string_view genresGeres,
                        const std::string& titre) {
    ResultatCycle r = cycleMode(libelle, genre, avancemnt, genresGeres);
    if (r.refus != RefusMode::Aucun)
        plat::ui::messageBox(messageRefus(r.refus), int(plat::ui::Icon::Exclamation), titre);
    return r.libelle;
}

StyleMode styleMode(std::string_view libelle) {
    std::string l = alltrim(libelle);
    if (l == cp("Sans les photos")) return StyleMode::Gras;
    if (l == libNon()) return StyleMode::Italique;
    return StyleMode::Normal;
}

Rgb couleurLigne(std::string_view avancemnt) {
    std::string_view a = xbase::trimRight(avancemnt);
    if (a == "COM" || a == "ACT" || a == "RET") return {255, 192, 192};
    if (a == "OFF") return {255, 224, 192};
    if (a == "DIS") return {192, 255, 192};
    return {255, 255, 255};
}

std::string formatPrix(double prix) {
    double r = std::round(prix);
    bool negatif = r < 0;
    char b[64];
    std::snprintf(b, sizeof b, "%.0f", std::fabs(r));
    std::string chiffres = b, out;
    out.reserve(chiffres.size() * 4 / 3 + 2);
    for (size_t i = 0; i < chiffres.size(); ++i) {
        if (i && (chiffres.size() - i) % 3 == 0) out += ' ';
        out += chiffres[i];
    }
    return negatif && r != 0 ? "-" + out : out;
}

const std::vector<std::string>& entreesTransfert() {
    static const std::vector<std::string> e = {cp("Tous"),
                                               cp("A transférer"),
                                               cp("Avec la 1ère photo"),
                                               cp("Avec toutes les photos"),
                                               cp("Sans les photos"),
                                               cp("A ne pas transférer")};
    return e;
}

bool conditionTransfert(std::string_view entree, std::string_view libelle) {
    std::string e = alltrim(entree), l = alltrim(libelle);
    const auto& t = entreesTransfert();
    if (e == t[1]) return l != libNon();
    if (e == t[5]) return l == libNon();
    if (e == t[2] || e == t[3] || e == t[4]) return l == e;
    return true;  // "Tous"
}

Emplacements emplacementsDe(xbase::Cursor& ptrsfrt) {
    // The transfer screen numbers the slots by the same rule.
    Emplacements e;
    for (const SlotPortail& s : slotsPortail(ptrsfrt)) {
        Emplacement& m = e[size_t(s.slot - 1)];
        m.montre = s.offert();
        if (m.montre) m.entete = s.nom;
    }
    return e;
}

std::vector<std::string> listeAnnonceurs(const Emplacements& e) {
    std::vector<std::string> l = {cp("Tous")};
    for (const Emplacement& s : e)
        if (s.montre) l.push_back(s.entete);
    return l;
}

std::string champLibelle(int emplacement) {
    return emplacement == 0 ? std::string("tr_bral") : "tr_bral" + std::to_string(emplacement + 1);
}

std::function<bool(xbase::Cursor&)> construireFiltre(const EtatFiltre& etat,
                                                     const Emplacements& emplacements) {
    struct Condition {
        int fTr = -1, fGenre = -1, fMandataire = -1;
        std::optional<std::string> tr, genre, mandataire;
        std::string transfert;
        std::vector<std::string> champs;  // slot label fields the transfer looks at
        std::vector<int> fChamps;
    };
    Condition c;
    if (etat.transaction) c.tr = alltrim(*etat.transaction);
    if (etat.genre) c.genre = alltrim(*etat.genre);
    std::string transfert = alltrim(etat.transfert);
    if (!transfert.empty() && transfert != cp("Tous")) {
        std::string annonceur = alltrim(etat.annonceur);
        if (annonceur.empty() || annonceur == cp("Tous")) {
            for (int i = 0; i < kEmplacements; ++i)
                if (emplacements[size_t(i)].montre) c.champs.push_back(champLibelle(i));
        } else {
            // The first slot whose caption is the chosen name.
            for (int i = 0; i < kEmplacements; ++i) {
                const Emplacement& s = emplacements[size_t(i)];
                if (s.montre && xbase::trimRight(s.entete) == annonceur) {
                    c.champs.push_back(champLibelle(i));
                    break;
                }
            }
        }
        if (!c.champs.empty()) c.transfert = transfert;
    }
    std::string agence = alltrim(etat.mandataire);
    if (plat::text::upper(agence) != "TOUS") c.mandataire = agence;
    if (!c.tr && !c.genre && c.transfert.empty() && !c.mandataire) return {};

    bool resolu = false;
    return [c, resolu](xbase::Cursor& cur) mutable {
        if (!resolu) {
            c.fTr = cur.fieldIndex("tr");
            c.fGenre = cur.fieldIndex("genre");
            c.fMandataire = cur.fieldIndex("mandataire");
            for (auto& n : c.champs) c.fChamps.push_back(cur.fieldIndex(n));
            resolu = true;
        }
        auto texte = [&cur](int f) {
            return f < 0 ? std::string() : std::string(xbase::trimRight(cur.get(f).str()));
        };
        if (c.tr && texte(c.fTr) != *c.tr) return false;
        if (c.genre && texte(c.fGenre) != *c.genre) return false;
        if (c.mandataire && texte(c.fMandataire) != *c.mandataire) return false;
        if (!c.transfert.empty()) {
            bool un = false;
            for (int f : c.fChamps)
                if (conditionTransfert(c.transfert, texte(f))) {
                    un = true;
                    break;
                }
            if (!un) return false;
        }
        return true;
    };
}

ResultatRecherche rechercher(std::string_view texte, std::string_view alias) {
    auto& w = xbase::workAreas();
    xbase::Cursor& c = w.cursor(alias);
    std::string t = alltrim(texte);
    std::string ordre = plat::text::lower(xbase::orderName(alias));
    if (t.empty()) {
        c.goTop();
        return ResultatRecherche::Debut;
    }
    static const char* const textes[] = {"vendeur", "mandataire", "numero", "mandat", "avancemnt",
                                         "tr_bral", "grlib",      "trlib",  "srlib"};
    xbase::Value cle;
    for (const char* n : textes)
        if (ordre == n) cle = xbase::Value::text(t);
    if (ordre == "prix") cle = xbase::Value::number(xbase::parseNumber(t).value);
    if (cle.isNull()) return ResultatRecherche::Impossible;
    xbase::seek(cle, alias, true);
    return c.eof() ? ResultatRecherche::Fin : ResultatRecherche::Placee;
}

}  // namespace zd
