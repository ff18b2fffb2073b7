#include "transfer/pgrbral_fenetre.h"

#include <QHeaderView>

#include "common/ui/conventions.h"
#include "platform/xbase/workarea.h"
#include "shell/kit/erreur.h"
#include "transfer/frmnouvgenre_fenetre.h"

namespace zd {

Pgrbral::Pgrbral(QWidget* parent) : FrmSecond(parent) {
    PgrbralLogique l;
    setObjectName(QStringLiteral("pgrbral"));
    setWindowTitle(fromCp1252(l.caption()));
    setModal(true);
    resize(620, 420);
    grdGenres = new VcxGrid(this);
    grdGenres->setObjectName(QStringLiteral("grdGenres"));
    grdGenres->setGeometry(12, 12, 596, 350);
    grdGenres->bind(
        "PGRBRAL",
        {
            // Wide enough for the titles, which carry the program's name.
            {"bral_g", fromCp1252(l.enteteGenre()), GenreColonne::Texte, {}, {}, 120},
            {"bral_tr", fromCp1252(l.enteteTransaction()), GenreColonne::Texte, {}, {}, 146},
            {"lib_g", QString::fromUtf8("Libellé"), GenreColonne::Texte, {}, {}, 144},
            {"ovrin_g", QStringLiteral("Genre"), GenreColonne::Texte, {}, {}, 60},
            {"ovrin_tr", QStringLiteral("Transaction"), GenreColonne::Texte, {}, {}, 100},
        });
    controle = GrilleControlee::installer(grdGenres);
    CursorTableModel* m = grdGenres->modele();
    for (int col : {0, 3}) {
        controle->surColonne(
            col,
            [col](const QModelIndex& s, int role) -> std::optional<QVariant> {
                if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
                (void)col;
                (void)s;
                return std::nullopt;
            },
            [m, col](const QModelIndex& s, const QVariant& v) {
                const std::string champ = col == 0 ? "bral_g" : "ovrin_g";
                xbase::Cursor& c = m->cursor();
                c.go(m->recnoAt(s.row()));
                c.put(champ, xbase::Value::text(PgrbralLogique::code(toCp1252(v.toString()))));
                return true;
            });
        grdGenres->setItemDelegateForColumn(col, new DelegueCode(grdGenres));
    }
    controle->surColonne(1,
                         [](const QModelIndex&, int role) -> std::optional<QVariant> {
                             if (role == Qt::TextAlignmentRole) return int(Qt::AlignCenter);
                             return std::nullopt;
                         },
                         {});
    grdGenres->init();
    grdGenres->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    grdGenres->horizontalHeader()->setSectionsMovable(false);
    grdGenres->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    grdGenres->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Closes the window; the grid has written every cell already.
    cmdQuitter = new KCmdAuto(QStringLiteral("&Quitter"), this);
    cmdQuitter->setToolTip(QString::fromUtf8("Quitter l'écran"));
    connect(cmdQuitter, &QPushButton::clicked, this, entryPoint("pgrbral.cmdquitter.click", [this] {
                grdGenres->setFocus();
                accept();
            }));
    cmdQuitter->setObjectName(QStringLiteral("cmdQuitter"));
    cmdQuitter->setGeometry(508, 376, 100, 28);
}

void ouvrirPgrbral(QWidget* parent, const std::function<void(int)>& nouveauxGenres, bool afficher) {
    PgrbralLogique l;
    if (l.ouvrir()) {
        const int argument = int(gatypeloca().size()) + 1;
        if (nouveauxGenres) {
            nouveauxGenres(argument);
        } else {
            FrmNouvGenre d(argument, parent);
            if (!d.logique().ferme()) d.exec();
        }
    }
    xbase::workAreas().select("pgrbral");
    if (!afficher) return;
    Pgrbral w(parent);
    w.exec();
}

}  // namespace zd
