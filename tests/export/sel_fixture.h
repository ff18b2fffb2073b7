// A program folder holding a register of listings from several source
// families (packages 001, 004, 005 without folder, 007, 009, 010) with the
// tables the selection reads, and a temporary folder for its work tables.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "export/contexte.h"
#include "export_fixture.h"
#include "platform/text/cp1252.h"
#include "platform/xbase/format.h"
#include "platform/xbase/memcursor.h"
#include "shell/kit/tables.h"

namespace seltest {

using namespace exporttest;
using plat::text::cp;

class SelectionFolder : public ProgramFolder {
  protected:
    void SetUp() override {
        ProgramFolder::SetUp();
        std::filesystem::create_directories(dir / "tmp");
        zd::globals().gsys2023 = windows(dir / "tmp");
        zd::globals().glannexiste = true;
        zd::globals().gcsqldorsemi = "N";
        register_();
        application();
        packages();
    }

    // Register rows: source, mandataire, numero, numk, modes of slots 1-5.
    struct Bien {
        std::string source, mandataire, numero, numk;
        std::vector<double> modes;
    };
    std::vector<Bien> biens() const {
        return {
            {"001", "AG1", "101", "", {2, 0, 0, 0, 0}},
            {"001", "AG1", "102", "STALE", {7, 0, 0, 0, 0}},
            {"001", "AG1", "103", "", {2, 0, 0, 0, 0}},
            {"004", "1AG4", "L1", "", {2, 0, 0, 0, 0}},
            {"004", "1AG4", "L2", "", {0, 0, 0, 0, 0}},
            {"004", "1AG4", "L3", "", {3, 0, 0, 0, 0}},
            {"005", "9ZZ", "5", "", {2, 0, 0, 0, 0}},
            {"007", "12", "345", "", {2, 0, 0, 0, 0}},
            {"009", "VEL", "AB1234", "", {1, 0, 0, 0, 0}},
            {"010", "HK", "", "000001000100001", {1, 0, 0, 0, 0}},
            {"010", "HK", "", "000002000010001", {1, 0, 0, 0, 0}},
        };
    }

    void register_() {
        const zd::TableLayout* l = zd::applicationLayout("plsbi");
        std::vector<std::vector<Value>> rows;
        for (const Bien& b : biens()) {
            std::vector<Value> r;
            for (const FieldDef& f : l->fields) {
                std::string n = f.name;
                if (n == "SOURCE")
                    r.push_back(T(b.source));
                else if (n == "MANDATAIRE")
                    r.push_back(T(b.mandataire));
                else if (n == "NUMERO")
                    r.push_back(T(b.numero));
                else if (n == "NUMK")
                    r.push_back(T(b.numk));
                else if (n == "TR_ABLE_BR")
                    r.push_back(Nb(b.modes[0]));
                else if (n.rfind("TR_ABLE_A", 0) == 0)
                    r.push_back(Nb(b.modes[size_t(n[9] - '1')]));
                else if (n == "TR_ABLE_F")
                    r.push_back(B(true));
                else
                    r.push_back(Value::blank(f.type, f.width, f.decimals));
            }
            rows.push_back(r);
        }
        std::vector<Tag> tags;
        for (const auto& t : l->tags) tags.push_back({t.name, t.expression});
        data("plsbi", l->fields, rows, tags);
    }

