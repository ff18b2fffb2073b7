// Forms of the hosting products that the connectors open by name (ChkMsg
// aside): the mailing module's windows, the rights forms, the e-mail form.
// The hosting product installs the opener; tests install fakes.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/xbase/value.h"

namespace zd {

class OuvreurFormulaires {
  public:
    virtual ~OuvreurFormulaires() = default;
    // Opens the form (folder + name) modally with its arguments and returns
    // when it is closed.
    virtual void ouvrir(const std::string& dossier, const std::string& nom,
                        const std::vector<xbase::Value>& arguments) = 0;
};

std::shared_ptr<OuvreurFormulaires> setOuvreurFormulaires(std::shared_ptr<OuvreurFormulaires> o);

// Opens through the installed opener; without one the form is missing,
// which throws std::runtime_error for the hosting product's error handler.
void ouvrirFormulaire(const std::string& dossier, const std::string& nom,
                      const std::vector<xbase::Value>& arguments = {});

}  // namespace zd
