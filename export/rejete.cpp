#include "export/rejete.h"

#include "export/contexte.h"
#include "export/prtrlog.h"
#include "platform/xbase/workarea.h"

namespace zd {

using xbase::Value;

void rejete(const std::string& lcmess, const Raff& raff) {
    auto& w = xbase::workAreas();
    xbase::Cursor& plsbi = w.cursor("plsbi");
    std::string source = plsbi.get("source").str();
    std::string numero = plsbi.get("numero").str();
    if (alltrim(source) == "010" && alltrim(numero).empty()) numero = plsbi.get("numk").str();
    Value mandataire = plsbi.get("mandataire");
    {
        xbase::WorkAreas::Saved keep(w);
        gsele("pobbral");
        xbase::Cursor& p = w.cursor("pobbral");
        p.appendBlank();
        p.put("source", Value::text(source));
        p.put("mandataire", mandataire);
        // Cut to the field as the run-time's REPLACE does.
        int f = p.fieldIndex("numero");
        if (f >= 0 && p.field(f).type == xbase::Type::Character)
            numero = xbase::padRight(alltrim(numero), size_t(p.field(f).width));
        p.put("numero", Value::text(numero));
        int m = p.fieldIndex("manque");
        std::string manque = lcmess;
        if (m >= 0 && p.field(m).type == xbase::Type::Character)
            manque = xbase::padRight(manque, size_t(p.field(m).width));
        p.put("manque", Value::text(manque));
    }
    ++etatRun().gnNbNonValides;
    if (raff) raff();
}

}  // namespace zd
