#include "transfer/psparam_grille.h"

#include <QLineEdit>
#include <QProxyStyle>

namespace zd {

void GrilleControlee::surColonne(int colonne, Affichage a, Saisie s) {
    regles_[colonne] = {std::move(a), std::move(s)};
}

QVariant GrilleControlee::data(const QModelIndex& index, int role) const {
    auto it = regles_.find(index.column());
    if (it != regles_.end() && it->second.first) {
        if (auto v = it->second.first(mapToSource(index), role)) return *v;
    }
    return QIdentityProxyModel::data(index, role);
}

bool GrilleControlee::setData(const QModelIndex& index, const QVariant& value, int role) {
    auto it = regles_.find(index.column());
    if (it != regles_.end() && it->second.second && role == Qt::EditRole) {
        const bool fait = it->second.second(mapToSource(index), value);
        if (fait && apres_) apres_(mapToSource(index));
        if (fait) emit dataChanged(index, index);
        return fait;
    }
    const bool fait = QIdentityProxyModel::setData(index, value, role);
    if (fait && apres_) apres_(mapToSource(index));
    return fait;
}

GrilleControlee* GrilleControlee::installer(VcxGrid* grille) {
    auto* p = new GrilleControlee(grille);
    p->setSourceModel(grille->modele());
    grille->setModel(p);
    return p;
}

namespace {

// Typed characters show as "*", whatever the platform's own mark.
class StyleAsterisque : public QProxyStyle {
  public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* r) const override {
        if (hint == QStyle::SH_LineEdit_PasswordCharacter) return '*';
        return QProxyStyle::styleHint(hint, option, widget, r);
    }
};

}  // namespace

QWidget* DelegueMasque::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                     const QModelIndex&) const {
    auto* e = new QLineEdit(parent);
    auto* style = new StyleAsterisque;
    style->setParent(e);
    e->setStyle(style);
    e->setEchoMode(QLineEdit::Password);
    return e;
}

QWidget* DelegueCode::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                   const QModelIndex&) const {
    auto* e = new QLineEdit(parent);
    e->setMaxLength(1);
    QObject::connect(e, &QLineEdit::textEdited, e, [e](const QString& t) {
        const QString u = t.toUpper();
        if (u != t) e->setText(u);
    });
    return e;
}

}  // namespace zd
