// The archive folder runs on temporary trees: moves by date (the limit day
// included), the emptied folders removed from the deepest up, the safety
// copy and its deletion, the refused roots, and the lettering sequence.
#include "common/connectors/procedures.h"

#include "common/connectors/ged.h"

#include <utime.h>

#include <ctime>

#include "platform/text/cp1252.h"
#include "platform/xbase/memcursor.h"
#include "platform/xbase/order.h"
#include "support.h"

namespace {

using plat::text::cp;
using zdtest::ConnecteursTest;
namespace fs = std::filesystem;

// The last letter advances and Z carries to the left: ABZ becomes ACA, because Z returns to A and
// B moves to C. When every letter is Z the code grows by one, so ZZ gives AAA, until four letters
// are reached and ZZZZ starts again at A. Codes of five letters come back unchanged.
TEST(Lettrage, NextCode) {
    struct Case {
        const char *code, *suivant;
    } cases[] = {
        {"", "A"},        {"A", "B"},       {"AZ", "BA"},       {"ABZ", "ACA"},     {"AZZ", "BAA"},
        {"ABZZ", "ACAA"}, {"AZBZ", "AZCA"}, {"AZZZ", "BAAA"},   {"Z", "AA"},        {"ZZ", "AAA"},
        {"ZZZ", "AAAA"},  {"ZZZZ", "A"},    {"ABCDE", "ABCDE"}, {"ZZZZZ", "ZZZZZ"},
    };
    for (const auto& k : cases)
        EXPECT_EQ(zd::procedures::_mdonne_lettrage(k.code), k.suivant) << k.code;
}

// The archive switch is turned on for every test of this fixture, since _mdeplacerged does nothing
// while it is "N". The base fixture restores the globals afterwards.
class Procedures : public ConnecteursTest {
  protected:
    void SetUp() override {
        ConnecteursTest::SetUp();
        zd::globals().gcarchive = "O";
    }
    // A document dated on that day (local noon).
    void document(const std::string& windows, int y, int m, int d, const std::string& texte = "x") {
        zdtest::ecrire(c(windows), texte);
        std::tm tm{};
        // struct tm counts years from 1900 and months from 0. With tm_isdst at -1, mktime works
        // out daylight saving itself, and noon keeps the calendar day unchanged if the hour shifts
        // by one.
        tm.tm_year = y - 1900;
        tm.tm_mon = m - 1;
        tm.tm_mday = d;
        tm.tm_hour = 12;
        tm.tm_isdst = -1;
        // The first value is the access time and the second the modification time; both are set to
        // the same moment.
        utimbuf t{std::mktime(&tm), std::mktime(&tm)};
        ASSERT_EQ(utime(c(windows).c_str(), &t), 0);
    }
    std::string journal() { return zdtest::lire(c("log.txt")); }
    static bool contient(const std::string& s, const std::string& part) {
        return s.find(part) != std::string::npos;
    }
    // Builds one document before 30 June 2020, one on that day and one after it, plus two nested
    // empty folders. Tests that use this date as the limit thus cover both sides and the boundary
    // itself.
    void arbre() {
        document("Src\\Imm A\\Ancien.pdf", 2020, 1, 10, "ancien");
        document("Src\\Imm A\\Limite.pdf", 2020, 6, 30, "limite");
        document("Src\\Imm B\\Recent.pdf", 2021, 3, 1, "recent");
        fs::create_directories(c("Src\\Vide\\Sous"));
    }
};

TEST_F(Procedures, MoveUpToTheLimitDayAndRemoveTheEmptiedFolders) {
    arbre();
    bool deplace = false;
    zd::procedures p;
    // An empty choice moves documents dated up to and including the limit day. The flag starts
    // false, so the check below proves that the call set it.
    p._mdeplacerged("C:\\Src\\", "C:\\Dst\\", xbase::Value::dateYmd(2020, 6, 30), "C:\\log.txt", "",
                    deplace);
    EXPECT_TRUE(deplace);
    // Folders are created in lower case at the destination while file names keep their capitals.
    // c() does not change case, so the expected paths must be spelled exactly this way on a
    // case-sensitive disk.
    EXPECT_EQ(zdtest::lire(c("Dst\\imm a\\Ancien.pdf")), "ancien");
    EXPECT_EQ(zdtest::lire(c("Dst\\imm a\\Limite.pdf")), "limite");
    EXPECT_FALSE(fs::exists(c("Src\\Imm A")));             // emptied, removed
    EXPECT_FALSE(fs::exists(c("Src\\Vide")));              // empty from the start, removed too
    EXPECT_TRUE(fs::exists(c("Src\\Imm B\\Recent.pdf")));  // too recent: it and its folders stay
    EXPECT_FALSE(fs::exists(c("Dst\\imm b")));
    const std::string j = journal();
    EXPECT_TRUE(contient(j, cp("Déplacement du fichier :C:\\Src\\imm a\\ancien.pdf dans : "
                               "C:\\Dst\\imm a\\")));
    EXPECT_TRUE(contient(j, "Suppression du fichier :C:\\Src\\imm a\\limite.pdf"));
    EXPECT_TRUE(contient(j, "Suppression du dossier :C:\\Src\\vide\\sous"));
    EXPECT_TRUE(contient(j, "Suppression du dossier :C:\\Src\\imm a"));
    EXPECT_FALSE(contient(j, "Suppression du dossier :C:\\Src\\imm b"));
    // The deepest folder goes before its parent.
    EXPECT_LT(j.find("Suppression du dossier :C:\\Src\\vide\\sous"),
              j.find("Suppression du dossier :C:\\Src\\vide\r"));
    EXPECT_TRUE(contient(j, "DEPLACEMENT GED, Le "));
    EXPECT_TRUE(contient(j, "FIN DEPLACEMENT GED, Le "));
    // The work table used during the move must be closed again, or its alias would stay taken in
    // the shared work areas.
    EXPECT_FALSE(xbase::workAreas().used(zd::kDocx));
}

// "SUP" takes the limit day and later, so the limit day belongs to this choice as well as to the
// empty one. An unknown choice such as "AUTRE" matches no document.
TEST_F(Procedures, DateChoices) {
    struct Case {
        const char* choix;
        bool ancien, limite, recent;
    } cases[] = {
        {"SUP", false, true, true},
        {"AUTRE", false, false, false},
    };
    for (const auto& k : cases) {
        // The previous pass moved files and removed folders, so source and destination are cleared
        // and the tree is built again for each case.
        fs::remove_all(c("Src"));
        fs::remove_all(c("Dst"));
        arbre();
        // Starting from true shows that the call resets the flag when nothing is moved, as in the
        // "AUTRE" case.
        bool deplace = true;
        zd::procedures p;
        // The roots are given without a trailing backslash here and with one in the test above;
        // both forms must work.
        p._mdeplacerged("C:\\Src", "C:\\Dst", xbase::Value::dateYmd(2020, 6, 30), "C:\\log.txt",
                        k.choix, deplace);
        EXPECT_EQ(deplace, k.limite || k.recent) << k.choix;
        EXPECT_EQ(fs::exists(c("Dst\\imm a\\Ancien.pdf")), k.ancien) << k.choix;
        EXPECT_EQ(fs::exists(c("Dst\\imm a\\Limite.pdf")), k.limite) << k.choix;
        EXPECT_EQ(fs::exists(c("Dst\\imm b\\Recent.pdf")), k.recent) << k.choix;
        EXPECT_EQ(fs::exists(c("Src\\Imm A\\Ancien.pdf")), !k.ancien) << k.choix;
    }
}

TEST_F(Procedures, LimitBeforeEveryDocumentMovesNothingButRemovesEmptyFolders) {
    arbre();
    bool deplace = true;
    zd::procedures p;
    p._mdeplacerged("C:\\Src\\", "C:\\Dst\\", xbase::Value::dateYmd(2019, 1, 1), "C:\\log.txt", "",
                    deplace);
    EXPECT_FALSE(deplace);
    // The fragment is common to the move and deletion lines for files, so one check rules out
    // both, while lines about folders are still allowed.
    EXPECT_FALSE(contient(journal(), "du fichier"));
    EXPECT_TRUE(contient(journal(), "Suppression du dossier :C:\\Src\\vide"));
    EXPECT_TRUE(fs::exists(c("Src\\Imm A\\Ancien.pdf")));
}

// The limit of 2030 is later than all the documents, so an accepted root would empty the tree. The
// refused roots are an empty or blank path, a drive with or without its backslash, and a path that
// climbs back to the drive root through "..".
TEST_F(Procedures, RefusedRootsTouchNothing) {
    arbre();
    zd::globals().grepged = "C:\\Src\\";
    zd::procedures p;
    bool deplace = false;
    for (const char* r : {"", "  ", "C:\\", "C:", "C:\\Src\\.."}) {
        p._mdeplacerged(r, "C:\\Dst\\", xbase::Value::dateYmd(2030, 1, 1), "C:\\log.txt", "",
                        deplace);
        p._mcopierdossier(r, "C:\\Dst\\", "K", "C:\\log.txt");
        p._msupprimerdossier(r, "C:\\log.txt");
    }
    // The archive root itself is never deleted as a safety copy.
    p._msupprimerdossier("c:\\src", "C:\\log.txt");
    EXPECT_TRUE(fs::exists(c("Src\\Imm A\\Ancien.pdf")));
    EXPECT_TRUE(fs::exists(c("Src\\Vide\\Sous")));
    EXPECT_FALSE(fs::exists(c("Dst")));
    // The journal must not exist either: a refused root is turned away before anything is written
    // to it.
    EXPECT_FALSE(fs::exists(c("log.txt")));
    // Without the archive switch the move does nothing.
    zd::globals().gcarchive = "N";
    p._mdeplacerged("C:\\Src\\", "C:\\Dst\\", xbase::Value::dateYmd(2030, 1, 1), "C:\\log.txt", "",
                    deplace);
    EXPECT_TRUE(fs::exists(c("Src\\Imm A\\Ancien.pdf")));
}

// Adds the table of documents that must not be copied. It holds Secret.pdf for product "K" alone,
// which is why the later copy for "J" may take the same file.
class CopieSecurite : public Procedures {
  protected:
    void SetUp() override {
        Procedures::SetUp();
        auto t = std::make_shared<xbase::MemCursor>(
            std::vector<xbase::FieldDef>{{"LOGICIEL", xbase::Type::Character, 1, 0},
                                         {"FICHIER", xbase::Type::Character, 60, 0}});
        xbase::workAreas().select(0);
        xbase::workAreas().useCursor(t, "vek_ncopie");
        // The key is the one-letter product followed by the file name in upper case, here
        // "KSECRET.PDF" padded to the field width. A lookup must therefore build its key in upper
        // case and in the same order. The index exists before the record is appended, so the
        // append also enters the key.
        xbase::indexOn({"pascopie", "LOGICIEL+UPPER(FICHIER)", "", false, false}, "vek_ncopie");
        t->appendRecord({xbase::Value::text("K"), xbase::Value::text("Secret.pdf")});
    }
};

TEST_F(CopieSecurite, CopiesAllButTheForbiddenDocumentsThenDeletesTheCopy) {
    document("Arch\\DOCUMENTS\\Imm A\\Secret.pdf", 2020, 1, 1);
    document("Arch\\DOCUMENTS\\Imm A\\Appel.pdf", 2020, 1, 1, "appel");
    fs::create_directories(c("Arch\\DOCUMENTS\\Imm C"));
    zd::procedures p;
    p._mcopierdossier("C:\\Arch\\DOCUMENTS\\", "C:\\Sauve\\20240105\\", "K", "C:\\log.txt");
    EXPECT_EQ(zdtest::lire(c("Sauve\\20240105\\imm a\\Appel.pdf")), "appel");
    EXPECT_FALSE(fs::exists(c("Sauve\\20240105\\imm a\\Secret.pdf")));
    EXPECT_FALSE(fs::exists(c("Sauve\\20240105\\imm c")));  // no copied file, not created
    // A safety copy leaves its source in place, including the document it refused to copy.
    EXPECT_TRUE(fs::exists(c("Arch\\DOCUMENTS\\Imm A\\Secret.pdf")));
    std::string j = journal();
    EXPECT_TRUE(contient(j, cp("La Copie du fichier :C:\\Arch\\DOCUMENTS\\imm a\\secret.pdf n'est "
                               "pas autorisée.")));
    EXPECT_TRUE(contient(j,
                         "Copie du fichier :C:\\Arch\\DOCUMENTS\\imm a\\appel.pdf dans : "
                         "C:\\Sauve\\20240105\\imm a\\"));
    // For another product the same file is copied.
    p._mcopierdossier("C:\\Arch\\DOCUMENTS\\", "C:\\Sauve\\20240105\\", "J", "C:\\log.txt");
    EXPECT_TRUE(fs::exists(c("Sauve\\20240105\\imm a\\Secret.pdf")));

    // Deleting the copy: files, folders, the root and the empty folder above.
    p._msupprimerdossier("C:\\Sauve\\20240105\\", "C:\\log.txt");
    // The journal is read again after the deletion, since j still holds the text from before it.
    j = journal();
    EXPECT_FALSE(fs::exists(c("Sauve"))) << j;
    j = journal();
    EXPECT_TRUE(contient(j, "SUPRESSION COPIE DE SECURITE, Le "));
    EXPECT_TRUE(contient(j, "Supression du fichier :C:\\Sauve\\20240105\\imm a\\appel.pdf"));
    EXPECT_TRUE(contient(j, "Suppression du dossier :C:\\Sauve\\20240105\\imm a"));
}

}  // namespace

