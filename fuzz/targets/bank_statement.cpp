// A bank's account statement file (120-character records) as the bank
// sent it: every line cut into its columns, amounts and dates read.
#include "common/accounting/releve.h"
#include "fuzz/support.h"

ZD_FUZZ_TARGET(bank_statement) {
    std::string_view rest = zdfuzz::bytes(data, size);
    while (!rest.empty()) {
        const size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        const zd::EnregistrementReleve r = zd::EnregistrementReleve::lire(line);
        (void)zd::convertirMontantReleve(r.montant);
        (void)zd::texteDate(zd::dateReleve(r.date));
        (void)zd::dateDeTexte(line.substr(0, std::min<size_t>(line.size(), 10)));
        (void)r.identite();
    }
}
