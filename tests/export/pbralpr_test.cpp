// The preparation run: transfer folder emptied, tmpbrlbi made anew, pobbral
// emptied, the slot's count, the listing file written sorted with the photo
// marker, and its log lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "export/export_fixture.h"
#include "export/pbralpr.h"
#include "export/prtrlog.h"
#include "platform/text/cp1252.h"
#include "platform/ui/scriptedboxes.h"
#include "shell/kit/pslog.h"

namespace fs = std::filesystem;
using namespace exporttest;
using plat::text::cp;

namespace {

std::tm heure() {
    std::tm t{};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 0;
    t.tm_mday = 5;
    t.tm_hour = 14;
    t.tm_min = 3;
    t.tm_sec = 9;
    return t;
}

struct Vue : zd::VuePbralpr {
    bool* fermee = nullptr;
    std::vector<std::string> traitements;
    double max = -1, cnt = -1;
    bool masque = false, ferme = false;
    long long a = -1, v = -1, nv = -1;
    void lblTraitement(const std::string& t) override { traitements.push_back(t); }
    void setcntmax(double m) override { max = m; }
    void setcnt(double n) override { cnt = n; }
    void compteurs(long long x, long long y, long long z) override { a = x, v = y, nv = z; }
    void masquerBien() override { masque = true; }
    void fermer() override {
        ferme = true;
        if (fermee) *fermee = true;
    }
};

class PbralprTest : public ProgramFolder {
  protected:
    void SetUp() override {
        ProgramFolder::SetUp();
        zd::setLogClock(heure);
        scoped_ = std::make_unique<plat::ui::ScopedBoxes>(boxes_);
        // Slot 1 modes 2, 0, 3, 1 and a deleted row with mode 2; slot 2 all 0.
        data(
            "plsbi",
            {C("SOURCE", 3), C("MANDATAIRE", 6), C("NUMERO", 15), C("NUMK", 15), N("TR_ABLE_BR", 1),
             N("TR_ABLE_A2", 1), N("TR_ABLE_A3", 1), N("TR_ABLE_A4", 1), N("TR_ABLE_A5", 1)},
            {{T("001"), T("AG1"), T("12"), T(""), Nb(2), Nb(0), Nb(0), Nb(0), Nb(0)},
             {T("001"), T("AG1"), T("13"), T(""), Nb(0), Nb(0), Nb(0), Nb(0), Nb(0)},
             {T("002"), T("AG2"), T("7"), T(""), Nb(3), Nb(0), Nb(0), Nb(0), Nb(0)},
             {T("001"), T("AG0"), T("99"), T(""), Nb(1), Nb(0), Nb(0), Nb(0), Nb(0)},
             {T("001"), T("AG9"), T("5"), T(""), Nb(2), Nb(0), Nb(0), Nb(0), Nb(0)}},
            {}, {5});
        data("pobbral", {C("SOURCE", 3), C("MANDATAIRE", 6), C("NUMERO", 15), C("MANQUE", 100)},
             {{T("009"), T("OLD"), T("1"), T("ancien rejet")}});
        data("ptrsfrt",
             {L("ACTIF"), C("ANNONCEUR", 30), C("ADHERENT", 20), L("PEMROLAN"), C("SITE", 60),
              C("COMPTE", 30), C("PASSE", 100), L("FTP_MODE")},
             {{B(true), T("Portail"), T("4711  "), B(false), T("s"), T("c"), T(""), B(false)},
              {B(true), T("Reseau"), T(" 88 "), B(true), T("s"), T("c"), T(""), B(false)}});
        xbase::UseOptions o;
        o.alias = "PTRSFRT";
        o.area = xbase::kFreeArea;
        xbase::workAreas().use(windows(dir / "data" / "ptrsfrt.dbf"), o);
        xbase::workAreas().cursor("PTRSFRT").go(1);
        // What an earlier preparation left.
        fs::create_directories(dir / "transfert" / "photo");
        std::ofstream(dir / "transfert" / "biens.txt") << "vieux";
        std::ofstream(dir / "transfert" / "88@biens.txt") << "vieux";
        std::ofstream(dir / "transfert" / "garder.dat") << "autre";
        std::ofstream(dir / "transfert" / "photo" / "X@1.JPG") << "vieille";
        ASSERT_TRUE(zd::ouvrirPrTrLog((dir / "log").string(), heure()));
    }
    void TearDown() override {
        scoped_.reset();
        zd::setLogClock({});
        ProgramFolder::TearDown();
    }
    std::string journal() {
        zd::fermerPrTrLog(heure());
        return read(dir / "log" / zd::nomPrTrLog(heure()));
    }

