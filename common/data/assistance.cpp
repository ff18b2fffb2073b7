#include "common/data/assistance.h"

#include <filesystem>

#include "common/data/applicationhote.h"
#include "common/data/edition.h"
#include "common/data/globals.h"
#include "common/data/texte.h"
#include "common/data/ini.h"
#include "platform/net/smtp.h"
#include "platform/text/cp1252.h"
#include "platform/ui/boxes.h"
#include "platform/xbase/error.h"
#include "platform/xbase/memcursor.h"
#include "platform/xbase/names.h"
#include "platform/xbase/workarea.h"

namespace zd {

namespace {

using plat::text::cp;

std::string lireIni(std::string_view section, std::string_view cle, const std::string& fichier) {
    return alltrim(ginird(section, cle, fichier));
}

class ComposantSmtp : public ComposantEmail {
  public:
    int envoyer(const MessageEmail& m, std::string_view client) override {
        plat::net::SmtpServer serveur;
        if (!plat::net::parseSmtpServer(client, serveur)) return 1;
        plat::net::MailMessage mail;
        mail.from = m.expediteur;
        mail.subject = m.objet;
        mail.body = m.texte;
        for (const auto& [adresse, genre] : m.destinataires()) {
            plat::net::Recipient r;
            r.address = adresse;
            r.kind = genre == "C"   ? plat::net::Recipient::Kind::Cc
                     : genre == "B" ? plat::net::Recipient::Kind::Bcc
                                    : plat::net::Recipient::Kind::To;
            mail.recipients.push_back(std::move(r));
        }
        const plat::net::MailError e = plat::net::SmtpSender(std::move(serveur)).send(mail);
        if (e.ok()) return 0;
        return e.reply != 0 ? int(e.reply) : -int(e.code);
    }
};

std::shared_ptr<ComposantEmail>& composant() {
    static std::shared_ptr<ComposantEmail> c;
    return c;
}

FormulaireEmail& formulaire() {
    static FormulaireEmail f;
    return f;
}

// The current folder, put back whatever the component did to it.
class DossierCourant {
  public:
    DossierCourant() : dossier_(std::filesystem::current_path(ec_)) {}
    ~DossierCourant() {
        std::error_code ec;
        if (!ec_) std::filesystem::current_path(dossier_, ec);
    }

