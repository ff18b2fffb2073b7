// PDF output: the printer settings a layout is completed with, a real PDF
// rendered through the report engine and read back with poppler, the
// refusals of both ways, and the batch with its pending list and clean-up.
#include "common/connectors/pdf.h"

#include <QImage>

#include <cstdlib>

#include <nlohmann/json.hpp>

#include "common/data/ini.h"
#include "platform/text/cp1252.h"
#include "platform/xbase/memcursor.h"
#include "support.h"

namespace {

using plat::text::cp;
using xbase::Value;
using zdtest::ConnecteursTest;
namespace fs = std::filesystem;

// The expr entries name fields of the cursor that SetUp opens under the alias appels. The summary
// prints the number of rendered rows, so a test can read "3 appels" back from the PDF text and
// know how many records passed its conditions.
const char* kLayout = R"({
  "title": "Appels de fonds",
  "page": {"margins": [10, 10, 10, 10]},
  "header": {"left": "{title}", "right": "{page} / {pages}"},
  "columns": [
    {"caption": "Copropriétaire", "expr": "nom", "width": 60},
    {"caption": "Lot", "expr": "lot", "width": 20},
    {"caption": "Montant", "expr": "montant", "width": 30, "align": "right",
     "picture": "999 999.99", "total": true}
  ],
  "summary": "{count} appels"
})";

class Pdf : public ConnecteursTest {
  protected:
    void SetUp() override {
        ConnecteursTest::SetUp();
        zdtest::ecrire(c("Etats\\appels.json"), kLayout);
        fs::create_directories(c("Tmp"));
        fs::create_directories(c("Out"));
        auto& g = zd::globals();
        g.gsys2023 = "C:\\Tmp";
        g.grepetat = "C:\\Etats\\";
        auto t = std::make_shared<xbase::MemCursor>(
            std::vector<xbase::FieldDef>{{"NOM", xbase::Type::Character, 30, 0},
                                         {"LOT", xbase::Type::Character, 4, 0},
                                         {"MONTANT", xbase::Type::Numeric, 10, 2}});
        // The rows are chosen for the filters below. Two amounts exceed 500, and lot 0099 is the
        // one row that the condition lot < '0099' drops. A changed amount, lot or order alters the
        // row counts the tests expect.
        struct R {
            const char* nom;
            const char* lot;
            double montant;
        } rows[] = {{"DUPONT Marie", "0012", 1250.5},
                    {"MARTIN Paul", "0014", 980},
                    {"LEFEVRE Anne", "0020", 432.25},
                    {"ZYGOTE Exclu", "0099", 1}};
        for (const auto& r : rows)
            t->appendRecord(
                {Value::text(r.nom), Value::text(r.lot), Value::number(r.montant, 10, 2)});
        // In xBase, selecting area 0 picks an unused work area, so the cursor does not replace a
        // table that is already open.
        xbase::workAreas().select(0);
        xbase::workAreas().useCursor(t, "appels");
    }
    // Runs a shell command and returns its standard output. The exit status is dropped and a
    // failed popen gives an empty string, so a missing tool shows up as a failed text search in
    // the caller.
    static std::string commande(const std::string& cmd) {
        std::string out;
        FILE* p = popen(cmd.c_str(), "r");
        if (!p) return out;
        char b[4096];
        size_t n;
        while ((n = fread(b, 1, sizeof b, p)) > 0) out.append(b, n);
        pclose(p);
        return out;
    }
};

// Missing page settings are filled in from the column widths: a total of 100 gives portrait, 150 +
// 50 = 200 gives landscape. An orientation already present wins over the widths, as the 300-wide
// portrait case shows.
TEST_F(Pdf, LayoutCompletedWithOrientationAndPaperOnce) {
    struct Case {
        const char* page;
        const char* colonnes;
        const char* orientation;
        const char* taille;
    } cases[] = {
        {R"({})", R"([{"expr":"nom","width":100}])", "portrait", "A4"},
        {R"({})", R"([{"expr":"nom","width":150},{"expr":"lot","width":50}])", "landscape", "A4"},
        {R"({"orientation":"portrait"})", R"([{"expr":"nom","width":300}])", "portrait", "A4"},
        {R"({"orientation":"landscape","size":"A3"})", R"([{"expr":"nom"}])", "landscape", "A3"},
    };
    for (const auto& k : cases) {
        const std::string texte =
            std::string(R"({"page":)") + k.page + R"(,"columns":)" + k.colonnes + "}";
        zdtest::ecrire(c("Etats\\essai.json"), texte);
        // The file on disk is essai.json but the call receives ESSAI.FRX, so the lookup has to
        // change the extension and cope with the difference in case.
        zd::pdf_valid_frx("C:\\Etats\\ESSAI.FRX");
        auto j = nlohmann::json::parse(zdtest::lire(c("Etats\\essai.json")));
        EXPECT_EQ(j["page"]["orientation"], k.orientation) << texte;
        EXPECT_EQ(j["page"]["size"], k.taille) << texte;
        // Only the last case names a size, and its layout is already complete. The comparison is
        // on the raw text, so even a rewrite that merely reformatted the JSON would fail.
        if (std::string(k.page).find("size") != std::string::npos) {
            EXPECT_EQ(zdtest::lire(c("Etats\\essai.json")), texte);  // untouched
        }
    }
    // An extension that is already json in any case is kept as typed; a name without an extension
    // gets .json.
    EXPECT_EQ(zd::fichierEtat("C:\\Etats\\appels.JSON"), "C:\\Etats\\appels.JSON");
    EXPECT_EQ(zd::fichierEtat("C:\\Etats\\appels"), "C:\\Etats\\appels.json");
}

