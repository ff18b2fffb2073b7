#include <gtest/gtest.h>

#include <QApplication>
#include <QPdfWriter>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/report/areascontext.h"
#include "platform/report/document.h"
#include "platform/report/layout.h"
#include "platform/report/presenter.h"
#include "platform/text/cp1252.h"
#include "platform/xbase/memcursor.h"
#include "tests/support/gui_application.h"

namespace fs = std::filesystem;
using plat::report::Document;
using plat::report::ReportError;
using xbase::FieldDef;
using xbase::Type;
using xbase::Value;

namespace {

const char* kLayout = R"j({
  "title": "Liste d'essai",
  "page": {"size": "A4", "orientation": "portrait", "margins": [10, 10, 10, 10]},
  "header": {"left": "Agence", "right": "Imprimé le {date}"},
  "footer": {"right": "Page {page} / {pages}"},
  "groups": [{"expr": "tr", "caption": "'Transaction : ' + tr", "footer": "{count} lignes"}],
  "columns": [
    {"caption": "Numéro", "expr": "numero", "width": 20},
    {"caption": "Ville", "expr": "UPPER(ville)", "width": 40},
    {"caption": "Prix", "expr": "prix", "width": 25, "align": "right", "picture": "999 999.99"},
    {"caption": "Motif", "expr": "biens.manque", "width": 60, "wrap": true}
  ],
  "summary": "Total : {count}"
})j";

class ReportTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { zdtest::ensureGuiApplication(); }
    void SetUp() override {
        char tmpl[] = "/tmp/zd-report-XXXXXX";
        dir_ = mkdtemp(tmpl);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    static std::unique_ptr<xbase::MemCursor> rows(int n,
                                                  const std::string& manque = "Prix manquant. ") {
        std::vector<FieldDef> f{{"TR", Type::Character, 1},
                                {"NUMERO", Type::Character, 6},
                                {"VILLE", Type::Character, 20},
                                {"PRIX", Type::Numeric, 10, 2},
                                {"MANQUE", Type::Character, 254}};
        auto c = std::make_unique<xbase::MemCursor>(f);
        for (int i = 0; i < n; ++i)
            c->appendRecord(
                {Value::text(i < n / 2 ? "L" : "V"), Value::text(std::to_string(1000 + i)),
                 Value::text(plat::text::fromUtf8("Sète")), Value::number(1250.5 + i, 10, 2),
                 Value::text(plat::text::fromUtf8(manque))});
        return c;
    }
    static Document read(xbase::Cursor& c, const std::string& layout = kLayout) {
        xbase::SimpleContext ctx;
        plat::report::ReadOptions o;
        o.alias = "biens";
        o.printed = QDateTime(QDate(2026, 3, 14), QTime(9, 30));
        return Document::read(plat::report::parseLayout(layout, "essai"), c, ctx, o);
    }
    // The PDF's text, page by page (form feeds), through poppler.
    static std::string pdfText(const std::string& pdf) {
        std::string cmd = "pdftotext -layout '" + pdf + "' -";
        FILE* p = popen(cmd.c_str(), "r");
        EXPECT_NE(p, nullptr);
        std::string out;
        char buf[4096];
        size_t n;
        while (p && (n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        EXPECT_EQ(p ? pclose(p) : -1, 0) << "pdftotext (poppler-utils) is needed";
        return out;
    }
    static size_t count(const std::string& s, const std::string& what) {
        size_t n = 0;
        for (size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
        return n;
    }

    fs::path dir_;
};

TEST_F(ReportTest, LayoutErrorsAreTyped) {
    struct Case {
        const char* json;
        ReportError::Code code;
    } cases[] = {
        {"{ not json", ReportError::Code::LayoutInvalid},
        {R"j({"title": "x"})j", ReportError::Code::LayoutInvalid},
        {R"j({"columns": []})j", ReportError::Code::LayoutInvalid},
        {R"j({"columns": [{"caption": "a"}]})j", ReportError::Code::LayoutInvalid},
        {R"j({"columns": [{"expr": "a", "align": "middle"}]})j", ReportError::Code::LayoutInvalid},
        {R"j({"columns": [{"expr": "a", "width": -3}]})j", ReportError::Code::LayoutInvalid},
        {R"j({"page": {"margins": [1, 2]}, "columns": [{"expr": "a"}]})j",
         ReportError::Code::LayoutInvalid},
        {R"j({"columns": [{"expr": "a +"}]})j", ReportError::Code::BadExpression},
        {R"j({"groups": [{"expr": "NOSUCHFUNC(a)"}], "columns": [{"expr": "a"}]})j",
         ReportError::Code::BadExpression},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        try {
            plat::report::parseLayout(c.json, "x");
            ADD_FAILURE() << "accepted";
        } catch (const ReportError& e) {
            EXPECT_EQ(e.code(), c.code) << e.what();
        }
    }
    try {
        plat::report::loadLayout(path("absent.json"));
        ADD_FAILURE();
    } catch (const ReportError& e) {
        EXPECT_EQ(e.code(), ReportError::Code::LayoutMissing);
    }
    std::ofstream(path("essai.json")) << kLayout;
    auto l = plat::report::loadLayout(path("essai.json"));
    EXPECT_EQ(l.name, "essai");
    EXPECT_EQ(l.columns.size(), 4u);
    EXPECT_EQ(l.columns[2].align, plat::report::Align::Right);
    EXPECT_TRUE(l.columns[3].wrap);
}

TEST_F(ReportTest, RowsAreReadOnceInTheCursorsOrderAndFilter) {
    auto c = rows(6);
    c->setFilter([](xbase::Cursor& cur) { return cur.get("NUMERO").str() != "1002  "; });
    c->go(4);
    Document doc = read(*c);
    ASSERT_EQ(doc.rowCount(), 5u);
    EXPECT_EQ(doc.cell(0, 0), "1000");  // trailing blanks dropped
    EXPECT_EQ(doc.cell(2, 0), "1003");
    EXPECT_EQ(doc.cell(0, 1), QString::fromUtf8("SÈTE"));  // cp1252 upper case, then Unicode
    EXPECT_EQ(doc.cell(0, 2), "  1 250.50");
    EXPECT_EQ(doc.cell(0, 3), "Prix manquant.");  // through the alias
    EXPECT_EQ(c->recno(), 4);                     // pointer put back
}

TEST_F(ReportTest, SummedColumnsAndSubtitleReachThePage) {
    auto c = rows(4);
    xbase::SimpleContext ctx;
    ctx.setVariable("gc_compte", Value::text("512000"));
    auto layout = plat::report::parseLayout(R"j({
      "title": "Relevé", "subtitle": "'Compte ' + gc_compte",
      "columns": [{"caption": "N", "expr": "numero"},
                  {"caption": "Prix", "expr": "prix", "picture": "999 999.99", "total": true,
                   "align": "right"}],
      "summary": "Total des {count} lignes"})j",
                                            "t");
    Document doc = Document::read(layout, *c, ctx);
    ASSERT_EQ(doc.totals().size(), 2u);
    EXPECT_TRUE(doc.totals()[0].isEmpty());
    EXPECT_EQ(doc.totals()[1], "  5 008.00");  // 1250.50 + 1251.50 + 1252.50 + 1253.50
    EXPECT_EQ(doc.subtitle(), "Compte 512000");
    plat::report::writePdf(doc, path("t.pdf"));
    std::string text = pdfText(path("t.pdf"));
    EXPECT_NE(text.find("Compte 512000"), std::string::npos);
    EXPECT_NE(text.find("Total des 4 lignes"), std::string::npos);
    EXPECT_NE(text.find("5 008.00"), std::string::npos);
}

TEST_F(ReportTest, PdfHasNumberedPagesGroupsAndProgressPerPage) {
    auto c = rows(150,
                  "Surface manquante. Nombre de pièces manquant. Descriptif manquant. "
                  "Code postal manquant. Ultime_mot.");
    Document doc = read(*c);
    std::vector<std::pair<int, int>> calls;
    int pages = plat::report::writePdf(doc, path("out.pdf"), [&](int page, int total) {
        calls.emplace_back(page, total);
        return true;
    });
    ASSERT_GT(pages, 2);
    ASSERT_EQ(int(calls.size()), pages);
    for (int i = 0; i < pages; ++i) EXPECT_EQ(calls[size_t(i)], std::make_pair(i + 1, pages));

    QPdfWriter probe(QString::fromStdString(path("probe.pdf")));
    doc.setUpPage(probe);
    probe.setResolution(300);
    EXPECT_EQ(doc.pageCount(probe), pages);

    std::string text = pdfText(path("out.pdf"));
    EXPECT_EQ(count(text, "\f"), size_t(pages));
    for (int i = 1; i <= pages; ++i)
        EXPECT_EQ(count(text, "Page " + std::to_string(i) + " / " + std::to_string(pages)), 1u)
            << i;
    EXPECT_EQ(count(text, "Imprimé le 14/03/2026"), size_t(pages));
    EXPECT_EQ(count(text, "Numéro"), size_t(pages));  // captions on every page
    EXPECT_EQ(count(text, "Transaction : L"), 1u);
    EXPECT_EQ(count(text, "Transaction : V"), 1u);
    EXPECT_LT(text.find("Transaction : L"), text.find("Transaction : V"));
    EXPECT_EQ(count(text, "75 lignes"), 2u);
    EXPECT_EQ(count(text, "Total : 150"), 1u);
    EXPECT_EQ(count(text, "Ultime_mot."), 150u);  // wrapped, not cut
    EXPECT_NE(text.find("1149"), std::string::npos);
}

TEST_F(ReportTest, AnEmptyCursorGivesOnePageWithItsSummary) {
    auto c = rows(0);
    Document doc = read(*c);
    EXPECT_EQ(plat::report::writePdf(doc, path("empty.pdf")), 1);
    std::string text = pdfText(path("empty.pdf"));
    EXPECT_NE(text.find("Total : 0"), std::string::npos);
    EXPECT_NE(text.find("Page 1 / 1"), std::string::npos);
    EXPECT_EQ(text.find("Transaction"), std::string::npos);
}

TEST_F(ReportTest, CancelOrFailureKeepsThePreviousPdf) {
    auto c = rows(150);
    Document doc = read(*c);
    std::ofstream(path("out.pdf")) << "previous";
    try {
        plat::report::writePdf(doc, path("out.pdf"), [](int page, int) { return page < 2; });
        ADD_FAILURE();
    } catch (const ReportError& e) {
        EXPECT_EQ(e.code(), ReportError::Code::Cancelled);
    }
    std::ifstream in(path("out.pdf"));
    std::string kept((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(kept, "previous");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), {}), 1);  // no temporary left

    try {
        plat::report::writePdf(doc, path("no-such-folder/out.pdf"));
        ADD_FAILURE();
    } catch (const ReportError& e) {
        EXPECT_EQ(e.code(), ReportError::Code::OutputFailed);
    }
}

