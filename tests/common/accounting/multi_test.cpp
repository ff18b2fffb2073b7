// Statements of several accounts: the blocks assigned to ledger accounts,
// the multi-account table and its result, the accounts shared between the
// users of "K", the pre-selection lock across processes, and the lists of
// the account chooser.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "rappro_fixture.h"

namespace {

using namespace comptatest;

// Same layout as the identities in the reference table: 5 characters of bank, 5 of branch, 11 of
// account number. No reference written by the fixtures carries it.
const std::string kC = "99999" "00001" "00000000001";  // no ledger account

// Each reading test writes the dossier's tables, opens them through r, builds a statement file
// from blocks and has r read it. The outcome is then checked in four places: the returned text,
// the table in _pTableauMulti, the lines of rappba and the scripted message boxes.
class Multi : public Rappro {
  protected:
    void SetUp() override {
        Rappro::SetUp();
        // Set after the base set-up because Dossier copies the globals there; its tear-down puts
        // that copy back and so removes the flag.
        zd::globals().gRapproMulti = true;
    }
    // Dossier of the products that reach the ledger account through a journal. The argument moves
    // just the bank references to another folder; the tables named "data" here stay where they
    // are.
    void dossierJ(const std::string& sub = "data") {
        // Two earlier lines that tell replacement from preservation: OLD belongs to an account the
        // statements can name, KEEP to 514000, which has no bank reference and must survive every
        // reading.
        rappba({{t("512100"), d(2024, 3, 5), t("OLD"), t("Ancien"), n(0), n(10)},
                {t("514000"), d(2024, 3, 5), t("KEEP"), t("Autre"), n(0), n(10)}});
        rappdt();
        rappautres();
        rappbq({{t("512000"), d(2024, 3, 31), Value::date(0), Value::date(0), n(1234.5), n(0), t("")}});
        comptes("data", {{"512000", "Banque Centrale", 1500, 300}, {"512100", "Caisse", 20, 70}});
        mouvements("comjdate", "DTOS(date2)");
        // The journal code is the link between the two tables: reference BQ1 holds 30004 00123
        // 00012345678 and journal BQ1 belongs to 512000, so that identity leads to 512000.
        journaux({{"512000", "BQ1"}, {"512100", "BQ2"}});
        references(sub, {{"BQ1", "30004", "00123", "00012345678", " OPERA ", "12"},
                         {"BQ2", "10107", "00456", "00098765432", "LYON", "34"}});
        // The tables must be on disk before this call opens them. A failed ASSERT leaves this
        // helper but not the test that called it, so later failures in such a test may merely
        // follow from this one.
        ASSERT_TRUE(r._mouverturetables());
    }
    // Overwrites the same file at each call, so a test can read several statements in turn. The
    // result is the bank identity for a single statement, "O" for several accounts or an unknown
    // one, and "N" when the file cannot be read.
    std::string lire(const std::vector<std::string>& lignes) {
        file("banque", "multi.txt", fichier(lignes));
        return r._mlecturemulti(folder("banque") + "multi.txt");
    }
    // One account's block: record 01 opens it, 04 is a movement, 07 closes it. With movements the
    // closing record is at index 3, without them at index 1; tests replace records by these
    // positions. The last character of an amount carries both the last digit and the sign: 12345{
    // is 1234.50, 450} is 45.00 on the debit side and 13089B is 1308.92.
    static std::vector<std::string> bloc(const std::string& id, bool mouvements = true,
                                         const std::string& solde = "0000000012345{") {
        std::vector<std::string> out = {enr("01", id, "010424", solde)};
        if (mouvements) {
            out.push_back(enr("04", id, "020424", "0000000000800{", "01", "VIR LOYER", "REF0001"));
            out.push_back(enr("04", id, "030424", "0000000000450}", "03", "CHQ 12", "F000002"));
        }
        // This balance is not the sum of the block: 1234.50 + 80.00 - 45.00 would be 1269.50. An
        // expected 1308.92 therefore proves that the closing record itself was read.
        out.push_back(enr("07", id, "300424", "0000000013089B"));
        return out;
    }
    static std::vector<std::string> joindre(std::vector<std::vector<std::string>> blocs) {
        std::vector<std::string> out;
        for (auto& b : blocs) out.insert(out.end(), b.begin(), b.end());
        return out;
    }
    // Starts at 1 because slot 0 is a blank row that stands for no account.
    std::vector<std::string> multi() const {
        std::vector<std::string> out;
        for (size_t i = 1; i < r._pTableauMulti.size(); ++i) out.push_back(resume(r._pTableauMulti[i]));
        return out;
    }
    // Leaves rappba in the order DATE, which groups by account before date: the April lines of
    // 512000 come ahead of the March line of 512100. The last two columns, bank and rmulti, are
    // filled on lines read from a statement and blank on the earlier ones.
    static std::vector<std::string> lignesBanque() {
        xbase::setOrder("DATE", "rappba");
        return rows("rappba", {"compte", "date", "piece", "debit", "credit", "pointe", "banque", "rmulti"});
    }
    // Constructed with the fixture, so before SetUp has run and before any table exists. Tests of
    // what the constructor itself loads need an object of their own.
    zd::rapprochement r;
};

// 31/03/2024 is the date of this account's rappbq row, and 1200.00 is its ledger balance, 1500
// less 300.
const std::string k512000 =
    "512000|Banque Centrale|30004|00123|00012345678|OPERA|12|01/04/2024|30/04/2024|1234.50|1308.92|"
    "31/03/2024|1200.00||7.00|8.00|9.00";
// This account has no rappbq row, so the opening date of the block stands in the date column. The
// ledger balance is 20 - 70 = -50.00, and the last column is 1308.92 - 1234.50 = 74.42, nothing
// being ticked.
const std::string k512100 =
    "512100|Caisse|10107|00456|00098765432|LYON|34|01/04/2024|30/04/2024|1234.50|1308.92|01/04/2024|"
    "-50.00||0.00|0.00|74.42";

TEST_F(Multi, ASingleAccountFileGivesItsBankIdentityAndItsLines) {
    dossierJ();
    // A single known account returns its bank identity, not the ledger account, and asks nothing
    // of the user.
    EXPECT_EQ(lire(bloc(kA)), kA);
    EXPECT_TRUE(boxes->messages().empty());
    EXPECT_EQ(multi(), (std::vector<std::string>{k512000}));
    EXPECT_EQ(lignesBanque(), (std::vector<std::string>{
                                  "512000/02/04/2024/REF0001/0.00/80.00/.F./30004/O",
                                  "512000/03/04/2024//45.00/0.00/.F./30004/O",
                                  "512100/05/03/2024/OLD/0.00/10.00/.F.//",
                                  "514000/05/03/2024/KEEP/0.00/10.00/.F.//"}));
    // The wait message names the block's dates and account.
    bool attente = false;
    // Wait messages are looked up in shown(), since messages() was found empty above.
    for (const auto& s : boxes->shown()) attente = attente || s.text == "Le : 01/04/2024 - Compte = 512000";
    EXPECT_TRUE(attente);
}

TEST_F(Multi, SeveralAccountsGiveOTheirCountAndASortedTable) {
    dossierJ();
    // Answers are queued before the call, because the box is opened while the file is being read.
    boxes->answer(plat::ui::Ok);
    // The account read again loses its earlier lines; another keeps them.
    EXPECT_EQ(lire(joindre({bloc(kB), bloc(kA)})), "O");
    ASSERT_EQ(boxes->messages().size(), 1u);
    // Accented letters are single Windows-1252 bytes, \xe9 being e acute. A hex escape swallows
    // every hex digit after it, so a text where a letter from a to f follows needs its literal
    // split there.
    EXPECT_EQ(boxes->messages()[0].text, "Ce relev\xe9 contient 2 comptes bancaires mouvement\xe9s.");
    EXPECT_EQ(boxes->messages()[0].title, "Rapprochement bancaire");
    EXPECT_EQ(multi(), (std::vector<std::string>{k512000, k512100}));
    EXPECT_EQ(r._pTableauMulti[0].compte, "");
    // Two new lines for each account make four, and KEEP is the fifth; OLD went when 512100 was
    // read.
    EXPECT_EQ(lignesBanque().size(), 5u);
    EXPECT_EQ(lignesBanque()[2], "512100/02/04/2024/REF0001/0.00/80.00/.F./10107/O");
}

// The same file is read under three products, and the end of the message depends on the product.
// For "P" the bank references are written in "commun" instead of "data".
TEST_F(Multi, AnAccountWithoutLedgerAccountMakesOAndTheMessageNamesTheProduct) {
    struct Cas {
        std::string produit, fin;
    };
    const std::vector<Cas> cas = {
        {"J", " dans DORSEMI."}, {"L", " dans DORSEMI."}, {"P", "."}};
    for (const Cas& c : cas) {
        // Each round writes the tables again under the same paths, so the aliases of the round
        // before are closed first.
        xbase::workAreas().closeAll();
        // Messages pile up over the rounds; this index finds the one that belongs to the current
        // round.
        const size_t avant = boxes->messages().size();
        zd::globals().glogiciel = c.produit;
        dossierJ(c.produit == "P" ? "commun" : "data");
        boxes->answer(plat::ui::Ok);
        // One account with movements only: the unknown one still makes "O".
        EXPECT_EQ(lire(joindre({bloc(kA), bloc(kC)})), "O") << c.produit;
        ASSERT_EQ(boxes->messages().size(), avant + 1) << c.produit;
        EXPECT_EQ(boxes->messages()[avant].text,
                  "Ce relev\xe9 contient 1 comptes bancaires mouvement\xe9s.\rIl contient d'autres comptes "
                  "bancaires qui ne sont pas r\xe9pertori\xe9s" + c.fin)
            << c.produit;
        EXPECT_EQ(multi(), (std::vector<std::string>{k512000})) << c.produit;
        // Neither the ledger account nor the bank column may show the unknown bank.
        for (const auto& l : lignesBanque()) EXPECT_EQ(l.find("99999"), std::string::npos) << l;
    }
}

TEST_F(Multi, MissingFileGivesN) {
    dossierJ();
    boxes->answer(plat::ui::Ok);
    EXPECT_EQ(r._mlecturemulti(folder("banque") + "absent.txt"), "N");
    ASSERT_EQ(boxes->messages().size(), 1u);
    EXPECT_EQ(boxes->messages()[0].text, "Fichier de rapprochement inexistant ou bloqu\xe9.");
    EXPECT_EQ(boxes->messages()[0].icon, plat::ui::Icon::Stop);
    // Both earlier lines are still there: a file that cannot be opened deletes nothing.
    EXPECT_EQ(lignesBanque().size(), 2u);
}

TEST_F(Multi, AnUnreadableAmountDropsItsLineAndNoOtherAmountStandsIn) {
    dossierJ();
    std::vector<std::string> l = bloc(kA);
    // An X among the digits spoils the second movement, and the closing balance below is no number
    // at all. Each gives its own message, hence the two queued answers.
    l[2] = enr("04", kA, "030424", "00000000004X0}", "01", "CHQ 12", "F000002");
    l[3] = enr("07", kA, "300424", "ABC");
    boxes->answer(plat::ui::Ok).answer(plat::ui::Ok);
    // The result stays kA: the first movement is good, and a bad amount does not make the whole
    // reading fail.
    EXPECT_EQ(lire(l), kA);
    ASSERT_EQ(boxes->messages().size(), 2u);
    EXPECT_EQ(boxes->messages()[0].text, "Compte : " + kA +
                                             "\rProbl\xe8me lors de la conversion du montant d\xe9taill\xe9 : "
                                             "00000000004X0}");
    // The text is quoted at the full 14 characters of the amount field, so ABC is followed by
    // eleven spaces.
    EXPECT_EQ(boxes->messages()[1].text,
              "Compte : " + kA + "\rProbl\xe8me lors de la conversion du Solde de FIN : ABC           ");
    // The 80.00 of the line before is not taken again for the bad one.
    EXPECT_EQ(lignesBanque()[0], "512000/02/04/2024/REF0001/0.00/80.00/.F./30004/O");
    // The next line already belongs to 512100, so the bad movement was left out rather than
    // written with a zero amount.
    EXPECT_EQ(lignesBanque()[1].substr(0, 6), "512100");
    // The closing balance stays at zero; neither the opening balance nor the last good amount
    // takes its place.
    EXPECT_EQ(r._pTableauMulti[1].soldefin.texte(), "0.00");
}

TEST_F(Multi, ChosenAccountsBlocksWithoutMovementsAndRepeatedBlocks) {
    dossierJ();
    // Only the chosen account is read.
    zd::globals().gListeCompte = "\"512100\"";
    zd::globals().gChoixRappro = "LISTE";
    // The result is still the identity of the file's first block, although the only account taken
    // into the table is 512100.
    EXPECT_EQ(lire(joindre({bloc(kA), bloc(kB)})), kA);
    EXPECT_EQ(multi(), (std::vector<std::string>{k512100}));
    // Two new lines of 512100 and KEEP. OLD was replaced, and 512000 brought nothing because it
    // was not chosen.
    EXPECT_EQ(lignesBanque().size(), 3u);

    // A block without movement shows with one empty ticked line; two
    // blocks of one account make one row and count twice.
    zd::globals().gListeCompte = "";
    boxes->answer(plat::ui::Ok);
    std::vector<std::string> second = bloc(kA);
    // A different closing balance, 2000.00, shows which of the two blocks of this account the row
    // keeps.
    second[3] = enr("07", kA, "300424", "0000000020000{");
    EXPECT_EQ(lire(joindre({bloc(kA), bloc(kB, false), second})), "O");
    EXPECT_EQ(boxes->messages().back().text, "Ce relev\xe9 contient 2 comptes bancaires mouvement\xe9s.");
    // The blank slot 0 and one row for each account, although the file has three blocks.
    ASSERT_EQ(r._pTableauMulti.size(), 3u);
    EXPECT_EQ(r._pTableauMulti[1].soldefin.texte(), "2000.00");
    // Column 18: the new closing balance less the opening balance and the
    // ticked total.
    EXPECT_EQ(r._pTableauMulti[1].difference.texte(), "758.50");
    const auto ls = lignesBanque();
    // The empty date is trimmed on the right, which leaves "  /  /" before the separator and the
    // empty piece.
    EXPECT_EQ(std::count(ls.begin(), ls.end(), "512100/  /  ///0.00/0.00/.T./10107/O"), 1);
    // Two lines from each of the two blocks: the second block does not delete what the first one
    // has just written.
    EXPECT_EQ(std::count_if(ls.begin(), ls.end(), [](const std::string& s) { return s.rfind("512000", 0) == 0; }), 4);
}

TEST_F(Multi, DatesOfTheFileAndTheBankIdentityMapping) {
    dossierJ();
    // 31 February does not exist, so that record gives an empty date, and an empty date sorts
    // before every real one. The last date is unaffected.
    file("banque", "d.txt",
         fichier({enr("01", kA, "150424", "0"), enr("04", kA, "310224", "0"), enr("04", kA, "020524", "0")}));
    auto b = r._mdatesrappro(folder("banque") + "d.txt");
    EXPECT_EQ(zd::texteDate(b.premiere) + " " + zd::texteDate(b.derniere), "  /  /     02/05/2024");
    // 29 February 2024 is valid. The bounds are taken over all the records and not from their
    // order: here the opening record gives the last date and the movement the first.
    file("banque", "e.txt", fichier({enr("01", kA, "150424", "0"), enr("04", kA, "290224", "0")}));
    b = r._mdatesrappro(folder("banque") + "e.txt");
    EXPECT_EQ(zd::texteDate(b.premiere) + " " + zd::texteDate(b.derniere), "29/02/2024 15/04/2024");
    EXPECT_EQ(r._mdonnecompte(kA), "512000");
    EXPECT_EQ(r._mdonnecompte(kB), "512100");
    // An unknown identity gives an empty account, not an error.
    EXPECT_EQ(r._mdonnecompte(kC), "");
}

// Product "K" shares its reconciliation tables between users: a rappbq row names in rappuser who
// holds the account, and a reading must leave alone what somebody else holds.
class MultiK : public Multi {
  protected:
    // Writes the tables as "K" has them and marks 512100 as held by the given user; an empty name
    // means that the account is free.
    void dossierK(const std::string& holder512100) {
        zd::globals().glogiciel = "K";
        r.identification = "POSTE1\\paul";
        rappba({{t("512000"), d(2024, 3, 5), t("OLD"), t("Ancien"), n(0), n(10)},
                {t("512100"), d(2024, 3, 5), t("HELD"), t("Tenu"), n(0), n(10)}});
        rappdt();
        rappautres();
        rappbq({{t("512100"), d(2024, 3, 31), Value::date(0), Value::date(0), n(10), n(0), t("")}});
        xbase::UseOptions o;
        o.area = xbase::kFreeArea;
        o.exclusive = false;
        // Here the reference row carries the ledger account itself in CPTCPTA, so no journal is
        // needed to reach it and the journal table below stays empty.
        table("data", "krefbque",
              {{"CODEETABL", Type::Character, 5}, {"CODEGUICH", Type::Character, 5},
               {"NUMCOMPT", Type::Character, 11}, {"DOMICILIAT", Type::Character, 30},
               {"NUMRIB", Type::Character, 2},    {"BQ_BANQUE", Type::Character, 20},
               {"CPTCPTA", Type::Character, 12}},
              {{t("30004"), t("00123"), t("00012345678"), t("OPERA"), t("12"), t("512000"), t("512000")},
               {t("10107"), t("00456"), t("00098765432"), t("LYON"), t("34"), t("512100"), t("512100")}});
        comptes("commun", {{"512000", "Banque Centrale", 1500, 300}, {"512100", "Caisse", 20, 70}});
        mouvements("date2000", "DTOS(date_2000)");
        journaux({});
        ASSERT_TRUE(r._mouverturetables());
        xbase::workAreas().use(folder("data") + "krefbque", o);
        // The holder is written once the tables are open, straight into the only row there is,
        // that of 512100.
        xbase::Cursor& bq = xbase::workAreas().cursor("rappbq");
        bq.go(1);
        bq.put("rappuser", t(holder512100));
    }
};

TEST_F(MultiK, AnAccountHeldByAnotherWorkstationStaysWithItsLines) {
    struct Cas {
        std::string holder;
        bool pris;
    };
    // Another user's name blocks the account. The user's own name counts as his even with other
    // capitals and outer spaces, and an empty name leaves the account free to take.
    for (const Cas& c : std::vector<Cas>{{"POSTE2\\marie", false}, {" poste1\\PAUL ", true}, {"", true}}) {
        xbase::workAreas().closeAll();
        dossierK(c.holder);
        // One account with movements: the file goes on as a single statement.
        EXPECT_EQ(lire(joindre({bloc(kA), bloc(kB, false)})), kA);
        std::vector<std::string> comptes;
        for (size_t i = 1; i < r._pTableauMulti.size(); ++i) comptes.push_back(r._pTableauMulti[i].compte);
        // A held account is missing from the table altogether instead of being shown as
        // unavailable.
        const std::vector<std::string> attendus =
            c.pris ? std::vector<std::string>{"512000", "512100"} : std::vector<std::string>{"512000"};
        EXPECT_EQ(comptes, attendus) << c.holder;
        // The account without movement brings no empty line into the
        // shared table; the held account keeps its earlier line.
        EXPECT_EQ(lignesBanque(), c.pris ? (std::vector<std::string>{
                                               "512000/02/04/2024/REF0001/0.00/80.00/.F./30004/O",
                                               "512000/03/04/2024//45.00/0.00/.F./30004/O"})
                                         : (std::vector<std::string>{
                                               "512000/02/04/2024/REF0001/0.00/80.00/.F./30004/O",
                                               "512000/03/04/2024//45.00/0.00/.F./30004/O",
                                               "512100/05/03/2024/HELD/0.00/10.00/.F.//"}))
            << c.holder;
        // With no order set, the rows come in record order: 512100 from the fixture first, then
        // the row that the reading added for 512000. An account taken over carries the name
        // exactly as identification spells it.
        xbase::setOrder("", "rappbq");
        EXPECT_EQ(rows("rappbq", {"compte", "rappuser"}),
                  (std::vector<std::string>{c.pris ? "512100/POSTE1\\paul" : "512100/POSTE2\\marie",
                                            "512000/POSTE1\\paul"}))
            << c.holder;
    }
}

// The lock taken by another process of the dossier.
TEST_F(Multi, ThePreselectionLockExcludesAnotherProcessAndDiesWithIt) {
    // Set before the fork so that both processes aim at the same lock file.
    zd::globals().grepdossier = folder("dossier");
    // Two pipes keep the processes in step: on retour the child reports its result, on vers the
    // parent tells it to end.
    int vers[2], retour[2];
    ASSERT_EQ(::pipe(vers), 0);
    ASSERT_EQ(::pipe(retour), 0);
    const pid_t pid = ::fork();
    // The child leaves through _exit on each path. A normal return would run the rest of the test
    // and the tear-down in the child too, and delete the folder the parent is still using.
    if (pid == 0) {
        ::close(vers[1]);
        zd::rapprochement autre;
        char c = autre._mbloquerrapprochement() ? 'y' : 'n';
        if (::write(retour[1], &c, 1) != 1) ::_exit(2);
        ::read(vers[0], &c, 1);
        ::_exit(0);  // ends without unlocking
    }
    ::close(vers[0]);
    char c = 0;
    // Blocks until the child has tried the lock, so the parent's own attempt cannot come first.
    ASSERT_EQ(::read(retour[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    EXPECT_TRUE(std::filesystem::exists(host("dossier") / "Rapprochement"));

    boxes->answer(plat::ui::Ok);
    EXPECT_FALSE(r._mbloquerrapprochement());
    ASSERT_EQ(boxes->messages().size(), 1u);
    EXPECT_EQ(boxes->messages()[0].text,
              "Une pr\xe9s\xe9lection de rapprochement bancaire est d\xe9j\xe0 en cours par un autre "
              "utilisateur - merci de bien vouloir renouveler votre demande dans quelques instants.");
    EXPECT_EQ(boxes->messages()[0].title, "PRESELECTION DES RAPPROCHEMENTS");

    // The byte ends the child's wait. Its end is then awaited, because the system frees a dead
    // process's lock on closing its files; without that wait the next attempt could come too
    // early.
    ASSERT_EQ(::write(vers[1], "x", 1), 1);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // The file still exists from the child's run, so it is the lock and not the presence of the
    // file that excludes others.
    EXPECT_TRUE(r._mbloquerrapprochement());
    // A second holder in this process is refused as well.
    zd::rapprochement second;
    boxes->answer(plat::ui::Ok);
    // A classic fcntl record lock belongs to the process and would be granted here, so the
    // exclusion cannot rest on such a lock alone.
    EXPECT_FALSE(second._mbloquerrapprochement());
    r._mdebloquerrapprochement();
    // -1 is the state without a lock, and the second holder can now take it.
    EXPECT_EQ(r._pVerrou, -1);
    EXPECT_TRUE(second._mbloquerrapprochement());
    second._mdebloquerrapprochement();
    EXPECT_TRUE(std::filesystem::exists(host("dossier") / "Rapprochement"));
}

TEST_F(Multi, TheChooserListsUsersOfTheDossierAndManagedCoOwnershipAccounts) {
    auto& g = zd::globals();
    g.glogiciel = "K";
    g.gcdossier = "007";
    table("data", "utilisateurs",
          {{"U_ID", Type::Numeric, 10}, {"U_NOM", Type::Character, 20}, {"U_PRENOM", Type::Character, 20}},
          {{Value::number(3, 10, 0), t("Martin "), t(" Zoe")},
           {Value::number(12, 10, 0), t("Albert"), t("Jean ")},
           {Value::number(5, 10, 0), t("Durand"), t("Paul")},
           {Value::number(8, 10, 0), t("Bernard"), t("Luc")}},
          {{"NOM", "UPPER(u_nom + u_prenom) + STR(u_id, 10)"}});
    // Just users 3 and 12 are tied to product "K" and dossier 007; 5 has another product and 8
    // another dossier. The key pads the number to ten places: user 3 is nine spaces, then 3K007.
    table("data", "utilisateurs_dossiers",
          {{"UD_ID", Type::Numeric, 10}, {"UD_LOG", Type::Character, 1}, {"UD_DOS", Type::Character, 3}},
          {{Value::number(3, 10, 0), t("K"), t("007")},
           {Value::number(12, 10, 0), t("K"), t("007")},
           {Value::number(5, 10, 0), t("J"), t("007")},
           {Value::number(8, 10, 0), t("K"), t("008")}},
          {{"DOS", "STR(ud_id, 10) + ud_log + ud_dos"}});
    // 512100 appears twice and must be listed once; 512200 is marked N, not managed, and must be
    // left out.
    table("data", "hkimm",
          {{"IM_CPTBQUE", Type::Character, 6}, {"IM_GEREE", Type::Character, 1}},
          {{t("512100"), t("O")}, {t("512000"), t("O")}, {t("512100"), t("O")}, {t("512200"), t("N")}});
    comptes("commun", {{"512000", "Banque Centrale", 0, 0}, {"512100", "Caisse", 0, 0}});
    xbase::UseOptions o;
    o.area = xbase::kFreeArea;
    o.exclusive = false;
    for (const char* a : {"utilisateurs", "utilisateurs_dossiers", "hkimm"})
        xbase::workAreas().use(folder("data") + a, o);
    xbase::workAreas().use(folder("commun") + "comcompt", o);
    // Puts the host's table on a record other than the first, so that a list that moved it without
    // going back would be noticed.
    xbase::workAreas().cursor("utilisateurs").go(2);
    // The constructor fills the lists, so the tables are already open and the globals set at this
    // point.
    zd::rapprochement k;
    using L = std::vector<zd::LigneDeux>;
    EXPECT_EQ(k._pTableauUser, (L{{"", ""}, {"Albert Jean", "12"}, {"Martin Zoe", "3"}}));
    EXPECT_EQ(k._pTableauCoproprietes, (L{{"", ""}, {"512000", "Banque Centrale"}, {"512100", "Caisse"}}));
    // The host's table is left where it was.
    EXPECT_EQ(xbase::workAreas().recno("utilisateurs"), 2);
    EXPECT_EQ(xbase::orderName("utilisateurs"), "");

    // Other products have no co-ownership list.
    g.glogiciel = "J";
    // Init builds the lists afresh: the co-ownership rows of "K" disappear and user 5, the one
    // tied to "J", replaces the other two.
    k.Init();
    EXPECT_EQ(k._pTableauCoproprietes, (L{{"", ""}}));
    EXPECT_EQ(k._pTableauUser, (L{{"", ""}, {"Durand Paul", "5"}}));
}

TEST_F(Multi, TheChooserGivesSetExactBackWhenTheHostsSeekFails) {
    // A dossier tag on a number: the text key cannot be sought there.
    table("data", "utilisateurs",
          {{"U_ID", Type::Numeric, 10},
           {"U_NOM", Type::Character, 20},
           {"U_PRENOM", Type::Character, 20}},
          {{Value::number(3, 10, 0), t("Martin"), t("Zoe")}}, {{"NOM", "UPPER(u_nom)"}});
    table("data", "utilisateurs_dossiers", {{"UD_ID", Type::Numeric, 10}},
          {{Value::number(3, 10, 0)}}, {{"DOS", "ud_id"}});
    xbase::UseOptions o;
    o.area = xbase::kFreeArea;
    o.exclusive = false;
    for (const char* a : {"utilisateurs", "utilisateurs_dossiers"})
        xbase::workAreas().use(folder("data") + a, o);
    const bool avant = xbase::settings().exact;
    // Set to true on purpose, so that a value of false left behind by the failed seek would show.
    xbase::settings().exact = true;
    zd::rapprochement k;
    // Read into a variable first, so that the setting can be put back before anything is checked.
    const bool apres = xbase::settings().exact;
    xbase::settings().exact = avant;
    EXPECT_TRUE(apres);
    // The failed seek leaves the blank first row alone and does not reach the caller as an error.
    EXPECT_EQ(k._pTableauUser, (std::vector<zd::LigneDeux>{{"", ""}}));
    EXPECT_EQ(xbase::orderName("utilisateurs_dossiers"), "");
}

// Four cases: marked, present but not marked, a mere beginning of an existing account, and absent.
// Only the first counts as selected, so a partial match on "5120" must not find 512000.
TEST_F(Multi, AnAccountIsSelectedWhenTheHostsSelectionMarksIt) {
    table("data", "FichierSelection",
          {{"COMPTE", Type::Character, 6}, {"SELECTION", Type::Logical, 1}},
          {{t("512000"), l(true)}, {t("512100"), l(false)}}, {{"SCompte", "compte"}});
    xbase::UseOptions o;
    o.area = xbase::kFreeArea;
    xbase::workAreas().use(folder("data") + "FichierSelection", o);
    EXPECT_TRUE(r._mcompteselectionne("512000"));
    EXPECT_FALSE(r._mcompteselectionne("512100"));
    EXPECT_FALSE(r._mcompteselectionne("5120"));
    EXPECT_FALSE(r._mcompteselectionne("519000"));
}

}  // namespace
