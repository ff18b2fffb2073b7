// Client of the Telvio document-sending service (class http, global
// goTelvio): signed REST requests with JSON replies, the multipart upload of
// a document, the error log Telvio.log, and the sending run that creates,
// fills, forwards (or deletes) the orders of the work tables and reports
// each forwarded order to the statistics service.
//
// The order and document are always the current records of FicCmdeTelvio
// and FicDestMaileva. Texts are cp1252 bytes.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace zd {

// The service's reply: the members of a JSON object, names matched without
// regard to letter case; a member holding null is absent.
class TelvioReponse {
  public:
    TelvioReponse() : json_(nlohmann::json::object()) {}
    // From the body of a reply (UTF-8); ancienne: the older client's
    // message for a body that is no JSON object.
    static TelvioReponse fromBody(const std::string& body, bool ancienne = false);
    // No reply text at all: Code 0 alone.
    static TelvioReponse sansReponse();

    bool has(std::string_view name) const;
    // Numbers as numbers; a text holding a number is read too.
    std::optional<double> number(std::string_view name) const;
    // Texts as cp1252; numbers in decimal; absent: "".
    std::string text(std::string_view name) const;
    void set(std::string_view name, nlohmann::json value);
    const nlohmann::json& json() const { return json_; }

    // An error reply: it has a code member.
    bool erreur() const { return has("code"); }

  private:
    const nlohmann::json* find(std::string_view name) const;
    nlohmann::json json_;
};

// What the request signing draws: the clock (UTC seconds since 1970), a
// uniform fraction in [0, 1) and a unique name of the run. Tests fix them.
struct TelvioAleas {
    std::function<int64_t()> epoch;
    std::function<double()> fraction;
    std::function<std::string()> nomUnique;
    std::function<std::string()> maintenant;  // dd/mm/yyyy hh:mm:ss, local
};
void setTelvioAleas(TelvioAleas aleas);  // an empty member: the system's

// The calling sending window, reached by its name.
struct FenetreEnvoiTelvio {
    std::string pFormParent;  // "aucun": standalone mode
    bool pbMultiDossier = false;
    struct Panneau {
        std::string titre;  // label1
        std::string message, message2;
        bool visible = false;
    } mess;  // cntRecapEnvoi.mess, for the window named MailevaEnvoi
};
void enregistrerFenetreTelvio(const std::string& nom, FenetreEnvoiTelvio* fenetre);
void oublierFenetreTelvio(const std::string& nom);
FenetreEnvoiTelvio* trouverFenetreTelvio(const std::string& nom);  // nullptr when none

// The send-type, paper and stamp tables; "" outside them.
std::string telvioSendType(std::string_view code);
std::string telvioPaper(std::string_view code);
std::string telvioStamp(std::string_view code);
std::string telvioDeliveryType(std::string_view code);

class http {
  public:
    http();
    ~http();
    http(const http&) = delete;
    http& operator=(const http&) = delete;

    std::string pURL, pCleAppli, pCleSecrete, pSignature, pOAuth;
    std::string pAccesToken, pAccesSecret;
    bool pbPaperDisabled = false;
    bool pbStampDisabled = false;

    TelvioReponse mcreatecmd();
    TelvioReponse mcreatedoc();
    TelvioReponse mstatecmd(const std::string& idCommande);
    TelvioReponse mstatedoc(const std::string& idDocument);
    TelvioReponse mdeletecmd(double idCommande);
    TelvioReponse mdeletedoc(const std::string& idDocument);
    std::string minitparam(const std::string& fonction);
    std::string msignature() const;
    TelvioReponse mhttprequest(const std::string& methode, const std::string& adresse,
                               const std::string& corps = {}, const std::string& frontiere = {});
    void mlog(const TelvioReponse& reponse, const std::string& operation, const std::string& imm,
              const std::string& idCommande, const std::string& document,
              const std::string& dossier = {});
    bool menvoitelvio(const std::string& genre, const std::string& fenetre,
                      const std::string& dossier = {});
    TelvioReponse mforwardcmd(const std::string& idCommande);
    static std::string mconv(std::string_view texte);
    static std::string murlencode(std::string_view texte);
    void menvoiinfostelvio(const std::string& client, const std::string& metier,
                           const std::string& typeCommande, int documents, int changements,
                           int anonymes, int nominatifs, const std::string& idCommande);
    // Reads the five settings of gvekdossier + "Telvio.ini".
    void Init();
    void Destroy();

    // Reads the five settings of another settings file.
    void lireParametres(const std::string& fichierIni);
    // The multipart body of the current document, for mcreatedoc and tests.
    std::string corpsDocument(const std::string& frontiere) const;
    std::string frontiere();

    // The component encoding (encodeURIComponent of the UTF-8 form).
    static std::string composant(std::string_view texte);

    // The business library's older copy of the client (httpmetiervek).
    bool ancienne() const { return ancienne_; }

  protected:
    explicit http(bool ancienne) : ancienne_(ancienne) {}

  private:
    std::vector<std::string> parametresCommande();
    std::string nonce();
    // The older copy writes "&" as "&amp;" in these values before encoding.
    std::string valeur(std::string v) const;
    bool ancienne_ = false;
};

// The older copy of the client that the business library holds: no paper or
// stamp, send types 1 to 4, another message for an unreadable reply, one
// log in the current dossier, "&" written "&amp;" in the order's texts, and
// its own sending run.
class httpmetiervek : public http {
  public:
    httpmetiervek() : http(true) {}
};

// goTelvio: the launcher's client, nullptr when none.
http* goTelvio();
void setGoTelvio(std::shared_ptr<http> client);

}  // namespace zd
