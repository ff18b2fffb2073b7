/*
 * Holds the process-wide form opener and sends requests to open a form through it.
 */
#include "common/connectors/formulaires.h"

#include <stdexcept>
#include <utility>

namespace zd {
namespace {
std::shared_ptr<OuvreurFormulaires>& ouvreur() {
    static std::shared_ptr<OuvreurFormulaires> o;
    return o;
}
}  // namespace

std::shared_ptr<OuvreurFormulaires> setOuvreurFormulaires(std::shared_ptr<OuvreurFormulaires> o) {
    return std::exchange(ouvreur(), std::move(o));
}

void ouvrirFormulaire(const std::string& dossier, const std::string& nom,
                      const std::vector<xbase::Value>& arguments) {
    // The local shared pointer keeps the opener alive even if it is replaced while its form is
    // open.
    auto o = ouvreur();
    if (!o) throw std::runtime_error("form not found: " + dossier + nom);
    o->ouvrir(dossier, nom, arguments);
}

}  // namespace zd
