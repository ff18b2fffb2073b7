/*
 * Shows a message and returns the answer, with an option to stop showing it. chkmsg first sorts
 * out its optional arguments; without a reference it hands over to the plain message box. With
 * one, it decodes the button code, reads the reference's flag from the user's ini file, and shows
 * the form if the flag allows. The form answers with the button's number from 1, or 0 when closed;
 * a hidden message answers 1 and refused arguments give 2.
 */
#include "common/connectors/chkmsg.h"

#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>
#include <vector>

#include "common/data/globals.h"
#include "common/data/ini.h"
#include "common/data/texte.h"
#include "platform/text/cp1252.h"
#include "platform/ui/boxes.h"
#include "platform/ui/cp1252.h"
#include "platform/xbase/format.h"

namespace zd {
namespace {

using plat::text::cp;

// Case is ignored, so "MsgCopie" counts as a reference.
bool commenceParMsg(const xbase::Value& v) {
    return v.isText() && xbase::lowerText(v.str()).rfind("msg", 0) == 0;
}

// The answer 2 equals that of a second button, so a caller acting on 1 does nothing after a
// refusal.
int refus(const std::string& texte) {
    plat::ui::messageBox(texte, 0, "ChkMsg");
    return 2;
}

// Captions of the form's own button sets, from set 16 on; the set 16 is
// the archive's copy-or-move question.
std::vector<QString> boutonsPropres(int jeu) {
    switch (jeu) {
        case 16:
            return {QStringLiteral("Copier"), QStringLiteral("Déplacer")};
        case 17:
            return {QStringLiteral("Oui"), QStringLiteral("Non")};
        default:
            return {QStringLiteral("Continuer"), QStringLiteral("Annuler")};
    }
}

class FormulaireQt : public FormulaireChkMsg {
  public:
    // exec blocks until the dialog closes, so the references to d and v held by the button
    // handlers stay valid.
    void montrer(ChkMsgVariables& v) override {
        QDialog d;
        d.setWindowTitle(plat::ui::qstringFromCp1252(v.tctitre));
        auto* lay = new QVBoxLayout(&d);
        auto* texte = new QLabel(plat::ui::qstringFromCp1252(v.tctexte));
        texte->setWordWrap(true);
        lay->addWidget(texte);
        auto* choix = new QCheckBox(QStringLiteral("Ne plus afficher ce message"));
        lay->addWidget(choix);
        auto* barre = new QDialogButtonBox;
        std::vector<QString> captions =
            v.tntypebtn >= 16
                ? boutonsPropres(v.tntypebtn)
                : (v.tntypebtn == 1
                       ? std::vector<QString>{QStringLiteral("OK"), QStringLiteral("Annuler")}
                       : std::vector<QString>{QStringLiteral("OK")});
        for (size_t i = 0; i < captions.size(); ++i) {
            auto* b = barre->addButton(captions[i], QDialogButtonBox::ActionRole);
            // The default counts from 0 while the answer counts from 1; a default past the last
            // button marks none.
            if (int(i) == v.tnbtndef) b->setDefault(true);
            QObject::connect(b, &QPushButton::clicked, &d, [&d, &v, i] {
                v.tnrtr = int(i) + 1;
                d.accept();
            });
        }
        lay->addWidget(barre);
        v.tnrtr = 0;  // closed without a button: no answer, so no action follows
        d.exec();
        v.txdomsg = !choix->isChecked();
    }
};

std::shared_ptr<FormulaireChkMsg>& formulaire() {
    static std::shared_ptr<FormulaireChkMsg> f;
    return f;
}

}  // namespace

// Returns the form it replaces, so the caller can put it back; an empty pointer brings back the
// built-in one.
std::shared_ptr<FormulaireChkMsg> setFormulaireChkMsg(std::shared_ptr<FormulaireChkMsg> f) {
    return std::exchange(formulaire(), std::move(f));
}

int chkmsg(const xbase::Value& texte, const xbase::Value& a2, const xbase::Value& a3,
           const xbase::Value& a4) {
    if (!texte.isText()) return refus("Texte ChkMsg incorrect");
    xbase::Value type = a2, titre = a3, ref = a4;
    // Without a numeric type the arguments slide by one: (text, title, reference) reads as type 0,
    // and a4 is ignored.
    if (!a2.isNumber()) {
        titre = a2;
        ref = a3;
        type = xbase::Value::number(0);
    }
    // A reference may stand in the title's place: (text, 1, "msgX") gives a blank title and the
    // reference "msgX".
    if (!titre.isText() || commenceParMsg(titre)) {
        ref = titre;
        titre = xbase::Value::text(" ");
    }
    const bool avecRef = ref.isText();
    if (avecRef && !commenceParMsg(ref))
        return refus(cp("Variable de contrôle ChkMsg incorrecte : ") + ref.str());

    const int code = int(type.num());
    ChkMsgVariables v;
    v.tctexte = texte.str();
    v.tctitre = titre.str();
    v.txtypebtdg = code;
    if (avecRef) {
        v.tcref = ref.str();
        // Each field is one base-16 digit of the code. 8480 = 2 * 4096 + 1 * 256 + 2 * 16 gives
        // icon 2, the second button as default and own set 2, which becomes 17: Oui and Non.
        v.tntypebtn = code % 16;
        v.tnicone = (code / 16) % 16;
        v.tnbtndef = (code / 256) % 16;
        const int propre = (code / 4096) % 16;
        // Of the standard sets the form draws only 0 and 1, so a higher one is refused unless an
        // own set replaces it.
        if (v.tntypebtn > 1 && propre == 0) return refus("Type de boutons ChkMsg incorrect");
        if (propre) v.tntypebtn = propre + 15;
    }
    int reponse = 1;
    if (!avecRef) return plat::ui::messageBox(v.tctexte, code, v.tctitre);

    const std::string ini = globals().grepuser + "jprofile.ini";
    const std::string drapeau = alltrim(ginird("ChkMsg", v.tcref, ini));
    // No flag yet, or "O", shows the form; another value skips it and leaves the answer at 1, as
    // if the first button had been pressed.
    if (drapeau.empty() || drapeau == "O") {
        auto f = formulaire();
        if (!f) f = std::make_shared<FormulaireQt>();
        f->montrer(v);
        reponse = v.tnrtr;
    }
    // Only a first-button answer is remembered; a hidden message keeps its flag.
    if (reponse == 1 && (drapeau.empty() || drapeau == "O"))
        giniwr("ChkMsg", v.tcref, v.txdomsg ? "O" : "N", ini);
    return reponse;
}

}  // namespace zd
