#include "shell/revision.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "platform/text/cp1252.h"
#include "platform/xbase/error.h"
#include "platform/xbase/order.h"
#include "shell/kit/ini_procs.h"
#include "tests/shell/sources/miroirs_fixture.h"

namespace {

using plat::text::cp;
using xbase::Type;
using xbase::Value;
using zdtest::C;
using zdtest::L;
using zdtest::N;
namespace fs = std::filesystem;

using Row = std::vector<Value>;

Row rubric(const char* g, const char* tr, const char* ordre, const char* chp,
           const std::string& expr, const char* obligat = "N") {
    return {C(g),  C(tr), C(ordre),   C(chp),  C("C"), C(""),
            N(10), N(0),  C(obligat), C(expr), L(true)};
}

std::string ini(const char* section, const std::string& key) {
    return zd::ginird(section, key, "param.ini");
}

std::vector<xbase::FieldDef> plsbiWithoutNumk() {
    std::vector<xbase::FieldDef> f = zd::applicationLayout("plsbi")->fields;
    std::erase_if(f, [](const xbase::FieldDef& d) { return d.name == "NUMK"; });
    return f;
}

// Key expression of a tag of a table, "" when the table has no such tag.
std::string tagKey(const zdtest::StartFolder& f, const std::string& table, const char* tag) {
    xbase::UseOptions o;
    o.alias = "probe";
    o.area = xbase::kFreeArea;
    xbase::workAreas().use(f.data(table).string(), o);
    xbase::Indexes* ix = xbase::indexesOf("probe");
    int n = ix ? ix->tagNumber(tag) : 0;
    std::string key = n ? ix->tagDef(n).keyExpr : "";
    xbase::workAreas().close("probe");
    return key;
}

std::string fieldList(const zdtest::StartFolder& f, const std::string& table) {
    auto t = xbase::Table::open(f.data(table).string(), false);
    std::string s;
    for (const auto& d : t->fields())
        s += d.name + " " + char(d.type) + std::to_string(d.width) +
             (d.decimals ? "." + std::to_string(d.decimals) : "") + ",";
    t->close();
    return s;
}

// A whole installation as shipped by an older build.
void installation(zdtest::StartFolder& f) {
    f.table("plsbi", plsbiWithoutNumk(),
            {{"smn", "source+mandataire+numero"}, {"mandataire", "mandataire+numero"}},
            {{C("001"), C("A1"), C("123"), N(2)}, {C("002"), C("B2"), C("7"), N(1)}});
    f.appTable("ptr", {{C("V"), C("Vente"), C("001")}});
    f.appTable("psr", {{C("001"), C("Bralune")}});
    f.appTable("pst", {{C("V"), C("001")}});
    f.appTable("prbbral", {rubric("A", "V", "001", "ref", "\"001\""),
                           rubric("A", "V", "004", "photo", "\"N\""),
                           rubric("A", "V", "005", "xml", "XML", "O"),
                           rubric("A", "L", "010", "texte", "jolot2.comment")});
    const auto* l = zd::applicationLayout("prbbral");
    f.table("prbbral", l->fields, {{"tr_o_g", "bral_tr+ordre+bral_g"}},
            {rubric("A", "V", "001", "reference", "\"002\"", "O"),
             rubric("A", "V", "002", "prix", "ebien.prix", "O"),
             rubric("M", "L", "001", "reference", "\"002\"", "O")},
            f.start() / "stru" / "prbbral.dbf");
    f.table("pobbral",
            {{"SOURCE", Type::Character, 3},
             {"MANDATAIRE", Type::Character, 6},
             {"NUMERO", Type::Character, 10},
             {"MANQUE", Type::Character, 100}},
            {}, {{C("001"), C("A1"), C("123"), C("PB Bien introuvable")}});
}

TEST(Grevsrc, WritesTheFirstPtrIniOnlyWhenNeeded) {
    enum class Ptr { Empty, Row, DeletedRow };
    struct Case {
        const char* name;
        bool iniExists;
        Ptr ptr;
        bool listings;
        bool writes;
    };
    const Case cases[] = {
        {"first start", false, Ptr::Empty, true, true},
        {"mirror present", true, Ptr::Empty, true, false},
        {"types present", false, Ptr::Row, true, false},
        {"deleted type counts", false, Ptr::DeletedRow, true, false},
        {"no listings", false, Ptr::Empty, false, false},
    };
    for (const Case& c : cases) {
        zdtest::StartFolder f;
        f.appTable("ptr", c.ptr == Ptr::Empty ? std::vector<Row>{}
                                              : std::vector<Row>{{C("V"), C("Vente"), C("001")}});
        if (c.ptr == Ptr::DeletedRow) {
            auto t = xbase::Table::open(f.data("ptr").string(), true);
            t->goTop();
            t->remove();
            t->close();
        }
        f.appTable("plsbi", c.listings ? std::vector<Row>{{C("002"), C("A1"), C("12")}}
                                       : std::vector<Row>{});
        // The source of L is the code in quotes, blanks and all; V has no
        // rubric "001".
        f.appTable("prbbral", {rubric("A", "L", "002", "prix", "\"999\""),
                               rubric("A", "L", "001", "ref", " \" 0 02\" "),
                               rubric("A", "V", "002", "ref", "\"003\"")});
        if (c.iniExists) f.write(f.start() / "ptr.ini", "mine\r\n");

        zd::grevsrc();
        const std::string got = f.read(f.start() / "ptr.ini");
        if (c.writes)
            EXPECT_EQ(got,
                      "L,Location,002\r\nV,Vente,\r\n" + cp("S,Location saisonnière,001") + "\r\n")
                << c.name;
        else
            EXPECT_EQ(got, c.iniExists ? "mine\r\n" : "") << c.name;
        EXPECT_FALSE(xbase::workAreas().used("ptr")) << c.name;
        EXPECT_FALSE(xbase::workAreas().used("plsbi")) << c.name;
        EXPECT_TRUE(xbase::settings().deleted) << c.name;
    }
}

TEST(PrevisMerge, MergesOnceWhileTheVersionIsBelowAsText) {
    struct Case {
        const char* stored;  // nullptr: no key
        bool merges;
    };
    const Case cases[] = {{nullptr, true}, {"", true},       {"3.0.1", true}, {"3.0.10", true},
                          {"10.0", true},  {"3.0.2", false}, {"3.1", false},  {"4", false}};
    for (const Case& c : cases) {
        const std::string label = c.stored ? c.stored : "(absent)";
        zdtest::StartFolder f;
        installation(f);
        if (c.stored) zd::giniwr("VERSION", "noversion", c.stored, "param.ini");
        const auto before = f.rows("prbbral");

        EXPECT_EQ(zd::previsFusionRubriques(), c.merges) << label;
        auto after = f.rows("prbbral");
        if (!c.merges) {
            EXPECT_EQ(after, before) << label;
            EXPECT_EQ(ini("VERSION", "noversion"), c.stored) << label;
            continue;
        }
        // The key V+001+A is there already, with other values: left alone.
        std::vector<std::string> expected = before;
        // Appended in the reference's tr_o_g order: L001M before V002A.
        expected.push_back("M|L|001|reference|C||10|0|O|\"002\"|T");
        expected.push_back("A|V|002|prix|C||10|0|O|ebien.prix|T");
        EXPECT_EQ(after, expected) << label;
        EXPECT_EQ(ini("VERSION", "noversion"), "3.0.2") << label;
        EXPECT_FALSE(xbase::workAreas().used("prbbral_ref")) << label;
        EXPECT_FALSE(xbase::workAreas().used("prbbral")) << label;

        EXPECT_FALSE(zd::previsFusionRubriques()) << label;
        EXPECT_EQ(f.rows("prbbral"), expected) << label;
    }
}

TEST(PrevisMerge, MissingReferenceTableIsAnErrorAndRecordsNoVersion) {
    zdtest::StartFolder f;
    installation(f);
    fs::remove(f.start() / "stru" / "prbbral.dbf");
    try {
        zd::previsFusionRubriques();
        ADD_FAILURE() << "no error";
    } catch (const xbase::Error& e) {
        EXPECT_EQ(e.number(), xbase::kFileNotFound);
    }
    EXPECT_EQ(ini("VERSION", "noversion"), " ");
    EXPECT_FALSE(xbase::workAreas().used("prbbral"));
}

TEST(PrevisSteps, Step250AddsNumkAndTheQuilvanaRowsOnce) {
    zdtest::StartFolder f;
    installation(f);
    zd::giniwr("QUILVANA", "DateVente", "N", "param.ini");
    zd::revision250();

    EXPECT_NE(fieldList(f, "plsbi").find("NUMK C15,"), std::string::npos);
    EXPECT_EQ(f.rows("plsbi").size(), 2u);
    EXPECT_EQ(f.rows("plsbi")[0].substr(0, 11), "001|A1|123|");
    EXPECT_EQ(tagKey(f, "plsbi", "smnk"), "source+mandataire+numk");
    EXPECT_EQ(tagKey(f, "plsbi", "smn"), "source+mandataire+numero");  // kept
    EXPECT_EQ(f.rows("psr"), (std::vector<std::string>{"001|Bralune", "010|Quilvana 6"}));
    EXPECT_EQ(f.rows("pst"), (std::vector<std::string>{"V|001", "A|010"}));
    EXPECT_EQ(f.rows("ptr"), (std::vector<std::string>{"V|Vente|001", "A|Vente VEK|"}));
    EXPECT_EQ(ini("QUILVANA", "DateVente"), "O");
    for (const char* t : {"plsbi", "psr", "pst", "ptr"})
        EXPECT_FALSE(xbase::workAreas().used(t)) << t;

    const auto files = f.snapshot();
    zd::revision250();
    EXPECT_EQ(f.snapshot(), files);
}

std::string run(const std::string& cmd) {
    std::string out;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return "popen failed";
    char buf[512];
    while (size_t n = std::fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    int status = ::pclose(p);
    EXPECT_EQ(status, 0) << "peer failed: " << cmd << "\n" << out;
    return out;
}

TEST(PrevisSteps, IndependentReadersSeeTheNewFieldAndTag) {
    zdtest::StartFolder f;
    installation(f);
    zd::revision250();
    const std::string dbf = f.data("plsbi").string();
    EXPECT_EQ(run("/usr/bin/python3 -c \"import dbfread,sys; t=dbfread.DBF(sys.argv[1]); "
                  "print([(x.name, x.type, x.length) for x in t.fields][-1], "
                  "[(r['SOURCE'], r['NUMERO'], r['NUMK']) for r in t])\" " +
                  dbf),
              "('NUMK', 'C', 15) [('001', '123', ''), ('002', '7', '')]\n");
    const std::string cdx = (f.start() / "DATA" / "plsbi.cdx").string();
    const std::string keys =
        run("/usr/bin/perl " + std::string(ZD_SOURCE_DIR) +
            "/tests/platform/xbase/peers/cdx_keys.pl '" + cdx + "' SMNK char 2>&1");
    // Trailing blanks of the keys are not shown by the tool.
    EXPECT_EQ(keys, "001A1\t1\n002B2\t2\n");
}

TEST(PrevisSteps, Step260ReplacesTheOldCommentExpressionOnly) {
    zdtest::StartFolder f;
    f.appTable("prbbral", {rubric("A", "L", "010", "a", "jolot2.comment"),
                           rubric("A", "L", "011", "b", "  JOLOT2.Comment"),
                           rubric("A", "L", "012", "c", "jolot2.commentaire"),
                           rubric("A", "L", "013", "d", "ebien.comment")});
    zd::revision260();
    std::vector<std::string> exprs;
    for (const std::string& r : f.rows("prbbral"))
        exprs.push_back(r.substr(r.rfind("|", r.size() - 3) + 1));
    EXPECT_EQ(exprs, (std::vector<std::string>{"jolot2.internet|T", "jolot2.internet|T",
                                               "jolot2.commentaire|T", "ebien.comment|T"}));
}

TEST(PrevisSteps, RubricsCarryThePhotoMarkerAndAnOptionalXmlBlock) {
    zdtest::StartFolder f;
    f.appTable(
        "prbbral",
        {rubric("A", "V", "003", "ref", "ebien.numero", "O"),
         rubric("A", "V", "004", "photo", "\"N\"", "O"), rubric("M", "L", "004", "photo", "", "N"),
         rubric("A", "V", "005", "xml", "XML", "O"), rubric("M", "L", "005", "xml", "XML", "N")});
    zd::revisionRubriques();
    const std::string mu = "\"" + cp("µ") + "\"";
    EXPECT_EQ(f.rows("prbbral"),
              (std::vector<std::string>{
                  "A|V|003|ref|C||10|0|O|ebien.numero|T", "A|V|004|photo|C||10|0|O|" + mu + "|T",
                  "M|L|004|photo|C||10|0|N|" + mu + "|T", "A|V|005|xml|C||10|0|N|XML|T",
                  "M|L|005|xml|C||10|0|N|XML|T"}));
    const auto files = f.snapshot();
    zd::revisionRubriques();
    EXPECT_EQ(f.snapshot(), files);
}

TEST(PrevisSteps, PobbralGetsItsDescriptiveColumnsAndTags) {
    const std::string described =
        "SRLIB C20,TR C1,TRLIB C40,VENDEUR C25,GENRE C1,GRLIB C40,PRIX N13.2,MANDAT C10,"
        "AVANCEMNT C3,TR_BRAL C25,VILLE C50,CP C5,TYPE C20,";
    struct Case {
        bool withSource;
        std::string fields;
    };
    const Case cases[] = {
        {true, "SOURCE C3,MANDATAIRE C6,NUMERO C10,MANQUE C100," + described},
        // A delivered table without source gets it after the key and reason.
        {false, "MANDATAIRE C6,NUMERO C10,MANQUE C100,SOURCE C3," + described},
    };
    for (const Case& c : cases) {
        zdtest::StartFolder f;
        std::vector<xbase::FieldDef> delivered = {{"MANDATAIRE", Type::Character, 6},
                                                  {"NUMERO", Type::Character, 10},
                                                  {"MANQUE", Type::Character, 100}};
        Row row = {C("A1"), C("123"), C("PB Bien introuvable")};
        if (c.withSource) {
            delivered.insert(delivered.begin(), {"SOURCE", Type::Character, 3});
            row.insert(row.begin(), C("001"));
        }
        f.table("pobbral", delivered, {{"mandataire", "mandataire+numero"}}, {row});
        zd::revisionPobbral();
        EXPECT_EQ(fieldList(f, "pobbral"), c.fields);
        EXPECT_NE(f.rows("pobbral")[0].find("A1|123|PB Bien introuvable"), std::string::npos);
        EXPECT_EQ(tagKey(f, "pobbral", "smn"), "source+mandataire+numero");
        EXPECT_EQ(tagKey(f, "pobbral", "tgdn"), "tr+genre+mandataire+numero");
        EXPECT_EQ(tagKey(f, "pobbral", "mandataire"), "mandataire+numero");
        EXPECT_FALSE(xbase::workAreas().used("pobbral"));

        const auto files = f.snapshot();
        zd::revisionPobbral();
        EXPECT_EQ(f.snapshot(), files);
    }
}

TEST(PrevisSteps, PbralphNumbersWidenWithRowsDeletedFlagsAndTagsKept) {
    zdtest::StartFolder f;
    const std::vector<xbase::FieldDef> delivered = {
        {"SOURCE", Type::Character, 3}, {"MANDATAIRE", Type::Character, 6},
        {"NUMERO", Type::Character, 6}, {"DEST", Type::Character, 30},
        {"TAILLE", Type::Numeric, 10}};
    f.table("pbralph", delivered, {{"dest", "dest"}, {"smn", "source+mandataire+numero"}},
            {{C("001"), C("A1"), C("123456"), C("a1@123456@1.jpg"), N(1200)},
             {C("001"), C("A1"), C("000017"), C("a1@000017@1.jpg"), N(0)}});
    {
        auto t = xbase::Table::open(f.data("pbralph").string(), true);
        t->go(2);
        t->remove();
        t->close();
    }
    zd::revisionPbralph();
    EXPECT_EQ(fieldList(f, "pbralph"), "SOURCE C3,MANDATAIRE C6,NUMERO C15,DEST C30,TAILLE N10,");
    const std::vector<std::string> expected = {"001|A1|123456|a1@123456@1.jpg|1200",
                                               "*001|A1|000017|a1@000017@1.jpg|0"};
    const auto rows = f.rows("pbralph");
    ASSERT_EQ(rows.size(), 2u);
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_NE(rows[i].find(expected[i].substr(expected[i][0] == '*' ? 1 : 0)),
                  std::string::npos)
            << rows[i];
    EXPECT_EQ(rows[1][0], '*');
    EXPECT_EQ(tagKey(f, "pbralph", "dest"), "dest");
    EXPECT_EQ(tagKey(f, "pbralph", "smn"), "source+mandataire+numero");
    EXPECT_FALSE(fs::exists(f.data("pbralph_zdw")));
    EXPECT_FALSE(xbase::workAreas().used("pbralph"));

    const auto files = f.snapshot();
    zd::revisionPbralph();
    EXPECT_EQ(f.snapshot(), files);
}

TEST(PrevisSteps, PtrsfrtPasswordWidensWhileTheRunHoldsTheTableOpen) {
    zdtest::StartFolder f;
    f.table("ptrsfrt",
            {{"ACTIF", Type::Logical, 1}, {"ANNONCEUR", Type::Character, 20},
             {"PASSE", Type::Character, 20}},
            {}, {{L(true), C("Portail"), C("secret")}});
    xbase::UseOptions o;
    o.area = xbase::kFreeArea;
    xbase::workAreas().use(f.data("ptrsfrt").string(), o);
    ASSERT_TRUE(xbase::workAreas().used("ptrsfrt"));
    zd::revisionPtrsfrt();
    EXPECT_TRUE(xbase::workAreas().used("ptrsfrt"));
    xbase::workAreas().close("ptrsfrt");
    EXPECT_EQ(fieldList(f, "ptrsfrt"), "ACTIF L1,ANNONCEUR C20,PASSE C120,");
    ASSERT_EQ(f.rows("ptrsfrt").size(), 1u);
    EXPECT_NE(f.rows("ptrsfrt")[0].find("Portail|secret"), std::string::npos);
}

// Widening rewrites the table as the same kind of table: a Visual FoxPro
// table stays one, with its code page and its memo block size.
TEST(PrevisSteps, WideningKeepsVersionCodePageAndMemoBlockSize) {
    zdtest::StartFolder f;
    struct Case {
        const char* table;
        const char* column;
        void (*run)();
        std::vector<xbase::FieldDef> fields;
        std::vector<Value> row;
    };
    const std::vector<Case> cases = {
        {"pbralph", "NUMERO", zd::revisionPbralph,
         {{"SOURCE", Type::Character, 3}, {"NUMERO", Type::Character, 6},
          {"NOTE", Type::Memo, 4}},
         {C("001"), C("123456"), Value::text(std::string(100, 'n'), true)}},
        {"pbralph", "NUMERO", zd::revisionPbralph,
         {{"SOURCE", Type::Character, 3}, {"NUMERO", Type::Character, 6}},
         {C("001"), C("123456")}},
        {"ptrsfrt", "PASSE", zd::revisionPtrsfrt,
         {{"ACTIF", Type::Logical, 1}, {"PASSE", Type::Character, 20},
          {"NOTE", Type::Memo, 4}},
         {L(true), C("secret"), Value::text(std::string(70, 'p'), true)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        const std::string path = f.data(c.table).string();
        xbase::Table::create(path, c.fields, xbase::CreateOptions{0x30, 0x57, 32});
        {
            auto t = xbase::Table::open(path, true);
            t->appendRecord(c.row);
            t->close();
        }
        c.run();
        auto t = xbase::Table::open(path);
        EXPECT_EQ(t->version(), 0x30);
        EXPECT_EQ(t->codePage(), 0x57);
        const bool memo = c.row.size() > 2;
        if (memo) {
            EXPECT_EQ(t->memoBlockSize(), 32);
        }
        const int i = t->fieldIndex(c.column);
        EXPECT_GT(t->fields()[size_t(i)].width, c.fields[size_t(i)].width);
        t->goTop();
        EXPECT_EQ(t->get(1).str().substr(0, 6), c.row[1].str().substr(0, 6));
        if (memo) {
            EXPECT_EQ(t->get(2).str(), c.row[2].str());
        }
        t->close();
    }
}

TEST(Previs, WholeRevisionTwiceLeavesEveryFileByteIdentical) {
    zdtest::StartFolder f;
    installation(f);
    zd::globals().gcparrevis = "2.40";
    zd::previs();
    EXPECT_EQ(zd::globals().gcparrevis, "2.60");
    EXPECT_EQ(ini("Application", cp("Données")), "2.60");
    EXPECT_EQ(ini("VERSION", "noversion"), "3.0.2");
    EXPECT_EQ(ini("QUILVANA", "DateVente"), "O");
    EXPECT_EQ(f.rows("prbbral").size(), 6u);  // 4 rows and 2 merged
    EXPECT_NE(f.rows("prbbral")[3].find("jolot2.internet"), std::string::npos);
    for (const char* t : {"prbbral", "plsbi", "psr", "pst", "ptr", "pobbral"})
        EXPECT_FALSE(xbase::workAreas().used(t)) << t;

    // The next start: the level starts again at 2.40, so every step runs.
    const auto files = f.snapshot();
    zd::globals().gcparrevis = "2.40";
    zd::previs();
    EXPECT_EQ(f.snapshot(), files);
}

TEST(Previs, LevelAtOrAboveAStepSkipsIt) {
    zdtest::StartFolder f;
    installation(f);
    zd::globals().gcparrevis = "2.50";
    zd::previs();
    EXPECT_EQ(fieldList(f, "plsbi").find("NUMK"), std::string::npos);  // 2.50 skipped
    EXPECT_EQ(ini("Application", cp("Données")), "2.60");
}

}  // namespace
