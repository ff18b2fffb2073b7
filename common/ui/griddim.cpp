#include "common/ui/griddim.h"

#include <map>
#include <vector>

#include "common/data/globals.h"
#include "common/data/sql.h"
#include "common/data/sqlcursors.h"
#include "common/data/sqlvariables.h"
#include "common/data/texte.h"
#include "common/ui/conventions.h"
#include "platform/xbase/error.h"
#include "platform/xbase/table.h"
#include "platform/xbase/workarea.h"

namespace zd {

namespace {

using xbase::Value;

// The stored key is cut to the field's width; comparing with the cut key
// finds the grid's rows again instead of adding new ones at every opening.
std::string cleStockee(const std::string& key) {
    return alltrim(key.substr(0, std::min(key.size(), kLongueurCleGrille)));
}

int borne(int v) {
    return std::max(0, std::min(v, kPixelsMax));
}

bool modeSql() {
    return globals().gcsql == "O" && !productIs("K");
}

std::string dossierDbf() {
    return productIs("K") ? std::string() : globals().grepdossier;
}

// Rows of the key, by column number: the first row of each column wins, as
// a sequential search from the top finds it.
std::map<int, int64_t> lignesDeLaCle(xbase::Cursor& c, const std::string& key) {
    std::map<int, int64_t> rows;
    const int fId = c.fieldIndex("grid_id"), fNo = c.fieldIndex("col_no");
    if (fId < 0 || fNo < 0) return rows;
    const std::string wanted = cleStockee(key);
    for (c.goTop(); !c.eof(); c.skip()) {
        if (alltrim(c.get(fId).str()) != wanted) continue;
        rows.emplace(int(c.get(fNo).num()), c.recno());
    }
    return rows;
}

const std::vector<xbase::FieldDef>& champsDbf() {
    static const std::vector<xbase::FieldDef> f = {
        {"GRID_ID", xbase::Type::Character, 40, 0}, {"COL_NO", xbase::Type::Numeric, 2, 0},
        {"COL_WIDTH", xbase::Type::Numeric, 3, 0},  {"COL_ORDER", xbase::Type::Numeric, 2, 0},
        {"ROW_HIGHT", xbase::Type::Numeric, 3, 0},
    };
    return f;
}

// Grid_Dim selected, or opened shared in a free area; nullptr when the file
// is missing and create is false.
xbase::Cursor* ouvrirDbf(bool create) {
    xbase::WorkAreas& w = xbase::workAreas();
    if (w.areaOf("Grid_Dim") != 0) {
        w.select("Grid_Dim");
        return &w.cursor();
    }
    const std::string path = dossierDbf() + "grid_dim";
    auto open = [&] {
        xbase::UseOptions o;
        o.alias = "Grid_Dim";
        o.area = xbase::kFreeArea;
        o.select = true;
        o.exclusive = false;
        w.use(path, o);
        return &w.cursor();
    };
    try {
        return open();
    } catch (const xbase::Error& e) {
        if (e.number() != xbase::kFileNotFound || !create) {
            if (e.number() == xbase::kFileNotFound) return nullptr;
            throw;
        }
    }
    xbase::Table::create(path + ".dbf", champsDbf());
    return open();
}

void appendRow(xbase::Cursor& c, const std::string& key, int i, int width, int order, int height,
               const std::vector<std::pair<const char*, Value>>& extra = {}) {
    c.appendBlank();
    c.put("grid_id", Value::text(key.substr(0, std::min(key.size(), kLongueurCleGrille))));
    c.put("col_no", Value::number(i));
    c.put("col_width", Value::number(borne(width)));
    c.put("col_order", Value::number(std::min(order, kColonnesMax)));
    c.put("row_hight", Value::number(borne(height)));
    for (const auto& [name, v] : extra)
        if (c.fieldIndex(name) >= 0) c.put(name, v);
}

SqlVariables variables(const std::string& key) {
    SqlVariables v;
    v.set("lcgrid_id", Value::text(key.substr(0, std::min(key.size(), kLongueurCleGrille))));
    v.set("gcdossier", Value::text(globals().gcdossier));
    v.set("gcfolio", Value::text(globals().gcfolio));
    return v;
}

const char* kLecture =
    "SELECT * FROM Grid_Dim WHERE Grid_id = ?lcgrid_id AND Pk_Dossier = ?gcdossier"
    " AND Pk_Folio = ?gcfolio AND Pk_Archive = 0";

// Records a column that has no row, on the server and in the cursor. A
// failed INSERT gives no identity: the cursor then gets no row either, so
// it never holds a row the server lacks.
void insererSql(xbase::Cursor& c, const std::string& key, int i, int width, int order, int height,
                bool connect) {
    SqlVariables v = variables(key);
    v.set("lncol_no", Value::number(i));
    v.set("lncol_width", Value::number(borne(width)));
    v.set("lncol_order", Value::number(order));
    v.set("lnrow_hight", Value::number(borne(height)));
    sql& s = goSQL();
    const int r = s.sqlexecute(
        "INSERT INTO Grid_Dim (Grid_id, Col_no, col_width, col_order, row_hight, Pk_Dossier,"
        " Pk_Folio) VALUES (?lcgrid_id, ?lncol_no, ?lncol_width, ?lncol_order, ?lnrow_hight,"
        " ?gcdossier, ?gcfolio); SELECT SCOPE_IDENTITY()",
        "CrsInsert", connect, &v);
    xbase::Cursor* ins = sqlCursors().find("CrsInsert");
    if (r < 0 || !ins || ins->fields().empty() || ins->recordCount() == 0) {
        sqlCursors().close("CrsInsert");
        return;
    }
    ins->goTop();
    const Value id = ins->get(0);
    sqlCursors().close("CrsInsert");
    appendRow(c, key, i, width, order, height,
              {{"Pk_Dossier", Value::text(globals().gcdossier)},
               {"Pk_Folio", Value::text(globals().gcfolio)},
               {"Pk_id", Value::number(id.isNumber() ? id.num() : 0)}});
}

}  // namespace

bool dispositionGardee() {
    return productIs("K") || productIs("J") || productIs("L") || productIs("P");
}

void restaurerDisposition(DispositionGrille& g, std::string& grid_id,
                          const std::string& cleDefaut) {
    if (!dispositionGardee()) return;
    if (grid_id.empty()) grid_id = cleDefaut;
    xbase::WorkAreas::Saved keep(xbase::workAreas());
    const bool sqlMode = modeSql();
    xbase::Cursor* c = nullptr;
    if (sqlMode) {
        sql& s = goSQL();
        if (!s.sqlexistetable("Grid_Dim", true)) return;
        SqlVariables v = variables(grid_id);
        if (s.sqlexecute(kLecture, "grid_dim", true, &v) < 0) return;
        c = sqlCursors().find("grid_dim");
    } else {
        c = ouvrirDbf(false);
    }
    if (!c) return;
    const std::map<int, int64_t> rows = lignesDeLaCle(*c, grid_id);
    const int n = std::min(g.nombreColonnes(), kColonnesMax);
    std::vector<int> places(size_t(n), 0);
    for (int i = 1; i <= n; ++i) {
        places[size_t(i - 1)] = g.place(i);
        auto it = rows.find(i);
        if (it != rows.end()) {
            c->go(it->second);
            const int h = int(c->get("row_hight").num());
            if (i == 1 && h != 0) g.setHauteurLigne(h);
            g.setLargeur(i, int(c->get("col_width").num()));
            places[size_t(i - 1)] = int(c->get("col_order").num());
        } else if (sqlMode) {
            insererSql(*c, grid_id, i, g.largeur(i), g.place(i), g.hauteurLigne(), true);
        } else {
            appendRow(*c, grid_id, i, g.largeur(i), g.place(i), g.hauteurLigne());
        }
    }
    g.setPlaces(places);
}

void sauverDisposition(DispositionGrille& g, std::string& grid_id, const std::string& cleDefaut) {
    if (!dispositionGardee()) return;
    xbase::WorkAreas::Saved keep(xbase::workAreas());
    const bool sqlMode = modeSql();
    sql& s = goSQL();
    if (sqlMode) s.sqlconnect();
    struct Fin {
        sql& s;
        bool on;
        ~Fin() {
            if (on) s.sqldeconnect();
        }
    } fin{s, sqlMode};
    if (grid_id.empty()) grid_id = cleDefaut;
    xbase::Cursor* c = nullptr;
    if (sqlMode) {
        if (s.handle <= 0) return;  // the failed connection has been reported
        if (!s.sqlexistetable("Grid_Dim", false))
            s.sqlexecute(
                "CREATE TABLE Grid_Dim (Grid_id varchar(40) DEFAULT '', Col_no smallint DEFAULT 0,"
                " col_width smallint DEFAULT 0, col_order smallint DEFAULT 0, row_hight smallint"
                " DEFAULT 0, Pk_id int NOT NULL IDENTITY (1, 1) PRIMARY KEY, pk_Dossier"
                " varchar(3) DEFAULT '', pk_Folio varchar(1) DEFAULT '', pk_Archive bit DEFAULT 0)",
                "", false);
        SqlVariables v = variables(grid_id);
        if (s.sqlexecute(kLecture, "Grid_Dim", false, &v) < 0) return;
        c = sqlCursors().find("Grid_Dim");
    } else {
        c = ouvrirDbf(true);
    }
    if (!c) return;
    const std::map<int, int64_t> rows = lignesDeLaCle(*c, grid_id);
    const int n = std::min(g.nombreColonnes(), kColonnesMax);
    for (int i = 1; i <= n; ++i) {
        const int w = borne(g.largeur(i)), o = std::min(g.place(i), kColonnesMax),
                  h = borne(g.hauteurLigne());
        auto it = rows.find(i);
        if (it == rows.end()) {
            if (sqlMode)
                insererSql(*c, grid_id, i, w, o, h, false);
            else
                appendRow(*c, grid_id, i, w, o, h);
            continue;
        }
        c->go(it->second);
        if (sqlMode) {
            SqlVariables v;
            v.set("lncol_width", Value::number(w));
            v.set("lncol_order", Value::number(o));
            v.set("lnrow_hight", Value::number(h));
            v.set("lnpk_id", Value::number(c->get("pk_id").num()));
            s.sqlexecute(
                "UPDATE grid_dim SET col_width = ?lncol_width, col_order = ?lncol_order,"
                " row_hight = ?lnrow_hight WHERE pk_id = ?lnpk_id",
                "", false, &v);
        }
        c->put("col_width", Value::number(w));
        c->put("col_order", Value::number(o));
        c->put("row_hight", Value::number(h));
        if (sqlMode) {
            if (c->fieldIndex("Pk_Dossier") >= 0)
                c->put("Pk_Dossier", Value::text(globals().gcdossier));
            if (c->fieldIndex("Pk_Folio") >= 0) c->put("Pk_Folio", Value::text(globals().gcfolio));
        }
    }
}

}  // namespace zd
