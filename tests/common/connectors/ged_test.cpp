// The document archive class on temporary trees: the listing into docx, the
// copy, move and delete rules with their questions, the link of a new
// document and the folder-name cleaning.
#include "common/connectors/ged.h"

#include "platform/text/case.h"
#include "platform/text/cp1252.h"
#include "platform/xbase/order.h"
#include "support.h"

namespace {

using plat::text::cp;
using zdtest::ConnecteursTest;
namespace fs = std::filesystem;

// One docx row copied into plain values, so that it stays valid when the cursor moves or the
// folder is listed again.
struct Ligne {
    std::string fic, ficNom, repOrig, noeud, repertoire, reel;
    bool repFic;
    std::string taille;
};

// Reads the whole docx table. By default it first clears the active order, which gives the rows in
// record order; with false the order set by the caller stays in force. The shared cursor is left
// at the end of the table.
std::vector<Ligne> lignes(bool physique = true) {
    xbase::Cursor& c = zd::ged::docx();
    if (physique) xbase::setOrder("", zd::kDocx);
    std::vector<Ligne> out;
    // Drops the blanks that pad a character field to its width. ficreel and tailfic are read
    // without it, so their comparisons see the value as it is stored.
    auto t = [](const xbase::Value& v) {
        std::string s = v.str();
        while (!s.empty() && s.back() == ' ') s.pop_back();
        return s;
    };
    for (c.goTop(); !c.eof(); c.skip())
        out.push_back({t(c.get("fic")), t(c.get("ficnom")), t(c.get("reporig")), t(c.get("noeud")),
                       t(c.get("repertoire")), c.get("ficreel").str(), c.get("repfic").boolean(),
                       c.get("tailfic").str()});
    return out;
}

// The tree has a file and a hidden entry at the root, and a folder holding one file and one empty
// sub-folder. The upper-case extension of the first file lets the tests tell the spelling on disk
// from the stored ones.
class Ged : public ConnecteursTest {
  protected:
    void SetUp() override {
        ConnecteursTest::SetUp();
        zdtest::ecrire(c("Arch\\DOCUMENTS\\Appel Fonds.PDF"), "12345");
        zdtest::ecrire(c("Arch\\DOCUMENTS\\.cache"), "x");
        zdtest::ecrire(c("Arch\\DOCUMENTS\\Immeuble A\\Lettre.doc"), "abc");
        fs::create_directories(c("Arch\\DOCUMENTS\\Immeuble A\\Vide"));
    }
};

TEST_F(Ged, ListingGivesNodeCodesDepthFirstWithoutHiddenEntries) {
    zd::ged g;
    g.RepertoireOrigine = "C:\\Arch\\DOCUMENTS";
    g.lister();
    auto l = lignes();
    ASSERT_EQ(l.size(), 4u);
    // A node code is a level letter and an ordinal within the folder. The root is A1, its two
    // visible entries are B1 and B2, and the entries of Immeuble A are C1 and C2. The reporig
    // column chains the codes of the parents, so lettre.doc has A1B2.
    struct Attendu {
        const char *fic, *nom, *rep, *noeud, *repertoire, *reel;
    } att[] = {
        {"C:\\Arch\\DOCUMENTS\\appel fonds.pdf", "Appel Fonds.pdf", "A1", "B1", "N",
         "C:\\Arch\\DOCUMENTS\\Appel Fonds.PDF"},
        {"C:\\Arch\\DOCUMENTS\\immeuble a", "Immeuble A", "A1", "B2", "O",
         "C:\\Arch\\DOCUMENTS\\Immeuble A"},
        {"C:\\Arch\\DOCUMENTS\\immeuble a\\lettre.doc", "Lettre.doc", "A1B2", "C1", "N",
         "C:\\Arch\\DOCUMENTS\\Immeuble A\\Lettre.doc"},
        {"C:\\Arch\\DOCUMENTS\\immeuble a\\vide", "Vide", "A1B2", "C2", "O",
         "C:\\Arch\\DOCUMENTS\\Immeuble A\\Vide"},
    };
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(l[i].fic, att[i].fic);
        // Three spellings of one name: fic is all lower case, ficnom keeps the case of the name
        // but lowers the extension, and ficreel is exactly as on disk.
        EXPECT_EQ(l[i].ficNom, att[i].nom);
        EXPECT_EQ(l[i].repOrig, att[i].rep);
        EXPECT_EQ(l[i].noeud, att[i].noeud);
        EXPECT_EQ(l[i].repertoire, att[i].repertoire);
        EXPECT_EQ(l[i].repFic, l[i].repertoire == "O");
        EXPECT_EQ(l[i].reel, att[i].reel);
        // The name part of Fic and FicNom have the same length.
        EXPECT_EQ(l[i].fic.substr(l[i].fic.size() - l[i].ficNom.size()),
                  plat::text::lower(l[i].ficNom));
    }
    // The size is right-aligned in the first ten characters: nine blanks, then 5 for the five
    // bytes of "12345".
    EXPECT_EQ(l[0].taille.substr(0, 10), "         5");
    // Tag ordre: within a folder the files come before the sub-folders.
    xbase::setOrder("ordre", zd::kDocx);
    // With true the helper would clear the tag that was just set.
    auto o = lignes(false);
    EXPECT_EQ(o[2].noeud, "C1");
    EXPECT_EQ(o[3].noeud, "C2");
}

