/*
 * Opens a document with the program registered for its extension. The default value of the
 * extension's key names a type, whose shell\open\command key holds the command template. The
 * template is split into words, the document is put in, and the result goes to the installed
 * launcher or, without one, to a detached process. Registry failures are shown to the user and end
 * the attempt.
 */
#include "common/connectors/ouvrirdocument.h"

#include <QProcess>
#include <QString>
#include <QStringList>

#include <utility>

#include "common/data/texte.h"
#include "platform/registry/registr2.h"
#include "platform/text/cp1252.h"
#include "platform/ui/boxes.h"
#include "platform/ui/cp1252.h"
#include "platform/winpath/winpath.h"

namespace zd {
namespace {

using plat::registry::registr2;
using plat::text::cp;

void replaceAll(std::string& s, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, so a document name that itself contains %1 is
    // not replaced again.
    for (size_t p = s.find(from); p != std::string::npos; p = s.find(from, p + to.size()))
        s.replace(p, from.size(), to);
}

// A %1 at the very start does not count, as it would stand in the program's place.
bool remplaceParametre(const std::string& modele) {
    return modele.size() > 1 && modele.find("%1", 1) != std::string::npos;
}

// Windows command-line words: blanks separate, double quotes group.
std::vector<std::string> mots(const std::string& s) {
    std::vector<std::string> out;
    std::string cur;
    bool inQuote = false, any = false;
    for (char c : s) {
        if (c == '"') {
            inQuote = !inQuote;
            // Set by the quote itself, so that "" yields an empty word instead of vanishing.
            any = true;
        } else if ((c == ' ' || c == '\t') && !inQuote) {
            if (any) out.push_back(cur);
            cur.clear();
            any = false;
        } else {
            cur += c;
            any = true;
        }
    }
    if (any) out.push_back(cur);
    return out;
}

LanceurProgramme& lanceur() {
    static LanceurProgramme l;
    return l;
}

std::string versHote(const std::string& windows) {
    // Relative names, such as a bare program name, are left alone so that the system can search
    // for them.
    if (!plat::winpath::isAbsolute(windows)) return windows;
    if (auto h = plat::winpath::mapper().tryToHost(windows)) return *h;
    return windows;
}

// Needs at least one word, because argv[0] is the program.
void lancer(const std::vector<std::string>& argv) {
    if (lanceur()) {
        lanceur()(argv);
        return;
    }
    QStringList args;
    for (size_t i = 1; i < argv.size(); ++i) args << plat::ui::qstringFromCp1252(argv[i]);
    QProcess::startDetached(plat::ui::qstringFromCp1252(argv[0]), args);
}

void erreurRegistre(const std::string& texte, const std::string& cle) {
    plat::ui::messageBox(cp(texte) + cle, 0, cp("Erreur base de registre"));
}

// Opens the key and reads its default value; false after its message.
bool lireDefaut(registr2& reg, const std::string& cle, std::string& valeur) {
    if (reg.OpenKey(cle, registr2::HKEY_CLASSES_ROOT, false) != 0) {
        erreurRegistre("Ouverture impossible de la clé : ", cle);
        return false;
    }
    if (reg.GetKeyValue("", valeur) != 0) {
        erreurRegistre("Lecture impossible de la valeur par défaut de la clé : ", cle);
        // The key is closed on this path too, since the same registry object opens the next one.
        reg.CloseKey();
        return false;
    }
    reg.CloseKey();
    return true;
}

}  // namespace

std::string commandeDocument(const std::string& modele, const std::string& document) {
    const std::string doc = alltrim(document);
    if (remplaceParametre(modele)) {
        std::string c = modele;
        replaceAll(c, "%1", doc);
        return c;
    }
    return alltrim(modele) + " \"" + doc + "\"";
}

std::vector<std::string> argumentsDocument(const std::string& modele, const std::string& document) {
    const std::string doc = alltrim(document);
    // Split before the replacement, so a path with blanks stays one argument even when %1 is
    // unquoted.
    std::vector<std::string> argv = mots(modele);
    if (remplaceParametre(modele)) {
        for (auto& a : argv) replaceAll(a, "%1", doc);
    } else {
        argv.push_back(doc);
    }
    return argv;
}

LanceurProgramme setLanceurProgramme(LanceurProgramme l) {
    return std::exchange(lanceur(), std::move(l));
}

bool ouvrirDocument(const OuvertureDocument& d) {
    registr2 reg(plat::registry::store());
    if (d.cleExtension.empty() || !reg.IsKey(d.cleExtension, registr2::HKEY_CLASSES_ROOT)) {
        if (d.extensionInconnue) d.extensionInconnue();
        return false;
    }
    std::string type;
    if (!lireDefaut(reg, d.cleExtension, type)) return false;
    const std::string cleCommande = alltrim(type) + "\\shell\\open\\command";
    if (!reg.IsKey(cleCommande, registr2::HKEY_CLASSES_ROOT)) {
        plat::ui::messageBox(cp("Programme du document inconnu : ") + d.document, 0,
                             cp("Ouvrir document"));
        return false;
    }
    std::string modele;
    if (!lireDefaut(reg, cleCommande, modele)) return false;
    if (alltrim(modele).empty()) return false;
    std::vector<std::string> argv = argumentsDocument(modele, versHote(alltrim(d.document)));
    if (argv.empty()) return false;
    // Mapped after the split, because the template holds the program as a Windows path.
    argv[0] = versHote(argv[0]);
    lancer(argv);
    return true;
}

}  // namespace zd