    void application() {
        auto rep = [this](const char* d) { return T(windows(dir / d) + "\\"); };
        data("prp", {C("SOURCE", 3), C("TYPE", 1), C("DOSSIER", 4), L("ACTIF"), C("REP", 200)},
             {{T("001"), T("D"), T(""), B(false), rep("src001")},
              {T("004"), T("D"), T("1AG4"), B(true), rep("src004")},
              {T("005"), T("D"), T("1XX"), B(true), rep("src004")},
              {T("010"), T("D"), T("HK"), B(true), rep("src010")}},
             {{"code", "source+type+dossier"}});
        data("ptr", {C("CODE", 1), C("LIBELLE", 30), C("SOURCE", 3)},
             {{T("V"), T("Vente  "), T("001")},
              {T("L"), T("Location"), T("004")},
              {T("S"), T(cp("Saisonnière")), T("")}},
             {{"code", "code"}});
        data("psr", {C("CODE", 3), C("PRODUIT", 30)},
             {{T("001"), T("Ovrin")},
              {T("004"), T("Dorsemi")},
              {T("005"), T("Dorsemi SQL")},
              {T("009"), T("Velcomira")},
              {T("010"), T("Quilvana")}},
             {{"code", "code"}});
        data("pgrbral",
             {C("BRAL_G", 1), C("BRAL_TR", 1), C("LIB_G", 40), C("OVRIN_G", 4), C("OVRIN_TR", 20)},
             {{T("A"), T("V"), T("Appartement"), T("A"), T("Vente")},
              {T("M"), T("V"), T("Maison"), T("M"), T("Vente")},
              {T("A"), T("L"), T("Appartement"), T("A"), T("Location")},
              {T("B"), T("L"), T("Box"), T("X"), T("Location")}},
             {{"ov_g", "ovrin_g"}, {"ov_g_tr", "ovrin_g+ovrin_tr"}});
        const zd::TableLayout* v = zd::applicationLayout("bralvelc");
        std::vector<Value> velc;
        for (const FieldDef& f : v->fields) {
            std::string n = f.name;
            if (n == "NUMERO")
                velc.push_back(T("AB1234"));
            else if (n == "VELCO_TR")
                velc.push_back(T("v"));
            else if (n == "VELCO_G")
                velc.push_back(T("m"));
            else if (n == "VENDEUR")
                velc.push_back(T("  petit jean "));
            else if (n == "PRIX")
                velc.push_back(Nb(180000));
            else if (n == "LOYER")
                velc.push_back(Nb(900));
            else
                velc.push_back(Value::blank(f.type, f.width, f.decimals));
        }
        data("bralvelc", v->fields, {velc}, {{"bien", "numero"}});
        data("ptrsfrt", {L("ACTIF"), C("ANNONCEUR", 20)},
             {{B(true), T("PORTAIL UN")}, {B(false), T("DEUX")}, {B(true), T("PORTAIL TROIS")}});
    }

