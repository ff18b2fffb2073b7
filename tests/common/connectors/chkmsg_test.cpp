// The message box with remembered choice: the argument forms, the refusals,
// and the show-again flag kept only for a first-button answer.
#include "common/connectors/chkmsg.h"

#include "common/data/ini.h"
#include "platform/text/cp1252.h"
#include "support.h"

namespace {

using xbase::Value;
using zdtest::ConnecteursTest;
namespace fs = std::filesystem;

// Each test starts with an existing profile folder, and chkmsg is expected to keep its remembered
// flags in jprofile.ini there. The folder is made through c(), which gives the host path, while
// grepuser names the same place as a C: path.
class ChkMsg : public ConnecteursTest {
  protected:
    void SetUp() override {
        ConnecteursTest::SetUp();
        fs::create_directories(c("Profil"));
        zd::globals().grepuser = "C:\\Profil\\";
    }
    // Reads the flag from the ini file and not through chkmsg, so a test sees what was really
    // stored. The tests expect a single blank where no answer was remembered.
    std::string drapeau(const std::string& ref) {
        return zd::ginird("ChkMsg", ref, "C:\\Profil\\jprofile.ini");
    }
    static Value T(const char* s) { return Value::text(s); }
    static Value N(double n) { return Value::number(n); }
};

TEST_F(ChkMsg, ArgumentFormsSortOutTypeTitleAndReference) {
    // A number after the text is taken as the type, and a last string starting with "msg" in
    // either case as the reference. So {"t", 0, "msgC"} has no title and gets a blank one, while
    // {"t", 36, "Titre"} has no reference and goes to the standard box.
    struct Case {
        std::vector<Value> args;
        bool formulaire;  // the form (with a reference) or the standard box
        std::string titre;
        std::string ref;
        int type;
    } cases[] = {
        {{T("t"), N(1), T("Titre"), T("msgA")}, true, "Titre", "msgA", 1},
        {{T("t"), T("Titre"), T("msgB")}, true, "Titre", "msgB", 0},
        {{T("t"), N(0), T("msgC")}, true, " ", "msgC", 0},
        {{T("t"), T("MSGD")}, true, " ", "MSGD", 0},
        {{T("t"), N(36), T("Titre")}, false, "Titre", "", 36},
        {{T("t")}, false, " ", "", 0},
    };
    for (const auto& k : cases) {
        // The two dialogs get different answers, 1 and 6, so the returned value also shows which
        // of them was opened.
        if (k.formulaire)
            form->reponses.push_back({1, true});
        else
            boxes->answer(6);
        std::vector<Value> a = k.args;
        // The short forms are filled up with default values, because the call below passes four
        // arguments.
        a.resize(4);
        int r = zd::chkmsg(a[0], a[1], a[2], a[3]);
        if (k.formulaire) {
            ASSERT_FALSE(form->vus.empty());
            EXPECT_EQ(r, 1);
            EXPECT_EQ(form->vus.back().tctitre, k.titre);
            EXPECT_EQ(form->vus.back().tcref, k.ref);
            EXPECT_EQ(form->vus.back().txtypebtdg, k.type);
        } else {
            EXPECT_EQ(r, 6);
            ASSERT_FALSE(boxes->messages().empty());
            EXPECT_EQ(boxes->messages().back().title, k.titre);
            // 36 is 4 + 32: the 4 gives the Yes/No buttons and the 32 the question icon.
            EXPECT_EQ(boxes->messages().back().buttons,
                      k.type == 36 ? plat::ui::Buttons::YesNo : plat::ui::Buttons::Ok);
            EXPECT_EQ(boxes->messages().back().icon,
                      k.type == 36 ? plat::ui::Icon::Question : plat::ui::Icon::None);
        }
    }
    // Four of the six cases carry a reference; the two others must not have opened the form.
    EXPECT_EQ(form->vus.size(), 4u);
}

TEST_F(ChkMsg, RefusedArgumentsAnswerTwoAfterTheirMessage) {
    struct Case {
        std::vector<Value> args;
        // In order: a number in place of the text, a reference without the "msg" start, and button
        // type 4 together with a reference. The same 4 is accepted in 36 above, where no reference
        // is given.
        std::string message;
    } cases[] = {
        {{N(3), N(0), T("Titre"), T("msgA")}, "Texte ChkMsg incorrect"},
        {{T("t"), N(0), T("Titre"), T("refA")},
         plat::text::cp("Variable de contrôle ChkMsg incorrecte : refA")},
        {{T("t"), N(4), T("Titre"), T("msgA")}, "Type de boutons ChkMsg incorrect"},
    };
    for (const auto& k : cases) {
        boxes->answer(1);
        EXPECT_EQ(zd::chkmsg(k.args[0], k.args[1], k.args[2], k.args[3]), 2);
        ASSERT_FALSE(boxes->messages().empty());
        EXPECT_EQ(boxes->messages().back().text, k.message);
        EXPECT_EQ(boxes->messages().back().title, "ChkMsg");
    }
    EXPECT_TRUE(form->vus.empty());
}

TEST_F(ChkMsg, TypeDigitsAndTheOwnButtonSet) {
    form->reponses = {{1, true}, {2, true}};
    // 1 + 32 + 256 splits into button type 1, icon 32 / 16 = 2 and default button 256 / 256 = 1.
    zd::chkmsg(T("t"), N(1 + 32 + 256), T("T"), T("msgA"));
    // 48 / 16 gives icon 3 and 512 / 256 default button 2. The 4096 sets txdomsg and turns the
    // button type into 16.
    zd::chkmsg(T("t"), N(4096 + 48 + 512 + 4), T("T"), T("msgB"));  // own set replaces 4
    ASSERT_EQ(form->vus.size(), 2u);
    EXPECT_EQ(form->vus[0].tntypebtn, 1);
    EXPECT_EQ(form->vus[0].tnicone, 2);
    EXPECT_EQ(form->vus[0].tnbtndef, 1);
    EXPECT_EQ(form->vus[1].tntypebtn, 16);
    EXPECT_EQ(form->vus[1].tnicone, 3);
    EXPECT_EQ(form->vus[1].tnbtndef, 2);
    EXPECT_TRUE(form->vus[1].txdomsg);
}

TEST_F(ChkMsg, OnlyAFirstButtonAnswerIsRemembered) {
    // Second button with "do not show again": not kept, shown next time.
    form->reponses = {{2, false}, {1, false}};
    EXPECT_EQ(zd::chkmsg(T("t"), N(4096), T("T"), T("msgEbllistd")), 2);
    EXPECT_EQ(drapeau("msgEbllistd"), " ");
    // First button with "do not show again": flag N, then no form, answer 1.
    EXPECT_EQ(zd::chkmsg(T("t"), N(4096), T("T"), T("msgEbllistd")), 1);
    EXPECT_EQ(drapeau("msgEbllistd"), "N");
    EXPECT_EQ(zd::chkmsg(T("t"), N(4096), T("T"), T("msgEbllistd")), 1);
    // Three calls but two forms: the third was answered from the stored flag.
    EXPECT_EQ(form->vus.size(), 2u);
    EXPECT_EQ(drapeau("msgEbllistd"), "N");
    // Another message's flag is its own; a first answer that keeps it
    // shown writes "O".
    form->reponses = {{1, true}};
    EXPECT_EQ(zd::chkmsg(T("t"), N(0), T("T"), T("msgAutre")), 1);
    EXPECT_EQ(drapeau("msgAutre"), "O");
}

}  // namespace

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QPushButton>
#include <QTimer>

namespace {

TEST_F(ChkMsg, TheLibrarysFormShowsTheOwnButtonsAndTheShowAgainChoice) {
    auto previous = zd::setFormulaireChkMsg(nullptr);  // the Qt form
    QStringList boutons;
    // chkmsg blocks while its modal dialog is open, so the click has to be queued before the call;
    // the timer fires once the dialog's event loop runs.
    QTimer::singleShot(0, [&boutons] {
        auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        for (auto* b : d->findChildren<QPushButton*>()) boutons << b->text();
        // A ticked box means "do not show again", hence the flag N expected below.
        d->findChild<QCheckBox*>()->setChecked(true);
        d->findChildren<QPushButton*>().front()->click();
    });
    EXPECT_EQ(
        zd::chkmsg(T("Copier ou déplacer ?"), N(4096), T("Documents externes"), T("msgEbllistd")),
        1);
    EXPECT_EQ(boutons, (QStringList{QStringLiteral("Copier"), QStringLiteral("Déplacer")}));
    EXPECT_EQ(drapeau("msgEbllistd"), "N");
    // The form is a setting shared by the whole process, so the previous one is put back for the
    // tests that follow.
    zd::setFormulaireChkMsg(previous);
}

}  // namespace
