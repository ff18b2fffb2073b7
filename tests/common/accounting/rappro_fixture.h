// A dossier of a hosting product for the bank reconciliation: its
// reconciliation tables in DATA, the common folder, the program folder with
// its version.ini, and the ledger tables of each product's layout.
#pragma once

#include <string>
#include <vector>

#include "common/accounting/rapprochement.h"
#include "dossier_fixture.h"

namespace comptatest {

// Builds the folder tree that the bank reconciliation reads: statement records as text,
// reconciliation tables, accounts, journals and bank references. SetUp() points the program's
// globals at the data, common and program folders, and the builders then write into those folders.
// Each builder turns short rows into the full column layout of its table, so tests give only what
// matters to them. After a run, resume() and tableau() turn the account table into strings that
// can be compared whole.
inline const std::string kA = "30004" "00123" "00012345678";
inline const std::string kB = "10107" "00456" "00098765432";

// One record at its columns; the other columns as a bank fills them.
inline std::string enr(const std::string& code, const std::string& id, const std::string& date,
                const std::string& montant, const std::string& op = "  ",
                const std::string& libelle = "", const std::string& ref = "") {
    // The record starts as 120 blanks and each value overwrites its columns, so the order of the
    // calls counts: a label that runs past column 81 is cut by a reference written after it.
    std::string s(120, ' ');
    // Columns count from 1, string positions from 0. Replacing as many characters as are written
    // keeps the length at 120, as long as the value ends inside the record.
    auto put = [&](size_t col, const std::string& v) { s.replace(col - 1, v.size(), v); };
    put(1, code);
    // The identifier is cut into bank (5), branch (5) and account (11). For kA that is 30004,
    // 00123 and 00012345678. One shorter than ten characters makes substr() throw.
    put(3, id.substr(0, 5));
    put(8, "    ");
    put(12, id.substr(5, 5));
    put(17, "EUR2");
    put(22, id.substr(10, 11));
    put(33, op);
    put(35, date);
    put(43, date);
    put(49, libelle);
    put(82, ref);
    put(91, montant);
    return s;
}

inline std::string fichier(const std::vector<std::string>& lignes) {
    std::string out;
    // The last record ends with a line break too; an empty list gives an empty text.
    for (const auto& l : lignes) out += l + "\r\n";
    return out;
}

// A bank account of the ledger and its reconciliation state.
struct CompteLivre {
    std::string compte;
    std::string libelle;
    // Total debits and credits of the account, written to GDEBIT and GCREDIT, not a balance.
    double debit, credit;
};

class Rappro : public Dossier {
  protected:
    // The base set-up runs first. gvekdata is the same "data" folder that the table builders write
    // to, which is how the code under test finds their tables. A derived fixture with its own
    // SetUp() has to call this one.
    void SetUp() override {
        Dossier::SetUp();
        auto& g = zd::globals();
        g.gvekdata = folder("data");
        g.gvekcommun = folder("commun");
        g.gvekprg = folder("prg");
        g.glogiciel = "J";
        version(391);
    }

    // Writes the whole file, so a test can call it again to run under another version.
    void version(int v) { file("prg", "version.ini", "[VERSION]\r\ngversion=" + std::to_string(v) + "\r\n"); }