    void packages() {
        table(
            dir / "src001", "ebien",
            {C("MANDATAIRE", 6), C("NUMERO", 10), C("TYPE_TRANS", 30), C("GENRE", 1),
             C("AVANCEMNT", 3), C("NOM", 30), C("MANDAT", 10), N("PRIX", 12, 2)},
            {{T("AG1"), T("101"), T("Vente"), T("A"), T("DIS"), T("MARTIN"), T(" 12 "), Nb(150000)},
             {T("AG1"), T("102"), T(cp("Location Saisonnière")), T("Z"), T("COM"), T("DUPONT"),
              T("13"), Nb(650)},
             {T("AG1"), T("1033"), T("Vente"), T("A"), T("DIS"), T("AUTRE"), T("14"), Nb(1)}},
            {{"mandataire", "mandataire+numero"}});
        table(dir / "src001", "evb", {C("VBCODGENRE", 1), C("VBLIBELLE", 30)},
              {{T("A"), T("Appartement")}}, {{"vbcodgenre", "vbcodgenre"}});
        table(dir / "src004", "jolot",
              {C("NO_LOT", 10), C("NUM_MANDAT", 10), C("NOS_PROP", 6), C("NOS_LOCACT", 6)},
              {{T("L1"), T(" M41 "), T("P1"), T("")},
               {T("L2"), T("M42"), T("P2"), T("")},
               {T("L3"), T("M43"), T("P9"), T("")}},
              {{"jolot", "no_lot"}});
        table(dir / "src004", "jolot2",
              {C("NO_LOT2", 10), L("DISPO"), C("TYPE_LOCA", 1), N("LOYECH", 10, 2)},
              {{T("L1"), B(true), T("Y"), Nb(750)}, {T("L3"), B(false), T("X"), Nb(60)}},
              {{"jolot2", "no_lot2"}});
        table(dir / "src004", "joprop", {C("NO_PROP", 6), C("NOM_PROP", 30)},
              {{T("P1"), T("DUBOIS")}, {T("P2"), T("LEROY")}}, {{"joprop", "no_prop"}});
        table(dir / "src010", "hklot",
              {C("LT_IMM", 6), C("LT_LOCAL", 5), C("LT_LOT", 4), C("LT_COP", 6)},
              {{T("9"), T("9"), T("9"), T("X")}, {T(" 1"), T("10"), T("1"), T("C1")}},
              {{"lt_lot", "lt_lot"}});
        table(dir / "src010", "hdemande", {C("_K_NUM", 6), C("DE_NOM", 30)},
              {{T("C1"), T("DURAND")}}, {{"_k_num", "_k_num"}});
        // The source-007 view that the linking keeps open.
        std::vector<FieldDef> af = {
            N("NUMEROAGENCE", 4),     N("NUMEROAFFAIRE", 8), C("CODETRANSACTION", 1), C("TYPE", 1),
            C("NOMPROPRIETAIRE", 30), N("NUMEROMANDAT", 8),  N("PRIX", 12, 2)};
        af[4].nullable = af[5].nullable = true;
        auto affaire = std::make_shared<xbase::MemCursor>(
            af, std::vector<std::vector<Value>>{
                    {Nb(12), Nb(344), T("l"), T("a"), T("X"), Nb(1), Nb(1)},
                    {Nb(12), Nb(345), T("v"), T("m"), Value::null(Type::Character),
                     Value::null(Type::Numeric), Nb(200000)}});
        xbase::workAreas().useCursor(affaire, "affaire");
    }

    // Every field of each row of an open alias, in the given order, values
    // trimmed on the right and joined by "|".
    static std::vector<std::string> dump(const std::string& alias,
                                         const std::vector<std::string>& fields) {
        std::vector<std::string> out;
        xbase::Cursor& c = xbase::workAreas().cursor(alias);
        for (c.goTop(); !c.eof(); c.skip()) {
            std::string r;
            for (size_t i = 0; i < fields.size(); ++i) {
                if (i) r += "|";
                Value v = c.get(fields[i]);
                r += v.isText() ? std::string(xbase::trimRight(v.str())) : xbase::displayText(v);
            }
            out.push_back(r);
        }
        return out;
    }

    // The whole register, field by field, keyed by source+mandataire+number.
    std::map<std::string, std::vector<std::string>> registre() {
        std::map<std::string, std::vector<std::string>> out;
        auto& w = xbase::workAreas();
        bool open = w.areaOf("plsbi") != 0;
        if (!open) zd::gsele("plsbi");
        xbase::Cursor& c = w.cursor("plsbi");
        xbase::setOrder("", "plsbi");
        for (c.goTop(); !c.eof(); c.skip()) {
            std::vector<std::string> r;
            for (int i = 0; i < int(c.fields().size()); ++i)
                r.push_back(xbase::displayText(c.get(i)));
            std::string key = std::string(xbase::trimRight(c.get("source").str())) + "/" +
                              std::string(xbase::trimRight(c.get("mandataire").str())) + "/" +
                              std::string(xbase::trimRight(c.get("numero").str())) +
                              std::string(xbase::trimRight(c.get("numk").str()));
            out[key] = r;
        }
        if (!open) w.close("plsbi");
        return out;
    }

    std::vector<std::string> tempFiles() const {
        std::vector<std::string> f;
        for (auto& e : std::filesystem::directory_iterator(dir / "tmp"))
            f.push_back(e.path().filename().string());
        return f;
    }
};

}  // namespace seltest