TEST_F(Pdf, ARealPdfThroughTheReportEngine) {
    zd::pdf p;
    p.report = "C:\\Etats\\appels";
    p.output = "C:\\Out\\appels.pdf";
    // This is a character comparison: "0012", "0014" and "0020" sort before "0099", which leaves
    // the three rows the summary must count.
    p.for_ = "lot < '0099'";
    ASSERT_TRUE(p.imprimer());
    const fs::path f = c("Out\\appels.pdf");
    ASSERT_TRUE(fs::exists(f));
    EXPECT_EQ(zdtest::lire(f).substr(0, 5), "%PDF-");
    EXPECT_EQ(p.pdfincludefont, 1);
    // Read back by an independent reader.
    const std::string texte = commande("pdftotext -layout '" + f.string() + "' - 2>/dev/null");
    EXPECT_NE(texte.find("DUPONT Marie"), std::string::npos) << texte;
    // The amount 1250.5 passes through the picture 999 999.99, which adds the group separator and
    // the second decimal.
    EXPECT_NE(texte.find("1 250.50"), std::string::npos) << texte;
    EXPECT_NE(texte.find("3 appels"), std::string::npos) << texte;
    EXPECT_EQ(texte.find("ZYGOTE"), std::string::npos);  // left out by the for condition
    // pdftoppm treats this path as a prefix and adds the page number and extension itself, so the
    // image is found by listing the folder and not by a fixed name.
    const fs::path png = dir / "appels";
    ASSERT_EQ(
        std::system(
            ("pdftoppm -png -r 60 -f 1 -l 1 '" + f.string() + "' '" + png.string() + "'").c_str()),
        0);
    fs::path image;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".png") image = e.path();
    ASSERT_FALSE(image.empty());
    QImage img(QString::fromStdString(image.string()));
    ASSERT_FALSE(img.isNull());
    // Text extraction can succeed on a page that shows nothing, so the rendered image is checked
    // as well. Pixels darker than mid-grey count as ink, and a blank page would give 0.
    int encre = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (qGray(img.pixel(x, y)) < 128) ++encre;
    EXPECT_GT(encre, 200);
    // With this environment variable set, the test overwrites an image in the source tree;
    // otherwise its output stays in the temporary folder.
    if (std::getenv("ZD_WRITE_SCREENSHOTS"))
        fs::copy_file(image, fs::path(ZD_SOURCE_DIR) / "docs" / "pdf-output.png",
                      fs::copy_options::overwrite_existing);
    // The progress went by as passing notices.
    bool vu = false;
    for (const auto& s : boxes->shown())
        if (s.kind == plat::ui::ScriptedBoxes::Kind::Notice &&
            s.text == "Impression PDF : 1 / Page : 1")
            vu = true;
    EXPECT_TRUE(vu);
}

// With four records, NEXT 2 from record 2 prints records 2 and 3, and REST from record 3 prints 3
// and 4. The while case starts on record 4, whose amount is 1, yet expects two rows: ALL goes back
// to the top, takes 1250.5 and 980, and stops at 432.25.
TEST_F(Pdf, ScopeAndWhileConditionChooseTheRows) {
    struct Case {
        const char* portee;
        const char* tantque;
        int depart;  // current record before the report
        const char* compte;
    } cases[] = {
        {"ALL", "", 3, "4 appels"},
        {"NEXT 2", "", 2, "2 appels"},
        {"REST", "", 3, "2 appels"},
        {"RECORD 3", "", 1, "1 appels"},
        {"ALL", "montant > 500", 4, "2 appels"},
    };
    for (const auto& k : cases) {
        xbase::Cursor& t = xbase::workAreas().cursor("appels");
        // NEXT and REST count from the current record, so the pointer is placed before each
        // report. The same number is compared afterwards to show that the report restored it.
        t.go(k.depart);
        zd::pdf p;
        p.report = "C:\\Etats\\appels";
        p.output = "C:\\Out\\portee.pdf";
        p.scope = k.portee;
        p.while_ = k.tantque;
        ASSERT_TRUE(p.imprimer()) << k.portee;
        const std::string texte =
            commande("pdftotext -layout '" + c("Out\\portee.pdf").string() + "' - 2>/dev/null");
        EXPECT_NE(texte.find(k.compte), std::string::npos) << k.portee << " " << k.tantque;
        EXPECT_EQ(t.recno(), k.depart);  // the record pointer is put back
    }
}

