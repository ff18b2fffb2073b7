// The mailing constants and the opening of a document with its registered
// program: the messages of each missing key, and the command built from the
// registered template started as an argument list.
#include "common/connectors/maileva.h"

#include "platform/text/cp1252.h"
#include "support.h"

namespace {

using plat::text::cp;
using zdtest::ConnecteursTest;

TEST(Maileva, ConstantTablesOfThePostalService) {
    zd::maileva m;
    EXPECT_EQ(m._pTableauDesEnveloppes, (std::vector<std::string>{"C4", "C6"}));
    EXPECT_EQ(m._pTableauDesTypesEnveloppes, (std::vector<std::string>{"SMPL", "DBL"}));
    ASSERT_EQ(m._pTableauDesAffranchissements.size(), 15u);
    EXPECT_EQ(m._pTableauDesAffranchissements.front(), "STANDARD");
    EXPECT_EQ(m._pTableauDesAffranchissements[7], "POSTIMPACT_STD_S2");
    EXPECT_EQ(m._pTableauDesAffranchissements.back(), "ECOPLI_GRAND_COMPTE");
}

TEST(OuvrirDocument, CommandFromTheRegisteredTemplate) {
    struct Case {
        const char* modele;
        const char* commande;
        std::vector<std::string> argv;
    } cases[] = {
        // "%1" inside quotes after the program: replaced in place.
        {"\"C:\\Prog\\lecteur.exe\" \"%1\"",
         "\"C:\\Prog\\lecteur.exe\" \"C:\\Doc\\a b.pdf\"",
         {"C:\\Prog\\lecteur.exe", "C:\\Doc\\a b.pdf"}},
        // No "%1": the document appended in quotes.
        {" notepad.exe  ", "notepad.exe \"C:\\Doc\\a b.pdf\"", {"notepad.exe", "C:\\Doc\\a b.pdf"}},
        // A template that begins with "%1" counts as having none.
        {"%1 /x", "%1 /x \"C:\\Doc\\a b.pdf\"", {"%1", "/x", "C:\\Doc\\a b.pdf"}},
        // Every "%1" is replaced.
        {"view.exe %1 /t %1",
         "view.exe C:\\Doc\\a b.pdf /t C:\\Doc\\a b.pdf",
         {"view.exe", "C:\\Doc\\a b.pdf", "/t", "C:\\Doc\\a b.pdf"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zd::commandeDocument(c.modele, "  C:\\Doc\\a b.pdf "), c.commande) << c.modele;
        EXPECT_EQ(zd::argumentsDocument(c.modele, "  C:\\Doc\\a b.pdf "), c.argv) << c.modele;
    }
}

TEST(OuvrirDocument, AQuoteInTheDocumentStaysInsideItsArgument) {
    // A shell would read the quote as the end of the path; the argument list
    // hands the whole name to the program.
    auto argv = zd::argumentsDocument("\"lecteur.exe\" \"%1\"", "C:\\x\" & del *.* \".pdf");
    ASSERT_EQ(argv.size(), 2u);
    EXPECT_EQ(argv[1], "C:\\x\" & del *.* \".pdf");
}

using MailevaOuvrir = ConnecteursTest;

TEST_F(MailevaOuvrir, StartsTheRegisteredProgramWithTheHostPath) {
    association("pdf", "LecteurPdf", "\"C:\\Prog\\lire.exe\" \"%1\" /n");
    zdtest::ecrire(c("Docs\\Appel.pdf"), "x");
    zd::maileva m;
    m._mouvrirfichier("C:\\DOCS\\APPEL.PDF");
    EXPECT_TRUE(boxes->messages().empty());
    ASSERT_EQ(lances.size(), 1u);
    EXPECT_EQ(lances[0][0], c("Prog/lire.exe").string());
    EXPECT_EQ(lances[0][1], c("Docs/Appel.pdf").string());
    EXPECT_EQ(lances[0][2], "/n");
}

TEST_F(MailevaOuvrir, EachMissingKeyHasItsMessageAndNothingStarts) {
    association("txt", "FichierTexte", "");  // type without open command
    using plat::registry::registr2;
    valeurRegistre(registr2::HKEY_CLASSES_ROOT, ".odt", "Autre", "x");  // no default value
    struct Case {
        const char* document;
        std::string texte;
        std::string titre;
    } cases[] = {
        {"", cp("Pas de document séléctionné, veuillez sélectionner un document."),
         "Ouvrir document"},
        {"C:\\a\\lettre.xyz", "Extension de document inconnue : C:\\a\\lettre.xyz",
         "Ouvrir document"},
        {"C:\\a\\note.txt", "Programme du document inconnu : C:\\a\\note.txt", "Ouvrir document"},
        {"C:\\a\\b.odt", cp("Lecture impossible de la valeur par défaut de la clé : .odt"),
         "Erreur base de registre"},
    };
    zd::maileva m;
    for (const auto& k : cases) {
        boxes->answer(1);
        m._mouvrirfichier(k.document);
        auto msgs = boxes->messages();
        ASSERT_FALSE(msgs.empty()) << k.document;
        EXPECT_EQ(msgs.back().text, k.texte);
        EXPECT_EQ(msgs.back().title, k.titre);
        EXPECT_EQ(msgs.back().buttons, plat::ui::Buttons::Ok);
        EXPECT_EQ(msgs.back().icon, plat::ui::Icon::None);
    }
    EXPECT_EQ(boxes->messages().size(), 4u);
    EXPECT_TRUE(lances.empty());
}

}  // namespace
