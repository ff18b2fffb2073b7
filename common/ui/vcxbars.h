// Button bars: the dialogs' validation bar, the parameter tool bar, the
// module bar and the hidden picture holder.
#pragma once

#include <QPixmap>
#include <QWidget>
#include <array>
#include <vector>

#include "common/ui/vcxbtncaption.h"
#include "common/ui/vcxcmdstd.h"
#include "common/ui/vcximgbtn.h"

namespace zd {

// Picture names and tooltips of the parameter tool bar.
inline constexpr const char* kBoAjouter = "ajouter32.png";
inline constexpr const char* kBoModifier = "modifier32.png";
inline constexpr const char* kBoSupprimer = "supprimer32.png";
inline constexpr const char* kBoImprimer = "imprimer32.png";
inline constexpr const char* kBoAide = "aide32.png";
inline constexpr const char* kBiAjouter = "Ajouter";
inline constexpr const char* kBiModifier = "Modifier";
inline constexpr const char* kBiSupprimer = "Supprimer";
inline constexpr const char* kBiImprimer = "Imprimer";
inline constexpr const char* kBiAide = "Aide";

// Three captioned buttons along the bottom of a window; the holder gives
// their captions, pictures, actions and visibility.
class VcxCtrTroisCmdVal : public QWidget {
    Q_OBJECT
  public:
    explicit VcxCtrTroisCmdVal(QWidget* parent = nullptr);
    VcxBtnCaption* ocmdstd1() const { return buttons_[0]; }
    VcxBtnCaption* ocmdstd2() const { return buttons_[1]; }
    VcxBtnCaption* ocmdstd3() const { return buttons_[2]; }
    VcxBtnCaption* button(int i) const { return buttons_.at(size_t(i)); }
    // Full width of the holding window, along its bottom edge.
    void init();
    // Fermer, Annuler and Valider with their pictures of the product line's
    // image folder, as the dialog windows design them.
    void setStandardButtons();
    // Shows and places the three buttons by the layout number 1-5
    // (dialogButtonsLayout); other numbers leave them as they are.
    void layoutButtons(int paffichageboutons);

  protected:
    void paintEvent(QPaintEvent*) override;

  private:
    std::array<VcxBtnCaption*, 3> buttons_;
};

// Add, modify, delete, print, help.
class VcxBoParam : public QWidget {
    Q_OBJECT
  public:
    explicit VcxBoParam(QWidget* parent = nullptr);
    VcxCmdBarreOutils* member(int i) const { return members_.at(size_t(i)); }
    int memberCount() const { return int(members_.size()); }
    void init();

  private:
    std::vector<VcxCmdBarreOutils*> members_;
};

// Up to fifteen picture buttons aligned on the right of the window.
class VcxBoModule : public QWidget {
    Q_OBJECT
  public:
    explicit VcxBoModule(QWidget* parent = nullptr);
    VcxImgBtn* member(int i) const { return members_.at(size_t(i)); }
    int memberCount() const { return int(members_.size()); }
    // Lays out the visible members and places the bar 12 pixels before the
    // holding window's right edge.
    void init();
    // Member visibility as the window designs it (isVisible() also depends
    // on the window being shown).
    void setMemberShown(int i, bool shown);
    bool memberShown(int i) const { return shown_.at(size_t(i)); }

  private:
    std::vector<VcxImgBtn*> members_;
    std::vector<bool> shown_;
};

// Hidden holder of 107 image members; creating it loads their pictures.
class VcxImagesUtiles : public QWidget {
    Q_OBJECT
  public:
    explicit VcxImagesUtiles(QWidget* parent = nullptr);
    static constexpr int kCount = 107;
    // Picture name of Image<n> (1-based), empty for the members without one.
    QString imageName(int n) const { return names_.at(size_t(n - 1)); }
    bool imageLoaded(int n) const { return !pixmaps_.at(size_t(n - 1)).isNull(); }

  private:
    std::vector<QString> names_;
    std::vector<QPixmap> pixmaps_;
};

}  // namespace zd