TEST_F(Ged, EmptyRootAndLongNamesAreCut) {
    fs::create_directories(c("Vide"));
    zd::ged g;
    g.RepertoireOrigine = "C:\\Vide\\";
    g.lister();
    // The root gets no row of its own, so an empty folder gives an empty table.
    EXPECT_EQ(zd::ged::docx().recordCount(), 0);
    // With the 8 characters of "C:\Vide\" the path has 258, more than fic can hold.
    std::string nom(250, 'n');
    zdtest::ecrire(c("Vide\\") / nom, "");
    g.lister();
    auto l = lignes();
    ASSERT_EQ(l.size(), 1u);
    EXPECT_EQ(l[0].fic.size(), zd::kLargeurFic);
    EXPECT_EQ(l[0].reel, "C:\\Vide\\" + nom);  // the whole path kept beside
}

TEST_F(Ged, ReleaseClosesDocx) {
    { zd::ged g; }
    // The inner braces end the life of the object first; its destruction is what closes the work
    // area.
    EXPECT_FALSE(xbase::workAreas().used(zd::kDocx));
}

TEST_F(Ged, CopyOverwritesAndAFailedCopyKeepsTheTarget) {
    zd::ged g;
    g.FichierOrigine = "C:\\Arch\\DOCUMENTS\\appel fonds.pdf";  // lower case, as Fic holds it
    g.RepertoireSelectionne = "C:\\Copie\\Sous\\";
    g.FichierDestination = "Appel Fonds.pdf";
    // The target folder does not exist yet, so the copy has to create it, and the lower-case
    // source name has to be matched to the spelling on disk.
    EXPECT_TRUE(g.copier());
    EXPECT_EQ(zdtest::lire(c("Copie\\Sous\\Appel Fonds.pdf")), "12345");
    g.FichierOrigine = "C:\\Arch\\absent.pdf";
    boxes->answer(1);
    EXPECT_FALSE(g.copier());
    auto m = boxes->messages();
    // A single message in all: the successful copy above was silent.
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0].title, cp("Opération annulée"));
    EXPECT_EQ(m[0].icon, plat::ui::Icon::Stop);
    EXPECT_EQ(zdtest::lire(c("Copie\\Sous\\Appel Fonds.pdf")), "12345");
}

TEST_F(Ged, OverwriteQuestionAndTheOverwriteAllState) {
    zdtest::ecrire(c("Arch\\_coproprietaires\\Dupont\\Appel.pdf"), "old");
    zd::ged g;
    g.RepertoireSelectionne = "C:\\Arch\\_coproprietaires\\Dupont\\";
    g.FichierDestination = "Nouveau.pdf";
    EXPECT_EQ(g.peutcopier(), 6);  // no such file: no question
    // The trailing blank must be trimmed before the file is looked up; the question below shows
    // the path without it.
    g.FichierDestination = "Appel.pdf ";
    // The hosting window did not create the state: asked file by file,
    // never the overwrite-all question.
    boxes->answer(plat::ui::Yes);
    EXPECT_EQ(g.peutcopier(), 6);
    boxes->answer(plat::ui::Cancel);
    // The result is the code of the button: 6 for Yes, 2 for Cancel and 7 for No.
    EXPECT_EQ(g.peutcopier(), 2);
    auto m = boxes->messages();
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].text, cp("Le fichier C:\\Arch\\_coproprietaires\\Dupont\\Appel.pdf existe déjà. "
                            "Voulez-vous l'écraser ?"));
    EXPECT_EQ(m[0].buttons, plat::ui::Buttons::YesNoCancel);
    EXPECT_EQ(m[0].defaultButton, plat::ui::DefaultButton::Second);
    // State 0: Yes brings the overwrite-all question; its Yes is kept.
    zd::globals().GToutEcraser = 0;
    boxes->answer(plat::ui::Yes).answer(plat::ui::Yes);
    EXPECT_EQ(g.peutcopier(), 6);
    EXPECT_EQ(boxes->messages().back().title, "Archiver TOUS LES documents");
    // The stored state is 6 after a Yes to all and 1 after a No. With 6 later calls return at
    // once, with 1 they go on asking for each file.
    EXPECT_EQ(zd::globals().GToutEcraser, 6);
    EXPECT_EQ(g.peutcopier(), 6);
    EXPECT_EQ(boxes->messages().size(), 4u);  // nothing asked with state 6
    // Its No is kept too: one question per file afterwards.
    zd::globals().GToutEcraser = 0;
    boxes->answer(plat::ui::Yes).answer(plat::ui::No);
    EXPECT_EQ(g.peutcopier(), 6);
    EXPECT_EQ(zd::globals().GToutEcraser, 1);
    boxes->answer(plat::ui::No);
    EXPECT_EQ(g.peutcopier(), 7);
    // Four messages so far, two for the Yes and No just above, and one for the last file.
    EXPECT_EQ(boxes->messages().size(), 7u);
}

