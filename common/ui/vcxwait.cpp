/*
 * Draws two panels for long work: a wait panel with title, text and animated clock, and a bar with
 * a percentage. The wait panel is built hidden; init fills, centres and shows it, and mmodiftexte
 * then changes the text alone. The bar is driven by its public step, value and max: next advances
 * and redraws from them, initbar goes back to zero, and init also lays the parts out again.
 */
#include "common/ui/vcxwait.h"

#include <QMovie>
#include <cmath>

#include "common/ui/conventions.h"
#include "common/ui/pictures.h"

namespace zd {

namespace {

// A caption holds at most 255 characters.
constexpr size_t kCaptionLimit = 255;

QLabel* picture(QWidget* parent, const char* name, const char* file) {
    auto* l = new QLabel(parent);
    l->setObjectName(QLatin1String(name));
    l->setScaledContents(true);
    l->setPixmap(loadPicture(QLatin1String(file)));
    return l;
}

QString shown(const std::string& caption) {
    QString s = fromCp1252(caption);
    // The stored captions keep their CR breaks; only the label's copy gets LF, at which QLabel
    // starts a new line.
    s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return s;
}

long long nearest(double v) {
    // Halves go up: 2.5 gives 3, and -2.5 gives -2.
    return static_cast<long long>(std::floor(v + 0.5));
}

}  // namespace

VcxWait::VcxWait(QWidget* window)
    : QWidget(window),
      imgFond02_(picture(this, "imgFond02", "zelbor_fond_02.png")),
      image3_(picture(this, "Image3", "zelbor_fond_03.png")),
      lblTitre_(new QLabel(this)),
      lblTexte_(new QLabel(this)),
      imgClock_(nullptr),
      cntClock_(new QWidget(this)) {
    lblTitre_->setObjectName(QStringLiteral("lblTitre"));
    lblTexte_->setObjectName(QStringLiteral("lblTexte"));
    lblTitre_->setWordWrap(true);
    lblTexte_->setWordWrap(true);
    cntClock_->setObjectName(QStringLiteral("cntClock"));
    imgClock_ = new QLabel(cntClock_);
    imgClock_->setObjectName(QStringLiteral("imgClock"));
    imgClock_->setScaledContents(true);
    const QString gif = resolvePicture(QStringLiteral("clock.gif"));
    // Without the picture clock_ stays null and the label empty. The movie is a child of the
    // panel, which deletes it.
    if (!gif.isEmpty()) {
        clock_ = new QMovie(gif, QByteArray(), this);
        imgClock_->setMovie(clock_);
        clock_->start();
    }
    resize(kWidth, kHeight);
    imgFond02_->setGeometry(0, 0, kWidth, kHeight);
    image3_->setGeometry(0, 0, 120, kHeight);
    cntClock_->setGeometry(24, 60, 72, 72);
    imgClock_->setGeometry(0, 0, 72, 72);
    lblTitre_->setGeometry(130, 16, kWidth - 146, 40);
    lblTexte_->setGeometry(130, 64, kWidth - 146, kHeight - 80);
    QFont f = lblTitre_->font();
    f.setBold(true);
    lblTitre_->setFont(f);
    hide();
}

void VcxWait::setTexte(const std::string& t) {
    // The cut falls on the joined text, so a long first part can leave little or nothing of the
    // second.
    texte_ = t.substr(0, kCaptionLimit);
    lblTexte_->setText(shown(texte_));
}

void VcxWait::init(const std::string& lsTitre, const std::string& lsTexte1,
                   const std::string& lsTexte2) {
    titre_ = lsTitre.substr(0, kCaptionLimit);
    lblTitre_->setText(shown(titre_));
    setTexte(lsTexte1 + "\r\r" + lsTexte2);
    resize(kWidth, kHeight);
    if (QWidget* w = parentWidget()) move(w->width() / 2 - kWidth / 2, w->height() / 2 - kHeight / 2);
    show();
    raise();
}

void VcxWait::mmodiftexte(const std::string& lsTexte1, const std::string& lsTexte2) {
    setTexte(lsTexte1.substr(0, kCaptionLimit) + "\r\r" + lsTexte2);
}

VcxProgessBar::VcxProgessBar(QWidget* parent)
    : QWidget(parent),
      shProgressBar_(new QFrame(this)),
      lblVal_(new VcxLabel(this)),
      lblPourcent_(new VcxLabel(this)),
      shProgression_(new QFrame(this)) {
    shProgressBar_->setObjectName(QStringLiteral("shProgressBar"));
    lblVal_->setObjectName(QStringLiteral("lblVal"));
    lblPourcent_->setObjectName(QStringLiteral("lblPourcent"));
    shProgression_->setObjectName(QStringLiteral("shProgression"));
    for (QFrame* f : {shProgressBar_, shProgression_}) {
        f->setFrameShape(QFrame::NoFrame);
        // The palette's Window colour is painted only when the widget fills its own background.
        f->setAutoFillBackground(true);
    }
    QPalette track = shProgressBar_->palette();
    track.setColor(QPalette::Window, QColor(255, 255, 255));
    shProgressBar_->setPalette(track);
    QPalette fill = shProgression_->palette();
    fill.setColor(QPalette::Window, QColor(0, 0, 128));
    shProgression_->setPalette(fill);
    lblVal_->setText(QStringLiteral("0"));
    lblPourcent_->setText(QStringLiteral("%"));
    resize(236, 17);
    init();
}

void VcxProgessBar::next() {
    value += step;
    if (value > max) value = max;
    if (max <= 0) {
        shProgression_->resize(0, shProgression_->height());
        lblVal_->setText(QStringLiteral("0"));
        return;
    }
    // At the built size of 236 the track is 200 wide, so with max 100 a value of 25 fills 200 /
    // 100 * 25 = 50 pixels. The division is done in double because max is one; both clamps keep
    // the fill inside the track, the lower one for a negative value.
    const int track = shProgressBar_->width();
    long long filled = nearest(track / max * value);
    if (filled > track) filled = track;
    if (filled < 0) filled = 0;
    shProgression_->resize(static_cast<int>(filled), shProgression_->height());
    lblVal_->setText(value == 0 ? QStringLiteral("0") : QString::number(nearest(100 * value / max)));
}

void VcxProgessBar::initbar() {
    step = 1;
    shProgression_->resize(0, shProgression_->height());
    value = 0;
    lblVal_->setText(QStringLiteral("0"));
}

void VcxProgessBar::init() {
    // The last 36 pixels are kept for the number and the percent sign. Nothing here follows a
    // later resize, so init must be called again after one, and that also sets the progress back
    // to zero.
    shProgressBar_->setGeometry(0, 0, qMax(0, width() - 36), height());
    shProgression_->setGeometry(0, 0, 0, height());
    lblVal_->move(width() - 36, height() / 2 - 3);
    lblPourcent_->move(width() - 12, height() / 2 - 3);
    initbar();
}

}  // namespace zd
