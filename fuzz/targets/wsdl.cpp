// The statistics service's local WSDL file: its address, action and the
// operation's argument names read, and an envelope built from them.
#include "fuzz/support.h"
#include "platform/net/soap.h"

ZD_FUZZ_TARGET(wsdl) {
    const std::string file = zdfuzz::path("WSDL_TelvioInfo.xml");
    zdfuzz::writeFile(file, zdfuzz::bytes(data, size));
    try {
        const plat::net::WsdlOperation op = plat::net::readWsdl(file, "SetTelvioData");
        (void)plat::net::soapEnvelope(op, "SetTelvioData", std::vector<std::string>(op.arguments.size(), "1"));
    } catch (const plat::net::SoapError&) {
        // the reader's own refusal
    }
}
