// Photo preparation over a program folder with real tables: the register,
// the work table of export lines, the server photo table and a Bralune
// package with its photo folder.
#include <gtest/gtest.h>

#include <QImage>

#include "common/data/sql.h"
#include "export/photo.h"
#include "photo_fixture.h"
#include "platform/image/image.h"
#include "platform/text/cp1252.h"
#include "platform/xbase/memcursor.h"
#include "sql_server.h"

namespace {

using namespace preptest;

const char* const kPhotos = "C:\\BRALUNE\\PHOTOS\\";

TEST(PhotoDecision, ActionAndServerRowGiveTheUpdateCode) {
    Value day = Value::dateYmd(2024, 3, 15), other = Value::dateYmd(2024, 3, 16);
    zd::PhotoServeur same{day, 1000}, newer{other, 1000}, bigger{day, 1001};
    struct Case {
        double envoi;
        int pos;
        const zd::PhotoServeur* server;
        const char* code;
    } cases[] = {
        {0, 1, nullptr, "-"},  {0, 1, &same, "D"},  {1, 3, nullptr, "-"}, {1, 3, &same, "D"},
        {2, 1, nullptr, "A"},  {2, 1, &same, "-"},  {2, 1, &newer, "M"},  {2, 1, &bigger, "M"},
        {2, 10, nullptr, "-"}, {2, 10, &same, "D"}, {3, 7, nullptr, "A"}, {3, 7, &same, "-"},
        {3, 7, &bigger, "M"},  {5, 1, &same, "D"},  {8, 1, nullptr, "-"}, {8, 4, &same, "D"},
    };
    for (const Case& c : cases) {
        std::string action = zd::actionPhoto(c.envoi, c.pos);
        EXPECT_EQ(zd::codeMiseAJour(action, c.server, day, 1000), c.code)
            << "envoi " << c.envoi << " pos " << c.pos << " server " << (c.server != nullptr);
    }
}

TEST(PhotoDecision, ServerNamesThatCannotBeFileNamesAreRefused) {
    struct Case {
        const char* adherent;
        const char* reference;
        int n;
        const char* dest;  // nullptr: refused
    } cases[] = {
        {" adh1 ", "ag01123", 2, "ADH1@AG01123@2.JPG"},
        {"A", "123456789012345678901", 10, "A@123456789012345678901@10.JPG"},  // 30
        {"AB", "123456789012345678901", 10, nullptr},                          // 31
        {"ADH", "..\\..\\X", 1, nullptr},
        {"ADH", "a/b", 1, nullptr},
        {"ADH", "a..b", 1, nullptr},
        {"ADH", "a:b", 1, nullptr},
        {"ADH", "   ", 1, nullptr},
    };
    for (const Case& c : cases) {
        std::string why;
        auto dest = zd::nomServeur(c.adherent, c.reference, c.n, &why);
        if (c.dest) {
            EXPECT_EQ(dest.value_or("?"), c.dest);
        } else {
            EXPECT_FALSE(dest) << c.reference << " gave " << *dest;
            EXPECT_FALSE(why.empty());
        }
    }
}

class Photos : public Machine {
  protected:
    void SetUp() override {
        Machine::SetUp();
        zd::globals().gcbral_adh = "adh1 ";
        zd::globals().glfiltreag = false;
        prp("001", "D", "", "C:\\BRALUNE\\DATA\\");
        prp("001", "P", "", kPhotos);
        std::vector<FieldDef> f = {C("MANDATAIRE", 6), C("NUMERO", 8), C("TYPE_TRANS", 20)};
        for (int i = 1; i <= 10; ++i) {
            static std::string names[11];
            names[i] = "PHOTO" + std::to_string(i);
            f.push_back({names[i], Type::Character, 60, 0});
        }
        ebienFields_ = f;
        dbf(data("tmpbrlbi"),
            {C("SOURCE", 3), C("MANDATAIRE", 6), C("NUMERO", 15), M("LIGNE"), L("PHOTO")}, {},
            {{"smn", "source+mandataire+numero"}});
        std::vector<FieldDef> ph = zd::champsPhotos();
        ph[2].width = 6;  // the server table as delivered
        dbf(data("pbralph"), ph, {}, {{"dest", "dest"}});
    }

