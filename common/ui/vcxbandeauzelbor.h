// Banner of a product's main window: software name, version and data mode
// (SQL Server with its edition, or DBF tables), in a tall (72 pixels) and a
// low (48 pixels) panel of the same content; the user's name when access
// rights are on.
#pragma once

#include <QLabel>
#include <QPixmap>
#include <QWidget>
#include <string>

namespace zd {

// The data-mode caption: "Version SQL (edition)" in SQL mode, with
// " - 90.00%" inside the brackets from 90 percent on; "Version DBF" in any
// other mode. cp1252 bytes.
std::string libelleSqlDbf(const std::string& gcsql, const std::string& edition, double percentUsed);

// A picture stretched to its frame. A missing picture leaves a plain
// gradient of the product line's blue, so the banner still reads.
class VcxImageEtiree : public QWidget {
    Q_OBJECT
  public:
    explicit VcxImageEtiree(QWidget* parent = nullptr);
    void setPicture(const QString& name);
    QString picture() const { return picture_; }
    bool hasPixmap() const { return !pixmap_.isNull(); }

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    QString picture_;
    QPixmap pixmap_;
};

class VcxBandeauPanneau : public QWidget {
    Q_OBJECT
  public:
    VcxBandeauPanneau(int height, const QString& background, QWidget* parent);
    VcxImageEtiree* imgBandeau;
    VcxImageEtiree* imgLogo;
    QLabel* lblLogiciel;
    QLabel* lblVersion;
    QLabel* lblSQLDBF;
    QLabel* lblUtilisateur;
    QLabel* LblHeberge;

  protected:
    void resizeEvent(QResizeEvent*) override;
};

class VcxBandeauZelbor : public QWidget {
    Q_OBJECT
  public:
    explicit VcxBandeauZelbor(QWidget* parent = nullptr);

    // Texts are cp1252 bytes.
    const std::string& psociete() const { return psociete_; }
    void setPsociete(const std::string& v) { psociete_ = v; }
    const std::string& pversion() const { return pversion_; }
    void setPversion(const std::string& v);
    const std::string& plogiciel() const { return plogiciel_; }
    void setPlogiciel(const std::string& v);
    const std::string& pbandeau() const { return pbandeau_; }
    // "1" tall panel, "2" low panel (the user label is filled at the first
    // "2"); any value refreshes the data-mode label.
    void setPbandeau(const std::string& v);
    bool pbinitutil() const { return pbinitutil_; }

    // Fills and shows the user label when access rights are on.
    void minitutil();

    VcxBandeauPanneau* cntBandeau72() const { return p72_; }
    VcxBandeauPanneau* cntBandeau48() const { return p48_; }
    // The panel showing now (as the banner designs it, shown or not).
    VcxBandeauPanneau* panneauCourant() const;

    // Number of times minitutil read the user table (tests).
    int lecturesUtilisateur() const { return lecturesUtil_; }

  protected:
    void resizeEvent(QResizeEvent*) override;

  private:
    void setBoth(QLabel* VcxBandeauPanneau::*label, const QString& text);
    void showBoth(QLabel* VcxBandeauPanneau::*label);

    VcxBandeauPanneau* p72_;
    VcxBandeauPanneau* p48_;
    std::string psociete_, pversion_, plogiciel_, pbandeau_ = "1";
    bool pbinitutil_ = true;
    bool show72_ = true;
    int lecturesUtil_ = 0;
};

}  // namespace zd
