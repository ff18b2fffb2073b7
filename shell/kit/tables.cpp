#include "shell/kit/tables.h"

#include "platform/text/case.h"
#include "platform/xbase/table.h"

namespace zd {

namespace {

using xbase::Type;

xbase::FieldDef C(std::string name, int width) {
    return {std::move(name), Type::Character, width, 0};
}
xbase::FieldDef N(const char* name, int width, int dec = 0) {
    return {name, Type::Numeric, width, dec};
}
xbase::FieldDef L(const char* name) {
    return {name, Type::Logical, 1, 0};
}
xbase::FieldDef D(const char* name) {
    return {name, Type::Date, 8, 0};
}

std::vector<xbase::FieldDef> rubricFields() {
    return {C("BRAL_G", 1),  C("BRAL_TR", 1),     C("ORDRE", 3),    C("BRAL_CHP", 30),
            C("TYPE", 1),    C("CONTROLE", 100),  N("LONGUEUR", 4), N("DEC", 2),
            C("OBLIGAT", 1), C("OVRIN_CHP", 100), L("MODIFIABLE")};
}

std::vector<xbase::FieldDef> complementaryFields() {
    return {C("BRAL_G", 1),      C("BRAL_TR", 1), C("ORDRE", 3),   C("BRAL_CHP", 30),
            C("OVRIN_CHP", 100), L("MODIFIABLE"), L("TRANSFERER"), L("CONFIDENT")};
}

template <class V>
V withSource(V fields) {
    fields.push_back(C("SOURCE", 3));
    return fields;
}

std::vector<TableLayout> build() {
    std::vector<TableLayout> t;
    t.push_back({"plsbi",
                 {C("SOURCE", 3), C("MANDATAIRE", 6), C("NUMERO", 10), C("NUMK", 15),
                  N("TR_ABLE_BR", 1), N("TR_ABLE_A2", 1), N("TR_ABLE_A3", 1), N("TR_ABLE_A4", 1),
                  N("TR_ABLE_A5", 1), L("TR_ABLE_F"), L("TR_ABLE_S"), L("A_TR_F"), L("A_SUP_F"),
                  D("DT_TR_F"), L("TR_ABLE_K"), L("TR_ABLE_M"), L("TR_ABLE_I")},
                 {{"smn", "source+mandataire+numero"},
                  {"smnk", "source+mandataire+numk"},
                  {"mandataire", "mandataire+numero"}}});
    t.push_back({"ptr", {C("CODE", 1), C("LIBELLE", 30), C("SOURCE", 3)}, {{"code", "code"}}});
    t.push_back({"prp",
                 {C("SOURCE", 3), C("TYPE", 1), C("DOSSIER", 4), L("ACTIF"), C("REP", 200)},
                 {{"code", "source+type+dossier"}}});
    t.push_back({"psr", {C("CODE", 3), C("PRODUIT", 30)}, {{"code", "code"}}});
    t.push_back({"pst", {C("TR", 1), C("SR", 3)}, {}});
    t.push_back({"prbbral",
                 rubricFields(),
                 {{"gr_ordre", "bral_g+bral_tr+ordre"},
                  {"tr_o_g", "bral_tr+ordre+bral_g"},
                  {"ordre", "ordre"}}});
    t.push_back({"prbbralg", withSource(rubricFields()), {}});
    t.push_back({"prbbralcomp", complementaryFields(), {}});
    t.push_back({"prbbralcompg",
                 withSource(complementaryFields()),
                 {{"S_TR_G_O", "source+bral_tr+bral_g+ordre"}}});
    std::vector<xbase::FieldDef> velc = {C("NUMERO", 12),  C("AGENCE", 6),   C("VELCO_TR", 1),
                                         C("VELCO_G", 1),  C("VENDEUR", 40), N("PRIX", 12, 2),
                                         N("LOYER", 10, 2)};
    for (int i = 1; i <= 10; ++i) velc.push_back(C("PHOTO" + std::to_string(i), 100));
    t.push_back({"bralvelc", velc, {{"bien", "numero"}}});
    return t;
}

std::string fit(std::string_view s, size_t width) {
    std::string out(s.substr(0, width));
    out.resize(width, ' ');
    return out;
}

}  // namespace

const std::vector<TableLayout>& applicationLayouts() {
    static const std::vector<TableLayout> layouts = build();
    return layouts;
}

const TableLayout* applicationLayout(std::string_view table) {
    for (const TableLayout& l : applicationLayouts())
        if (plat::text::equalsNoCase(l.name, table)) return &l;
    return nullptr;
}

std::vector<std::string> layoutMismatches(const xbase::Cursor& c, const TableLayout& layout) {
    std::vector<std::string> out;
    for (const xbase::FieldDef& f : layout.fields) {
        int i = c.fieldIndex(f.name);
        if (i < 0 || c.field(i).type != f.type) out.push_back(f.name);
    }
    return out;
}

void createFromLayout(const std::string& path, const TableLayout& layout) {
    xbase::Table::create(path, layout.fields);
}

std::string prpKey(std::string_view source, std::string_view type, std::string_view dossier) {
    return fit(source, 3) + fit(type, 1) + fit(dossier, 4);
}

std::string plsbiKey(std::string_view source, std::string_view mandataire, std::string_view number,
                     size_t numberWidth) {
    return fit(source, 3) + fit(mandataire, 6) + fit(number, numberWidth);
}

}  // namespace zd