TEST_F(ReportTest, ExpressionErrorsPropagate) {
    auto c = rows(2);
    EXPECT_THROW(read(*c, R"j({"columns": [{"expr": "absent_field"}]})j"), xbase::Error);
    EXPECT_THROW(read(*c, R"j({"columns": [{"expr": "prix + 'x'"}]})j"), xbase::Error);
}

TEST_F(ReportTest, PresentersAndTheWorkAreaContext) {
    // No display: asking for the Qt presenter is an error, never a hang.
    EXPECT_THROW(plat::report::presenter(), std::logic_error);

    auto rec = std::make_shared<plat::report::RecordingPresenter>(dir_.string());
    plat::report::ScopedPresenter scoped(rec);
    xbase::WorkAreas areas;
    std::shared_ptr<xbase::Cursor> cur = rows(3);
    areas.useCursor(cur, "biens");
    plat::report::AreasContext ctx(areas);
    ctx.setVariable("gc_titre", Value::text(plat::text::fromUtf8("Relevé")));
    auto layout = plat::report::parseLayout(
        R"j({"columns": [{"expr": "gc_titre + biens.numero"}, {"expr": "numero"}]})j", "v");
    Document doc = Document::read(layout, areas.cursor(), ctx);
    EXPECT_EQ(doc.cell(1, 0), QString::fromUtf8("Relevé1001"));
    plat::report::presenter().preview(doc, {"Titre", true});
    EXPECT_TRUE(plat::report::presenter().print(doc, {true}));
    ASSERT_EQ(rec->shown().size(), 2u);
    EXPECT_TRUE(rec->shown()[0].preview);
    EXPECT_EQ(rec->shown()[0].title, "Titre");
    EXPECT_EQ(rec->shown()[1].pages, 1);
    EXPECT_TRUE(fs::exists(rec->outputs()[1]));
}

}  // namespace

TEST_F(ReportTest, ErrorsCarryTheHandlersNumberAndTheFile) {
    try {
        plat::report::loadLayout(path("absent.json"));
        ADD_FAILURE();
    } catch (const plat::Error& e) {
        EXPECT_EQ(e.number(), plat::kFileNotFound);
        EXPECT_EQ(e.file(), path("absent.json"));
    }
    try {
        plat::report::parseLayout("{ not json", "x");
        ADD_FAILURE();
    } catch (const plat::Error& e) {
        EXPECT_EQ(e.number(), plat::kUnnumbered);
    }
}