TEST_F(Pdf, ProgressWithPercentageWhenTheUserAsksForIt) {
    zd::globals().grepprofile = "C:\\Prof\\";
    fs::create_directories(c("Prof"));
    // The option must be in the user's ini file, in the folder grepprofile names, before imprimer
    // runs. Without it the notice ends after the page number, as ARealPdfThroughTheReportEngine
    // expects.
    zd::giniwr("PARAM", "AffichePourcPDF", "O", "C:\\Prof\\juser.ini");
    // This switch is what moves pdfincludefont from the 1 seen in the plain run to 2.
    zd::globals().gcmaileva = "O";
    zd::pdf p;
    p.report = "C:\\Etats\\appels.frx";
    EXPECT_TRUE(p.imprimer());
    EXPECT_EQ(p.pdfincludefont, 2);                  // for the postal-mailing service
    // No output was given, so imprimer stores the name it made up in p.output. A result of 0 from
    // rfind with start position 0 means the string begins with that prefix.
    EXPECT_EQ(p.output.rfind("C:\\Tmp\\A", 0), 0u);  // a unique temporary name
    EXPECT_TRUE(zd::globals().gsys2023.size() > 0 && plat::winpath::fileExists(p.output));
    EXPECT_EQ(boxes->shown().back().text, "Impression PDF : 1 / Page : 1 (100%)");
}

// The same refusals are asked of the class and of the free function. Their texts differ for a
// missing layout: imprimer adds a line with the layout folder, while pdf_impression gives just the
// full path. Lines inside a message are separated by a lone carriage return.
TEST_F(Pdf, RefusalsOfBothWays) {
    struct Case {
        std::function<bool()> rendu;
        std::string message;
    } cases[] = {
        {[] {
             zd::pdf p;
             return p.imprimer();
         },
         cp("Le fichier état n'est pas renseigné")},
        {[] {
             zd::pdf p;
             p.report = "C:\\Etats\\absent";
             return p.imprimer();
         },
         cp("Le fichier état n'existe pas.") + "\rgRepEtat = C:\\Etats\\\rC:\\Etats\\absent.json"},
        {[] { return zd::pdf_impression("", "x.pdf", "", "", ""); },
         cp("Le fichier état n'est pas renseigné")},
        {[] { return zd::pdf_impression("C:\\Etats\\absent", "x.pdf", "", "", ""); },
         cp("Le fichier état n'existe pas.") + "\rC:\\Etats\\absent.json"},
        {[] { return zd::pdf_impression("C:\\Etats\\appels", "", "", "", ""); },
         cp("Le fichier de sortie n'est pas renseigné.")},
    };
    for (const auto& k : cases) {
        // Each refusal shows one message box, so one answer is queued before the call.
        boxes->answer(1);
        EXPECT_FALSE(k.rendu());
        EXPECT_EQ(boxes->messages().back().text, k.message);
        EXPECT_EQ(boxes->messages().back().title, "PDF_Impression");
        EXPECT_EQ(boxes->messages().back().icon, plat::ui::Icon::Stop);
    }
    // A renderer that refuses its parameters writes nothing: false, silently.
    zd::pdf p;
    p.report = "C:\\Etats\\appels";
    // SetUp does not create C:\Absent, so the output cannot be written there. No answer is queued,
    // and the unchanged message count shows that no box was opened.
    p.output = "C:\\Absent\\x.pdf";
    const size_t avant = boxes->messages().size();
    EXPECT_FALSE(p.imprimer());
    EXPECT_EQ(boxes->messages().size(), avant);
}