    // A builder that accepts listings 12 and 7 (out of key order) and
    // rejects 99; the photo step marks listing 7.
    zd::HooksPreparation hooks() {
        zd::HooksPreparation h;
        h.constructeur = [this](int slot, const zd::Raff& raff) {
            slots.push_back(slot);
            auto& w = xbase::workAreas();
            auto& t = w.cursor("tmpbrlbi");
            t.appendRecord(
                {T("002"), T("AG2"), T("7"), Value::text("002|7|\xB5|x\xB5y", true), B(false)});
            ++zd::etatRun().gnNbValides;
            t.appendRecord(
                {T("001"), T("AG1"), T("12"), Value::text("001|12|\xB5", true), B(false)});
            ++zd::etatRun().gnNbValides;
            auto& p = w.cursor("plsbi");
            p.go(4);
            zd::rejete(cp("Genre non géré"), raff);
        };
        h.analyseRejets = [this] {
            analyses.push_back(vueFermee ? "apres fermeture" : "avant fermeture");
        };
        h.photos = [this](const zd::ContextePhotos& ctx) {
            photosSlot = ctx.slot;
            avecValRub = bool(ctx.valRub);
            adherentVu = zd::globals().gcbral_adh;
            ctx.prtrlog("* photos");
            auto& t = xbase::workAreas().cursor("tmpbrlbi");
            for (t.goTop(); !t.eof(); t.skip())
                if (xbase::trimRight(t.get("numero").str()) == "7") t.put("photo", B(true));
        };
        return h;
    }

