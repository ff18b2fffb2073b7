// An installation for the settings screens: program folder with the DATA
// tables ptr, psr, prp, ptrsfrt, pgrbral, prbbral and prbbralcomp, the
// Ovrin package (evb, evb2) and the rental product's lgenre, a working
// folder, scripted boxes and a key file of the test's own.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "export/export_fixture.h"
#include "platform/secret/seal.h"
#include "platform/text/cp1252.h"
#include "platform/ui/scriptedboxes.h"
#include "shell/kit/tables.h"

namespace paramtest {

namespace fs = std::filesystem;
using exporttest::B;
using exporttest::C;
using exporttest::L;
using exporttest::N;
using exporttest::Nb;
using exporttest::T;
using xbase::Value;

inline std::string cp(const char* utf8) {
    return plat::text::cp(utf8);
}

struct Compte {
    bool actif = true;
    std::string annonceur;
    std::string site;
    std::string compte;
    std::string passe;  // as stored
};

// prbbral row: genre, transaction, ordre, field, type, expression,
// modifiable.
struct Rub {
    std::string g, tr, ordre, chp, type, expr;
    bool modifiable = true;
};

// prbbralcomp row.
struct Comp {
    std::string g, tr, ordre, chp, expr;
    bool modifiable = true, transferer = true, confident = false;
};

class Installation : public exporttest::ProgramFolder {
  protected:
    void SetUp() override {
        ProgramFolder::SetUp();
        plat::secret::setKeyFile((dir / "config" / "comptes.key").string());
        boxes = std::make_shared<plat::ui::ScriptedBoxes>();
        scoped = std::make_unique<plat::ui::ScopedBoxes>(boxes);
        zd::globals().gcpart = "Zelbor Diffusion";
        zd::globals().gcreptemp = windows(dir / "temp") + "\\";
        fs::create_directories(dir / "temp");
        psr({{"001", "Bralune"}, {"002", "Ovrin"}, {"003", "Marel 5"}, {"005", "Dorsemi 3"}});
    }
    void TearDown() override {
        scoped.reset();
        plat::secret::setKeyFile({});
        ProgramFolder::TearDown();
    }

    void layout(const std::string& name, const std::vector<std::vector<Value>>& rows) {
        const zd::TableLayout* l = zd::applicationLayout(name);
        std::vector<exporttest::Tag> tags;
        for (const auto& t : l->tags) tags.push_back({t.name, t.expression});
        data(name, l->fields, rows, tags);
    }

    // ptr: code -> source.
    void ptr(const std::vector<std::vector<std::string>>& rows) {
        std::vector<std::vector<Value>> v;
        for (const auto& r : rows) v.push_back({T(r[0]), T(r[1]), T(r[2])});
        layout("ptr", v);
    }
    void psr(const std::vector<std::vector<std::string>>& rows) {
        std::vector<std::vector<Value>> v;
        for (const auto& r : rows) v.push_back({T(r[0]), T(r[1])});
        layout("psr", v);
    }
    // prp data rows: source -> folder (Windows form, final backslash).
    void prp(const std::vector<std::pair<std::string, std::string>>& rows) {
        std::vector<std::vector<Value>> v;
        for (const auto& r : rows) v.push_back({T(r.first), T("D"), T(""), B(true), T(r.second)});
        layout("prp", v);
    }

    static std::vector<xbase::FieldDef> champsComptes() {
        std::vector<xbase::FieldDef> f = {L("ACTIF"),      C("ANNONCEUR", 30), C("ADHERENT", 20),
                                          L("PEMROLAN"),   C("SITE", 60),      C("COMPTE", 30),
                                          C("PASSE", 120), N("NUMANN", 4)};
        for (int i = 1; i <= 9; ++i)
            f.push_back({"TROVPHOTO" + std::to_string(i), xbase::Type::Logical, 1, 0});
        f.push_back(L("TROVPHOTO0"));
        f.push_back(N("FTP_UPLOAD", 6));
        f.push_back(N("FTP_PORT", 5));
        f.push_back(N("FTP_TIMEOU", 4));
        f.push_back(L("FTP_MODE"));
        f.push_back(C("FTP_POSIT", 1));
        return f;
    }