TEST_F(Pdf, SettingsOfTheDossier) {
    auto& g = zd::globals();
    g.gvekdossier = "C:\\Dossier\\";
    // The ini value is scaled by a thousand when it is read: 150 becomes 150000 in gpdf_taillepdf.
    zdtest::ecrire(c("Dossier\\dorsemi.ini"), "[PDF]\r\ngPDF_TaillePdf=150\r\n");
    zd::pdf_init_var();
    EXPECT_EQ(g.gcreptemp, "C:\\Tmp\\");
    EXPECT_EQ(g.gpdf_rep, "C:\\Tmp\\");
    EXPECT_EQ(g.gpdf_includefont, 3);
    EXPECT_EQ(g.gpdf_taillepdf, 150000);
    // After this call PDF output is enabled but no batch is active, and the pending list starts
    // empty.
    zd::pdf_init_dll();
    EXPECT_TRUE(g.gpdf_enable);
    EXPECT_FALSE(g.gpdf_actif);
    EXPECT_TRUE(g.gaimpencours.empty());
    EXPECT_EQ(g.gcimpencours, "");
}

TEST_F(Pdf, BatchRegistersFilesAndItsReleaseErasesThem) {
    auto& g = zd::globals();
    zd::pdf_init_var();
    // No batch: no name, and the filing stops on the missing output.
    boxes->answer(1);
    EXPECT_EQ(zd::pdf_creation_fic("C:\\Classe\\", "appel", "x", "C:\\Etats\\appels", ""), "");
    EXPECT_EQ(boxes->messages().back().text, cp("Le fichier de sortie n'est pas renseigné."));

    // Opening the batch sets the six-character id that prefixes the names of the files created in
    // it. The call above ran without a batch and got an empty name.
    zd::pdf_init_printer();
    const std::string id1 = g.gcimpencoursid;
    ASSERT_EQ(id1.size(), 6u);
    // The title holds the characters Windows forbids in file names, with a blank at both ends. The
    // blanks are trimmed and each forbidden character becomes an underscore. The file itself is
    // named from the id and "appel", so the title affects just the pending list.
    const std::string n1 = zd::pdf_creation_fic(
        "C:\\Classe\\", "appel", " Appel a/b:c*d?e\"f<g>h|i\\j ", "C:\\Etats\\appels", "");
    EXPECT_EQ(n1, id1 + "appel.pdf");
    EXPECT_TRUE(fs::exists(c("Classe")));
    EXPECT_TRUE(fs::exists(c("Tmp\\" + n1)));
    // This name already carries an extension, which is kept as typed and not doubled; the title in
    // the pending list gets a lower-case .pdf.
    const std::string n2 = zd::initcommpriv("releve.PDF", cp("Relevé"));
    // The id has changed by the second file, so n2 must be compared with the value read after the
    // call and not with id1.
    EXPECT_NE(g.gcimpencoursid, id1);
    EXPECT_EQ(n2, g.gcimpencoursid + "releve.PDF");
    ASSERT_EQ(g.gaimpencours.size(), 2u);
    EXPECT_EQ(g.gaimpencours[0][1], "Appel_a_b_c_d_e_f_g_h_i_j.pdf");
    EXPECT_EQ(g.gaimpencours[1][1], cp("Relevé.pdf"));
    // imprimer's temporary PDF goes too; a PDF written elsewhere stays.
    zd::pdf p;
    p.report = "C:\\Etats\\appels";
    ASSERT_TRUE(p.imprimer());
    zd::pdf ailleurs;
    ailleurs.report = "C:\\Etats\\appels";
    ailleurs.output = "C:\\Out\\garde.pdf";
    ASSERT_TRUE(ailleurs.imprimer());
    // This file shares the temporary folder and the extension with the batch's files. It survives
    // the release, which shows that deletion goes by what was recorded and not by a folder
    // pattern.
    zdtest::ecrire(c("Tmp\\autre.pdf"), "x");  // not written by this output
    zd::pdf_release_printer();
    EXPECT_FALSE(fs::exists(c("Tmp\\" + n1)));
    EXPECT_FALSE(plat::winpath::fileExists(p.output));
    EXPECT_TRUE(fs::exists(c("Out\\garde.pdf")));
    EXPECT_TRUE(fs::exists(c("Tmp\\autre.pdf")));
    EXPECT_FALSE(g.gpdf_actif);
    EXPECT_TRUE(g.gaimpencours.empty());
}

TEST_F(Pdf, FreeSpaceOfTheCurrentFolder) {
    auto& g = zd::globals();
    g.gntaillefichier = 1;
    zd::pdf_test_place();
    EXPECT_TRUE(g.gltailleok);
    // This size exceeds the free space of any real disk, so the refusal does not depend on the
    // machine running the test.
    g.gntaillefichier = 1e30;
    boxes->answer(1);
    zd::pdf_test_place();
    EXPECT_FALSE(g.gltailleok);
    EXPECT_EQ(boxes->messages().back().title, "PDF_Test_Place");
}

}  // namespace
