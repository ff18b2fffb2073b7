// The 120-character bank statement: amounts, dates and fields of each
// record kind, and one account's reading into the statement lines, its
// refusals first.
#include <gtest/gtest.h>

#include <optional>

#include "common/accounting/releve.h"
#include "rappro_fixture.h"

namespace {

using namespace comptatest;

TEST(MontantReleve, SignCharactersGiveTheLastDigitAndTheSign) {
    struct Cas {
        std::string texte;
        std::optional<int64_t> centimes;
    };
    // A final + or - is only a sign, so 100+ is 100 and not 1000, while a plain final digit counts
    // as a positive digit. Accented e characters stand in for the braces, as in the French 7-bit
    // character set. Leading blanks are accepted; a blank among the digits, an all-blank field or
    // a lone { is refused.
    const std::vector<Cas> cas = {
        {"0000000012345{", 123450},   {"0000000012345}", -123450},
        {"0000000012345A", 123451},   {"0000000012345I", 123459},
        {"0000000012345J", -123451},  {"0000000012345R", -123459},
        {"0000000000100+", 100},      {"0000000000100-", -100},
        {"0000000012345,", 123450},   {"0000000012345\xe9", 123450},
        {"0000000012345\x8a", -123450}, {"0000000012345\xe8", -123450},
        {"00000000001000", 1000},     {"0000000000000{", 0},
        {"0000000000000}", 0},        {"   0000012345{", 123450},
        {"              ", std::nullopt}, {"0000000012345S", std::nullopt},
        {"0000000012345*", std::nullopt}, {"00000 0012345{", std::nullopt},
        {"{", std::nullopt},
    };
    zd::rapprochement r;
    r._pNouveauMontant = zd::Centimes(777);
    for (const Cas& c : cas) {
        SCOPED_TRACE("[" + c.texte + "]");
        const bool ok = r._mconversionmontant(c.texte);
        EXPECT_EQ(ok, c.centimes.has_value());
        if (c.centimes) {
            EXPECT_EQ(r._pNouveauMontant.centimes(), *c.centimes);
        } else {
            r._pNouveauMontant = zd::Centimes(777);
        }
        EXPECT_EQ(r._pNouveauMontant.centimes(), c.centimes.value_or(777));
    }
}

// Two-digit years all fall in 2000 to 2099, so 99 gives 2099. Anything that is not a real day,
// such as 29/02/2023, month 13, a blank inside or a short text, gives the blank date instead of an
// error.
TEST(DateReleve, YearsOfTheCenturyAndImpossibleDatesEmpty) {
    const std::vector<std::pair<std::string, std::string>> cas = {
        {"010424", "01/04/2024"}, {"290224", "29/02/2024"}, {"311299", "31/12/2099"},
        {"010100", "01/01/2000"}, {"290223", "  /  /    "}, {"310424", "  /  /    "},
        {"000124", "  /  /    "}, {"011324", "  /  /    "}, {"01 424", "  /  /    "},
        {"      ", "  /  /    "}, {"0104", "  /  /    "}};
    for (const auto& [texte, attendu] : cas)
        EXPECT_EQ(zd::texteDate(zd::dateReleve(texte)), attendu) << texte;
    EXPECT_EQ(zd::dateDeTexte("29/02/2024").julian(), zd::dateReleve("290224").julian());
    // The blank date text converts back to day number 0, so an empty date survives the trip in
    // both directions.
    EXPECT_EQ(zd::dateDeTexte(zd::kDateVide).julian(), 0);
}

// Fields are cut by position and kept raw: the amount keeps its sign character and the date its
// six digits. Converting them is left to the caller.
TEST(EnregistrementReleve, ColumnsOfEachRecordKind) {
    const auto solde = zd::EnregistrementReleve::lire(enr("01", kA, "010424", "0000000012345{"));
    EXPECT_EQ(solde.code, "01");
    EXPECT_EQ(solde.banque, "30004");
    EXPECT_EQ(solde.guichet, "00123");
    EXPECT_EQ(solde.compte, "00012345678");
    // The identity is bank, branch and account number joined, the form in which a record is
    // matched with an account.
    EXPECT_EQ(solde.identite(), kA);
    EXPECT_EQ(solde.date, "010424");
    EXPECT_EQ(solde.montant, "0000000012345{");

    const auto mvt = zd::EnregistrementReleve::lire(
        enr("04", kB, "020424", "0000000000450}", "01", "PRLV EDF FACTURE 123456 AVRIL 2024 ET PLUS", "F123456"));
    EXPECT_EQ(mvt.operation, "01");
    // The thirtieth character is the blank after AVRIL, and it is kept: reading a record does not
    // trim.
    EXPECT_EQ(mvt.libelle, "PRLV EDF FACTURE 123456 AVRIL ");  // the first 30
    EXPECT_EQ(mvt.reference, "F123456");
    EXPECT_EQ(mvt.identite(), kB);

    const auto fin = zd::EnregistrementReleve::lire(enr("07", kA, "300424", "0000000013089B"));
    EXPECT_EQ(fin.code, "07");
    EXPECT_EQ(fin.date, "300424");
    EXPECT_EQ(fin.montant, "0000000013089B");

    // A short line reads as padded: nothing past its end.
    const auto court = zd::EnregistrementReleve::lire("0430004");
    EXPECT_EQ(court.banque, "30004");
    EXPECT_EQ(court.compte, std::string(11, ' '));
    EXPECT_EQ(court.montant, std::string(14, ' '));
}

// Two accounts whose identities match kA and kB are set up by hand, and rappba is opened directly,
// so these tests depend on neither the account selection nor the compaction at opening.
class Lecture : public Rappro {
  protected:
    void SetUp() override {
        Rappro::SetUp();
        rappba({{t("512000"), d(2024, 3, 5), t("P1"), t("Ancien"), n(0), n(10)},
                {t("512100"), d(2024, 3, 6), t("P2"), t("Autre compte"), n(3), n(0)}});
        xbase::UseOptions o;
        o.area = xbase::kFreeArea;
        xbase::workAreas().use(zd::globals().gvekdata + "rappba", o);
        r._pTableauDesComptes.resize(3);
        // ligne() counts from 1, so 2 is index 1, the first real account after the blank slot. It
        // is the same number that _mlecturefichier takes.
        zd::CompteRappro& a = r.ligne(2);
        a.compte = "512000";
        a.banque = "30004";
        a.guichet = "00123";
        a.numcompte = "00012345678";
        // This date and the balance below are what an opening record must repeat exactly. The
        // usual one here, 010424 with 12345{, does: 01/04/2024 and 1234.50.
        a.datedebut = "01/04/2024";
        a.soldedebut = zd::Centimes(123450);
        zd::CompteRappro& b = r.ligne(3);
        b.compte = "512100";
        b.banque = "10107";
        b.guichet = "00456";
        b.numcompte = "00098765432";
    }
    std::string releve(const std::vector<std::string>& lignes) {
        file("banque", "releve.txt", fichier(lignes));
        return folder("banque") + "releve.txt";
    }
    // The DATE order sorts by account, then by date, and deleted records do not appear, so two
    // calls can be compared directly.
    static std::vector<std::string> lignes() {
        xbase::setOrder("DATE", "rappba");
        return rows("rappba", {"compte", "date", "piece", "libelle", "debit", "credit", "pointe"});
    }

