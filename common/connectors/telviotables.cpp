#include "common/connectors/telviotables.h"

#include <filesystem>

#include "platform/xbase/order.h"
#include "platform/xbase/table.h"
#include "platform/xbase/workarea.h"

namespace zd {

namespace {

using T = xbase::Type;

xbase::FieldDef f(const char* name, T type, int width = 0, int decimals = 0) {
    xbase::FieldDef d;
    d.name = name;
    d.type = type;
    d.width = width ? width
                    : type == T::Date || type == T::DateTime ? 8
                    : type == T::Logical                     ? 1
                    : type == T::Memo                        ? 4
                                                             : width;
    d.decimals = decimals;
    return d;
}

void ouvrir(const std::string& path, const char* alias) {
    xbase::UseOptions o;
    o.alias = alias;
    o.exclusive = true;
    o.area = xbase::kFreeArea;
    xbase::workAreas().use(path, o);
}

void tag(const char* alias, const char* name, const char* key) {
    xbase::indexOn({name, key, "", false, false}, alias);
}

}  // namespace

std::vector<xbase::FieldDef> structureFicDestMaileva(bool autonome) {
    std::vector<xbase::FieldDef> s = {
        f("QP_IMM", T::Character, 6),      f("QP_COP", T::Character, 6),
        f("QP_INDIV", T::Character, 6),    f("QP_NOM", T::Character, 60),
        f("QP_FICPJ", T::Character, 200),  f("QP_NOMDEST", T::Character, 60),
        f("QP_AD1DEST", T::Character, 38), f("QP_AD2DEST", T::Character, 38),
        f("QP_CPDEST", T::Character, 5),   f("QP_VILDEST", T::Character, 38),
        f("QP_PAYDEST", T::Character, 30), f("IV_IMM", T::Character, 6),
        f("IV_COP", T::Character, 6),      f("IV_NOM", T::Character, 60),
        f("IV_NOMDEST", T::Character, 60), f("IV_AD1DEST", T::Character, 38),
        f("IV_AD2DEST", T::Character, 38), f("IV_CPDEST", T::Character, 5),
        f("IV_VILDEST", T::Character, 38), f("IV_PAYDEST", T::Character, 30),
        f("IV_NOCMDE", T::Character, 10),  f("SELECTION", T::Logical),
        f("QP_PJS", T::Memo),              f("QP_FC", T::Memo),
        f("QP_DATENV", T::Date),           f("AT_NOCMDE", T::Numeric, 15),
        f("AT_ORDRE", T::Numeric, 5),      f("AT_TYPDOC", T::Character, 25),
        f("AT_DIFFERE", T::Character, 1),  f("AT_DATENV", T::Date),
        f("AT_USER", T::Character, 70),    f("AT_IDDOC", T::Numeric, 15),
        f("AT_ETAT", T::Character, 1),     f("AT_RECNO", T::Numeric, 12),
    };
    if (autonome) {
        s.push_back(f("AT_DOSSIER", T::Character, 3));
        s.push_back(f("IV_DOSSIER", T::Character, 3));
    }
    return s;
}

std::vector<xbase::FieldDef> structureFicCmdeTelvio(bool autonome) {
    std::vector<xbase::FieldDef> s = {
        f("AT_NOCMDE", T::Numeric, 15),    f("AT_IDCMDE", T::Numeric, 15),
        f("AT_DATNEW", T::DateTime),       f("AT_TYPCMDE", T::Character, 1),
        f("AT_INITM", T::Character, 6),    f("AT_EMAILM", T::Character, 254),
        f("AT_INITA", T::Character, 6),    f("AT_EMAILA", T::Character, 254),
        f("AT_DATIMAG", T::DateTime),      f("AT_NBEX", T::Numeric, 3),
        f("AT_NBP", T::Numeric, 3),        f("AT_IMM", T::Character, 6),
        f("AT_TYPENV", T::Character, 1),   f("AT_DLA", T::Date),
        f("AT_CMT", T::Memo),              f("AT_NOMGAR", T::Character, 40),
        f("AT_PHONGAR", T::Character, 30), f("AT_MAILGAR", T::Character, 254),
        f("AT_ADRGAR", T::Memo),           f("AT_INFOGAR", T::Memo),
        f("AT_DATGAR", T::Date),           f("AT_DEPSEUL", T::Character, 1),
        f("AT_DATREC", T::DateTime),       f("AT_DIFFERE", T::Character, 1),
        f("AT_DATENV", T::DateTime),       f("AT_USER", T::Character, 70),
        f("AT_ETAT", T::Character, 1),     f("AT_COMPTE", T::Character, 100),
        f("AT_PAPIER", T::Character, 1),   f("AT_TIMBRE", T::Character, 1),
    };
    if (autonome) s.push_back(f("AT_DOSSIER", T::Character, 3));
    return s;
}

void creerFicDestMaileva(const std::string& path, bool autonome, bool produitK) {
    xbase::Table::create(path + ".dbf", structureFicDestMaileva(autonome));
    const char* a = "FicDestMaileva";
    ouvrir(path, a);
    const char* numero = "PADL(ALLTRIM(STR(AT_NOCMDE,15)),15,'0')";
    if (!autonome) {
        tag(a, "_Code", "QP_IMM+QP_COP+QP_INDIV+QP_NOM");
        tag(a, "_Nom", "QP_IMM+QP_NOM+QP_COP+QP_INDIV");
        tag(a, "_DatEnv", "DTOS(QP_DATENV)");
        tag(a, "INOCMDE", "AT_NOCMDE");
        tag(a, "ICMDCOP", "ALLTRIM(STR(AT_NOCMDE,15))+QP_COP");
    } else if (produitK) {
        tag(a, "_code", "QP_IMM+QP_COP+QP_INDIV+QP_NOM");
        tag(a, "_nom", "QP_IMM+QP_NOM+QP_COP+QP_INDIV");
        tag(a, "idossier", (std::string("AT_DOSSIER+") + numero + "+QP_IMM+QP_COP+QP_INDIV+QP_NOM").c_str());
    } else {
        tag(a, "_code", "QP_COP+QP_INDIV+QP_NOM");
        tag(a, "_nom", "QP_NOM+QP_COP+QP_INDIV");
        tag(a, "icmdcop", "ALLTRIM(STR(AT_NOCMDE,15))+QP_COP");
        tag(a, "idossier", (std::string("AT_DOSSIER+") + numero + "+QP_COP").c_str());
    }
    if (autonome) {
        tag(a, "_datenv", "DTOS(QP_DATENV)");
        tag(a, "inocmde", "AT_NOCMDE");
        tag(a, "idoscode", (std::string("AT_DOSSIER+") + numero).c_str());
    }
    xbase::setOrder("", a);
}

void creerFicCmdeTelvio(const std::string& path, bool autonome) {
    xbase::Table::create(path + ".dbf", structureFicCmdeTelvio(autonome));
    const char* a = "FicCmdeTelvio";
    ouvrir(path, a);
    tag(a, "IETATNO", "AT_ETAT+PADL(ALLTRIM(STR(AT_NOCMDE,15)),10,'0')");
    tag(a, "INOCMDA", "AT_IDCMDE");
    tag(a, "INOCMDK", "AT_NOCMDE");
    if (autonome) tag(a, "idossier", "AT_DOSSIER+PADL(ALLTRIM(STR(AT_NOCMDE,15)),15,'0')");
    xbase::setOrder("", a);
}

void creerFicCptTelvio(const std::string& path) {
    xbase::Table::create(path + ".dbf", {f("NOM", T::Character, 100), f("TOKEN", T::Character, 100),
                                         f("TOKENS", T::Character, 100), f("DOSSIER", T::Character, 3)});
    // It holds the accounts' tokens: readable by the user only.
    std::filesystem::permissions(path + ".dbf", std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    ouvrir(path, "FicCptTelvio");
    tag("FicCptTelvio", "idossier", "DOSSIER+NOM");
    xbase::setOrder("", "FicCptTelvio");
}

}  // namespace zd
