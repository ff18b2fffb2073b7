#include "transfer/paramtxftp.h"
#include "transfer/comptes.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace zd {

namespace {

double nombre(const xbase::Cursor& c, std::string_view champ) {
    if (c.fieldIndex(champ) < 0) return 0;
    xbase::Value v = c.get(champ);
    if (v.isNumber()) return v.num();
    if (v.isText()) return valeurSaisie(v.str());
    return 0;
}

bool drapeau(const xbase::Cursor& c, std::string_view champ) {
    if (c.fieldIndex(champ) < 0) return false;
    xbase::Value v = c.get(champ);
    if (v.type() == xbase::Type::Logical) return v.boolean();
    if (v.isNumber()) return v.num() != 0;
    return false;
}

// Writes a flag to a logical field, or 1/0 to a numeric one.
void poserDrapeau(xbase::Cursor& c, std::string_view champ, bool on) {
    int i = c.fieldIndex(champ);
    if (i < 0) return;
    if (c.field(i).type == xbase::Type::Logical)
        c.put(i, xbase::Value::logical(on));
    else
        c.put(i, xbase::Value::number(on ? 1 : 0));
}

void poserNombre(xbase::Cursor& c, std::string_view champ, double v) {
    int i = c.fieldIndex(champ);
    if (i >= 0) c.put(i, xbase::Value::number(v));
}

}  // namespace

double valeurSaisie(std::string_view t) {
    size_t i = 0;
    while (i < t.size() && (t[i] == ' ' || t[i] == '\t')) ++i;
    std::string lu;
    if (i < t.size() && (t[i] == '-' || t[i] == '+')) lu += t[i++];
    bool chiffres = false, point = false;
    for (; i < t.size(); ++i) {
        const char ch = t[i];
        if (std::isdigit(static_cast<unsigned char>(ch))) {
            lu += ch;
            chiffres = true;
        } else if (ch == '.' && !point) {
            lu += ch;
            point = true;
        } else {
            break;
        }
    }
    if (!chiffres) return 0;
    return std::strtod(lu.c_str(), nullptr);
}

std::string texteNombre(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%10.0f", std::round(v));
    return buf;
}

OptionsFtp lireOptionsFtp(const xbase::Cursor& c) {
    OptionsFtp o;
    o.upload = texteNombre(nombre(c, "ftp_upload"));
    o.passif = drapeau(c, "ftp_mode");
    o.port = texteNombre(nombre(c, "ftp_port"));
    o.timeou = texteNombre(nombre(c, "ftp_timeou"));
    std::string posit = c.fieldIndex("ftp_posit") >= 0 ? c.get("ftp_posit").str() : "";
    o.repriseForcee = !posit.empty() && posit[0] == '2';
    return o;
}

void ecrireOptionsFtp(xbase::Cursor& c, const OptionsFtp& o) {
    poserNombre(c, "ftp_upload", valeurSaisie(o.upload));
    poserDrapeau(c, "ftp_mode", o.passif);
    poserNombre(c, "ftp_port", valeurSaisie(o.port));
    poserNombre(c, "ftp_timeou", valeurSaisie(o.timeou));
    if (c.fieldIndex("ftp_posit") >= 0)
        c.put("ftp_posit", xbase::Value::text(o.repriseForcee ? "2" : "1"));
    scellerSiClair(c);
}

std::string champPhoto(int i) {
    return "trovphoto" + std::to_string((i + 1) % 10);
}

ChoixPhotos lireChoixPhotos(const xbase::Cursor& c) {
    ChoixPhotos p{};
    for (int i = 0; i < 10; ++i) p[size_t(i)] = drapeau(c, champPhoto(i));
    return p;
}

void ecrireChoixPhotos(xbase::Cursor& c, const ChoixPhotos& p) {
    for (int i = 0; i < 10; ++i) poserDrapeau(c, champPhoto(i), p[size_t(i)]);
    scellerSiClair(c);
}

}  // namespace zd