    zd::rapprochement r;
};

// The checks run before anything is written: the file, the account, the kind of its first record,
// the opening amount, the date, then the balance. Old lines may be deleted only once all have
// passed.
TEST_F(Lecture, EachRefusalShowsItsMessageAndLeavesTheLinesAsTheyWere) {
    struct Cas {
        const char* nom;
        std::vector<std::string> releve;  // none: no file
        std::string datedebut;
        int64_t soldedebut;
        std::string message;
    };
    const std::string ouverture = enr("01", kA, "010424", "0000000012345{");
    // An account never reconciled is refused whatever the statement's date, even when an
    // impossible date reads as blank and so equals the blank one expected. Balances are compared
    // to the cent and with their sign: 800J is -80.01 against -80.00.
    const std::vector<Cas> cas = {
        {"no file", {}, "01/04/2024", 123450, "Fichier de rapprochement inexistant ou bloqu\xe9"},
        {"another account only",
         {enr("01", kB, "010424", "0000000012345{"), enr("07", kB, "300424", "0000000012345{")},
         "01/04/2024", 123450, "Le relev\xe9 ne correspond pas au num\xe9ro de compte"},
        {"the account starts with a movement",
         {enr("04", kA, "020424", "0000000000800{"), ouverture}, "01/04/2024", 123450,
         "Premier enregistrement incorrect"},
        {"unreadable opening balance", {enr("01", kA, "010424", "0000000012345X")}, "01/04/2024",
         123450, "Probl\xe8me lors de la conversion du montant : 0000000012345X"},
        {"not the day after the last statement", {enr("01", kA, "020424", "0000000012345{")},
         "01/04/2024", 123450,
         "La date de relev\xe9 ne correspond pas (r\xe9" "cup\xe9r\xe9 : 02/04/2024, dernier : 01/04/2024)"},
        {"an account never reconciled", {ouverture}, zd::kDateVide, 123450,
         "La date de relev\xe9 ne correspond pas (r\xe9" "cup\xe9r\xe9 : 01/04/2024, dernier :   /  /    )"},
        {"an impossible date for an account never reconciled",
         {enr("01", kA, "310424", "0000000012345{")}, zd::kDateVide, 123450,
         "La date de relev\xe9 ne correspond pas (r\xe9" "cup\xe9r\xe9 :   /  /    , dernier :   /  /    )"},
        {"one cent apart", {enr("01", kA, "010424", "0000000012345A")}, "01/04/2024", 123450,
         "Le solde ne correspond pas (r\xe9" "cup\xe9r\xe9 : 1234.51, dernier : 1234.50)"},
        {"negative balances", {enr("01", kA, "010424", "0000000000800J")}, "01/04/2024", -8000,
         "Le solde ne correspond pas (r\xe9" "cup\xe9r\xe9 : -80.01, dernier : -80.00)"},
    };
    const std::vector<std::string> avant = lignes();
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        r.ligne(2).datedebut = c.datedebut;
        r.ligne(2).soldedebut = zd::Centimes(c.soldedebut);
        const std::string chemin =
            c.releve.empty() ? folder("banque") + "absent.txt" : releve(c.releve);
        // The messages add up from one case to the next, so the count is taken before each reading
        // to check that it shows exactly one more.
        const size_t vus = boxes->messages().size();
        boxes->answer(plat::ui::Ok);
        EXPECT_FALSE(r._mlecturefichier(chemin, 2));
        const auto m = boxes->messages();
        ASSERT_EQ(m.size(), vus + 1);
        EXPECT_EQ(m.back().text, c.message);
        EXPECT_EQ(m.back().title, c.releve.empty() ? "Recherche fichier de rapprochement AUTO"
                                                   : "Rapprochement bancaire");
        EXPECT_EQ(m.back().icon, plat::ui::Icon::Stop);
        EXPECT_EQ(lignes(), avant);
        // A refused statement must not leave a closing date on the account either.
        EXPECT_EQ(r.ligne(2).datefin, zd::kDateVide);
    }
}