    // A Bralune listing with its photo names (index 0 is photo1).
    void ebien(const std::vector<std::vector<std::string>>& listings) {
        std::vector<std::vector<Value>> rows;
        for (const auto& l : listings) {
            std::vector<Value> r;
            for (const auto& s : l) r.push_back(Value::text(s));
            rows.push_back(r);
        }
        dbf("C:\\BRALUNE\\DATA\\ebien.dbf", ebienFields_, rows,
            {{"mandataire", "mandataire+numero"}});
    }
    void exported(const std::string& source, const std::string& mand, const std::string& num) {
        append("tmpbrlbi", {Value::text(source), Value::text(mand), Value::text(num),
                            Value::text("\"x\"|", true), Value::logical(false)});
    }
    void onServer(const std::string& dest, const std::string& numero, const std::string& pos,
                  Value dt, double size, const std::string& source = "001") {
        append("pbralph", {Value::text(source), Value::text("AG0001"), Value::text(numero),
                           Value::text(pos), Value::text("x.jpg"), Value::text(dest), dt,
                           Value::number(size), Value::number(3), Value::text("A")});
    }
    void run(int slot = 1) {
        zd::ContextePhotos ctx;
        ctx.slot = slot;
        ctx.prtrlog = [this](const std::string& s) { log_.push_back(plat::text::toUtf8(s)); };
        zd::photo_traitement(ctx);
        xbase::workAreas().closeAll();
    }
    bool logged(const std::string& line) const {
        return std::find(log_.begin(), log_.end(), line) != log_.end();
    }
    std::vector<std::vector<std::string>> work() {
        return rows(data("tmpbrlph"), {"numero", "pos", "dest", "envoi", "codemaj"});
    }
    std::string target(const std::string& dest) const {
        return "C:\\ZELBOR\\transfert\\photo\\" + dest;
    }
    std::vector<std::string> transferFiles() const {
        std::vector<std::string> out;
        fs::path d = host("C:\\ZELBOR\\transfert\\photo\\");
        if (!fs::exists(d)) return out;
        for (const auto& e : fs::directory_iterator(d)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    bool flag(const std::string& num) {
        for (const auto& r : rows(data("tmpbrlbi"), {"numero", "photo"}))
            if (r[0] == num) return r[1] == "T";
        ADD_FAILURE() << "no tmpbrlbi row " << num;
        return false;
    }

    std::vector<FieldDef> ebienFields_;
    std::vector<std::string> log_;
};

TEST_F(Photos, PhotosInFieldsTwoAndFiveKeepTheirNumbersAndAreCopiedByteForByte) {
    const char raw[] = "\xff\xd8\xff\xe0 photo \x00\x01\x02 end";
    const std::string bytes(raw, sizeof raw - 1);  // the NULs inside, not the final one
    file(std::string(kPhotos) + "b.jpg", bytes);
    file(std::string(kPhotos) + "e.JpG", "second");
    ebien({{"AG0001", "123", "Vente", "", "b.jpg", "", "", "e.JpG"}});
    listing("001", "AG0001", "123", 3);
    exported("001", "AG0001", "123");
    run();

    EXPECT_EQ(work(), (std::vector<std::vector<std::string>>{
                          {"123", "2", "ADH1@0001123@2.JPG", "3", "A"},
                          {"123", "5", "ADH1@0001123@5.JPG", "3", "A"}}));
    EXPECT_EQ(transferFiles(),
              (std::vector<std::string>{"ADH1@0001123@2.JPG", "ADH1@0001123@5.JPG"}));
    EXPECT_EQ(read(target("ADH1@0001123@2.JPG")), bytes);
    EXPECT_EQ(read(target("ADH1@0001123@5.JPG")), "second");
    EXPECT_TRUE(flag("123"));
    EXPECT_TRUE(logged("    photo 1 : pas de photo"));
    EXPECT_TRUE(logged("    photo 2 : photo OK"));
    EXPECT_TRUE(logged("001.AG0001.123            .2  : 'photo 1', envoi création"));
    EXPECT_TRUE(logged("001.AG0001.123            .2  : copie fichier -> OK"));
}

TEST_F(Photos, FirstPhotoModeSendsPhotoOneAndOrdersTheOthersDeleted) {
    file(std::string(kPhotos) + "a.jpg", "one");
    file(std::string(kPhotos) + "j.jpg", "ten");
    file(std::string(kPhotos) + "c.jpg", "three");
    ebien({{"AG0001", "123", "Vente", "a.jpg", "", "c.jpg", "", "", "", "", "", "", "j.jpg"}});
    listing("001", "AG0001", "123", 2);
    exported("001", "AG0001", "123");
    onServer("ADH1@0001123@10.JPG", "123", "10", Value::dateYmd(2020, 1, 1), 3);
    run();

    EXPECT_EQ(work(), (std::vector<std::vector<std::string>>{
                          {"123", "1", "ADH1@0001123@1.JPG", "2", "A"},
                          {"123", "3", "ADH1@0001123@3.JPG", "2", "-"},
                          {"123", "10", "ADH1@0001123@10.JPG", "2", "D"}}));
    EXPECT_EQ(read(target("ADH1@0001123@1.JPG")), "one");
    EXPECT_TRUE(exists(target("ADH1@0001123@10.JPG")));
    EXPECT_EQ(read(target("ADH1@0001123@10.JPG")), "");
    EXPECT_FALSE(exists(target("ADH1@0001123@3.JPG")));
    EXPECT_TRUE(logged("001.AG0001.123            .10 : 'non ou sans photo', envoi suppression"));
    EXPECT_TRUE(logged("001.AG0001.123            .10 : fichier vide -> OK"));
}

TEST_F(Photos, UnchangedPhotosMakeNoFileAndLeaveTheFlagFalse) {
    file(std::string(kPhotos) + "a.jpg", "12345");
    stamp(std::string(kPhotos) + "a.jpg", 2024, 3, 15);
    ebien({{"AG0001", "123", "Vente", "a.jpg"}});
    listing("001", "AG0001", "123", 3);
    exported("001", "AG0001", "123");
    onServer("ADH1@0001123@1.JPG", "123", "1", Value::dateYmd(2024, 3, 15), 5);
    run();

    EXPECT_EQ(work()[0][4], "-");
    EXPECT_TRUE(transferFiles().empty());
    EXPECT_FALSE(flag("123"));
    EXPECT_TRUE(logged("001.AG0001.123            .1  : 'photo 1', serveur ok"));
}

TEST_F(Photos, AListingNotExportedOnlyGetsDeletionOrders) {
    // Mode "Non" and a listing the builder rejected (no export line).
    file(std::string(kPhotos) + "a.jpg", "a");
    file(std::string(kPhotos) + "b.jpg", "b");
    ebien({{"AG0001", "123", "Vente", "a.jpg"}, {"AG0001", "124", "Vente", "b.jpg"}});
    listing("001", "AG0001", "123", 0);
    listing("001", "AG0001", "124", 3);
    exported("001", "AG0001", "123");
    onServer("ADH1@0001124@1.JPG", "124", "1", Value::dateYmd(2020, 1, 1), 1);
    run();

    EXPECT_EQ(work(), (std::vector<std::vector<std::string>>{
                          {"123", "1", "ADH1@0001123@1.JPG", "0", "-"},
                          {"124", "1", "ADH1@0001124@1.JPG", "8", "D"}}));
    EXPECT_EQ(transferFiles(), std::vector<std::string>{"ADH1@0001124@1.JPG"});
    EXPECT_EQ(read(target("ADH1@0001124@1.JPG")), "");
    EXPECT_TRUE(logged("    photo 1 : le bien n'est pas à transférer"));
}

TEST_F(Photos, TheSweepDeletesVanishedPhotosOfThisAccountOnly) {
    ebien({});
    onServer("ADH1@0009999@1.JPG", "9999", "1", Value::dateYmd(2020, 1, 1), 1);
    onServer("ADH2@0009999@1.JPG", "9999", "1", Value::dateYmd(2020, 1, 1), 1);
    onServer("ADH1X@0009999@1.JPG", "9999", "1", Value::dateYmd(2020, 1, 1), 1);
    run();

    EXPECT_EQ(
        work(),
        (std::vector<std::vector<std::string>>{{"9999", "1", "ADH1@0009999@1.JPG", "3", "D"}}));
    EXPECT_EQ(transferFiles(), std::vector<std::string>{"ADH1@0009999@1.JPG"});
    EXPECT_EQ(fs::file_size(host(target("ADH1@0009999@1.JPG"))), 0u);
    // The server table is only read.
    EXPECT_EQ(rows(data("pbralph"), {"dest"}).size(), 3u);
    EXPECT_TRUE(logged("001.AG0001.9999           .1  : 'serveur', envoi suppression"));
}

TEST_F(Photos, AServerNameLeadingOutOfTheFolderMakesNoFile) {
    ebien({});
    onServer("ADH1@..\\..\\DATA\\plsbi.dbf", "1", "1", Value::dateYmd(2020, 1, 1), 1);
    std::string before = read(data("plsbi"));
    run();

    EXPECT_TRUE(transferFiles().empty());
    EXPECT_EQ(read(data("plsbi")), before);
    EXPECT_FALSE(exists("C:\\ZELBOR\\DATA\\plsbi.dbf.tmp"));
}

TEST_F(Photos, AFolderWithATildeRejectsEveryPhotoOfTheSource) {
    xbase::workAreas().closeAll();
    makeTable("prp");
    prp("001", "D", "", "C:\\BRALUNE\\DATA\\");
    prp("001", "P", "", "C:\\BRALU~1\\PHOTOS\\");
    file("C:\\BRALU~1\\PHOTOS\\a.jpg", "a");
    ebien({{"AG0001", "123", "Vente", "a.jpg"}});
    listing("001", "AG0001", "123", 3);
    exported("001", "AG0001", "123");
    run();

    EXPECT_TRUE(work().empty());
    EXPECT_TRUE(logged("    photo 1 : '~' C:\\BRALU~1\\PHOTOS\\a.jpg"));
    EXPECT_TRUE(transferFiles().empty());
}

// The folders are found as the line builder finds them: a prefix search
// of source, "D" and the dossier; a photo-folder row with an empty folder
// is a folder (the current one); photo paths are the stored folder and the
// stored name, nothing put between them.
TEST_F(Photos, FoldersAreFoundByTheLineBuildersRule) {
    xbase::workAreas().closeAll();
    makeTable("prp");
    prp("001", "D", "", "C:\\BRALUNE\\DATA\\");
    prp("001", "P", "", "");
    prp("004", "D", "GS", "C:\\FESRIC\\GS\\");
    prp("004", "P", "", "C:\\FESRIC\\PHOTOS\\");
    prp("009", "P", "", "#pas de repertoire#");
    std::vector<FieldDef> lots = {C("NO_LOT2", 5)};
    for (int i = 1; i <= 10; ++i) {
        static std::string names[11];
        names[i] = "PHOTO" + std::to_string(i);
        lots.push_back({names[i], Type::Character, 40, 0});
    }
    dbf("C:\\FESRIC\\GS\\jolot2.dbf", lots, {{Value::text("   12"), Value::text("l.jpg")}},
        {{"jolot2", "no_lot2"}});
    append("bralvelc",
           {Value::text("AB1234"), Value::text("AG"), Value::text("v"), Value::text("m"),
            Value::text("x"), Value::number(1), Value::number(0), Value::text("v.jpg")});
    ebien({{"AG0001", "123", "Vente", "b.jpg"}});
    listing("001", "AG0001", "123", 3);
    listing("004", "G", "   12", 3);  // the dossier a prefix of the row's
    listing("009", "000009", "1234", 3);
    run();

    EXPECT_TRUE(logged("    photo 1 : fichier inexistant (file) C:\\FESRIC\\PHOTOS\\l.jpg"));
    for (const auto& l : log_) EXPECT_EQ(l.find("PB R"), std::string::npos) << l;
    EXPECT_TRUE(logged("    photo 1 : fichier inexistant (file) b.jpg"));
    EXPECT_TRUE(logged("    photo 1 : fichier inexistant (file) #pas de repertoire#v.jpg"));
}

TEST_F(Photos, MissingFilesAndListingsAreLoggedAndSkipped) {
    ebien({{"AG0001", "123", "Vente", "gone.jpg"}});
    listing("001", "AG0001", "123", 3);
    listing("001", "AG0001", "777", 3);
    listing("001", "ZZ0001", "1", 3);
    exported("001", "AG0001", "123");
    run();

    EXPECT_TRUE(work().empty());
    EXPECT_TRUE(logged("    photo 1 : fichier inexistant (file) C:\\BRALUNE\\PHOTOS\\gone.jpg"));
    EXPECT_TRUE(logged("001.AG0001.777        : PB Bien introuvable"));
    EXPECT_TRUE(logged("001.ZZ0001.1          : PB Bien introuvable"));
}

TEST_F(Photos, APngBecomesADecodableJpegAndJpegNamesAreConverted) {
    QImage img(40, 30, QImage::Format_RGB32);
    img.fill(Qt::red);
    fs::create_directories(host(kPhotos));
    ASSERT_TRUE(img.save(QString::fromStdString(host(std::string(kPhotos) + "p.png").string())));
    file(std::string(kPhotos) + "q.jpeg", "not an image");
    ebien({{"AG0001", "123", "Vente", "p.png", "q.jpeg"}});
    listing("001", "AG0001", "123", 3);
    exported("001", "AG0001", "123");
    run();

    plat::image::ImageInfo info = plat::image::probe(host(target("ADH1@0001123@1.JPG")).string());
    EXPECT_EQ(info.format, "jpeg");
    EXPECT_EQ(info.width, 40);
    EXPECT_FALSE(exists(target("ADH1@0001123@2.JPG")));
    EXPECT_TRUE(logged("001.AG0001.123            .1  : fichier converti JPG -> OK"));
    EXPECT_TRUE(
        logged("001.AG0001.123            .2  : fichier converti JPG -> erreur création fichier"));
    EXPECT_TRUE(flag("123"));
}

TEST_F(Photos, AFailedConversionLeavesTheFlagFalse) {
    // The only photo could not be converted: no file, so no flag.
    file(std::string(kPhotos) + "q.png", "broken");
    ebien({{"AG0001", "123", "Vente", "q.png"}});
    listing("001", "AG0001", "123", 3);
    exported("001", "AG0001", "123");
    run();
    EXPECT_FALSE(flag("123"));
}

TEST_F(Photos, LongNamesAreRefusedNotCut) {
    std::string longName(45, 'x');
    longName += ".jpg";
    file(std::string(kPhotos) + longName, "a");
    file(std::string(kPhotos) + "ok.jpg", "b");
    ebien({{"AG0001", "123", "Vente", longName, "ok.jpg"},
           {"AG0001", "12345678", "Vente", "ok.jpg"}});
    listing("001", "AG0001", "123", 3);
    listing("001", "AG0001", "12345678", 3);
    zd::globals().gcbral_adh = "MEMBRE0123456789";  // 16 + "@0001123@2.JPG" fits; the next does not
    run();

    auto w = work();
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0][2], "MEMBRE0123456789@0001123@2.JPG");
    EXPECT_TRUE(logged("    photo 1 : nom de photo trop long (" + longName + ")"));
    EXPECT_TRUE(logged(
        "    photo 1 : nom de fichier serveur trop long (MEMBRE0123456789@000112345678@1.JPG)"));
}

TEST_F(Photos, AWideListingNumberIsKeptWholeAndFindsItsExportLine) {
    xbase::workAreas().closeAll();
    file(std::string(kPhotos) + "a.jpg", "a");
    ebien({{"AG0001", "12345678", "Vente", "a.jpg"}});
    listing("001", "AG0001", "12345678", 3);
    exported("001", "AG0001", "12345678");
    run();

    auto w = work();
    ASSERT_EQ(w.size(), 1u);
    EXPECT_EQ(w[0][0], "12345678");
    EXPECT_EQ(w[0][4], "A");
    EXPECT_TRUE(flag("12345678"));
}

TEST_F(Photos, ASlotOutsideOneToFiveOrdersNothing) {
    file(std::string(kPhotos) + "a.jpg", "a");
    ebien({{"AG0001", "123", "Vente", "a.jpg"}});
    listing("001", "AG0001", "123", 3);
    onServer("ADH1@0001123@1.JPG", "123", "1", Value::dateYmd(2020, 1, 1), 1);
    run(6);
    EXPECT_TRUE(transferFiles().empty());
}

TEST_F(Photos, EachSourceFamilyNamesItsPhotosByItsListingReference) {
    file("C:\\FESRIC\\PHOTOS\\l.jpg", "lot");
    file("C:\\DULVAREN\\IMG\\d.jpg", "dulvaren");
    file("C:\\VELCO\\v.jpg", "velco");
    file(std::string(kPhotos) + "b.jpg", "bralune");
    prp("004", "D", "GS", "C:\\FESRIC\\GS\\");
    prp("004", "P", "", "C:\\FESRIC\\PHOTOS\\");
    prp("007", "D", "", "C:\\DULVAREN\\");
    prp("007", "P", "", "C:\\DULVAREN\\IMG\\");
    prp("009", "P", "", "C:\\VELCO\\");
    prp("010", "D", "K01", "C:\\QUILVANA\\");
    std::vector<FieldDef> lots = {C("NO_LOT2", 5)};
    for (int i = 1; i <= 10; ++i) {
        static std::string names[11];
        names[i] = "PHOTO" + std::to_string(i);
        lots.push_back({names[i], Type::Character, 40, 0});
    }
    dbf("C:\\FESRIC\\GS\\jolot2.dbf", lots,
        {{Value::text("   12"), Value::text(""), Value::text("l.jpg")}}, {{"jolot2", "no_lot2"}});
    std::vector<FieldDef> img = {N("NUMEROAGENCE", 6), N("NUMEROAFFAIRE", 8)};
    for (int i = 1; i <= 10; ++i) {
        static std::string names[11];
        names[i] = "IMAGE" + std::to_string(i);
        img.push_back({names[i], Type::Character, 60, 0, true});
    }
    std::vector<Value> image = {Value::number(7), Value::number(31), Value::null(Type::Character),
                                Value::text("d.jpg")};
    xbase::workAreas().useCursor(
        std::make_shared<xbase::MemCursor>(img, std::vector<std::vector<Value>>{image}), "images");
    append("bralvelc",
           {Value::text("AB1234"), Value::text("AG"), Value::text("v"), Value::text("m"),
            Value::text("x"), Value::number(1), Value::number(0), Value::text("v.jpg")});
    ebien({{"AG0001", "123", "Vente", "b.jpg"}});
    listing("004", "GS", "   12", 3);
    listing("007", "000007", "000031", 3);
    listing("009", "000009", "1234", 3);
    listing("010", "K01", "", 3);
    listing("001", "AG0001", "123", 3);
    for (auto [s, m, n] : {std::tuple{"004", "GS", "12"},
                           {"007", "000007", "000031"},
                           {"009", "000009", "1234"},
                           {"001", "AG0001", "123"}})
        exported(s, m, n);
    // With the agency filter on, the reference of the Bralune family is
    // the preparation's rubric "003".
    zd::globals().glfiltreag = true;
    zd::ContextePhotos ctx;
    ctx.slot = 1;
    ctx.prtrlog = [this](const std::string& s) { log_.push_back(s); };
    std::vector<std::string> asked;
    ctx.valRub = [&](std::string_view r) {
        asked.push_back(std::string(r));
        return std::string("REF-9");
    };
    zd::photo_traitement(ctx);
    xbase::workAreas().closeAll();

    EXPECT_EQ(transferFiles(), (std::vector<std::string>{"ADH1@000031@2.JPG", "ADH1@AB1234@1.JPG",
                                                         "ADH1@GS12@2.JPG", "ADH1@REF-9@1.JPG"}));
    EXPECT_EQ(read(target("ADH1@GS12@2.JPG")), "lot");
    EXPECT_EQ(read(target("ADH1@000031@2.JPG")), "dulvaren");
    EXPECT_EQ(read(target("ADH1@AB1234@1.JPG")), "velco");
    EXPECT_EQ(read(target("ADH1@REF-9@1.JPG")), "bralune");
    EXPECT_EQ(asked, std::vector<std::string>{"003"});
    for (const char* n : {"12", "000031", "1234", "123"}) EXPECT_TRUE(flag(n)) << n;
    // Source 010 has no photos and says nothing.
    for (const auto& l : log_) EXPECT_EQ(l.find("010."), std::string::npos) << l;
}

class SqlPhotos : public Photos {
  protected:
    void SetUp() override {
        Photos::SetUp();
        server_.db.sqlite(R"(
CREATE TABLE jolot2 (pk_id INTEGER PRIMARY KEY, no_lot2 VARCHAR(10), photo1 VARCHAR(40), photo2 VARCHAR(40), photo3 VARCHAR(40), photo4 VARCHAR(40), photo5 VARCHAR(40), photo6 VARCHAR(40), photo7 VARCHAR(40), photo8 VARCHAR(40), photo9 VARCHAR(40), photo10 VARCHAR(40), pk_dossier CHAR(3), pk_folio CHAR(1), pk_archive INT);
INSERT INTO jolot2 VALUES (1,'12','a.jpg',NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,'001','G',0),(2,'12','other.jpg',NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,'002','G',0),(3,'13','a.jpg',NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,NULL,'001','G',1);
)");
        zd::globals().gcsqldorsemi = "O";
    }
    TestSqlServer server_;
};

TEST_F(SqlPhotos, DorsemiLotsReadTheirNamesFromTheLiveRowOfTheirDossier) {
    file("C:\\DORSEMI\\PHOTOS\\a.jpg", "a");
    prp("005", "D", "G001", "C:\\DORSEMI\\G001\\");
    prp("005", "P", "", "C:\\DORSEMI\\PHOTOS\\");
    ebien({});
    listing("005", "G001", "   12", 3);
    listing("005", "G001", "   13", 3);  // archived on the server
    exported("005", "G001", "12");
    run();

    EXPECT_EQ(
        work(),
        (std::vector<std::vector<std::string>>{{"   12", "1", "ADH1@G00112@1.JPG", "3", "A"}}));
    EXPECT_EQ(read(target("ADH1@G00112@1.JPG")), "a");
    EXPECT_TRUE(logged("005.G001  .   13      : PB Bien introuvable"));
    EXPECT_EQ(xbase::workAreas().areaOf("jolot2"), 0);
}

class RecordingVue : public zd::VuePreparation {
  public:
    void lblTraitement(const std::string& t) override { labels.push_back(plat::text::toUtf8(t)); }
    void lblBien(const std::string& t) override { labels.push_back(plat::text::toUtf8(t)); }
    void lblValRefBien(const std::string& t) override { refs.push_back(t); }
    void setcntmax(double n) override { max_ = n; }
    void setcnt(double n) override { cnt_ = n; }
    void affiche() override { fractions.push_back(max_ > 0 ? cnt_ / max_ : -1); }
    std::vector<std::string> labels, refs;
    std::vector<double> fractions;

