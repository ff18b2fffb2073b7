// One-line news ticker of a product's main window: the unread items of the
// user's news table slide down into the panel one after the other, pause in
// the middle and leave at the bottom.
#pragma once

#include <QTimer>
#include <QWidget>
#include <string>

#include "common/ui/vcxlabel.h"

namespace zd {

// Pause ticks counted so far (the run's public counter of the ticker).
int& giCptStop();

class VcxLibNews : public QWidget {
    Q_OBJECT
  public:
    // Alias under which the news table is kept open.
    static constexpr const char* kAlias = "News";

    explicit VcxLibNews(QWidget* parent = nullptr);

    int pintervalrefresh = 100;
    int ptempsarret = 50;
    int ptopencours = 0;
    bool paffichenews = false;
    double pnumnews = 0;
    bool pmouseover = false;
    std::string psens = "G";
    bool preset = false;

    void mstart();
    void mstop();
    void init();
    // One timer tick.
    void tick();

    // The news table's file: grepuser + "News.dbf", or in the subfolder of
    // a hosting product named DORSEMI or FESRIC.
    static std::string newsTablePath();

    VcxLabel* lblAccroche() const { return lblAccroche_; }
    VcxLabel* lblNews() const { return lblNews_; }
    VcxLabel* lblDate() const { return lblDate_; }
    QTimer* tmNews() const { return tmNews_; }
    // numordre of the item on the line; 0 when the line is empty.
    double shownItem() const { return shown_; }

  protected:
    bool eventFilter(QObject* o, QEvent* e) override;

  private:
    bool readNextItem();
    bool searchUnread(bool fromTop);
    int middleTop() const;
    void placeSideBySide();
    void setTop(int top);

    VcxLabel* lblAccroche_;
    QTimer* tmNews_;
    VcxLabel* lblNews_;
    VcxLabel* lblDate_;
    double shown_ = 0;
};

}  // namespace zd
