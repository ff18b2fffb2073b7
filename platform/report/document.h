// A report made ready to draw: the layout and the rows of its cursor, read
// once. Pages are laid out for the device they are drawn on, so the same
// document can feed a preview (which redraws at will), a printer and a PDF.
#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/report/layout.h"
#include "platform/xbase/cursor.h"
#include "platform/xbase/expr.h"

class QPagedPaintDevice;

namespace plat::report {

// Called after each page is drawn with its number and the page count;
// returning false stops the output (ReportError Cancelled).
using Progress = std::function<bool(int page, int pages)>;

struct ReadOptions {
    // Alias under which expressions see the report's cursor besides as the
    // current area (e.g. "pobbral" for pobbral.manque); may be empty.
    std::string alias;
    // Run on each row before its expressions, e.g. to position related
    // cursors of the context.
    std::function<void(xbase::Cursor&)> onRow;
    QDateTime printed = QDateTime::currentDateTime();
};

class Document {
  public:
    // Walks the cursor from its top in its active order and filter,
    // evaluating every expression once per row; the record pointer is put
    // back where it was. Expression errors propagate (xbase::Error).
    static Document read(Layout layout, xbase::Cursor& cursor, const xbase::Context& context,
                         const ReadOptions& options = {});

    const Layout& layout() const { return layout_; }
    size_t rowCount() const { return rows_.size(); }
    // Display text of one cell (0-based row and column).
    const QString& cell(size_t row, size_t column) const { return rows_[row].cells[column]; }
    // The summed columns' totals, in their column's picture (empty text for
    // the others), and the subtitle.
    const std::vector<QString>& totals() const { return totals_; }
    const QString& subtitle() const { return subtitle_; }

    // Page count on that device (its page size and resolution).
    int pageCount(QPagedPaintDevice& device) const;
    // Draws every page on the device; returns the page count.
    int paint(QPagedPaintDevice& device, const Progress& progress = {}) const;
    // Sets page size, orientation and margins of the layout on the device.
    void setUpPage(QPagedPaintDevice& device) const;

  private:
    struct Row {
        std::vector<QString> cells;
        std::vector<QString> groupKeys;      // per group level
        std::vector<QString> groupCaptions;  // per group level
    };
    struct Item;
    struct Metrics;
    std::vector<std::vector<Item>> paginate(const Metrics& m) const;

    Layout layout_;
    std::vector<Row> rows_;
    QString subtitle_;
    std::vector<QString> totals_;  // per column; empty text: no total
    QDateTime printed_;
};

// Writes the document to a PDF file (host path): the file is written under
// a temporary name beside it and renamed when every page is done, so an
// error or a cancel leaves any earlier file in place. Returns the page count.
int writePdf(const Document& doc, const std::string& hostPath, const Progress& progress = {});

}  // namespace plat::report
