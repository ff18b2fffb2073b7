#include "platform/net/soap.h"

#include <pugixml.hpp>

#include <cstring>

#include "platform/net/http.h"
#include "platform/text/cp1252.h"

namespace plat::net {

namespace {

const char* localName(const char* qualified) {
    const char* colon = std::strrchr(qualified, ':');
    return colon ? colon + 1 : qualified;
}

bool named(const pugi::xml_node& n, const char* local) {
    return std::strcmp(localName(n.name()), local) == 0;
}

// Every descendant with that local name, in document order.
template <class F>
void each(const pugi::xml_node& root, const char* local, F&& f) {
    for (pugi::xml_node n : root.children()) {
        if (n.type() != pugi::node_element) continue;
        if (named(n, local)) f(n);
        each(n, local, f);
    }
}

std::string xmlEscaped(const std::string& utf8) {
    std::string out;
    for (char c : utf8) {
        switch (c) {
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '&': out += "&amp;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: out += c;
        }
    }
    return out;
}

}  // namespace

WsdlOperation readWsdl(const std::string& wsdlPath, const std::string& operation) {
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_file(wsdlPath.c_str());
    if (!parsed)
        throw SoapError(1, "WSDL illisible : " + wsdlPath + " (" + parsed.description() + ")",
                        wsdlPath);
    WsdlOperation op;
    pugi::xml_node definitions = doc.document_element();
    op.targetNamespace = definitions.attribute("targetNamespace").as_string();
    each(definitions, "address", [&](const pugi::xml_node& n) {
        if (op.address.empty()) op.address = n.attribute("location").as_string();
    });
    bool found = false;
    each(definitions, "operation", [&](const pugi::xml_node& n) {
        if (n.attribute("name").as_string() != operation) return;
        found = true;
        for (pugi::xml_node c : n.children())
            if (named(c, "operation") && op.soapAction.empty())
                op.soapAction = c.attribute("soapAction").as_string();
    });
    // Document style: the operation's element lists its arguments in order.
    each(definitions, "schema", [&](const pugi::xml_node& schema) {
        for (pugi::xml_node e : schema.children()) {
            if (!named(e, "element") || e.attribute("name").as_string() != operation) continue;
            if (const char* ns = schema.attribute("targetNamespace").as_string(); *ns)
                op.targetNamespace = ns;
            each(e, "element", [&](const pugi::xml_node& arg) {
                op.arguments.push_back(arg.attribute("name").as_string());
            });
        }
    });
    if (op.address.empty() || !found)
        throw SoapError(
            2,
            plat::text::cp("WSDL sans adresse ou sans l'opération ") + operation + " : " + wsdlPath,
            wsdlPath);
    return op;
}

std::string soapEnvelope(const WsdlOperation& op, const std::string& operation,
                         const std::vector<std::string>& values) {
    if (values.size() > op.arguments.size())
        throw SoapError(2, plat::text::cp("trop de valeurs pour l'opération ") + operation);
    std::string body =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
        "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\">"
        "<soap:Body><" + operation + " xmlns=\"" + xmlEscaped(op.targetNamespace) + "\">";
    for (size_t i = 0; i < values.size(); ++i)
        body += "<" + op.arguments[i] + ">" + xmlEscaped(plat::text::toUtf8(values[i])) + "</" +
                op.arguments[i] + ">";
    body += "</" + operation + "></soap:Body></soap:Envelope>";
    return body;
}

std::string soapCall(const std::string& wsdlPath, const std::string& operation,
                     const std::vector<std::string>& values, int timeoutSeconds) {
    const WsdlOperation op = readWsdl(wsdlPath, operation);
    HttpRequest request;
    request.method = "POST";
    request.url = op.address;
    request.body = soapEnvelope(op, operation, values);
    request.headers = {{"Content-Type", "text/xml; charset=utf-8"},
                       {"SOAPAction", "\"" + (op.soapAction.empty() ? op.targetNamespace + operation
                                                                    : op.soapAction) + "\""}};
    request.connectTimeoutSeconds = timeoutSeconds;
    request.stallTimeoutSeconds = timeoutSeconds;
    HttpResponse response;
    try {
        response = httpRequest(request);
    } catch (const TransportError& e) {
        throw SoapError(3, e.what());
    }
    pugi::xml_document doc;
    if (!doc.load_buffer(response.body.data(), response.body.size()))
        throw SoapError(4, plat::text::cp("réponse illisible du service (HTTP ") + std::to_string(response.status) + ")");
    std::string fault, result;
    bool haveResult = false;
    each(doc, "Fault", [&](const pugi::xml_node& f) {
        each(f, "faultstring", [&](const pugi::xml_node& s) { fault = s.text().as_string(); });
        if (fault.empty()) fault = "erreur du service";
    });
    if (!fault.empty()) throw SoapError(4, plat::text::fromUtf8(fault));
    const std::string resultName = operation + "Result";
    each(doc, resultName.c_str(), [&](const pugi::xml_node& r) {
        if (!haveResult) result = r.text().as_string(), haveResult = true;
    });
    if (!haveResult) throw SoapError(4, plat::text::cp("réponse sans résultat (HTTP ") + std::to_string(response.status) + ")");
    return plat::text::fromUtf8(result);
}

}  // namespace plat::net
