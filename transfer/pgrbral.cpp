#include "transfer/pgrbral.h"

#include <set>

#include "common/data/globals.h"
#include "export/contexte.h"
#include "platform/text/case.h"
#include "platform/text/cp1252.h"
#include "platform/ui/boxes.h"
#include "platform/winpath/winpath.h"
#include "platform/xbase/error.h"
#include "platform/xbase/order.h"
#include "platform/xbase/workarea.h"
#include "shell/kit/pslog.h"

namespace zd {

namespace {

std::string champ(xbase::Cursor& c, std::string_view nom) {
    return alltrim(c.get(nom).str());
}

}  // namespace

std::vector<GenreManquant>& gatypeloca() {
    static std::vector<GenreManquant> liste{GenreManquant{}};
    return liste;
}

std::string dossierLocation() {
    xbase::WorkAreas::Saved garde(xbase::workAreas());
    gsele("prp", "code");
    xbase::Cursor& prp = xbase::workAreas().cursor("prp");
    const int64_t r = prp.recno();
    std::string rep;
    if (seekPrefixe("prp", "005D")) rep = champ(prp, "rep");
    if (r >= 1 && r <= prp.recordCount()) prp.go(r);
    if (rep.empty()) return {};
    if (rep.back() != '\\') rep += '\\';
    return plat::winpath::mapper().normalize(rep + "..\\..\\..\\Location\\DATA\\");
}

bool PgrbralLogique::ouvrir() {
    auto& liste = gatypeloca();
    liste.assign(1, GenreManquant{});
    xbase::WorkAreas& w = xbase::workAreas();
    xbase::WorkAreas::Saved garde(w);
    if (!w.used("lgenre")) {
        std::string dossier;
        try {
            dossier = dossierLocation();
            if (dossier.empty()) {
                pslog(plat::text::cp(
                    "Paramétrage des genres : pas de dossier de données pour la source 005, "
                    "genres de location non vérifiés."));
                return false;
            }
            xbase::UseOptions o;
            o.alias = "lgenre";
            o.area = xbase::kFreeArea;
            o.exclusive = false;
            w.use(dossier + "lgenre.dbf", o);
        } catch (const std::exception&) {
            pslog(plat::text::cp("Paramétrage des genres : table des genres de location "
                                 "introuvable dans ") +
                  dossier + plat::text::cp(", genres de location non vérifiés."));
            return false;
        }
    }
    xbase::Cursor& lgenre = w.cursor("lgenre");
    gsele("pgrbral");
    xbase::Cursor& pgrbral = w.cursor("pgrbral");
    lgenre.goTop();
    if (lgenre.eof()) return false;
    xbase::setOrder("ov_g", "pgrbral");
    for (; !lgenre.eof(); lgenre.skip()) {
        const std::string code = champ(lgenre, "vbcodgenre");
        if (seekEgal("pgrbral", xbase::Value::text(code))) continue;
        GenreManquant g{code, champ(lgenre, "vblibelle")};
        if (liste.front().code.empty())
            liste.front() = g;
        else
            liste.push_back(g);
    }
    pgrbral.goTop();
    return !liste.front().code.empty();
}

std::string PgrbralLogique::caption() const {
    return plat::text::cp("Paramètrage genres ") + alltrim(globals().gcpart);
}
std::string PgrbralLogique::enteteGenre() const {
    return "Genre " + globals().gcpart;
}
std::string PgrbralLogique::enteteTransaction() const {
    return "Transaction " + globals().gcpart;
}

std::string PgrbralLogique::code(std::string_view saisi) {
    const std::string s = alltrim(saisi);
    return plat::text::upper(s.substr(0, 1));
}

const std::vector<GenrePortail>& genresPortail() {
    static const std::vector<GenrePortail> g = {
        {"A", "Appartement"}, {"C", "Commerce"},      {"I", "Immeuble"}, {"M", "Maison"},
        {"P", "Propriété"},   {"S", "Stationnement"}, {"T", "Terrain"},
    };
    return g;
}

FrmNouvGenreLogique::FrmNouvGenreLogique(int argument) : nb_(argument - 1) {
    std::set<std::string> vus;
    {
        xbase::WorkAreas::Saved garde(xbase::workAreas());
        gsele("pgrbral");
        xbase::Cursor& p = xbase::workAreas().cursor("pgrbral");
        const int64_t r = p.recno();
        auto* ordre = p.ordering();
        p.setOrdering(nullptr);
        for (p.goTop(); !p.eof(); p.skip())
            if (champ(p, "bral_tr") == "L") vus.insert(p.get("bral_g").str());
        p.setOrdering(ordre);
        if (r >= 1 && r <= p.recordCount()) p.go(r);
    }
    curgenrebral_.assign(vus.begin(), vus.end());
    gsele("pgrbral");
    plat::ui::messageBox(plat::text::cp("Au moins un genre inexistant a été détecté, veuillez "
                                        "indiquer pour chacun, le genre présent avec lequel vous "
                                        "souhaitez l'associer"),
                         48);
}

std::string FrmNouvGenreLogique::affichage() const {
    const auto& l = gatypeloca();
    if (gnposit_ < 1 || size_t(gnposit_) > l.size()) return {};
    const GenreManquant& g = l[size_t(gnposit_ - 1)];
    return "Genre : " + g.code + " - " + g.libelle;
}

void FrmNouvGenreLogique::valider(std::string_view valeur) {
    viderCombo_ = false;
    const std::string v = alltrim(valeur);
    bool connu = false;
    for (const auto& g : genresPortail()) connu = connu || v == g.code;
    if (!connu) {
        plat::ui::messageBox(
            plat::text::cp("Vous devez sélectionner un genre pour réaliser une association, "
                           "annluer pour passer au suivant, ou fermer pour quitter"),
            48);
        return;
    }
    const GenreManquant& g = gatypeloca().at(size_t(gnposit_ - 1));
    gsele("pgrbral");
    xbase::Cursor& p = xbase::workAreas().cursor("pgrbral");
    p.appendBlank();
    p.put("bral_g", xbase::Value::text(v));
    p.put("bral_tr", xbase::Value::text("L"));
    p.put("ovrin_g", xbase::Value::text(g.code));
    p.put("lib_g", xbase::Value::text(g.libelle));
    p.put("ovrin_tr", xbase::Value::text("Location"));
    if (gnposit_ < nb_) {
        ++gnposit_;
        viderCombo_ = true;
        return;
    }
    plat::ui::messageBox(
        plat::text::cp(v == "S"
                           ? "Plus d'association restante,fermeture de ce menu. Pour toute "
                             "erreur d'association, merci de contacter votre service support."
                           : "Plus d'association restante, fermeture de ce menu. Pour toute "
                             "erreur d'association, merci de contacter votre service support."),
        64);
    ferme_ = true;
}

void FrmNouvGenreLogique::annuler() {
    viderCombo_ = false;
    if (gnposit_ < nb_) {
        ++gnposit_;
        return;
    }
    plat::ui::messageBox(plat::text::cp("Aucun genre supplémentaire, fermeture de ce menu. Si il "
                                        "vous reste des genres à associer, vous pourrez revenir "
                                        "sur cette zone de paramétrage."),
                         16);
    ferme_ = true;
}

}  // namespace zd
