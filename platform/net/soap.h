// A SOAP 1.1 call described by a local WSDL file: the service's address,
// namespace, action and the operation's argument names come from the file;
// one envelope is posted and the text of the reply's result read back.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "platform/error/error.h"

namespace plat::net {

// Numbers: 1 the WSDL file is missing or unreadable, 2 it describes no
// SOAP address or no such operation, 3 transport failure, 4 the service
// answered a fault or no readable reply.
// file() is the WSDL for 1 and 2.
class SoapError : public plat::Error {
  public:
    SoapError(int number, const std::string& what, std::string wsdl = {})
        : plat::Error(number, what, std::move(wsdl)) {}
};

struct WsdlOperation {
    std::string address;          // soap:address location
    std::string targetNamespace;  // of the operation's element
    std::string soapAction;
    std::vector<std::string> arguments;  // element names, in order
};

WsdlOperation readWsdl(const std::string& wsdlPath, const std::string& operation);

// The envelope posted for the values (cp1252), in the order of the
// operation's arguments; values beyond the names are refused.
std::string soapEnvelope(const WsdlOperation& op, const std::string& operation,
                         const std::vector<std::string>& values);

// The result text (cp1252) of operation called with values.
std::string soapCall(const std::string& wsdlPath, const std::string& operation,
                     const std::vector<std::string>& values, int timeoutSeconds = 30);

}  // namespace plat::net