// Records of the other account are skipped even between two of ours, and the 05 record adds no
// line. The closing stays that of 30/04/2024 although another opening for kA and a closing for kB
// follow.
TEST_F(Lecture, TheAccountsLinesOfAFileOfSeveralAccountsReplaceItsEarlierOnes) {
    const std::string chemin = releve({
        enr("01", kB, "010424", "0000000000000{"),
        enr("01", kA, "010424", "0000000012345{"),
        enr("04", kA, "020424", "0000000000800{", "03", "VIR SEPA LOYER", "REF0001"),
        enr("04", kB, "020424", "0000000099999{", "01", "AUTRE COMPTE", "B000001"),
        enr("04", kA, "030424", "0000000000450}", "01", "PRLV EDF", "0000000"),
        enr("05", kA, "030424", "0000000000000{", "  ", "COMPLEMENT"),
        enr("04", kA, "040424", "0000000000123R", "02", "CB CARREFOUR", "F123456"),
        enr("04", kA, "050424", "0000000000000{", "02", "ZERO", "Z000001"),
        enr("07", kA, "300424", "0000000013089B"),
        enr("01", kA, "010524", "0000000013089B"),
        enr("07", kB, "310524", "0000000077777{"),
    });
    // The piece is empty for operation 03 despite its REF0001, and also for a reference made only
    // of zeros. 123R is -12.39, hence a debit, and a movement of zero still makes a line.
    const std::vector<std::string> attendu = {
        "512000/02/04/2024//VIR SEPA LOYER/0.00/80.00/.F.",
        "512000/03/04/2024//PRLV EDF/45.00/0.00/.F.",
        "512000/04/04/2024/F123456/CB CARREFOUR/12.39/0.00/.F.",
        "512000/05/04/2024/Z000001/ZERO/0.00/0.00/.F.",
        "512100/06/03/2024/P2/Autre compte/3.00/0.00/.F."};
    // Reading the same statement twice must give the same lines, not double them. The second pass
    // gets through the checks because a reading leaves the account's opening date and balance as
    // they were.
    for (int fois = 1; fois <= 2; ++fois) {
        SCOPED_TRACE(fois);
        ASSERT_TRUE(r._mlecturefichier(chemin, 2));
        EXPECT_TRUE(boxes->messages().empty());
        EXPECT_EQ(lignes(), attendu);
        EXPECT_EQ(r.ligne(2).datefin, "30/04/2024");
        EXPECT_EQ(r.ligne(2).soldefin.texte(), "1308.92");
        // 13089B is 130892 cents, the last amount converted. The movements do not add up to it
        // from 1234.50, and the reading does not require them to.
        EXPECT_EQ(r._pNouveauMontant.texte(), "1308.92");
    }
    EXPECT_EQ(r.ligne(3).datefin, zd::kDateVide);
    // The deleted lines are deleted records of the shared table.
    EXPECT_EQ(xbase::workAreas().reccount("rappba"), 2 + 4 + 4);
}

