#include "common/ui/vcxchoixrappro.h"

#include <set>

#include "common/accounting/rapprochement.h"
#include "common/data/texte.h"
#include "common/ui/conventions.h"
#include "platform/ui/boxes.h"
#include "platform/xbase/workarea.h"

namespace zd {

namespace {
const char* const kOptions[3] = {"Tous les comptes banque du relevé",
                                 "Un seul compte à choisir : ", "Les comptes de :"};

std::string padded6(const std::string& v) {
    std::string t = alltrim(v);
    if (t.size() < 6) t.append(6 - t.size(), ' ');
    return t;
}

void fill(VcxCboStd* cbo, const std::vector<LigneDeux>& rows) {
    cbo->clear();
    for (const LigneDeux& row : rows) {
        cbo->addItem(row[0]);
        cbo->addListItem(row[1], cbo->newItemId(), 2);
    }
}
}  // namespace

VcxChoixRappro::VcxChoixRappro(QWidget* parent)
    : QWidget(parent),
      opt_(new VcxOption(this)),
      cboBq_(new VcxCboStd(this)),
      cboUser_(new VcxCboStd(this)) {
    opt_->setObjectName(QStringLiteral("OptChoixComptes"));
    cboBq_->setObjectName(QStringLiteral("CboCompteBQ"));
    cboUser_->setObjectName(QStringLiteral("CboCompteUser"));
    opt_->setGeometry(0, 0, 220, 20 * VcxOption::kButtons);
    for (int i = 1; i <= VcxOption::kButtons; ++i) {
        opt_->option(i)->setGeometry(5, 5 + (i - 1) * 22, 210, 18);
        if (i <= 3) opt_->option(i)->setText(QString::fromUtf8(kOptions[i - 1]));
    }
    cboBq_->setGeometry(225, 27, 260, 22);
    cboUser_->setGeometry(225, 49, 260, 22);
    for (VcxCboStd* c : {cboBq_, cboUser_}) {
        c->setAcceptsTyping(true);
        c->setColumnCount(2);
    }
    cboBq_->setColumnWidths("60,200");
    cboBq_->setBoundColumn(1);
    cboUser_->setColumnWidths("260,0");
    cboUser_->setBoundColumn(2);
    resize(490, 80);

    connect(opt_, &VcxOption::InteractiveChange, this, &VcxChoixRappro::optInteractiveChange);
    // The list emits Valid after every interactive change as well as on its
    // own validation: one handler run per choice.
    connect(cboBq_, &VcxCboStd::Valid, this, &VcxChoixRappro::cboCompteBQInteractiveChange);
    connect(cboUser_, &VcxCboStd::Valid, this, &VcxChoixRappro::cboCompteUserInteractiveChange);
}

void VcxChoixRappro::initOption() {
    opt_->init();
    for (int i = 4; i <= VcxOption::kButtons; ++i) opt_->option(i)->setVisible(false);
    opt_->resize(opt_->width(), opt_->option(4)->y());
}

void VcxChoixRappro::init() {
    if (initDone_) return;
    initDone_ = true;
    initOption();
    for (VcxCboStd* c : {cboBq_, cboUser_}) c->init();
    if (const auto& r = goMetierVekRapp()) {
        fill(cboBq_, r->_pTableauCoproprietes);
        fill(cboUser_, r->_pTableauUser);
    }
    cboBq_->setEnabled(false);
    cboUser_->setEnabled(false);
    choix_ = "TOUS";
    liste_.clear();
    opt_->setValue(1);
}

void VcxChoixRappro::optInteractiveChange() {
    choix_ = "TOUS";
    switch (opt_->value()) {
        case 1:
            cboBq_->setEnabled(false);
            cboUser_->setEnabled(false);
            liste_.clear();
            break;
        case 2:
            cboBq_->setEnabled(true);
            cboUser_->setEnabled(false);
            choix_ = "UN";
            break;
        case 3:
            cboBq_->setEnabled(false);
            cboUser_->setEnabled(true);
            choix_ = "LISTE";
            break;
        default:
            break;
    }
}

void VcxChoixRappro::cboCompteBQInteractiveChange() {
    liste_ = padded6(cboBq_->value());
}

void VcxChoixRappro::cboCompteUserInteractiveChange() {
    // Only product "K" has the building table.
    if (!productIs("K")) {
        liste_.clear();
        return;
    }
    plat::ui::boxes().notice(
        toCp1252(QString::fromUtf8("Chargement de la liste des comptes de cet utilisateur ...")),
        0);
    liste_ = comptesDe(cboUser_->value());
    plat::ui::boxes().clearNotice();
}

std::string VcxChoixRappro::comptesDe(const std::string& codeUtilisateur) const {
    auto& areas = xbase::workAreas();
    if (!areas.used("HkImm")) return {};
    xbase::Cursor& c = areas.cursor("HkImm");
    const int fCpt = c.fieldIndex("Im_CptBque");
    const int fResp = c.fieldIndex("Im_Resp");
    const int fCompta = c.fieldIndex("Im_Comptab");
    if (fCpt < 0 || fResp < 0 || fCompta < 0) return {};
    const long long code = textNumber(codeUtilisateur);
    auto numero = [&](int f) {
        const xbase::Value v = c.get(f);
        return v.isNumber() ? (long long)v.num() : textNumber(v.str());
    };
    // Distinct accounts, in order, as the temporary cursor holds them; the
    // host's record pointer is put back.
    const int64_t keep = c.recno();
    const bool atEnd = c.eof();
    std::set<std::string> comptes;
    for (c.goTop(); !c.eof(); c.skip())
        if (numero(fResp) == code || numero(fCompta) == code) comptes.insert(c.get(fCpt).str());
    if (atEnd || keep > c.recordCount())
        c.goBottom(), c.skip();
    else
        c.go(keep);
    std::string out;
    for (const std::string& compte : comptes) {
        if (!out.empty()) out += ',';
        out += '"' + compte + '"';
    }
    return out;
}

}  // namespace zd
