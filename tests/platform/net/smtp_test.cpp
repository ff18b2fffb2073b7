// SMTP sending against a real server on loopback, and what is refused
// before anything is sent.
#include "platform/net/smtp.h"

#include <gtest/gtest.h>

#include "tests/support/smtpserver.h"

namespace {

using plat::net::MailErrorCode;
using plat::net::MailMessage;
using plat::net::Recipient;

MailMessage message() {
    MailMessage m;
    m.from = "agence@exemple.fr";
    m.recipients = {{"a@exemple.fr", Recipient::Kind::To},
                    {"b@exemple.fr", Recipient::Kind::Cc},
                    {"c@exemple.fr", Recipient::Kind::Bcc}};
    m.subject = "Annonce \xe9t\xe9 " + std::string(60, 'x');  // cp1252, long
    m.body = "Ligne 1\nLigne \xe0 2\r\n.\r\nfin";
    return m;
}

plat::net::SmtpServer at(const zdtest::SmtpServer& s) {
    plat::net::SmtpServer out;
    EXPECT_TRUE(plat::net::parseSmtpServer(s.address(), out));
    out.timeoutSeconds = 10;
    return out;
}

TEST(Smtp, SendsEnvelopeHeadersAndTextAsReceived) {
    zdtest::SmtpServer s;
    const auto e = plat::net::SmtpSender(at(s)).send(message());
    ASSERT_TRUE(e.ok()) << e.detail;
    const auto m = s.messages();
    ASSERT_EQ(m.size(), 1u);
    EXPECT_EQ(m[0]["mail_from"], "agence@exemple.fr");
    EXPECT_EQ(m[0]["rcpt_tos"], nlohmann::json::array({"a@exemple.fr", "b@exemple.fr", "c@exemple.fr"}));
    EXPECT_EQ(m[0]["to"], "a@exemple.fr");
    EXPECT_EQ(m[0]["subject"], "Annonce été " + std::string(60, 'x'));
    // A lone dot line survives the transfer; line ends are CR LF.
    EXPECT_EQ(m[0]["body"], "Ligne 1\r\nLigne à 2\r\n.\r\nfin");
}

TEST(Smtp, RefusedRecipientAndNoServer) {
    zdtest::SmtpServer s(true);
    auto e = plat::net::SmtpSender(at(s)).send(message());
    EXPECT_EQ(e.code, MailErrorCode::Refused);
    EXPECT_EQ(e.reply, 550);
    plat::net::SmtpServer mort;
    ASSERT_TRUE(plat::net::parseSmtpServer("127.0.0.1:1", mort));
    e = plat::net::SmtpSender(mort).send(message());
    EXPECT_EQ(e.code, MailErrorCode::ConnectFailed);
}

TEST(Smtp, HeaderAndEnvelopeInjectionRefusedBeforeSending) {
    const struct {
        const char* what;
        void (*spoil)(MailMessage&);
        MailErrorCode code;
    } cas[] = {
        {"subject break", [](MailMessage& m) { m.subject = "a\r\nBcc: x@y.fr"; }, MailErrorCode::InvalidHeader},
        {"sender break", [](MailMessage& m) { m.from = "a@b.fr\r\nRCPT TO:<x@y.fr>"; }, MailErrorCode::InvalidAddress},
        {"recipient list", [](MailMessage& m) { m.recipients[0].address = "a@b.fr, x@y.fr"; }, MailErrorCode::InvalidAddress},
        {"angle", [](MailMessage& m) { m.recipients[0].address = "a@b.fr>"; }, MailErrorCode::InvalidAddress},
        {"no at", [](MailMessage& m) { m.from = "agence"; }, MailErrorCode::InvalidAddress},
        {"none", [](MailMessage& m) { m.recipients.clear(); }, MailErrorCode::NoRecipient},
    };
    plat::net::SmtpServer nulle;
    ASSERT_TRUE(plat::net::parseSmtpServer("127.0.0.1:1", nulle));
    for (const auto& k : cas) {
        MailMessage m = message();
        k.spoil(m);
        EXPECT_EQ(plat::net::SmtpSender(nulle).send(m).code, k.code) << k.what;
    }
}

TEST(Smtp, ServerSettingForms) {
    const struct {
        const char* text;
        bool ok;
        const char* host;
        int port;
    } cas[] = {{"relais", true, "relais", 25},          {"relais:2525", true, "relais", 2525},
               {"smtp://10.0.0.1:587/", true, "10.0.0.1", 587}, {"[::1]:26", true, "::1", 26},
               {" relais ", true, "relais", 25},        {"", false, "", 0},
               {"relais:0", false, "", 0},              {"relais:99999", false, "", 0},
               {"a@relais", false, "", 0},              {"relais/x", false, "", 0},
               {"http://relais", false, "", 0},         {"outlook;rm", false, "", 0}};
    for (const auto& k : cas) {
        plat::net::SmtpServer s;
        EXPECT_EQ(plat::net::parseSmtpServer(k.text, s), k.ok) << k.text;
        if (k.ok) {
            EXPECT_EQ(s.host, k.host) << k.text;
            EXPECT_EQ(s.port, k.port) << k.text;
        }
    }
}

TEST(Smtp, FormattedMessageKeepsBccOutOfTheHeaders) {
    const std::string t = plat::net::formatMessage(message(), "Mon, 01 Jan 2024 00:00:00 +0000");
    EXPECT_NE(t.find("\r\nTo: a@exemple.fr\r\n"), std::string::npos);
    EXPECT_NE(t.find("\r\nCc: b@exemple.fr\r\n"), std::string::npos);
    EXPECT_EQ(t.find("c@exemple.fr"), std::string::npos);
    EXPECT_EQ(t.find("Date: Mon, 01 Jan 2024 00:00:00 +0000\r\n"), 0u);
    // Every header line within the limit.
    for (size_t a = 0, b; (b = t.find("\r\n", a)) != std::string::npos; a = b + 2)
        EXPECT_LE(b - a, 78u);
}

}  // namespace
