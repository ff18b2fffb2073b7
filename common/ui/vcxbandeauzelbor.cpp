#include "common/ui/vcxbandeauzelbor.h"

#include <QLinearGradient>
#include <QPainter>
#include <cstdio>

#include "common/data/bdsele.h"
#include "common/data/globals.h"
#include "common/data/sql.h"
#include "common/data/texte.h"
#include "common/ui/conventions.h"
#include "common/ui/pictures.h"
#include "platform/text/cp1252.h"
#include "platform/xbase/error.h"
#include "platform/xbase/order.h"
#include "platform/xbase/workarea.h"

namespace zd {

namespace {

bool oneOf(std::initializer_list<const char*> letters) {
    for (const char* l : letters)
        if (productIs(l)) return true;
    return false;
}

}  // namespace

std::string libelleSqlDbf(const std::string& gcsql, const std::string& edition,
                          double percentUsed) {
    if (gcsql != "O") return "Version DBF";
    if (percentUsed >= 90) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.2f", percentUsed);
        return "Version SQL (" + edition + " - " + buf + "%)";
    }
    return "Version SQL (" + edition + ")";
}

VcxImageEtiree::VcxImageEtiree(QWidget* parent) : QWidget(parent) {}

void VcxImageEtiree::setPicture(const QString& name) {
    picture_ = name;
    pixmap_ = loadPicture(name);
    update();
}

void VcxImageEtiree::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (!pixmap_.isNull()) {
        p.drawPixmap(rect(), pixmap_);
        return;
    }
    if (objectName() == QLatin1String("imgLogo")) {
        // The product line's mark: a white Z on its blue square.
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(20, 40, 150));
        p.setPen(QPen(Qt::white, 1.5));
        p.drawRoundedRect(rect().adjusted(1, 1, -1, -1), 6, 6);
        QFont f(QStringLiteral("Arial"));
        f.setBold(true);
        f.setPixelSize(std::max(8, height() * 2 / 3));
        p.setFont(f);
        p.drawText(rect(), Qt::AlignCenter, QStringLiteral("Z"));
        return;
    }
    QLinearGradient g(0, 0, width(), 0);
    g.setColorAt(0, QColor(0, 0, 128));
    g.setColorAt(1, QColor(70, 120, 200));
    p.fillRect(rect(), g);
}

VcxBandeauPanneau::VcxBandeauPanneau(int height, const QString& background, QWidget* parent)
    : QWidget(parent) {
    setFixedHeight(height);
    imgBandeau = new VcxImageEtiree(this);
    imgBandeau->setObjectName(QStringLiteral("imgBandeau"));
    imgBandeau->setPicture(background);
    imgLogo = new VcxImageEtiree(this);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setPicture(QStringLiteral("logo_zelbor.png"));
    auto label = [this](const char* name, const char* text, int size, bool bold) {
        auto* l = new QLabel(QString::fromUtf8(text), this);
        l->setObjectName(QString::fromLatin1(name));
        QFont f(QStringLiteral("Arial"));
        f.setPixelSize(size);
        f.setBold(bold);
        l->setFont(f);
        QPalette pal = l->palette();
        pal.setColor(QPalette::WindowText, Qt::white);
        l->setPalette(pal);
        return l;
    };
    const bool tall = height > 60;
    lblLogiciel = label("lblLogiciel", "LOGICIEL - détail", tall ? 26 : 20, true);
    lblVersion = label("lblVersion", "Version", tall ? 14 : 12, false);
    lblSQLDBF = label("lblSQLDBF", "SQL/DBF", tall ? 14 : 12, false);
    lblUtilisateur = label("lblUtilisateur", "Utilisateur", tall ? 14 : 12, false);
    lblUtilisateur->hide();
    LblHeberge = label("LblHeberge", "Version .Net", tall ? 14 : 12, true);
    LblHeberge->hide();
    lblSQLDBF->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblUtilisateur->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    LblHeberge->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The banner has no right-click of its own: its window's handles it.
    for (QWidget* w : std::initializer_list<QWidget*>{imgBandeau, imgLogo, lblLogiciel, lblVersion,
                                                      lblSQLDBF, lblUtilisateur, LblHeberge})
        passRightClick(w);
}

