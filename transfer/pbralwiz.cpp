#include "transfer/pbralwiz.h"

#include <algorithm>
#include <map>
#include <set>

#include "common/data/globals.h"
#include "export/contexte.h"
#include "platform/text/case.h"
#include "platform/text/cp1252.h"
#include "platform/ui/boxes.h"
#include "platform/xbase/order.h"
#include "platform/xbase/workarea.h"
#include "shell/kit/gsele.h"
#include "transfer/paramtxftp.h"

namespace zd {

namespace {

using xbase::Value;

std::string champ(const xbase::Cursor& c, std::string_view nom) {
    return alltrim(c.get(nom).str());
}

xbase::Cursor& donnee(std::string_view table, std::string_view ordre = {}) {
    return *gsele(table, ordre).cursor;
}

// Walks a cursor in physical order and puts its order back.
template <class F>
void parcourir(xbase::Cursor& c, F f) {
    auto* ordre = c.ordering();
    c.setOrdering(nullptr);
    for (c.goTop(); !c.eof(); c.skip()) f();
    c.setOrdering(ordre);
}

// Source-002 list: "/" + each code + "/".
std::string liste002() {
    std::string l = "/";
    xbase::WorkAreas::Saved garde(xbase::workAreas());
    xbase::Cursor& ptr = donnee("ptr", "code");
    for (ptr.goTop(); !ptr.eof(); ptr.skip())
        if (champ(ptr, "source") == "002") l += champ(ptr, "code") + "/";
    return l;
}

bool dansListe(const std::string& liste, const std::string& tr) {
    return !tr.empty() && liste.find("/" + tr + "/") != std::string::npos;
}

}  // namespace

const std::vector<TexteAnnonce>& gatabannonce() {
    static const std::vector<TexteAnnonce> t = {
        {"Caractéristiques", "ebien.caracteris"},
        {"Commentaire minitel", "ebien.comm_minit"},
        {"Publicité courte", "ebien.pub_courte"},
        {"Publicité longue", "ebien.pub_longue"},
    };
    return t;
}

bool PbralwizLogique::preparer() {
    xbase::WorkAreas::Saved garde(xbase::workAreas());
    const std::string tr1 = premiereTransaction002();
    if (tr1.empty()) return false;
    xbase::Cursor& prb = donnee("prbbral");
    lireAnnonceDepart(prb);
    page_ = step_ = max_ = 1;
    lireGenresOvrin();
    const std::map<std::string, std::string> attache = lireGenresPortail();
    lireCatalogue();
    lireRubriques(prb, tr1, attache);
    oublierCandidat();
    return true;
}

// The first source-002 transaction in code order; empty without one.
std::string PbralwizLogique::premiereTransaction002() {
    std::string tr1;
    xbase::Cursor& ptr = donnee("ptr", "code");
    for (ptr.goTop(); !ptr.eof() && tr1.empty(); ptr.skip())
        if (champ(ptr, "source") == "002") tr1 = champ(ptr, "code");
    return tr1;
}

// The advert text the rubric table already names.
void PbralwizLogique::lireAnnonceDepart(xbase::Cursor& prb) {
    bool vu = false;
    parcourir(prb, [&] {
        if (vu || champ(prb, "bral_g") != "A" || champ(prb, "ordre") != "024") return;
        vu = true;
        const std::string e = champ(prb, "ovrin_chp");
        for (size_t i = 0; i < gatabannonce().size(); ++i)
            if (e == gatabannonce()[i].expression) gnannonce = int(i) + 1;
    });
    annonceDepart_ = gnannonce;
}

void PbralwizLogique::lireGenresOvrin() {
    xbase::Cursor& evb = *gseleel("evb").cursor;
    parcourir(evb, [&] { evb_.emplace_back(champ(evb, "vbcodgenre"), champ(evb, "vblibelle")); });
    std::vector<std::string> libelles;
    for (const auto& e : evb_) libelles.push_back(e.second);
    std::stable_sort(libelles.begin(), libelles.end());
    gaGOvrin_.push_back("");
    gaGOvrin_.insert(gaGOvrin_.end(), libelles.begin(), libelles.end());
}

std::string PbralwizLogique::libelleOvrin(const std::string& code) const {
    for (const auto& e : evb_)
        if (e.first == code) return e.second;
    return std::string();
}

// curGBral; returns the Ovrin genre attached to each portal genre.
std::map<std::string, std::string> PbralwizLogique::lireGenresPortail() {
    xbase::Cursor& pg = donnee("pgrbral");
    std::set<std::pair<std::string, std::string>> paires;
    std::map<std::string, std::string> attache;
    parcourir(pg, [&] {
        paires.emplace(champ(pg, "lib_g"), champ(pg, "ovrin_g"));
        attache.emplace(champ(pg, "bral_g"), champ(pg, "ovrin_g"));
    });
    for (const auto& p : paires) {
        Genre g{p.first, p.second, libelleOvrin(p.second), {}};
        if (p.second.empty()) g.corr.clear();
        g.corrDepart = g.corr;
        genres_.push_back(g);
    }
    return attache;
}

void PbralwizLogique::lireCatalogue() {
    xbase::Cursor& evb2 = *gseleel("evb2").cursor;
    parcourir(evb2, [&] {
        evb2_.push_back({champ(evb2, "vbcodgenre"), champ(evb2, "vbordre"), champ(evb2, "vblibl"),
                         champ(evb2, "vbtyp") == "I"});
    });
    std::stable_sort(evb2_.begin(), evb2_.end(), [](const Champ& a, const Champ& b) {
        return a.genre != b.genre ? a.genre < b.genre : a.ordre < b.ordre;
    });
}

// The modifiable rubrics of transaction tr1, each with the catalogue label
// of the numbered Ovrin field its expression reads.
void PbralwizLogique::lireRubriques(xbase::Cursor& prb, const std::string& tr1,
                                    const std::map<std::string, std::string>& attache) {
    parcourir(prb, [&] {
        if (champ(prb, "bral_tr") != tr1 || !prb.get("modifiable").boolean()) return;
        const std::string chp = champ(prb, "bral_chp");
        if (chp.empty() || chp[0] == '*') return;
        Rubrique r{champ(prb, "bral_g"),
                   champ(prb, "bral_tr"),
                   champ(prb, "ordre"),
                   chp,
                   champ(prb, "type"),
                   {},
                   {}};
        const std::string e = plat::text::lower(champ(prb, "ovrin_chp"));
        const size_t at = e.find("ebien.b");
        if (at != std::string::npos) {
            const std::string n = e.substr(at + 7, 2);
            if (valeurSaisie(n) != 0) r.valevb2 = libelleCatalogue(r.bralG, alltrim(n), attache);
        }
        r.valevb2Depart = r.valevb2;
        rubriques_.push_back(r);
    });
    std::stable_sort(rubriques_.begin(), rubriques_.end(),
                     [](const Rubrique& a, const Rubrique& b) { return a.bralChp < b.bralChp; });
}

// The catalogue is keyed by Ovrin genres: the one attached to the portal
// genre, or the portal code when none is.
std::string PbralwizLogique::libelleCatalogue(
    const std::string& bralG, const std::string& ordre,
    const std::map<std::string, std::string>& attache) const {
    auto a = attache.find(bralG);
    const std::string genre = a != attache.end() && !a->second.empty() ? a->second : bralG;
    for (const Champ& c : evb2_)
        if (c.genre == genre && c.ordre == ordre) return c.libl;
    return {};
}

std::string PbralwizLogique::caption() const {
    return "Assistant de param" + plat::text::cp("é") + "trage " + alltrim(globals().gcpart);
}

std::string PbralwizLogique::titre() const {
    if (page_ == 1) return plat::text::cp("1. Paramétrage des genres");
    if (page_ == 3)
        return std::to_string(step_) + plat::text::cp(". Paramétrage du texte de l'annonce");
    const size_t p = size_t(step_ - 2);
    return std::to_string(step_) + plat::text::cp(". Paramétrage ") +
           (p < pages_.size() ? pages_[p].libG : std::string());
}

void PbralwizLogique::choisirGenre(size_t i, std::string_view libelle) {
    genres_.at(i).corr = alltrim(libelle);
}

std::string PbralwizLogique::candidat() const {
    return candidat_ >= 0 ? evb2_[size_t(candidat_)].libl : std::string("---");
}

void PbralwizLogique::oublierCandidat() {
    candidat_ = -1;
    attente_ = -1;
}

void PbralwizLogique::stocker() {
    if (attente_ >= 0 && candidat_ >= 0 && size_t(attente_) < rubriquesPage_.size())
        rubriques_[rubriquesPage_[size_t(attente_)]].valevb2 = evb2_[size_t(candidat_)].libl;
    attente_ = -1;
    majrub();
}

void PbralwizLogique::majrub() {
    garub_.clear();
    if (page_ != 2 || step_ < 2 || size_t(step_ - 2) >= pages_.size()) return;
    const std::string& g = pages_[size_t(step_ - 2)].bralG;
    std::set<std::string> s;
    for (const Rubrique& r : rubriques_)
        if (r.bralG == g && !r.valevb2.empty()) s.insert(r.valevb2);
    garub_.assign(s.begin(), s.end());
}

void PbralwizLogique::filtrer() {
    catalogue_.clear();
    rubriquesPage_.clear();
    const PageGenre& p = pages_.at(size_t(step_ - 2));
    for (size_t i = 0; i < evb2_.size(); ++i)
        if (evb2_[i].genre == p.ovrinG) catalogue_.push_back(i);
    for (size_t i = 0; i < rubriques_.size(); ++i)
        if (rubriques_[i].bralG == p.bralG) rubriquesPage_.push_back(i);
    ligneCatalogue_ = catalogue_.empty() ? -1 : 0;
    ligneRubrique_ = rubriquesPage_.empty() ? -1 : 0;
}

int PbralwizLogique::allerCatalogue(int k, int sens) {
    stocker();
    if (k < 0 || size_t(k) >= catalogue_.size()) return ligneCatalogue_;
    if (evb2_[catalogue_[size_t(k)]].titre) {
        int j = -1;
        if (sens != 0)
            for (int m = k + sens; m >= 0 && size_t(m) < catalogue_.size(); m += sens)
                if (!evb2_[catalogue_[size_t(m)]].titre) {
                    j = m;
                    break;
                }
        if (j < 0) return ligneCatalogue_;
        k = j;
    }
    ligneCatalogue_ = k;
    candidat_ = int(catalogue_[size_t(k)]);
    return k;
}

void PbralwizLogique::allerRubrique(int k) {
    if (k < 0 || size_t(k) >= rubriquesPage_.size()) return;
    ligneRubrique_ = k;
    // The row left shows its stored value again.
    if (candidat_ >= 0) attente_ = k;
}

std::string PbralwizLogique::valeurAffichee(int k) const {
    if (k < 0 || size_t(k) >= rubriquesPage_.size()) return {};
    if (k == attente_ && candidat_ >= 0) return evb2_[size_t(candidat_)].libl;
    return rubriques_[rubriquesPage_[size_t(k)]].valevb2;
}

bool PbralwizLogique::gras(int k) const {
    if (k < 0 || size_t(k) >= catalogue_.size()) return false;
    const std::string& l = evb2_[catalogue_[size_t(k)]].libl;
    return std::find(garub_.begin(), garub_.end(), l) != garub_.end();
}

void PbralwizLogique::blanc() {
    if (ligneRubrique_ >= 0 && size_t(ligneRubrique_) < rubriquesPage_.size())
        rubriques_[rubriquesPage_[size_t(ligneRubrique_)]].valevb2.clear();
    attente_ = -1;
    majrub();
}

void PbralwizLogique::suivant() {
    if (page_ == 1) {
        pages_.clear();
        xbase::WorkAreas::Saved garde(xbase::workAreas());
        xbase::Cursor& pg = donnee("pgrbral");
        std::map<std::string, std::string> parLibelle;  // lib_g -> bral_g, first row
        parcourir(pg, [&] { parLibelle.emplace(champ(pg, "lib_g"), champ(pg, "bral_g")); });
        for (const Genre& g : genres_) {
            if (g.corr.empty()) continue;
            auto b = parLibelle.find(g.libG);
            auto o = std::find_if(evb_.begin(), evb_.end(),
                                  [&](const auto& e) { return e.second == g.corr; });
            if (b == parLibelle.end() || o == evb_.end()) continue;
            pages_.push_back({b->second, g.libG, o->first, o->second});
        }
        max_ = int(pages_.size()) + 2;
    }
    if (step_ < max_) {
        if (page_ == 1)
            page_ = pages_.empty() ? 3 : 2;
        else if (page_ == 2 && step_ == max_ - 1) {
            stocker();
            page_ = 3;
        }
        ++step_;
        if (step_ >= 2 && step_ < max_) {
            stocker();
            filtrer();
            oublierCandidat();
        }
    }
    if (page_ == 2) majrub();
}

void PbralwizLogique::precedent() {
    if (page_ == 1) return;
    if (page_ == 2) {
        stocker();
        --step_;
        if (step_ >= 2) {
            filtrer();
            oublierCandidat();
        } else {
            page_ = 1;
        }
    } else if (pages_.empty()) {
        page_ = 1;
        step_ = 1;
    } else {
        page_ = 2;
        --step_;
    }
    majrub();
}

bool PbralwizLogique::annuler() {
    const int r = plat::ui::messageBox(
        plat::text::cp("Souhaitez-vous mettre fin à l'assistant ?\nTout ce que vous avez saisi "
                       "dans l'assistant ne sera pas sauvegardé."),
        4 + 32 + 256, "Assistant");
    return r == plat::ui::Yes;
}

std::string PbralwizLogique::expressionRubrique(const Rubrique& r, const std::string& ovrinG,
                                                const std::string& type) const {
    if (r.valevb2.empty()) return {};
    for (const Champ& c : evb2_)
        if (c.genre == ovrinG && c.libl == r.valevb2) {
            if (type == "N") return "int(val(ebien.b" + c.ordre + "))";
            if (type == "F") return "val(ebien.b" + c.ordre + ")";
            return "ebien.b" + c.ordre;
        }
    return "\x01";  // no such field: the rubric keeps its expression
}

bool PbralwizLogique::terminer() {
    stocker();
    const int r = plat::ui::messageBox(
        plat::text::cp("Souhaitez-vous mettre à jour les rubriques et les genres conformément à "
                       "ce que vous avez saisi dans l'assistant ?"),
        4 + 32, "Assistant");
    if (r != plat::ui::Yes) return false;
    xbase::WorkAreas::Saved garde(xbase::workAreas());
    const std::string liste = liste002();

    // Genres: every row of each label follows its choice, changed or not
    // (rows of one label that disagree are made to agree); a later row of
    // curGBral wins.
    std::map<std::string, std::string> nouveaux;  // lib_g -> ovrin_g
    for (const Genre& g : genres_) {
        if (g.corr.empty()) {
            nouveaux[g.libG] = "";
            continue;
        }
        auto o = std::find_if(evb_.begin(), evb_.end(),
                              [&](const auto& e) { return e.second == g.corr; });
        if (o != evb_.end()) nouveaux[g.libG] = o->first;
    }
    xbase::Cursor& pg = donnee("pgrbral");
    parcourir(pg, [&] {
        auto n = nouveaux.find(champ(pg, "lib_g"));
        if (n != nouveaux.end()) pg.put("ovrin_g", Value::text(n->second));
    });
    std::map<std::string, std::string> attache;  // bral_g -> ovrin_g, first row
    parcourir(pg, [&] { attache.emplace(champ(pg, "bral_g"), champ(pg, "ovrin_g")); });

    // Rubrics: only the ones changed or cleared.
    xbase::Cursor& prb = donnee("prbbral");
    std::map<std::pair<std::string, std::string>, std::vector<int64_t>> cibles;
    std::vector<int64_t> annonces;
    parcourir(prb, [&] {
        const std::string tr = champ(prb, "bral_tr");
        if (!dansListe(liste, tr)) return;
        const std::string ordre = champ(prb, "ordre");
        cibles[{ordre, champ(prb, "bral_g")}].push_back(prb.recno());
        if (ordre == "024") annonces.push_back(prb.recno());
    });
    for (const Rubrique& rub : rubriques_) {
        if (rub.valevb2 == rub.valevb2Depart) continue;
        auto a = attache.find(rub.bralG);
        if (a == attache.end()) continue;
        auto c = cibles.find({rub.ordre, rub.bralG});
        if (c == cibles.end()) continue;
        for (int64_t recno : c->second) {
            prb.go(recno);
            const std::string e = expressionRubrique(rub, a->second, champ(prb, "type"));
            if (e == "\x01") break;
            prb.put("ovrin_chp", Value::text(e));
        }
    }
    if (gnannonce != annonceDepart_ && gnannonce >= 1 && size_t(gnannonce) <= gatabannonce().size())
        for (int64_t recno : annonces) {
            prb.go(recno);
            prb.put("ovrin_chp", Value::text(gatabannonce()[size_t(gnannonce - 1)].expression));
        }
    return true;
}

void pbralwizAvec(const std::function<void(PbralwizLogique&)>& fenetre) {
    PbralwizLogique l;
    if (!l.preparer()) return;
    if (fenetre) fenetre(l);
}

}  // namespace zd
