// Sending information out of the hosting product: the support request
// InfoLog (printed, or handed to the e-mail form) and EnvoiEmail, one
// message sent without a form through the product line's e-mail component.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zd {

// The component's address object (vekEmail.AdresseEmail).
struct AdresseEmail {
    std::string adresse;
};

class MessageEmail;

// The product line's e-mail component: sends a message with a mail client;
// 0 when sent. The default sends over SMTP, the client naming the relay
// ("host", "host:port" or "smtp://host:port").
class ComposantEmail {
  public:
    virtual ~ComposantEmail() = default;
    virtual int envoyer(const MessageEmail& message, std::string_view client) = 0;
};
// Installs a component (nullptr: SMTP again); returns the previous one.
std::shared_ptr<ComposantEmail> setComposantEmail(std::shared_ptr<ComposantEmail> composant);

// The component's message object (vekemail.MessageEmail). Texts cp1252.
class MessageEmail {
  public:
    std::string objet;
    std::string texte;
    std::string expediteur;
    // Kind "A": main recipient; "C" copy, "B" blind copy.
    void ajouterdestinataire(const AdresseEmail& adresse, std::string_view genre);
    const std::vector<std::pair<std::string, std::string>>& destinataires() const {
        return destinataires_;
    }
    int envoyer(std::string_view client) const;

  private:
    std::vector<std::pair<std::string, std::string>> destinataires_;  // address, kind
};

// Sends gcobjmail / gcmsgmail to the address; the sender is [SOCIETE]
// Societeemail of the dossier's quilvana.ini, the client [EMAIL]
// ClientMessagerie of the user's profile. The current folder comes back as
// it was. 1 when sent; 0 after "L'envoi du message a échoué.". The file
// list is accepted and not attached.
int EnvoiEmail(std::string_view tc_lstemail, std::string_view tc_lstfichier = {});

// What the support request gathers (cursor x).
struct DemandeAssistance {
    std::string nomste, jnoversion, noclient, telephone, fax, ville, requete;
};
// The version text: "Quilvana Version 6.00b 12" for quilvana, 600, b, 12.
std::string texteVersion();
DemandeAssistance demandeAssistance(std::string_view requete);
// Recipient, subject and text of the support e-mail.
struct EmailAssistance {
    std::string destinataire, objet, texte;
};
EmailAssistance emailAssistance(const DemandeAssistance& d);

// The e-mail form of the forms folder (kemail), with its seven arguments;
// supplied by the hosting product. Without one InfoLog's e-mail branch
// throws for the run's error handler.
using FormulaireEmail = std::function<void(const std::vector<std::string>& arguments)>;
void setFormulaireEmail(FormulaireEmail formulaire);

// pc_etat: layout of the reports folder to print the request with, or
// empty for the e-mail form. The third argument is not used: the customer
// number always comes from quilvana.ini.
void InfoLog(std::string_view pc_etat, std::string_view pc_requete,
             std::string_view numeroClient = {});

}  // namespace zd