    // The order here is a contract with the rows of rappba() and of Pointage::lignes(); a column
    // moved or inserted has to be moved there as well.
    static std::vector<FieldDef> champsRappba() {
        return {{"COMPTE", Type::Character, 6},  {"DATE", Type::Date, 8},
                {"PIECE", Type::Character, 7},   {"LIBELLE", Type::Character, 30},
                {"DEBIT", Type::Numeric, 12, 2}, {"CREDIT", Type::Numeric, 12, 2},
                {"POINTE", Type::Logical, 1},    {"BANQUE", Type::Character, 5},
                {"GUICHET", Type::Character, 5}, {"CPTE", Type::Character, 11},
                {"RMULTI", Type::Character, 1}};
    }
    // Statement lines: account, date, piece, label, debit, credit.
    void rappba(const std::vector<std::vector<Value>>& lignes) {
        std::vector<std::vector<Value>> r;
        // Each row is copied, then gets its POINTE value, false. The caller must therefore give
        // exactly the six columns before it, or the flag lands in another column.
        for (auto v : lignes) {
            v.push_back(l(false));
            r.push_back(v);
        }
        table("data", "rappba", champsRappba(), r, {{"DATE", "compte + DTOS(date)"}});
    }
    // One unticked credit of 80 on 512000. This layout has no RMULTI, REFERENCE or NUMBORD;
    // Pointage::entrees() writes the same table with them.
    void rappdt() {
        table("data", "rappdt",
              {{"DATE", Type::Date, 8},
               {"PIECE", Type::Character, 10},
               {"LIBELLE", Type::Character, 30},
               {"DEBIT", Type::Numeric, 12, 2},
               {"CREDIT", Type::Numeric, 12, 2},
               {"MVTRECNO", Type::Numeric, 10},
               {"COMPTE", Type::Character, 6},
               {"MONTANT", Type::Numeric, 12, 2},
               {"SELECTION", Type::Logical, 1}},
              {{d(2024, 4, 2), t("F12"), t("Loyer"), n(0), n(80), Value::number(3, 10, 0),
                t("512000"), n(80), l(false)}},
              {{"compte", "compte"}});
    }
    // Reconciliation state rows: account, daterel, datedebrel, datefinrel,
    // solde, soldefinal, refpoint.
    void rappbq(const std::vector<std::vector<Value>>& etats) {
        // Reorders the caller's values: the balance comes fifth in the argument but second in the
        // table. Every row needs all seven values, since the indexes are not checked. The
        // constants 7, 8 and 9 fill POINTAGE, SOLDERAPP and DIFFERENCE with distinct amounts, so a
        // test can tell whether they were kept or recomputed.
        std::vector<std::vector<Value>> r;
        for (const auto& e : etats)
            r.push_back({e[0], e[4], e[1], e[2], e[3], e[5], n(7), n(8), n(0), n(9), e[6], t("")});
        table("data", "rappbq",
              {{"COMPTE", Type::Character, 6},
               {"SOLDE", Type::Numeric, 12, 2},
               {"DATEREL", Type::Date, 8},
               {"DATEDEBREL", Type::Date, 8},
               {"DATEFINREL", Type::Date, 8},
               {"SOLDEFINAL", Type::Numeric, 12, 2},
               {"POINTAGE", Type::Numeric, 12, 2},
               {"SOLDERAPP", Type::Numeric, 12, 2},
               {"SOLDECOMPT", Type::Numeric, 12, 2},
               {"DIFFERENCE", Type::Numeric, 12, 2},
               {"REFPOINT", Type::Character, 10},
               {"RAPPUSER", Type::Character, 40}},
              r, {{"compte", "compte"}});
    }
    // Two empty tables with a single column each, for code that needs them to exist.
    void rappautres() {
        table("data", "rappref", {{"CODE", Type::Character, 5}}, {});
        table("data", "rappsais", {{"COMPTE", Type::Character, 6}}, {});
    }
    // Every reconciliation table, with one line of 512000 in rappba.
    void reconciliation() {
        // Account 512000 appears in rappba, rappdt and rappbq alike, so the three tables describe
        // one account.
        rappba({{t("512000"), d(2024, 3, 5), t("P1"), t("Ancien"), n(0), n(10)}});
        rappdt();
        rappbq({{t("512000"), d(2024, 3, 31), Value::date(0), Value::date(0), n(1234.5), n(99),
                 t("")}});
        rappautres();
    }