  private:
    double max_ = 0, cnt_ = 0;
};

TEST_F(Photos, EachStepFillsItsOwnQuarterOfTheBar) {
    file(std::string(kPhotos) + "a.jpg", "a");
    file(std::string(kPhotos) + "b.jpg", "b");
    ebien({{"AG0001", "123", "Vente", "a.jpg", "b.jpg"}, {"AG0001", "124", "Vente"}});
    listing("001", "AG0001", "123", 3);
    listing("001", "AG0001", "124", 3);
    exported("001", "AG0001", "123");
    onServer("ADH1@0009999@1.JPG", "9999", "1", Value::dateYmd(2020, 1, 1), 1);
    RecordingVue vue;
    zd::ContextePhotos ctx;
    ctx.slot = 1;
    ctx.vue = &vue;
    ctx.prtrlog = [](const std::string&) {};
    zd::photo_traitement(ctx);
    xbase::workAreas().closeAll();

    EXPECT_EQ(vue.labels, (std::vector<std::string>{
                              "Traitement en cours : Préparation des photos...", "Photo : "}));
    ASSERT_FALSE(vue.fractions.empty());
    EXPECT_EQ(vue.fractions.front(), 0);
    EXPECT_EQ(vue.fractions.back(), 1);
    for (size_t i = 1; i < vue.fractions.size(); ++i)
        EXPECT_GE(vue.fractions[i], vue.fractions[i - 1]) << "at " << i;
    for (double q : {0.25, 0.5, 0.75})
        EXPECT_NE(std::find(vue.fractions.begin(), vue.fractions.end(), q), vue.fractions.end())
            << q;
    // Inventory of two listings: 1/8 and 2/8; the last row of each step
    // closes its quarter.
    EXPECT_EQ(vue.fractions[1], 0.125);
    EXPECT_EQ(vue.refs, (std::vector<std::string>{"ADH1@0001123@1.JPG", "ADH1@0001123@2.JPG",
                                                  "ADH1@0009999@1.JPG"}));
}

TEST_F(Photos, ACopyThatFailsGoesToTheErrorHandlerAndTheRunGoesOn) {
    file(std::string(kPhotos) + "a.jpg", "a");
    file(std::string(kPhotos) + "b.jpg", "b");
    ebien({{"AG0001", "123", "Vente", "a.jpg", "b.jpg"}});
    listing("001", "AG0001", "123", 3);
    exported("001", "AG0001", "123");
    zd::ContextePhotos ctx;
    ctx.slot = 1;
    ctx.prtrlog = [this](const std::string& s) { log_.push_back(plat::text::toUtf8(s)); };
    zd::ErrorHandler::setLogFolder(root_.string());
    zd::ErrorHandler::install();
    boxes_->answer(plat::ui::Ok);
    {
        zd::PreparationPhotos p(ctx);
        p.photo_inventaire();
        p.photo_definir_action();
        p.balayage();
        // The photo goes away between the inventory and the copy.
        fs::remove(host(std::string(kPhotos) + "a.jpg"));
        p.fichiers();
    }
    zd::ErrorHandler::remove();
    zd::ErrorHandler::setLogFolder({});
    xbase::workAreas().closeAll();

    EXPECT_TRUE(logged("001.AG0001.123            .1  : copie fichier -> erreur création fichier"));
    EXPECT_TRUE(logged("001.AG0001.123            .2  : copie fichier -> OK"));
    EXPECT_TRUE(fs::exists(root_ / "error.log"));
    EXPECT_EQ(boxes_->messages().size(), 1u);
    EXPECT_TRUE(flag("123"));  // photo 2 was copied
    EXPECT_EQ(transferFiles(), std::vector<std::string>{"ADH1@0001123@2.JPG"});
}

TEST_F(Photos, AModeOutsideZeroToThreeSendsNothingAndEnvoiKeepsToOneDigit) {
    file(std::string(kPhotos) + "a.jpg", "a");
    ebien({{"AG0001", "123", "Vente", "a.jpg"}});
    listing("001", "AG0001", "123", 7);
    onServer("ADH1@0001123@1.JPG", "123", "1", Value::dateYmd(2020, 1, 1), 1);
    run();
    EXPECT_EQ(
        work(),
        (std::vector<std::vector<std::string>>{{"123", "1", "ADH1@0001123@1.JPG", "5", "D"}}));
}

}  // namespace