namespace {

using Ouverture = zdtest::ConnecteursTest;

TEST_F(Ouverture, TheRunsOpenerTakesTheLowerCaseExtensionOfTheWholePath) {
    // The type is registered for "pdf" in lower case while the file ends in ".PDF", so the
    // extension has to be lowered before the registry lookup. The started program must still
    // receive the path with its original capitals.
    association("pdf", "LecteurPdf", "lire.exe");
    zdtest::ecrire(c("Docs\\Appel.PDF"), "x");
    zd::procedures p;
    p._mouvrirfichier("C:\\Docs\\Appel.PDF");
    ASSERT_EQ(lances.size(), 1u);
    EXPECT_EQ(lances[0], (std::vector<std::string>{"lire.exe", c("Docs/Appel.PDF").string()}));
    // Its own spelling of the unknown-extension message, folders included.
    boxes->answer(1).answer(1);
    p._mouvrirfichier("C:\\Docs\\lettre.xyz");
    p._mouvrirfichier("C:\\Docs\\");
    auto m = boxes->messages();
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].text, "Extention de document inconnue : C:\\Docs\\lettre.xyz");
    EXPECT_EQ(m[1].text, "Extention de document inconnue : C:\\Docs\\");
    EXPECT_EQ(m[0].title, "Ouvrir document");
}

}  // namespace