  private:
    std::error_code ec_;
    std::filesystem::path dossier_;
};

// The one-row cursor x, closed whatever happens.
struct CurseurX {
    ~CurseurX() { xbase::workAreas().close("x"); }
};

std::string cadre(std::string s, size_t largeur) {
    s.resize(largeur, ' ');
    return s;
}

}  // namespace

std::shared_ptr<ComposantEmail> setComposantEmail(std::shared_ptr<ComposantEmail> c) {
    return std::exchange(composant(), std::move(c));
}

void MessageEmail::ajouterdestinataire(const AdresseEmail& adresse, std::string_view genre) {
    destinataires_.emplace_back(adresse.adresse, std::string(genre));
}

int MessageEmail::envoyer(std::string_view client) const {
    if (composant()) return composant()->envoyer(*this, client);
    ComposantSmtp smtp;
    return smtp.envoyer(*this, client);
}

int EnvoiEmail(std::string_view tc_lstemail, std::string_view) {
    const Globals& g = globals();
    int envoyes = 0;
    {
        DossierCourant dossier;
        MessageEmail m;
        m.objet = g.gcobjmail;
        m.texte = g.gcmsgmail;
        m.expediteur = lireIni("SOCIETE", "Societeemail", g.gvekdossier + "quilvana.ini");
        m.ajouterdestinataire({alltrim(tc_lstemail)}, "A");
        const std::string profil =
            g.glogiciel == "K" ? g.gsrepuser + "Kprofile.ini" : g.ggrepuser + "jprofile.ini";
        const std::string client = lireIni("EMAIL", "ClientMessagerie", profil);
        if (m.envoyer(client) == 0) envoyes = 1;
    }
    if (envoyes == 0)
        plat::ui::messageBox(cp("L'envoi du message a échoué."), int(plat::ui::Icon::Stop),
                             "Email");
    return envoyes;
}

std::string texteVersion() {
    const Globals& g = globals();
    const std::string nom = g.goappli ? alltrim(g.goappli->appname()) : std::string();
    const std::string v = alltrim(g.gversion);
    std::string t = nom + " Version " + v.substr(0, 1) + "." + (v.size() > 1 ? v.substr(1) : "") +
                    alltrim(g.glettre) + " " + alltrim(g.grevision);
    // Its first letter in upper case, the rest as it is.
    for (char& c : t) {
        if (c == ' ') continue;
        c = xbase::upperAscii(c);
        break;
    }
    return t;
}

DemandeAssistance demandeAssistance(std::string_view requete) {
    const Globals& g = globals();
    DemandeAssistance d;
    const std::string ini = g.grepprg + "quilvana.ini";
    d.noclient = cadre(lireIni("SOCIETE", "SocieteNumeroClient", ini), 8);
    d.jnoversion = cadre(texteVersion(), 30);
    if (g.goappli) {
        ApplicationHote::GestionIni& h = g.goappli->pogestionini();
        d.nomste = cadre(g.goappli->nomsociete(), 40);
        d.telephone = cadre(alltrim(h.getini("SOCIETE", "Societetel", ini)), 15);
        d.fax = cadre(alltrim(h.getini("SOCIETE", "Societefax", ini)), 15);
        d.ville = cadre(alltrim(h.getini("SOCIETE", "Societeville", ini)), 30);
    } else {
        d.nomste = cadre({}, 40);
        d.telephone = cadre({}, 15);
        d.fax = cadre({}, 15);
        d.ville = cadre({}, 30);
    }
    d.requete = alltrim(requete);
    return d;
}

EmailAssistance emailAssistance(const DemandeAssistance& d) {
    const Globals& g = globals();
    EmailAssistance e;
    e.destinataire = lireIni("ASSISTANCE", "QULEMAILHOTLINE", g.grepprg + "assistance.ini");
    e.objet = "Question sur Quilvana de " + alltrim(d.nomste) + " (" + alltrim(d.noclient) + ")";
    e.texte = cp("Informations relatives à l'application :") + "\r\n" + "    " +
              cadre(alltrim(d.jnoversion), 30) + "\r\n" + "    " + cp("Répertoire de QUILVANA  ") +
              g.grepprg + "\r\n" + "    " + cp("Répertoire des données  ") + g.grepquilvana +
              "\r\n" + std::string(176, '-') + "\r\n" + "\r\n" + cp("Votre requête :") + "\r\n" +
              d.requete;
    return e;
}

void setFormulaireEmail(FormulaireEmail f) {
    formulaire() = std::move(f);
}

void InfoLog(std::string_view pc_etat, std::string_view pc_requete, std::string_view) {
    using xbase::Type;
    using xbase::Value;
    const DemandeAssistance d = demandeAssistance(pc_requete);
    auto x = std::make_shared<xbase::MemCursor>(std::vector<xbase::FieldDef>{
        {"NOMSTE", Type::Character, 40},
        {"JNOVERSION", Type::Character, 30},
        {"NOCLIENT", Type::Character, 8},
        {"TELEPHONE", Type::Character, 15},
        {"FAX", Type::Character, 15},
        {"VILLE", Type::Character, 30},
        {"REQUETE", Type::Memo, 4}});
    x->appendRecord({Value::text(d.nomste), Value::text(d.jnoversion), Value::text(d.noclient),
                     Value::text(d.telephone), Value::text(d.fax), Value::text(d.ville),
                     Value::text(d.requete, true)});
    auto& w = xbase::workAreas();
    w.select(0);
    w.useCursor(x, "x");
    CurseurX fermer;
    if (!alltrim(pc_etat).empty()) {
        activerapercu(true);
        struct Remettre {
            ~Remettre() { activerapercu(false); }
        } remettre;
        edition("report form " + globals().grepetat + std::string(pc_etat) + " to printer" +
                    (d.requete.empty() ? "" : " prompt") + " noconsole",
                {}, {"x", {}});
    } else {
        const EmailAssistance e = emailAssistance(d);
        if (!formulaire())
            throw xbase::Error(xbase::kFileNotFound,
                               "File '" + globals().grepscx + "kemail.scx' does not exist.");
        formulaire()({e.destinataire, "", "", e.objet, "", e.texte, "false"});
    }
}

}  // namespace zd
