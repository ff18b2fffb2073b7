// Shared set-up of the connectors' tests: a temporary tree mapped as drive
// C:, a registry file of the test's own, scripted boxes, and fakes for the
// programs started, the ChkMsg form and the hosting product's forms.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/connectors/chkmsg.h"
#include "common/connectors/formulaires.h"
#include "common/connectors/ouvrirdocument.h"
#include "common/data/globals.h"
#include "platform/registry/registr2.h"
#include "platform/ui/scriptedboxes.h"
#include "platform/winpath/winpath.h"
#include "platform/xbase/fileio.h"
#include "platform/xbase/workarea.h"

namespace zdtest {

namespace fs = std::filesystem;

// Reads the file as raw bytes, so line ends and accented characters are compared exactly as
// written. A file that cannot be opened gives an empty string and no exception.
inline std::string lire(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Creates the missing parent folders and replaces any existing content. Binary mode keeps line
// ends and code page bytes unchanged.
inline void ecrire(const fs::path& p, const std::string& texte) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << texte;
}

// The ChkMsg form: records what it was given, answers from a queue.
class FormulaireFactice : public zd::FormulaireChkMsg {
  public:
    struct Reponse {
        int bouton;
        bool montrerEncore;
    };
    std::deque<Reponse> reponses;
    std::vector<zd::ChkMsgVariables> vus;
    // The variables are copied into vus before the answer is written to them, so a test sees what
    // the caller passed in. An empty queue throws, which makes an unexpected form end the test
    // instead of picking a button silently.
    void montrer(zd::ChkMsgVariables& v) override {
        vus.push_back(v);
        if (reponses.empty()) throw std::logic_error("ChkMsg form without an answer");
        v.tnrtr = reponses.front().bouton;
        v.txdomsg = reponses.front().montrerEncore;
        reponses.pop_front();
    }
};

class FormulairesFactices : public zd::OuvreurFormulaires {
  public:
    struct Ouvert {
        std::string dossier, nom;
        std::vector<xbase::Value> arguments;
    };
    std::vector<Ouvert> ouverts;
    std::function<void(const Ouvert&)> pendant;  // runs while the form is open
    void ouvrir(const std::string& dossier, const std::string& nom,
                const std::vector<xbase::Value>& arguments) override {
        ouverts.push_back({dossier, nom, arguments});
        // The entry is recorded before the callback runs. The reference points into ouverts, so a
        // callback that opens another form must not go on using it: the vector may have moved its
        // elements.
        if (pendant) pendant(ouverts.back());
    }
    std::vector<std::string> noms() const {
        std::vector<std::string> out;
        for (const auto& o : ouverts) out.push_back(o.nom);
        return out;
    }
};

// SetUp saves each piece of process-wide state before changing it, and TearDown puts it back, so
// tests can run in any order. A derived fixture must call this SetUp first, because c() and the
// drive map depend on it.
class ConnecteursTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp writes the final name into its argument, so this has to be a writable array and
        // not a pointer to a literal.
        char tmpl[] = "/tmp/zd-conn-XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        fs::create_directories(dir / "c");
        previousDir_ = fs::current_path();
        fs::current_path(dir);
        savedGlobals_ = zd::globals();
        savedMapper_ = plat::winpath::mapper();
        plat::winpath::mapper().addRoot("C:", (dir / "c").string());
        plat::winpath::mapper().setStartFolder("C:\\");
        const char* reg = getenv("ZD_REGISTRY_FILE");
        // An empty savedRegistry_ stands for a variable that was not set, which TearDown restores
        // by unsetting it.
        if (reg) savedRegistry_ = reg;
        setenv("ZD_REGISTRY_FILE", (dir / "registre.json").c_str(), 1);
        // The engine opens Windows-form paths through the drive map, as the
        // program's start-up installs it.
        xbase::setPathMapper([](std::string_view path) {
            // Empty paths and absolute host paths pass through unchanged; other paths go through
            // the drive map, so C:\Etats\x ends up below dir/c.
            if (path.empty() || path.front() == '/') return std::string(path);
            return plat::winpath::mapper().toHost(path);
        });
        scope_ = std::make_unique<plat::ui::ScopedBoxes>(boxes);
        previousForm_ = zd::setFormulaireChkMsg(form);
        previousForms_ = zd::setOuvreurFormulaires(forms);
        // The lambda holds a pointer to this fixture, so TearDown must reinstall the previous
        // launcher before the object is destroyed.
        previousLauncher_ = zd::setLanceurProgramme(
            [this](const std::vector<std::string>& argv) { lances.push_back(argv); });
    }
    void TearDown() override {
        // Tables are closed first, while their files and the path mapper are still in place.
        xbase::workAreas().closeAll();
        xbase::setPathMapper(nullptr);
        zd::setLanceurProgramme(previousLauncher_);
        zd::setOuvreurFormulaires(previousForms_);
        zd::setFormulaireChkMsg(previousForm_);
        scope_.reset();
        if (savedRegistry_.empty())
            unsetenv("ZD_REGISTRY_FILE");
        else
            setenv("ZD_REGISTRY_FILE", savedRegistry_.c_str(), 1);
        plat::winpath::mapper() = savedMapper_;
        zd::globals() = savedGlobals_;
        // The process leaves the temporary folder before it is deleted, so the current directory
        // stays valid for the next test.
        fs::current_path(previousDir_);
        fs::remove_all(dir);
    }

    // Host path of a path under C:\ written with backslashes.
    fs::path c(const std::string& windows) const {
        std::string s = windows;
        for (char& ch : s)
            if (ch == '\\') ch = '/';
        return dir / "c" / s;
    }

    void valeurRegistre(long long root, const std::string& cle, const std::string& nom,
                        const std::string& valeur) {
        // The assertions here return from this helper alone; the calling test goes on with the
        // failure recorded.
        auto r = plat::registry::rootFromNumber(root);
        ASSERT_TRUE(r);
        auto& st = plat::registry::store();
        ASSERT_EQ(st.createKey(*r, cle), 0) << cle;
        ASSERT_EQ(st.setValue(*r, cle, nom, {plat::registry::Type::String, valeur, 0}), 0) << cle;
    }
    // A file type: extension key -> type name -> open command.
    void association(const std::string& ext, const std::string& type, const std::string& commande) {
        using plat::registry::registr2;
        valeurRegistre(registr2::HKEY_CLASSES_ROOT, "." + ext, "", type);
        // An empty command registers the type without an open command, which gives a test a known
        // extension with nothing to run.
        if (!commande.empty())
            valeurRegistre(registr2::HKEY_CLASSES_ROOT, type + "\\shell\\open\\command", "",
                           commande);
    }

    fs::path dir;
    std::shared_ptr<plat::ui::ScriptedBoxes> boxes = std::make_shared<plat::ui::ScriptedBoxes>();
    std::shared_ptr<FormulaireFactice> form = std::make_shared<FormulaireFactice>();
    std::shared_ptr<FormulairesFactices> forms = std::make_shared<FormulairesFactices>();
    std::vector<std::vector<std::string>> lances;

  private:
    fs::path previousDir_;
    zd::Globals savedGlobals_;
    plat::winpath::Mapper savedMapper_;
    std::string savedRegistry_;
    std::unique_ptr<plat::ui::ScopedBoxes> scope_;
    std::shared_ptr<zd::FormulaireChkMsg> previousForm_;
    std::shared_ptr<zd::OuvreurFormulaires> previousForms_;
    zd::LanceurProgramme previousLauncher_;
};

}  // namespace zdtest