    // comcompt of "J", "K" and "P" in a folder.
    void comptes(const std::string& sub, const std::vector<CompteLivre>& cs) {
        // The index key is the trimmed account, while the field itself is padded to twelve
        // characters.
        std::vector<std::vector<Value>> r;
        for (const auto& c : cs) r.push_back({t(c.compte), t(c.libelle), n(c.debit), n(c.credit)});
        table(sub, "comcompt",
              {{"NCOMPTE", Type::Character, 12},
               {"LIBELLE", Type::Character, 30},
               {"GDEBIT", Type::Numeric, 12, 2},
               {"GCREDIT", Type::Numeric, 12, 2}},
              r, {{"comcompt", "ALLTRIM(ncompte)"}});
    }
    // Structure only, without rows. The three date columns let the key expression name whichever
    // one a product's layout uses.
    void mouvements(const std::string& tag, const std::string& cle) {
        table("data", "commouvt",
              {{"COMPTE", Type::Character, 12},
               {"DATE2", Type::Date, 8},
               {"DATE_2000", Type::Date, 8},
               {"DATE", Type::Date, 8},
               {"PIECE", Type::Character, 10}},
              {}, {{tag, cle}});
    }
    // Journals: bank account, bank reference.
    void journaux(const std::vector<std::pair<std::string, std::string>>& js,
                  const std::string& tag = "comjour") {
        // Journals are numbered J1, J2 and so on in list order. NUMERO holds three characters, so
        // numbers stay whole up to J99.
        std::vector<std::vector<Value>> r;
        int i = 0;
        for (const auto& [k, c] : js) r.push_back({t("J" + std::to_string(++i)), t(k), t(c)});
        table("data", "comjour",
              {{"NUMERO", Type::Character, 3},
               {"KJOURN3", Type::Character, 12},
               {"CODEREF", Type::Character, 3}},
              r, {{tag, "numero"}});
    }
    // Bank references: code, bank, branch, account, domiciliation, key.
    void references(const std::string& sub, const std::vector<std::vector<std::string>>& rs) {
        // Each row must hold all six strings, in the order of the columns; a shorter one would be
        // read past its end.
        std::vector<std::vector<Value>> r;
        for (const auto& x : rs) r.push_back({t(x[0]), t(x[1]), t(x[2]), t(x[3]), t(x[4]), t(x[5])});
        table(sub, "jrefbque",
              {{"CODEREF", Type::Character, 3},
               {"CODEETABL", Type::Character, 5},
               {"CODEGUICH", Type::Character, 5},
               {"NUMCOMPT", Type::Character, 11},
               {"DOMICILIAT", Type::Character, 30},
               {"NUMRIB", Type::Character, 2}},
              r, {{"coderef", "coderef"}});
    }

    // One row of the account table, its columns joined by "|".
    static std::string resume(const zd::CompteRappro& c) {
        // Trailing blanks of the label are cut. For a label of blanks find_last_not_of() returns
        // npos, adding 1 wraps it to 0, and the label comes out empty.
        return c.compte + "|" + c.libelle.substr(0, c.libelle.find_last_not_of(' ') + 1) + "|" +
               c.banque + "|" + c.guichet + "|" + c.numcompte + "|" + c.domiciliation + "|" +
               c.clerib + "|" + c.datedebut + "|" + c.datefin + "|" + c.soldedebut.texte() + "|" +
               c.soldefin.texte() + "|" + c.datereleve + "|" + c.soldecompta.texte() + "|" +
               std::string(xbase::trimRight(c.reference)) + "|" + c.pointage.texte() + "|" +
               c.solderapproche.texte() + "|" + c.difference.texte();
    }
    std::vector<std::string> tableau(const zd::rapprochement& r) const {
        std::vector<std::string> out;
        // Starts at 1 because slot 0 holds no account: the tests shrink the table to one element
        // before adding theirs. A table without accounts gives an empty list.
        for (size_t i = 1; i < r._pTableauDesComptes.size(); ++i) out.push_back(resume(r._pTableauDesComptes[i]));
        return out;
    }
};

}  // namespace comptatest