TEST_F(Ged, DeletingADocumentAsksTwiceUnlessMoving) {
    const fs::path f = c("Arch\\DOCUMENTS\\Appel Fonds.PDF");
    zd::ged g;
    g.FichierOrigine = "C:\\Arch\\DOCUMENTS\\appel fonds.pdf";
    struct Case {
        std::vector<int> reponses;
        bool reste;
    } cases[] = {
        {{plat::ui::No}, true},
        {{plat::ui::Yes, plat::ui::Cancel}, true},
        {{plat::ui::Yes, plat::ui::Ok}, false},
    };
    // The cases share one file and their order matters: only the last one removes it.
    for (const auto& k : cases) {
        for (int r : k.reponses) boxes->answer(r);
        // The result is true even when the user declines, so it does not tell whether the file is
        // gone; only the check on disk does.
        EXPECT_TRUE(g.supprimer());
        EXPECT_EQ(fs::exists(f), k.reste);
        // No answer left over means that every expected question was really asked.
        EXPECT_EQ(boxes->pendingAnswers(), 0u);
    }
    // Already gone: true after its questions.
    boxes->answer(plat::ui::Yes).answer(plat::ui::Ok);
    EXPECT_TRUE(g.supprimer());
    // A move deletes without a question.
    g.FichierOrigine = "C:\\Arch\\DOCUMENTS\\immeuble a\\lettre.doc";
    g.SupprimerApresCopier = true;
    const size_t avant = boxes->messages().size();
    EXPECT_TRUE(g.supprimer());
    EXPECT_FALSE(fs::exists(c("Arch\\DOCUMENTS\\Immeuble A\\Lettre.doc")));
    EXPECT_EQ(boxes->messages().size(), avant);
}

TEST_F(Ged, DeletingAFolder) {
    // FichierOrigine stays empty in this test, which makes supprimer work on the selected folder
    // instead of a document.
    zd::ged g;
    g.RepertoireOrigine = "C:\\Arch\\DOCUMENTS\\";
    // The listed root itself: refused without a message.
    g.RepertoireSelectionne = "c:\\arch\\documents\\ ";
    EXPECT_FALSE(g.supprimer());
    EXPECT_TRUE(boxes->messages().empty());
    // A folder that still holds a file.
    g.RepertoireSelectionne = "C:\\Arch\\DOCUMENTS\\Immeuble A\\";
    boxes->answer(1);
    EXPECT_FALSE(g.supprimer());
    EXPECT_EQ(boxes->messages().back().text, cp("Le répertoire sélectionné n'est pas vide!"));
    EXPECT_TRUE(fs::exists(c("Arch\\DOCUMENTS\\Immeuble A")));
    // An empty one: removed, and the selection goes back to the root.
    g.RepertoireSelectionne = "C:\\Arch\\DOCUMENTS\\immeuble a\\vide\\";
    EXPECT_TRUE(g.supprimer());
    EXPECT_FALSE(fs::exists(c("Arch\\DOCUMENTS\\Immeuble A\\Vide")));
    EXPECT_EQ(g.RepertoireSelectionne, g.RepertoireOrigine);
}

