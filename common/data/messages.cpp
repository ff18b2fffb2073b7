/*
 * Turns a message code into text, then into a log entry, a box or a returned value. bdmessage
 * looks the text up in the installed source, fills its placeholders, logs it unless the code's
 * prefix exempts it, and picks the output by that prefix; the result passes through
 * globals().gretour, which is also what it returns. The source, the product box and the log clock
 * are replaceable statics with fallbacks. The functions after definirmessage show fixed notices or
 * raise flags in globals().
 */
#include "common/data/messages.h"

#include <cstdio>

#include "common/data/applicationhote.h"
#include "common/data/globals.h"
#include "common/data/tablemessages.h"
#include "common/data/texte.h"
#include "platform/text/cp1252.h"
#include "platform/ui/boxes.h"
#include "platform/xbase/format.h"
#include "platform/xbase/workarea.h"

namespace zd {
namespace {

using plat::text::cp;

std::shared_ptr<SourceMessages>& source() {
    static std::shared_ptr<SourceMessages> s;
    return s;
}

std::shared_ptr<BoiteProduit>& boiteProduit() {
    static std::shared_ptr<BoiteProduit> b;
    return b;
}

std::function<std::tm()>& horloge() {
    static std::function<std::tm()> h;
    return h;
}

std::tm maintenant() {
    if (horloge()) return horloge()();
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    return tm;
}

// Text from the eighth character: the code and " : " of a four-letter code.
std::string depuisHuitieme(const std::string& s) {
    // In "IE12 : Absent" the code takes 4 characters and the separator 3, so index 7 starts
    // "Absent". The length test keeps substr from throwing on text under 7 characters.
    return s.size() > 7 ? s.substr(7) : std::string();
}

std::string versionRevision() {
    const auto& g = globals();
    return cp("Version et révision : ") + alltrim(g.gversion) + g.grevision;
}

// One entry appended in one open-write-close; lines end with CR alone.
void journaliser(const std::string& texte) {
    if (texte.empty() || !globals().goappli) return;
    const std::tm t = maintenant();
    char jour[48], heure[48];
    std::snprintf(jour, sizeof jour, "%02d/%02d/%04d", t.tm_mday, t.tm_mon + 1, t.tm_year + 1900);
    std::snprintf(heure, sizeof heure, "%02d:%02d:%02d", t.tm_hour, t.tm_min, t.tm_sec);
    std::string entree(40, '-');
    entree += '\r';
    entree += "Le " + std::string(jour) + cp(" à ") + heure + '\r';
    entree += texte;
    entree += '\r';
    // The log is a courtesy: a folder that cannot take it loses the entry,
    // never the message.
    if (std::FILE* f = std::fopen(kJournalMessages, "ab")) {
        std::fwrite(entree.data(), 1, entree.size(), f);
        std::fclose(f);
    }
}

xbase::Value boiteStandard(const std::string& texte, int code, const std::string& titre) {
    return xbase::Value::number(plat::ui::messageBox(texte, code, titre));
}

// These are added to a button set to form one box code, so a sum may hold only one of the three
// icons: 16 + 48 would give 64, the information icon.
const int kStop = 16, kInformation = 64, kExclamation = 48, kSystemModal = 4096;

// Kinds "A" and "Q": the product line's box, then the help fallback.
void boiteDuProduit(char type, const std::string& texte, bool modal) {
    auto& g = globals();
    if (boiteProduit()) {
        g.gretour = boiteProduit()->afficher(type, texte, modal);
    } else if (type == 'Q') {
        g.gretour = boiteStandard(texte, 4 + 32, "Question");
    } else {
        g.gretour = boiteStandard(texte, kInformation, "Information");
    }
    // A numeric 0 ends as 99 once the notice is closed; isNumber goes first so that num is asked
    // of numbers only.
    if (g.gretour.isNumber() && g.gretour.num() == 0) {
        plat::ui::messageBox("Aide non disponible actuellement", kInformation,
                             "Erreur/Information");
        g.gretour = xbase::Value::number(99);
    }
}

std::string lireTexte(std::string_view code, const std::string& siAbsent) {
    // The default source is made at the first lookup, and again after setSourceMessages was given
    // null, so the pointer is valid below.
    if (!source()) source() = std::make_shared<TableMessages>();
    if (auto t = source()->msglib(code)) return *t;
    return siAbsent;
}

bool commencePar(std::string_view s, std::string_view p) {
    return s.substr(0, p.size()) == p;
}

}  // namespace

std::shared_ptr<SourceMessages> setSourceMessages(std::shared_ptr<SourceMessages> s) {
    // The old object goes back to the caller, who can pass it in again later to restore it.
    auto previous = std::move(source());
    source() = std::move(s);
    return previous;
}

std::shared_ptr<BoiteProduit> setBoiteProduit(std::shared_ptr<BoiteProduit> b) {
    auto previous = std::move(boiteProduit());
    boiteProduit() = std::move(b);
    return previous;
}

void setHorlogeJournal(std::function<std::tm()> h) {
    horloge() = std::move(h);
}

std::string remplirmessage(std::string_view texte,
                           std::initializer_list<std::string_view> parametres) {
    std::string avecLigne(texte);
    // Only the first & becomes a line break, and this happens before the parameters go in, so an &
    // inside a parameter stays.
    if (const auto amp = avecLigne.find('&'); amp != std::string::npos) avecLigne[amp] = '\r';
    std::string out;
    out.reserve(avecLigne.size());
    auto p = parametres.begin();
    for (char c : avecLigne) {
        // Each @ takes the next parameter in order: "Table @, ligne @" with CLI and 3 gives "Table
        // CLI, ligne 3". Inserted text is not scanned again. Once the parameters are used up a
        // further @ is kept, while an empty parameter just removes its @.
        if (c == '@' && p != parametres.end()) {
            out.append(*p++);
        } else {
            out.push_back(c);
        }
    }
    return out;
}

xbase::Value bdmessage(std::string_view terreur, std::string_view tprogramme,
                       std::string_view tparametre1, int /*tnoligne: error numbers only*/,
                       std::string_view tparametre2, std::string_view tparametre3,
                       std::string_view tparametre4, std::string_view tparametre5) {
    auto& g = globals();
    // The message table may be opened in a work area of its own.
    xbase::WorkAreas::Saved zone(xbase::workAreas());
    // A key pressed before the box appears could otherwise answer it unseen.
    plat::ui::boxes().clearTypeahead();
    const std::string code(terreur);
    const std::string stocke =
        lireTexte(code, "Code message " + code + cp(" dans fichier MESSAGE non trouvé"));
    const std::string texte =
        remplirmessage(stocke, {tparametre1, tparametre2, tparametre3, tparametre4, tparametre5});
    const std::string complet = code + " : " + texte;

    // IE and IT codes only hand text back and Q codes ask, so they stay out of the log. The entry
    // is written before the box opens.
    if (!commencePar(code, "IE") && !commencePar(code, "IT") && !commencePar(code, "Q")) {
        std::string journal = code + " : " + complet + '\r';
        journal += "Programme : " + std::string(tprogramme) + '\r';
        journal += "Nom de l'utilisateur: " + g.gusername + '\r';
        journal += versionRevision() + '\r';
        journaliser(journal);
    }

    // The order of the tests matters: with S ahead of SR and SF, those two would never show their
    // box.
    if (commencePar(code, "A")) {
        boiteDuProduit('A', complet, false);
    } else if (commencePar(code, "Q")) {
        boiteDuProduit('Q', depuisHuitieme(complet), true);
    } else if (commencePar(code, "ID")) {
        g.gretour = boiteStandard(depuisHuitieme(complet), kInformation, "Erreur/Information");
    } else if (commencePar(code, "IE")) {
        g.gretour = xbase::Value::text(depuisHuitieme(complet));
    } else if (commencePar(code, "IT")) {
        g.gretour = xbase::Value::text(complet);
    } else if (commencePar(code, "SR")) {
        g.gretour = boiteStandard(complet, 5 + kStop, cp("Erreur système"));
    } else if (commencePar(code, "SF")) {
        g.gretour = boiteStandard(complet, kStop + kSystemModal, cp("Erreur système"));
    } else if (commencePar(code, "S")) {
        // Logged only.
    } else {
        g.gretour = boiteStandard(complet, kInformation, "Erreur/Information");
    }
    // A code with S but neither SR nor SF sets nothing, so the value returned is the one already
    // in gretour.
    return g.gretour;
}

// The same text goes to the log and to the box. The box's answer is dropped and gretour is
// returned untouched.
xbase::Value bdmessage(const ErreurExecution& e, std::string_view tprogramme, int tnoligne) {
    auto& g = globals();
    std::string journal = cp("Numéro d'erreur: ") + std::to_string(e.numero) + '\r';
    journal += "Message d'erreur: " + e.message + '\r';
    journal += "Ligne de code avec erreur: " + e.ligneCode + '\r';
    journal += cp("Numéro de ligne d'erreur: ") + std::to_string(tnoligne) + '\r';
    journal += versionRevision() + '\r';
    journal += "Nom de l'utilisateur: " + g.gusername + '\r';
    journal += "Programme avec erreur: " + std::string(tprogramme) + '\r';
    journaliser(journal);
    plat::ui::messageBox(journal, kStop + kSystemModal, cp("Erreur système"));
    return g.gretour;
}

// Gives the text alone, with no log, box or change to gretour. Three parameters are passed, so a
// fourth @ in the stored text stays.
std::string definirmessage(std::string_view tmsgcode, std::string_view tparametre1,
                           std::string_view tparametre2, std::string_view tparametre3) {
    return remplirmessage(lireTexte(tmsgcode, "Une erreur est survenue"),
                          {tparametre1, tparametre2, tparametre3});
}

void Interruption() {
    // The 256 makes the second button, Cancel, the default, so a stray Enter does not interrupt.
    const int r = plat::ui::messageBox(
        cp("Vous demandez l'interruption du traitement en cours. Veuillez confirmer !"),
        1 + kExclamation + 256, "ATTENTION");
    // Only the flag is raised here; the running work has to look at it to stop. Another answer
    // leaves it as it was.
    if (r == plat::ui::Ok) globals().garret = true;
}

void Arret() {
    globals().garret = true;
}

void gere_erreur(int ner) {
    plat::ui::messageBox(
        cp("Le lecteur de disquette ne répond pas ! (Erreur ") + std::to_string(ner) + ")", kStop,
        "ATTENTION !!!");
}

void erreur_entete() {
    globals().stop_erreur = true;
    plat::ui::messageBox(cp("Un des états doit être en cours d'utilisation...\r...ne faites ni "
                            "aperçu ni impression !"),
                         kStop, "ATTENTION !!!");
}

void Test_Ouvre_Table(int errnum, std::string_view errmsg, std::string_view msgprog, int no_ligne) {
    // Set before the box opens, and not cleared again here.
    globals().gerrouvretable = true;
    std::string texte = "Erreur : Ouverture Table -> " + xbase::strNumber(errnum, 10) + '\r';
    texte += std::string(errmsg) + '\r';
    texte += std::string(msgprog) + " -> Ligne No : " + xbase::strNumber(no_ligne, 10);
    plat::ui::messageBox(texte, 0, "MIGRATION");
}

}  // namespace zd