    // data\ptrsfrt opened under its alias.
    void comptes(const std::vector<Compte>& comptes) {
        std::vector<std::vector<Value>> rows;
        for (const auto& c : comptes) {
            std::vector<Value> r = {B(c.actif), T(c.annonceur), T("AD"),    B(false),
                                    T(c.site),  T(c.compte),    T(c.passe), Nb(7)};
            for (int i = 0; i < 10; ++i) r.push_back(B(true));
            for (double d : {0.0, 0.0, 0.0}) r.push_back(Nb(d));
            r.push_back(B(false));
            r.push_back(T(""));
            rows.push_back(r);
        }
        data("ptrsfrt", champsComptes(), rows);
        xbase::UseOptions o;
        o.alias = "PTRSFRT";
        o.area = xbase::kFreeArea;
        xbase::workAreas().use(windows(dir / "data" / "ptrsfrt.dbf"), o);
    }

    // pgrbral: bral_g, bral_tr, lib_g, ovrin_g, ovrin_tr.
    void pgrbral(const std::vector<std::vector<std::string>>& rows) {
        std::vector<std::vector<Value>> v;
        for (const auto& r : rows) v.push_back({T(r[0]), T(r[1]), T(r[2]), T(r[3]), T(r[4])});
        data("pgrbral",
             {C("BRAL_G", 1), C("BRAL_TR", 1), C("LIB_G", 40), C("OVRIN_G", 1), C("OVRIN_TR", 40)},
             v, {{"ov_g", "ovrin_g"}, {"ov_g_tr", "ovrin_g+ovrin_tr"}});
    }

    void prbbral(const std::vector<Rub>& rows) {
        std::vector<std::vector<Value>> v;
        for (const auto& r : rows)
            v.push_back({T(r.g), T(r.tr), T(r.ordre), T(r.chp), T(r.type), T(""), Nb(10), Nb(0),
                         T("N"), T(r.expr), B(r.modifiable)});
        layout("prbbral", v);
    }

    void prbbralcomp(const std::vector<Comp>& rows) {
        std::vector<std::vector<Value>> v;
        for (const auto& r : rows)
            v.push_back({T(r.g), T(r.tr), T(r.ordre), T(r.chp), T(r.expr), B(r.modifiable),
                         B(r.transferer), B(r.confident)});
        layout("prbbralcomp", v);
    }

    // Every row of a DATA table, the fields trimmed and joined by "/", in
    // physical order, deleted rows left out.
    std::vector<std::string> lignes(const std::string& table,
                                    const std::vector<std::string>& fields) {
        std::vector<std::string> out;
        auto t = xbase::Table::open((dir / "data" / (table + ".dbf")).string(),
                                    xbase::Table::OpenOptions{false, true, true});
        for (int64_t r = 1; r <= t->recordCount(); ++r) {
            t->go(r);
            if (t->deleted()) continue;
            std::string s;
            for (size_t i = 0; i < fields.size(); ++i) {
                if (i) s += "/";
                Value v = t->get(fields[i]);
                if (v.type() == xbase::Type::Logical)
                    s += v.boolean() ? "T" : "F";
                else if (v.isNumber())
                    s += std::to_string(static_cast<long long>(v.num()));
                else
                    s += std::string(xbase::trimRight(v.str()));
            }
            out.push_back(s);
        }
        return out;
    }

    std::string octets(const std::string& table) { return read(dir / "data" / (table + ".dbf")); }

    // Files of the working folder.
    std::vector<std::string> temporaires() {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir / "temp"))
            out.push_back(e.path().filename().string());
        return out;
    }

    // Queues n answers "Ok" for the boxes to come.
    void ok(int n = 1) {
        for (int i = 0; i < n; ++i) boxes->answer(plat::ui::Ok);
    }

    std::vector<std::string> messages() {
        std::vector<std::string> out;
        for (const auto& m : boxes->messages()) out.push_back(m.text);
        return out;
    }

    std::shared_ptr<plat::ui::ScriptedBoxes> boxes;
    std::unique_ptr<plat::ui::ScopedBoxes> scoped;
};

}  // namespace paramtest
