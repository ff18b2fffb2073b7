#include "platform/net/smtp.h"

#include <curl/curl.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <ctime>
#include <random>

#include "platform/text/cp1252.h"

namespace plat::net {

namespace {

std::string base64(std::string_view bytes) {
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    const int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                                  reinterpret_cast<const unsigned char*>(bytes.data()),
                                  int(bytes.size()));
    out.resize(size_t(n));
    return out;
}

bool ascii(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return (unsigned char)c < 0x80; });
}

bool hasBreak(std::string_view s) {
    return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// A header value: as it is when plain ASCII, else encoded words of UTF-8.
std::string headerText(std::string_view cp1252) {
    if (ascii(cp1252)) return std::string(cp1252);
    const std::string utf8 = plat::text::toUtf8(cp1252);
    // Encoded words stay under the line limit; a word never splits a
    // character, so cut at character starts.
    std::string out;
    size_t start = 0;
    while (start < utf8.size()) {
        size_t end = std::min(utf8.size(), start + 39);
        while (end < utf8.size() && (static_cast<unsigned char>(utf8[end]) & 0xC0) == 0x80) --end;
        if (!out.empty()) out += "\r\n ";
        out += "=?UTF-8?B?" + base64(std::string_view(utf8).substr(start, end - start)) + "?=";
        start = end;
    }
    return out;
}

// Every line end as CR LF.
std::string crlf(std::string_view s) {
    std::string out;
    out.reserve(s.size() + s.size() / 40);
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r') {
            out += "\r\n";
            if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
        } else if (s[i] == '\n') {
            out += "\r\n";
        } else {
            out += s[i];
        }
    }
    return out;
}

std::string base64Lines(std::string_view bytes) {
    const std::string b = base64(bytes);
    std::string out;
    for (size_t i = 0; i < b.size(); i += 76) out += b.substr(i, 76) + "\r\n";
    return out;
}

std::string rfc5322Now() {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    static const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char buf[64];
    std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d +0000", days[tm.tm_wday],
                  tm.tm_mday, months[tm.tm_mon], tm.tm_year + 1900, tm.tm_hour, tm.tm_min,
                  tm.tm_sec);
    return buf;
}

struct Payload {
    std::string data;
    size_t pos = 0;
};

size_t readPayload(char* buffer, size_t size, size_t n, void* user) {
    auto* p = static_cast<Payload*>(user);
    const size_t take = std::min(size * n, p->data.size() - p->pos);
    std::memcpy(buffer, p->data.data() + p->pos, take);
    p->pos += take;
    return take;
}

struct CurlList {
    curl_slist* list = nullptr;
    ~CurlList() { curl_slist_free_all(list); }
    void add(const std::string& s) { list = curl_slist_append(list, s.c_str()); }
};

struct Easy {
    CURL* h = curl_easy_init();
    ~Easy() {
        if (h) curl_easy_cleanup(h);
    }
};

MailError fail(MailErrorCode code, std::string detail, long reply = 0, int curl = 0) {
    MailError e;
    e.code = code;
    e.detail = std::move(detail);
    e.reply = reply;
    e.curl = curl;
    return e;
}

bool validHost(std::string_view h) {
    if (h.empty()) return false;
    return std::all_of(h.begin(), h.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == ':';
    });
}

}  // namespace

bool validAddress(std::string_view a) {
    if (a.empty() || a.size() > 254) return false;
    const size_t at = a.find('@');
    if (at == std::string_view::npos || at == 0 || at + 1 == a.size()) return false;
    for (char c : a) {
        const auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u == 0x7F || c == '<' || c == '>' || c == ',' || c == ';' || c == '"' ||
            c == '(' || c == ')' || c == '[' || c == ']' || c == '\\')
            return false;
    }
    return true;
}

bool parseSmtpServer(std::string_view text, SmtpServer& out) {
    std::string_view t = text;
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    if (t.substr(0, 7) == "smtp://") t.remove_prefix(7);
    if (!t.empty() && t.back() == '/') t.remove_suffix(1);
    std::string host;
    std::string_view port;
    if (!t.empty() && t.front() == '[') {
        const size_t close = t.find(']');
        if (close == std::string_view::npos) return false;
        host = std::string(t.substr(1, close - 1));
        std::string_view rest = t.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') return false;
            port = rest.substr(1);
        }
    } else {
        const size_t colon = t.rfind(':');
        if (colon != std::string_view::npos) {
            host = std::string(t.substr(0, colon));
            port = t.substr(colon + 1);
            if (host.find(':') != std::string::npos) return false;
        } else {
            host = std::string(t);
        }
    }
    if (!validHost(host)) return false;
    int p = 25;
    if (!port.empty()) {
        if (port.size() > 5 || !std::all_of(port.begin(), port.end(), [](char c) {
                return c >= '0' && c <= '9';
            }))
            return false;
        p = std::stoi(std::string(port));
        if (p < 1 || p > 65535) return false;
    }
    out.host = host;
    out.port = p;
    return true;
}

