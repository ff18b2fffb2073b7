// A bank's statement of several accounts as the bank sent it, read by the
// reconciliation into a small Dorsemi dossier: the file's date bounds, each
// block mapped to its ledger account, its lines appended and the account
// table built.
#include <memory>

#include "common/accounting/rapprochement.h"
#include "common/data/globals.h"
#include "fuzz/support.h"
#include "platform/ui/boxes.h"
#include "platform/xbase/table.h"
#include "platform/xbase/workarea.h"

namespace {

using xbase::Type;
using xbase::Value;

// Every box answered OK at once: the reader's messages are outcomes too.
class Silencieuses : public plat::ui::Boxes {
  public:
    // Returns at once, so a message raised while reading cannot stop the run to wait for a user.
    int messageBox(const plat::ui::MessageBoxRequest&) override { return plat::ui::Ok; }
    std::string chooseFile(const plat::ui::FileRequest&) override { return {}; }
    std::string chooseFolder(const plat::ui::FolderRequest&) override { return {}; }
    std::optional<std::string> inputValue(const plat::ui::InputRequest&) override {
        return std::nullopt;
    }
    void notice(std::string_view, int) override {}
    void clearNotice() override {}
    void bell() override {}
    void clearTypeahead() override {}
};

// Creates the file, reopens it to append the rows in order, then closes it, since ouvrir() later
// opens the same file exclusively. Each row must list its values in the order of champs.
void table(const std::string& nom, const std::vector<xbase::FieldDef>& champs,
           const std::vector<std::vector<Value>>& lignes) {
    const std::string p = zdfuzz::path(nom + ".dbf");
    xbase::Table::create(p, champs);
    auto t = xbase::Table::open(p, true);
    for (const auto& l : lignes) t->appendRecord(l);
    t->close();
}

// Each table takes a free work area, so the five stay open together, and the alias is the file
// name without its extension: "rappba" opens rappba.dbf. Exclusive use is what lets the target
// pack rappba afterwards.
void ouvrir(const std::string& nom) {
    xbase::UseOptions o;
    o.alias = nom;
    o.area = xbase::kFreeArea;
    o.exclusive = true;
    xbase::workAreas().use(zdfuzz::path(nom + ".dbf"), o);
}

// The dossier: two bank accounts known to the ledger, one of them already
// reconciled once.
void dossier() {
    // Created without rows; the target removes the lines a reading appended, so that the next
    // reading starts from an empty table again.
    table("rappba", {{"COMPTE", Type::Character, 6},  {"DATE", Type::Date, 8},
                     {"PIECE", Type::Character, 7},   {"LIBELLE", Type::Character, 30},
                     {"DEBIT", Type::Numeric, 12, 2}, {"CREDIT", Type::Numeric, 12, 2},
                     {"POINTE", Type::Logical, 1},    {"BANQUE", Type::Character, 5},
                     {"GUICHET", Type::Character, 5}, {"CPTE", Type::Character, 11},
                     {"RMULTI", Type::Character, 1}},
          {});
    // Only 512000 has a row here, with a balance of 10 and a statement date of 31 March 2024.
    // 512100 is in the ledger but has none, so both cases are there for the reader to meet.
    table("rappbq", {{"COMPTE", Type::Character, 6},  {"SOLDE", Type::Numeric, 12, 2},
                     {"DATEREL", Type::Date, 8},      {"DATEDEBREL", Type::Date, 8},
                     {"DATEFINREL", Type::Date, 8},   {"POINTAGE", Type::Numeric, 12, 2},
                     {"SOLDERAPP", Type::Numeric, 12, 2}, {"DIFFERENCE", Type::Numeric, 12, 2},
                     {"REFPOINT", Type::Character, 10}},
          {{Value::text("512000"), Value::number(10, 12, 2), Value::dateYmd(2024, 3, 31),
            Value::date(0), Value::date(0), Value::number(0, 12, 2), Value::number(0, 12, 2),
            Value::number(0, 12, 2), Value::text("")}});
    table("comcompt", {{"NCOMPTE", Type::Character, 12}, {"LIBELLE", Type::Character, 30},
                       {"GDEBIT", Type::Numeric, 12, 2}, {"GCREDIT", Type::Numeric, 12, 2}},
          {{Value::text("512000"), Value::text("Banque"), Value::number(1, 12, 2), Value::number(0, 12, 2)},
           {Value::text("512100"), Value::text("Caisse"), Value::number(0, 12, 2), Value::number(2, 12, 2)}});
    // CODEREF joins this table to jrefbque. For example 512000 leads to BQ1, whose row there holds
    // 30004, 00012 and 00012345678; 512100 leads to BQ2. Change a code or an account number in one
    // table and the other must follow.
    table("comjour", {{"KJOURN3", Type::Character, 12}, {"CODEREF", Type::Character, 3}},
          {{Value::text("512000"), Value::text("BQ1")}, {Value::text("512100"), Value::text("BQ2")}});
    table("jrefbque", {{"CODEREF", Type::Character, 3},  {"CODEETABL", Type::Character, 5},
                       {"CODEGUICH", Type::Character, 5}, {"NUMCOMPT", Type::Character, 11},
                       {"DOMICILIAT", Type::Character, 30}, {"NUMRIB", Type::Character, 2}},
          {{Value::text("BQ1"), Value::text("30004"), Value::text("00012"), Value::text("00012345678"),
            Value::text("PARIS"), Value::text("12")},
           {Value::text("BQ2"), Value::text("10107"), Value::text("00456"), Value::text("00098765432"),
            Value::text("LYON"), Value::text("34")}});
}

}  // namespace

ZD_FUZZ_TARGET(bank_statement_multi) {
    // The initialiser runs on the first input only; later inputs reopen the same five files
    // instead of creating them again.
    static const bool pret = [] {
        dossier();
        return true;
    }();
    (void)pret;
    plat::ui::ScopedBoxes silence(std::make_shared<Silencieuses>());
    auto& g = zd::globals();
    g.glogiciel = "J";
    // The globals outlive a call, so they are set anew for each input, and the account list is
    // emptied so that accounts found in the previous statement are not carried into this one.
    g.gcsql = "N";
    g.gRapproMulti = true;
    g.gListeCompte.clear();
    const std::string fichier = zdfuzz::path("multi.txt");
    zdfuzz::writeFile(fichier, zdfuzz::bytes(data, size));
    zdfuzz::attempt([&] {
        // These names must match the files dossier() made. They are opened before the
        // rapprochement object is built and used.
        for (const char* t : {"rappba", "rappbq", "comcompt", "comjour", "jrefbque"}) ouvrir(t);
        zd::rapprochement r;
        (void)r._mdatesrappro(fichier);
        (void)r._mlecturemulti(fichier);
        // Nothing read is kept for the next input.
        xbase::Cursor& ba = xbase::workAreas().cursor("rappba");
        // remove() only marks a record as deleted; pack() then rewrites the table without the
        // marked ones.
        for (ba.goTop(); !ba.eof(); ba.skip()) ba.remove();
        xbase::workAreas().table("rappba")->pack();
    });
    // Outside attempt(), so the tables are closed and the flag is reset after a typed error too.
    // Without the close, the next ouvrir() would meet aliases and files still in use.
    xbase::workAreas().closeAll();
    g.gRapproMulti = false;
    zdfuzz::forgetEngineState();
}
