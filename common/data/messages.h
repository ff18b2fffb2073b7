// Coded messages of the product line: a code of the hosting product's
// MESSAGE table becomes a text with its parameters, shown in the box its
// prefix asks for, and most are added to the message log QUILVANA.LOG.
#pragma once

#include <ctime>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/xbase/value.h"

namespace zd {

// The MESSAGE table of the hosting product: msglib by code.
class SourceMessages {
  public:
    virtual ~SourceMessages() = default;
    // The stored text, nullopt when the code is missing.
    virtual std::optional<std::string> msglib(std::string_view code) = 0;
};

// The product line's own box (vcxMessageBox): kind "A" or "Q", the text,
// modal or not; its answer goes to gretour, 0 meaning help was asked for.
class BoiteProduit {
  public:
    virtual ~BoiteProduit() = default;
    virtual xbase::Value afficher(char type, const std::string& texte, bool modal) = 0;
};

// Hooks of the hosting product. The default source is the MESSAGE table of
// grepprg (TableMessages); without a box of its own, "A" and "Q" show a
// standard box.
std::shared_ptr<SourceMessages> setSourceMessages(std::shared_ptr<SourceMessages> source);
std::shared_ptr<BoiteProduit> setBoiteProduit(std::shared_ptr<BoiteProduit> boite);
// Local time of the log entries (tests fix it).
void setHorlogeJournal(std::function<std::tm()> horloge);

// File name of the message log, in the current folder.
inline constexpr const char* kJournalMessages = "QUILVANA.LOG";

// Code with its text: shows, logs or hands back as the code's prefix says.
// Note the order: the first parameter comes before the line number.
xbase::Value bdmessage(std::string_view terreur, std::string_view tprogramme = {},
                       std::string_view tparametre1 = {}, int tnoligne = 0,
                       std::string_view tparametre2 = {}, std::string_view tparametre3 = {},
                       std::string_view tparametre4 = {}, std::string_view tparametre5 = {});

// A run-time error by number, with what the run-time knows of it.
struct ErreurExecution {
    int numero = 0;
    std::string message;    // the error's message
    std::string ligneCode;  // text of the failing statement
};
xbase::Value bdmessage(const ErreurExecution& erreur, std::string_view tprogramme, int tnoligne);

// The text of a code with its line break and parameters, without the code.
std::string definirmessage(std::string_view tmsgcode, std::string_view tparametre1 = {},
                           std::string_view tparametre2 = {}, std::string_view tparametre3 = {});

// The first "&" becomes CR; each "@", left to right, takes the next
// parameter (texts put in are not searched again).
std::string remplirmessage(std::string_view texte,
                           std::initializer_list<std::string_view> parametres);

// Asks to confirm the interruption of the running treatment; OK sets garret.
void Interruption();
void Arret();
void gere_erreur(int ner);
void erreur_entete();
void Test_Ouvre_Table(int errnum, std::string_view errmsg, std::string_view msgprog, int no_ligne);

}  // namespace zd