std::string formatMessage(const MailMessage& m, const std::string& dateHeader) {
    std::string to, cc;
    for (const Recipient& r : m.recipients) {
        if (r.kind == Recipient::Kind::To) to += (to.empty() ? "" : ", ") + r.address;
        if (r.kind == Recipient::Kind::Cc) cc += (cc.empty() ? "" : ", ") + r.address;
    }
    std::string s;
    s += "Date: " + dateHeader + "\r\n";
    s += "From: <" + m.from + ">\r\n";
    if (!to.empty()) s += "To: " + to + "\r\n";
    if (!cc.empty()) s += "Cc: " + cc + "\r\n";
    s += "Subject: " + headerText(m.subject) + "\r\n";
    s += "MIME-Version: 1.0\r\n";
    s += "Content-Type: text/plain; charset=UTF-8\r\n";
    s += "Content-Transfer-Encoding: base64\r\n";
    s += "\r\n";
    s += base64Lines(plat::text::toUtf8(crlf(m.body)));
    return s;
}

SmtpSender::SmtpSender(SmtpServer server) : server_(std::move(server)) {}

MailError SmtpSender::send(const MailMessage& m) {
    if (!validAddress(m.from)) return fail(MailErrorCode::InvalidAddress, "sender");
    if (m.recipients.empty()) return fail(MailErrorCode::NoRecipient, "no recipient");
    for (const Recipient& r : m.recipients)
        if (!validAddress(r.address)) return fail(MailErrorCode::InvalidAddress, "recipient");
    if (hasBreak(m.subject)) return fail(MailErrorCode::InvalidHeader, "subject");
    if (!validHost(server_.host) || server_.port < 1 || server_.port > 65535)
        return fail(MailErrorCode::InvalidServer, "server");

    Easy e;
    if (!e.h) return fail(MailErrorCode::ConnectFailed, "curl_easy_init failed");
    const bool v6 = server_.host.find(':') != std::string::npos;
    const std::string url = "smtp://" + (v6 ? "[" + server_.host + "]" : server_.host) + ":" +
                            std::to_string(server_.port);
    Payload payload{formatMessage(m, rfc5322Now())};
    CurlList rcpt;
    for (const Recipient& r : m.recipients) rcpt.add("<" + r.address + ">");
    const std::string from = "<" + m.from + ">";
    curl_easy_setopt(e.h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e.h, CURLOPT_MAIL_FROM, from.c_str());
    curl_easy_setopt(e.h, CURLOPT_MAIL_RCPT, rcpt.list);
    curl_easy_setopt(e.h, CURLOPT_READFUNCTION, readPayload);
    curl_easy_setopt(e.h, CURLOPT_READDATA, &payload);
    curl_easy_setopt(e.h, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(e.h, CURLOPT_NOSIGNAL, 1L);
    const long timeout = server_.timeoutSeconds > 0 ? server_.timeoutSeconds : 60;
    curl_easy_setopt(e.h, CURLOPT_CONNECTTIMEOUT, timeout);
    curl_easy_setopt(e.h, CURLOPT_TIMEOUT, timeout * 4);
    curl_easy_setopt(e.h, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    if (!server_.user.empty()) {
        curl_easy_setopt(e.h, CURLOPT_USERNAME, server_.user.c_str());
        curl_easy_setopt(e.h, CURLOPT_PASSWORD, server_.password.c_str());
        curl_easy_setopt(e.h, CURLOPT_USE_SSL, long(CURLUSESSL_TRY));
    }
    char errbuf[CURL_ERROR_SIZE] = {0};
    curl_easy_setopt(e.h, CURLOPT_ERRORBUFFER, errbuf);
    const CURLcode rc = curl_easy_perform(e.h);
    long reply = 0;
    curl_easy_getinfo(e.h, CURLINFO_RESPONSE_CODE, &reply);
    if (rc == CURLE_OK) return {};
    const std::string detail = errbuf[0] ? errbuf : curl_easy_strerror(rc);
    switch (rc) {
        case CURLE_COULDNT_CONNECT:
        case CURLE_COULDNT_RESOLVE_HOST:
            return fail(MailErrorCode::ConnectFailed, detail, reply, int(rc));
        case CURLE_OPERATION_TIMEDOUT:
            return fail(MailErrorCode::Timeout, detail, reply, int(rc));
        default:
            return fail(MailErrorCode::Refused, detail, reply, int(rc));
    }
}

}  // namespace plat::net