void VcxBandeauPanneau::resizeEvent(QResizeEvent*) {
    const int w = width(), h = height();
    imgBandeau->setGeometry(0, 0, w, h);
    const int logo = h - 8;
    imgLogo->setGeometry(6, 4, logo, logo);
    const int left = logo + 20;
    const int half = h / 2;
    lblLogiciel->setGeometry(left, 2, w / 2, half);  // ends where the version begins
    lblVersion->setGeometry(left, half + 2, w / 3, half - 4);
    const int right = 320;
    lblSQLDBF->setGeometry(w - right - 12, 2, right, half - 2);
    lblUtilisateur->setGeometry(w - right - 12, half, right, half - 2);
    LblHeberge->setGeometry(w - 2 * right - 24, 2, right, half - 2);
}

VcxBandeauZelbor::VcxBandeauZelbor(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("CntBandeau"));
    p72_ = new VcxBandeauPanneau(72, QStringLiteral("entete_72.png"), this);
    p72_->setObjectName(QStringLiteral("cntBandeau72"));
    p48_ = new VcxBandeauPanneau(48, QStringLiteral("entete_48.png"), this);
    p48_->setObjectName(QStringLiteral("cntBandeau48"));
    p48_->hide();
    setFixedHeight(72);
}

VcxBandeauPanneau* VcxBandeauZelbor::panneauCourant() const {
    return show72_ ? p72_ : p48_;
}

void VcxBandeauZelbor::setBoth(QLabel* VcxBandeauPanneau::*label, const QString& text) {
    (p72_->*label)->setText(text);
    (p48_->*label)->setText(text);
}

void VcxBandeauZelbor::showBoth(QLabel* VcxBandeauPanneau::*label) {
    (p72_->*label)->show();
    (p48_->*label)->show();
}

void VcxBandeauZelbor::setPversion(const std::string& v) {
    pversion_ = v;
    setBoth(&VcxBandeauPanneau::lblVersion, fromCp1252(v));
}

void VcxBandeauZelbor::setPlogiciel(const std::string& v) {
    plogiciel_ = v;
    setBoth(&VcxBandeauPanneau::lblLogiciel, fromCp1252(v));
}

void VcxBandeauZelbor::setPbandeau(const std::string& v) {
    pbandeau_ = v;
    if (v == "1") {
        show72_ = true;
        p48_->hide();
        p72_->show();
        setFixedHeight(72);
    } else if (v == "2") {
        show72_ = false;
        p48_->show();
        p72_->hide();
        setFixedHeight(48);
        if (pbinitutil_) {
            minitutil();
            pbinitutil_ = false;
        }
    }
    const Globals& g = globals();
    const sql& s = goSQL();
    setBoth(&VcxBandeauPanneau::lblSQLDBF,
            fromCp1252(libelleSqlDbf(g.gcsql, s.edition, s.percent_used)));
    if (oneOf({"J", "L", "O", "P", "K"}) && g.gModeHeberge == "O")
        showBoth(&VcxBandeauPanneau::LblHeberge);
}

void VcxBandeauZelbor::resizeEvent(QResizeEvent*) {
    p72_->setGeometry(0, 0, width(), 72);
    p48_->setGeometry(0, 0, width(), 48);
}

void VcxBandeauZelbor::minitutil() {
    const Globals& g = globals();
    if (g.gcacces != "O") return;
    auto caption = [](xbase::Cursor& c) {
        return plat::text::cp("Utilisateur : ") + alltrim(c.get("u_nom").str()) + " " +
               alltrim(c.get("u_prenom").str());
    };
    xbase::WorkAreas& w = xbase::workAreas();
    if (productIs("K")) {
        ++lecturesUtil_;
        xbase::WorkAreas::Saved keep(w);
        w.select("utilisateurs");
        xbase::setOrder("id");
        if (xbase::seek(xbase::Value::number(double(g.giNumUtil))))
            setBoth(&VcxBandeauPanneau::lblUtilisateur, fromCp1252(caption(w.cursor())));
    } else if (oneOf({"J", "L", "O", "P"})) {
        ++lecturesUtil_;
        bdsele("utilisateurs", "id", g.grepacces);
        xbase::seek(xbase::Value::number(double(textNumber(g.gdern_gest))));
        setBoth(&VcxBandeauPanneau::lblUtilisateur, fromCp1252(caption(w.cursor())));
    }
    if (oneOf({"K", "J", "L", "O", "P"})) showBoth(&VcxBandeauPanneau::lblUtilisateur);
}

}  // namespace zd
