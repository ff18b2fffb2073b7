// A reply of the Telvio service as its body came: read as the reply object,
// every member the sending run looks at read back.
#include "common/connectors/telvio.h"
#include "fuzz/support.h"

ZD_FUZZ_TARGET(telvio_reply) {
    const zd::TelvioReponse r = zd::TelvioReponse::fromBody(std::string(zdfuzz::bytes(data, size)));
    for (const char* m : {"code", "message", "success", "order_id", "document_id"}) {
        (void)r.has(m);
        (void)r.number(m);
        (void)r.text(m);
    }
    (void)r.erreur();
}
