#include "export/frmrejets.h"

#include <QVBoxLayout>

#include "export/contexte.h"
#include "export/photo_sources.h"
#include "platform/text/cp1252.h"
#include "platform/ui/boxes.h"
#include "platform/xbase/order.h"
#include "platform/xbase/workarea.h"
#include "shell/kit/erreur.h"

namespace zd {

namespace {

const char* const kTitre = "Liste des biens non valides";
const char* const kEtat = "report form etats\\pobbral";

}  // namespace

EditionSource EcranRejets::preparer() {
    // The analysis left the data folder's psr open; gsele only selects it.
    gsele("psr", "code");
    gsele("pobbral", "tgdn");
    EditionSource s;
    s.alias = "pobbral";
    s.onRow = [](xbase::Cursor& row) {
        xbase::Cursor& psr = xbase::workAreas().cursor("psr");
        if (!chercherNumero("psr", "code", texteCle(row.get("source")))) {
            // Like a relation without a match: psr reads as blank.
            psr.goBottom();
            if (!psr.eof()) psr.skip();
        }
    };
    return s;
}

void EcranRejets::apercu() {
    // Titled with the report's name, so the user knows what is shown.
    edition(std::string(kEtat) + " preview", plat::text::cp(kTitre), preparer());
}

void EcranRejets::impression(bool configuration) {
    edition(std::string(kEtat) + (configuration ? " to printer prompt" : " to printer"), {},
            preparer());
}

FrmPobbral::FrmPobbral(QWidget* parent) : FrmSecond(parent) {
    setObjectName(QStringLiteral("pobbral"));
    setWindowTitle(QString::fromUtf8(kTitre));
    auto* lay = new QVBoxLayout(this);
    cntReport = new CntReport(this);
    cntReport->chkSel->setText(QString::fromUtf8(kTitre));
    cntReport->placer();
    cntReport->chkSel->setChecked(true);
    cntReport->cmdMod->setEnabled(false);
    // The only report of the window stays chosen.
    connect(cntReport->chkSel, &QCheckBox::clicked, cntReport->chkSel,
            [c = cntReport->chkSel] { c->setChecked(true); });
    cntImp = new CntImp(this);
    cntImp->chkImpPhotos->hide();
    // Quit only closes: the window is opened on the caller's stack, so it
    // must not delete itself.
    QObject::disconnect(cntImp->cmdQuitter, &QPushButton::clicked, nullptr, nullptr);
    connect(cntImp->cmdQuitter, &QPushButton::clicked, this, [this] { close(); });
    cntReport->setMinimumSize(cntReport->childrenRect().size());
    cntImp->setMinimumSize(cntImp->childrenRect().size());
    lay->addWidget(cntReport);
    lay->addWidget(cntImp);
    connect(cntImp->cmdApercu, &QPushButton::clicked, this,
            [this] { executer([this] { ecran_.apercu(); }); });
    connect(cntImp->cmdImpression, &QPushButton::clicked, this, [this] {
        bool configuration = cntImp->chkConfig->isChecked();
        executer([this, configuration] { ecran_.impression(configuration); });
    });
}

template <class Work>
void FrmPobbral::executer(Work work) {
    RecoveryUnit("pobbral").entry(work);
    close();
}

}  // namespace zd