    std::shared_ptr<plat::ui::ScriptedBoxes> boxes_ = std::make_shared<plat::ui::ScriptedBoxes>();
    std::unique_ptr<plat::ui::ScopedBoxes> scoped_;
    std::vector<int> slots;
    std::vector<std::string> analyses;
    bool vueFermee = false;
    bool avecValRub = false;
    int photosSlot = 0;
    std::string adherentVu;
};

TEST_F(PbralprTest, WritesTheSortedListingFileWithThePhotoMarker) {
    Vue vue;
    vue.fermee = &vueFermee;
    zd::pbralpr(&vue, hooks());
    EXPECT_EQ(analyses, std::vector<std::string>{"apres fermeture"});

    EXPECT_EQ(read(dir / "transfert" / "biens.txt"), "001|12|N\r\n002|7|O|xOy\r\n");
    EXPECT_FALSE(fs::exists(dir / "transfert" / "88@biens.txt"));
    EXPECT_FALSE(fs::exists(dir / "transfert" / "photo" / "X@1.JPG"));
    EXPECT_TRUE(fs::exists(dir / "transfert" / "garder.dat"));
    EXPECT_EQ(zd::etatRun().gnNbATransf, 3);
    EXPECT_EQ(zd::etatRun().gnNbValides, 2);
    EXPECT_EQ(zd::etatRun().gnNbNonValides, 1);
    EXPECT_EQ(slots, std::vector<int>{1});
    EXPECT_EQ(photosSlot, 1);
    EXPECT_TRUE(avecValRub);
    EXPECT_EQ(adherentVu, "4711" + std::string(16, ' '));  // as stored, blank-filled
    EXPECT_EQ(rowsOf("pobbral", {"numero", "manque"}),
              std::vector<std::string>{"99/" + cp("Genre non géré")});
    EXPECT_EQ(vue.max, 3);  // the photo step would set its own
    EXPECT_EQ(vue.cnt, 100);
    EXPECT_EQ(vue.a, 3);
    EXPECT_EQ(vue.nv, 1);
    EXPECT_TRUE(vue.masque);
    EXPECT_TRUE(vue.ferme);
    EXPECT_EQ(vue.traitements.front(), cp("Traitement en cours : Préparation des biens..."));
    EXPECT_EQ(vue.traitements.back(), cp("Préparation terminée."));
    EXPECT_TRUE(boxes_->shown().empty());

    const std::string etoiles(40, '*');
    EXPECT_EQ(journal(), etoiles + "\r\n" + cp("* Préparation du 05/01/2026 à 14:03:09 *") +
                             "\r\n" + etoiles + "\r\n\r\n* photos\r\n\r\nFichier biens.txt OK\r\n" +
                             cp("A transférer = 3 ; Valides = 2 ; non valides = 1") +
                             "\r\n\r\n\r\n" + std::string(18, '*') + "\r\n" +
                             cp("* Fin à 14:03:09 *") + "\r\n" + std::string(18, '*') + "\r\n");
    EXPECT_EQ(std::string(cp("* Préparation du 05/01/2026 à 14:03:09 *")).size(), 40u);
}

TEST_F(PbralprTest, PemrolanAccountNamesTheFileAfterItsMember) {
    xbase::workAreas().cursor("PTRSFRT").go(2);
    zd::pbralpr(nullptr, hooks());
    EXPECT_EQ(read(dir / "transfert" / "88@biens.txt"), "001|12|N\r\n002|7|O|xOy\r\n");
    EXPECT_FALSE(fs::exists(dir / "transfert" / "biens.txt"));
    EXPECT_NE(journal().find("Fichier 88@biens.txt OK\r\n"), std::string::npos);
}

TEST_F(PbralprTest, EmptySlotGivesAnEmptyFileAndZeroCounts) {
    zd::etatRun().gnNocolplsbi = 2;
    zd::HooksPreparation h = hooks();
    h.constructeur = [this](int slot, const zd::Raff&) { slots.push_back(slot); };
    zd::pbralpr(nullptr, h);
    EXPECT_EQ(read(dir / "transfert" / "biens.txt"), "");
    EXPECT_TRUE(fs::exists(dir / "transfert" / "biens.txt"));
    EXPECT_EQ(zd::etatRun().gnNbATransf, 0);
    EXPECT_EQ(rowsOf("pobbral", {"numero"}).size(), 0u);  // emptied
    EXPECT_NE(journal().find(cp("A transférer = 0 ; Valides = 0 ; non valides = 0")),
              std::string::npos);
}

TEST_F(PbralprTest, SlotOutsideOneToFiveWarnsTwiceAndBuildsNothing) {
    zd::etatRun().gnNocolplsbi = 6;
    boxes_->answer(plat::ui::Ok).answer(plat::ui::Ok);
    zd::pbralpr(nullptr, hooks());
    ASSERT_EQ(boxes_->messages().size(), 2u);
    for (const auto& m : boxes_->messages()) {
        EXPECT_EQ(m.text, cp("Aucun annonceur trouvé, merci de contacter le service assistance"));
        EXPECT_EQ(m.icon, plat::ui::Icon::Exclamation);
    }
    EXPECT_TRUE(slots.empty());
    EXPECT_EQ(read(dir / "transfert" / "biens.txt"), "");
}

TEST_F(PbralprTest, FileThatCannotBeCreatedIsLoggedAndTheOldOneIsNotHalfWritten) {
    // The transfer folder is a file: nothing can be created in it.
    fs::remove_all(dir / "transfert");
    std::ofstream(dir / "transfert") << "bloque";
    zd::pbralpr(nullptr, hooks());
    EXPECT_EQ(read(dir / "transfert"), "bloque");
    EXPECT_NE(journal().find(cp("Fichier biens.txt non créé\r\nA transférer = 3")),
              std::string::npos);
}

}  // namespace
