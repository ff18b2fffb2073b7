// What the module window bases share with the hosting product: the main
// window's banner named by formprinc, the host frame's drawing and theming,
// the window background of the product line and the detaching of lists.
#pragma once

#include <QColor>
#include <QRect>
#include <memory>

class QWidget;

namespace zd {

class HostFrame;
class VcxBandeauZelbor;

// The frame the module windows freeze and unthem while they are built; the
// application frame installs it (none: nothing to do).
void setCadreHote(std::shared_ptr<HostFrame> frame);
HostFrame* cadreHote();

// The banner CntBandeau of the top-level window whose object name is
// formprinc; nullptr when there is none.
VcxBandeauZelbor* bandeauPrincipal();
// Switches it to its low panel ("2") when it exists.
void bandeauBas();

// Background of the module windows: gintecranfond for product "K",
// gintfondecran for the others, through its red, green and blue parts.
QColor fondFenetreModule();

// Module windows open maximised.
void maximiserSousBandeau(QWidget* window);
// The window's geometry, the screen's available area while it is maximised
// (the window system may not have applied it yet).
QRect geometrieCourante(const QWidget* window);
// Takes the window out of the maximised state at the given geometry.
void restaurerA(QWidget* window, int left, int top, int width, int height);

// Empties the row source of every drop-down list field and every list of
// the window, at any depth, so that none reads a table being closed.
void detacherListes(QWidget* window);

}  // namespace zd
