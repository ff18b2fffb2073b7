// The e-mail component: one message (sender, recipients, subject, text) and
// an interface that sends it, with an SMTP implementation on a libcurl easy
// handle. Texts come in cp1252 and leave as UTF-8 (subject encoded, body in
// base64), so any byte of the code page survives the trip.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/secret/securestring.h"

namespace plat::net {

enum class MailErrorCode {
    None = 0,
    InvalidAddress,  // empty, or holding what could change the envelope or headers
    InvalidHeader,   // a subject with a line break
    NoRecipient,
    InvalidServer,   // not "host", "host:port" or "smtp://host[:port]"
    ConnectFailed,
    Timeout,
    Refused,  // the server refused the sender, a recipient or the data
};

struct MailError {
    MailErrorCode code = MailErrorCode::None;
    long reply = 0;  // last SMTP reply code, 0 when none came
    int curl = 0;
    std::string detail;  // never holds a password
    bool ok() const { return code == MailErrorCode::None; }
};

struct Recipient {
    enum class Kind { To, Cc, Bcc };
    std::string address;
    Kind kind = Kind::To;
};

struct MailMessage {
    std::string from;     // address, cp1252
    std::vector<Recipient> recipients;
    std::string subject;  // cp1252
    std::string body;     // cp1252; CR LF, LF or CR line ends
};

class MailSender {
  public:
    virtual ~MailSender() = default;
    virtual MailError send(const MailMessage& message) = 0;
};

struct SmtpServer {
    std::string host;
    int port = 25;
    std::string user;  // empty: no login
    plat::secret::SecureString password;
    int timeoutSeconds = 60;
};

// "host", "host:port", "[v6]:port", "smtp://host[:port]"; nothing else.
bool parseSmtpServer(std::string_view text, SmtpServer& out);

class SmtpSender : public MailSender {
  public:
    explicit SmtpSender(SmtpServer server);
    MailError send(const MailMessage& message) override;

  private:
    SmtpServer server_;
};

// The message as it goes over the wire (headers, blank line, body), for
// the sender and for tests. dateHeader: the Date header's value.
std::string formatMessage(const MailMessage& message, const std::string& dateHeader);
// An address fit for the envelope and the headers.
bool validAddress(std::string_view address);

}  // namespace plat::net
