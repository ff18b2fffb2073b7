// A proxy over a grid's cursor model for the settings screens: columns
// whose shown value or whose write goes through the screen's own rule (the
// masked password, a code turned to upper case, an expression checked
// before it is stored).
#pragma once

#include <QIdentityProxyModel>
#include <QStyledItemDelegate>
#include <functional>
#include <map>
#include <optional>

#include "common/ui/vcxgrid.h"

namespace zd {

class GrilleControlee : public QIdentityProxyModel {
  public:
    // The shown value for a role, or nullopt for the model's own.
    using Affichage = std::function<std::optional<QVariant>(const QModelIndex& source, int role)>;
    // Writes the edited value; returns whether the cell changed.
    using Saisie = std::function<bool(const QModelIndex& source, const QVariant& value)>;

    explicit GrilleControlee(QObject* parent = nullptr) : QIdentityProxyModel(parent) {}
    void surColonne(int colonne, Affichage a, Saisie s);
    // Run after every cell written, whatever its column or role.
    void apresEcriture(std::function<void(const QModelIndex& source)> f) { apres_ = std::move(f); }

    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;

    // Puts a proxy over the grid's model.
    static GrilleControlee* installer(VcxGrid* grille);

  private:
    std::map<int, std::pair<Affichage, Saisie>> regles_;
    std::function<void(const QModelIndex&)> apres_;
};

// Editor delegate of a password column: the text is masked while typed.
class DelegueMasque : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& o,
                          const QModelIndex& i) const override;
};

// Editor delegate of a one-character code turned to upper case.
class DelegueCode : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& o,
                          const QModelIndex& i) const override;
};

}  // namespace zd