TEST_F(Ged, LinkingADocumentCopiesMovesOrDoesNothing) {
    zdtest::ecrire(c("Scan\\Facture.pdf"), "f");
    struct Case {
        int bouton;  // of the ChkMsg form; 0: closed without a button
        bool copie;
        bool deplacer;
    } cases[] = {{1, true, false}, {2, true, true}, {0, false, false}};
    for (const auto& k : cases) {
        // Without this the copy left by the first case would bring the overwrite question into the
        // second.
        fs::remove_all(c("Arch\\Lies"));
        zd::ged g;
        g.RepertoireSelectionne = "C:\\Arch\\Lies\\";
        // Preset to the opposite of the expected value, so that the check below can only pass if
        // ajouter writes the flag itself.
        g.SupprimerApresCopier = !k.deplacer;  // the link sets it
        boxes->answerFile("C:\\Scan\\Facture.pdf");
        form->reponses.push_back({k.bouton, true});
        EXPECT_EQ(g.ajouter(), k.copie);
        EXPECT_EQ(fs::exists(c("Arch\\Lies\\Facture.pdf")), k.copie) << k.bouton;
        if (k.copie) {
            EXPECT_EQ(g.SupprimerApresCopier, k.deplacer);
        }
        // The source stays: deleting it is the hosting window's.
        EXPECT_TRUE(fs::exists(c("Scan\\Facture.pdf")));
        // 16 is the form's own button set, here copy and move, and the reference is the one under
        // which the choice is remembered.
        EXPECT_EQ(form->vus.back().tntypebtn, 16);
        EXPECT_EQ(form->vus.back().tcref, "msgEbllistd");
    }
    // Cancelled file dialog: no question.
    zd::ged g;
    boxes->answerFile("");
    EXPECT_FALSE(g.ajouter());
    // One form for each of the three cases above and none for the cancelled dialog.
    EXPECT_EQ(form->vus.size(), 3u);
}

TEST_F(Ged, OpeningAFolderWithoutDocumentDoesNothing) {
    zd::ged g;
    g.RepertoireSelectionne = "C:\\Arch\\";
    // With a folder selected but no document, the call returns without a message.
    g.ouvrir();
    EXPECT_TRUE(boxes->messages().empty());
    g.FichierOrigine = "C:\\Arch\\a.inconnu";
    boxes->answer(1);
    g.ouvrir();
    EXPECT_EQ(boxes->messages().back().text,
              "Extension de document inconnue : C:\\Arch\\a.inconnu");
    association("doc", "Word.Document", "winword.exe /n \"%1\"");
    g.FichierOrigine = "C:\\Arch\\DOCUMENTS\\immeuble a\\lettre.doc";
    g.ouvrir();
    ASSERT_EQ(lances.size(), 1u);
    // The program gets the host path with the spelling on disk, as one argument although it
    // contains a blank.
    EXPECT_EQ(lances[0],
              (std::vector<std::string>{"winword.exe", "/n",
                                        c("Arch/DOCUMENTS/Immeuble A/Lettre.doc").string()}));
}

TEST(GedNoms, FolderNameCleaning) {
    struct Case {
        const char *entree, *sortie;
    } cases[] = {
        {" Lot 3/4: A*B|C\\D ", "Lot 3-4- A-B-C-D"},
        {"\"Quoi?\" <x>", "Quoi x"},
        {" ?<> \" ", ""},
    };
    for (const auto& k : cases) EXPECT_EQ(zd::ged::parsernomrepertoire(k.entree), k.sortie);
}

TEST_F(Ged, MailFormGetsTheDocumentAndTheArchivePath) {
    zd::ged g;
    g.envoyerparemail("C:\\Arch\\a.pdf", "x@y.fr", "C:\\Arch\\");
    ASSERT_EQ(forms->ouverts.size(), 1u);
    const auto& a = forms->ouverts[0].arguments;
    EXPECT_EQ(forms->ouverts[0].nom, "kemail");
    // Stops the test here if the count differs, since the checks below index up to a[7].
    ASSERT_EQ(a.size(), 8u);
    EXPECT_EQ(a[0].str(), "x@y.fr");
    EXPECT_EQ(a[3].str(), "Envoi de Documents");
    EXPECT_EQ(a[4].str(), "C:\\Arch\\a.pdf");
    EXPECT_EQ(a[5].str(), " Veuillez trouver ci joint le document ...");
    const std::string chemin = a[7].str();
    // A search limited to position 0 tests that the path starts with this text. The 14 characters
    // after it are checked by their number only.
    EXPECT_EQ(chemin.rfind("C:\\Arch\\e-mails\\envoi_documents_", 0), 0u);
    EXPECT_EQ(chemin.size(), std::string("C:\\Arch\\e-mails\\envoi_documents_").size() + 14);
}

}  // namespace