// Once the checks have passed there is no going back: the old line P1 is already gone and the
// first movement is kept, while the one with the unreadable amount is not added.
TEST_F(Lecture, AnUnreadableAmountInTheLinesStopsTheReadingAndKeepsWhatWasRead) {
    const std::string chemin = releve({enr("01", kA, "010424", "0000000012345{"),
                                       enr("04", kA, "020424", "0000000000800{", "01", "VIR", "R1"),
                                       enr("04", kA, "030424", "00000000004#0}", "01", "PRLV", "R2"),
                                       enr("07", kA, "300424", "0000000013089B")});
    // One answer for each of the two readings that fail in this test.
    boxes->answer(plat::ui::Ok).answer(plat::ui::Ok);
    EXPECT_FALSE(r._mlecturefichier(chemin, 2));
    ASSERT_EQ(boxes->messages().size(), 1u);
    EXPECT_EQ(boxes->messages()[0].text,
              "Probl\xe8me lors de la conversion du montant : 00000000004#0}");
    EXPECT_EQ(lignes(), (std::vector<std::string>{"512000/02/04/2024/R1/VIR/0.00/80.00/.F.",
                                                  "512100/06/03/2024/P2/Autre compte/3.00/0.00/.F."}));

    // A closing balance that cannot be read leaves its date in place.
    const std::string fin = releve(
        {enr("01", kA, "010424", "0000000012345{"), enr("07", kA, "300424", "0000000013089?")});
    r.ligne(2).soldefin = zd::Centimes(5);
    EXPECT_FALSE(r._mlecturefichier(fin, 2));
    // The closing date is stored before the amount is converted, so the account ends up with the
    // new date and its former balance of 0.05.
    EXPECT_EQ(r.ligne(2).datefin, "30/04/2024");
    EXPECT_EQ(r.ligne(2).soldefin, zd::Centimes(5));
}

TEST_F(Lecture, AppendedLinesCarryTheBlockIdentityAndTheMultiAccountMark) {
    zd::globals().gRapproMulti = true;
    // The 21 characters of kB are split into bank, branch and account number on the line, and the
    // multi-account setting marks it O. Existing lines keep these fields empty.
    r._majoutligne("150424", "P9", "VIREMENT", zd::Centimes(0), zd::Centimes(2550), true, "512300",
                   std::string_view(kB));
    // With a blank date, label and account, this call adds no line to those listed below, even
    // though it has a piece and a debit of 0.01.
    r._majoutligne("      ", "P0", "   ", zd::Centimes(1), zd::Centimes(0), false, " ");
    xbase::setOrder("DATE", "rappba");
    EXPECT_EQ(rows("rappba", {"compte", "date", "piece", "credit", "pointe", "banque", "guichet", "cpte",
                              "rmulti"}),
              (std::vector<std::string>{
                  "512000/05/03/2024/P1/10.00/.F.////", "512100/06/03/2024/P2/0.00/.F.////",
                  "512300/15/04/2024/P9/25.50/.T./10107/00456/00098765432/O"}));
}

}  // namespace
