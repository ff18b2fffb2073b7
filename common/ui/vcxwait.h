// Display panels of a long treatment on the interface thread: the wait panel
// with its title, two-part text and clock, and a progress bar with its
// percentage.
#pragma once

#include <QFrame>
#include <QLabel>
#include <QString>
#include <QWidget>
#include <string>

#include "common/ui/vcxlabel.h"

class QMovie;

namespace zd {

class VcxWait : public QWidget {
    Q_OBJECT
  public:
    static constexpr int kWidth = 432;
    static constexpr int kHeight = 200;
    explicit VcxWait(QWidget* window);

    // Title, then the text's two parts with a blank line between; the panel
    // takes its size, centres itself on its window and shows.
    void init(const std::string& lsTitre, const std::string& lsTexte1, const std::string& lsTexte2);
    // New text; the title stays.
    void mmodiftexte(const std::string& lsTexte1, const std::string& lsTexte2);

    // Captions as the labels hold them (cp1252, CR line breaks).
    const std::string& titre() const { return titre_; }
    const std::string& texte() const { return texte_; }

    QLabel* lblTitre() const { return lblTitre_; }
    QLabel* lblTexte() const { return lblTexte_; }

  private:
    void setTexte(const std::string& t);

    QLabel *imgFond02_, *image3_, *lblTitre_, *lblTexte_, *imgClock_;
    QWidget* cntClock_;
    QMovie* clock_ = nullptr;
    std::string titre_, texte_;
};

class VcxProgessBar : public QWidget {
    Q_OBJECT
  public:
    explicit VcxProgessBar(QWidget* parent = nullptr);

    double step = 1;
    double value = 0;
    double max = 100;  // a full bar; a maximum of 0 or less keeps the bar empty

    void next();
    void initbar();
    // Places the track, the filled part and the labels from the bar's size.
    void init();

    int trackWidth() const { return shProgressBar_->width(); }
    int filledWidth() const { return shProgression_->width(); }
    QString percentText() const { return lblVal_->text(); }
    VcxLabel* lblVal() const { return lblVal_; }
    VcxLabel* lblPourcent() const { return lblPourcent_; }

  private:
    QFrame* shProgressBar_;
    VcxLabel* lblVal_;
    VcxLabel* lblPourcent_;
    QFrame* shProgression_;
};

}  // namespace zd
