// Statement lines, ledger entries and ledger movements of one dossier, as
// the matching, the loading and the validation work on them.
#pragma once

#include <string>
#include <vector>

#include "rappro_fixture.h"

namespace comptatest {

// Writes small statement, entry and ledger tables into the dossier's data folder and reads the
// ticks and account columns back as short strings. The builders turn plain structs into positional
// rows, so the values of a row must keep the order of the column list handed to table(). A test
// builds its tables first, then opens them with ouvrir(), because coches() finds its cursors by
// the table names.
struct LigneBanque {
    std::string compte;
    Value date;
    std::string piece;
    double debit, credit;
    std::string rmulti = "";
};

struct Entree {
    std::string compte, piece;
    double debit, credit;
    std::string rmulti = "";
    int mvtrecno = 0;
    int numbord = 0;
};

// A ledger movement: account, date, piece, label, debit, credit, mark,
// remittance number.
struct Mvt {
    std::string compte;
    Value date;
    std::string piece, libelle;
    double debit, credit;
    std::string marque = "";
    int numbord = 0;
};

class Pointage : public Rappro {
  protected:
    // Each line starts unticked, with empty bank, branch and account number. The eleven values
    // follow champsRappba(), which rappba() in the base class uses too.
    void lignes(const std::vector<LigneBanque>& ls) {
        std::vector<std::vector<Value>> r;
        for (const auto& x : ls)
            r.push_back({t(x.compte), x.date, t(x.piece), t("Ligne " + x.piece), n(x.debit),
                         n(x.credit), l(false), t(""), t(""), t(""), t(x.rmulti)});
        table("data", "rappba", champsRappba(), r, {{"DATE", "compte + DTOS(date)"}});
    }
    // Every entry gets the date 1 April 2024, so entries differ by account, piece, amounts and
    // marks only. MONTANT is the debit when it is above zero, otherwise the credit: {80, 0} gives
    // 80, {0, 60} gives 60 and an entry without amount gives 0.
    void entrees(const std::vector<Entree>& es) {
        std::vector<std::vector<Value>> r;
        for (const auto& e : es)
            r.push_back({d(2024, 4, 1), t(e.piece), t("BQ"), t("Entree " + e.piece), n(e.debit),
                         n(e.credit), Value::number(e.mvtrecno, 10, 0), t(e.compte),
                         n(e.debit > 0 ? e.debit : e.credit), t(e.rmulti), l(false), t(""),
                         Value::number(e.numbord, 10, 0)});
        table("data", "rappdt",
              {{"DATE", Type::Date, 8},
               {"PIECE", Type::Character, 10},
               {"JOURNAL", Type::Character, 3},
               {"LIBELLE", Type::Character, 30},
               {"DEBIT", Type::Numeric, 12, 2},
               {"CREDIT", Type::Numeric, 12, 2},
               {"MVTRECNO", Type::Numeric, 10},
               {"COMPTE", Type::Character, 6},
               {"MONTANT", Type::Numeric, 12, 2},
               {"RMULTI", Type::Character, 1},
               {"SELECTION", Type::Logical, 1},
               {"REFERENCE", Type::Character, 10},
               {"NUMBORD", Type::Numeric, 10}},
              r, {{"compte", "compte"}});
    }
    // The ledger of a product: its date field and mark field.
    void ledger(const std::string& champDate, const std::string& champMarque,
                const std::vector<Mvt>& ms, const std::vector<Tag>& tags = {{"cpt", "compte"}}) {
        // The caller names the second and eighth columns, but the values stay at those positions
        // whatever the names are.
        std::vector<std::vector<Value>> r;
        for (const auto& m : ms)
            r.push_back({t(m.compte), m.date, t(m.piece), t("BQ"), t(m.libelle), n(m.debit),
                         n(m.credit), t(m.marque), t(""), Value::number(m.numbord, 10, 0)});
        table("data", "commouvt",
              {{"COMPTE", Type::Character, 12},
               {champDate, Type::Date, 8},
               {"PIECE", Type::Character, 10},
               {"JOURNAL", Type::Character, 3},
               {"LIBELLE", Type::Character, 30},
               {"MONTANTD", Type::Numeric, 12, 2},
               {"MONTANTC", Type::Numeric, 12, 2},
               {champMarque, Type::Character, 1},
               {"REFPOINT", Type::Character, 10},
               {"NUMBORD", Type::Numeric, 10}},
              r, tags);
    }
    // The name serves as file name and as alias. A free area keeps the tables opened before it
    // open.
    void ouvrir(const std::string& nom) {
        xbase::UseOptions o;
        o.alias = nom;
        o.area = xbase::kFreeArea;
        o.exclusive = false;
        xbase::workAreas().use(folder("data") + nom, o);
    }
    // The pieces of the ticked statement lines and of the ticked entries.
    static std::string coches() {
        std::string out;
        auto& w = xbase::workAreas();
        for (const char* a : {"rappba", "rappdt"}) {
            xbase::Cursor& c = w.cursor(a);
            out += std::string(a) + ":";
            const char* f = std::string_view(a) == "rappba" ? "pointe" : "selection";
            // Walks in the cursor's current order, so the pieces of rappba come by date once a
            // test has set DATE. The walk leaves the cursor past the last record; a test must
            // reposition it before reading a field.
            for (c.goTop(); !c.eof(); c.skip())
                if (c.get(f).boolean()) out += " " + std::string(xbase::trimRight(c.get("piece").str()));
            out += a == std::string("rappba") ? " | " : "";
        }
        return out;
    }
    // Ticked total, reconciled balance and difference, in that order, such as "75.00 1075.00
    // 425.00".
    static std::string colonnes(const zd::CompteRappro& c) {
        return c.pointage.texte() + " " + c.solderapproche.texte() + " " + c.difference.texte();
    }
};

}  // namespace comptatest
