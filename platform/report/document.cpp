#include "platform/report/document.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>

#include <algorithm>
#include <optional>

#include "platform/text/cp1252.h"
#include "platform/xbase/format.h"

namespace plat::report {
namespace {

// The report's cursor is the current area, and answers to its alias too;
// everything else comes from the caller's context.
class RowContext : public xbase::Context {
  public:
    RowContext(const xbase::Context& base, const xbase::Cursor& cursor, std::string alias)
        : base_(base), cursor_(cursor), alias_(xbase::upperText(alias)) {}
    const xbase::Cursor* cursor(std::string_view alias) const override {
        if (!alias_.empty() && xbase::upperText(alias) == alias_) return &cursor_;
        return base_.cursor(alias);
    }
    const xbase::Cursor* currentCursor() const override { return &cursor_; }
    std::optional<xbase::Value> variable(std::string_view name) const override {
        return base_.variable(name);
    }
    xbase::Value now() const override { return base_.now(); }

  private:
    const xbase::Context& base_;
    const xbase::Cursor& cursor_;
    std::string alias_;
};

QString displayOf(const xbase::Value& v, const std::string& picture) {
    std::string s = picture.empty() ? xbase::displayText(v) : xbase::transform(v, picture);
    if (v.isText() && picture.empty()) s = std::string(xbase::trimRight(s));
    return QString::fromStdString(plat::text::toUtf8(s));
}

QPageSize::PageSizeId pageSizeId(const std::string& name) {
    std::string n = xbase::upperText(name);
    if (n == "A3") return QPageSize::A3;
    if (n == "A5") return QPageSize::A5;
    if (n == "LETTER") return QPageSize::Letter;
    if (n == "LEGAL") return QPageSize::Legal;
    return QPageSize::A4;
}

Qt::Alignment qtAlign(Align a) {
    switch (a) {
        case Align::Center:
            return Qt::AlignHCenter;
        case Align::Right:
            return Qt::AlignRight;
        case Align::Left:
            break;
    }
    return Qt::AlignLeft;
}

QString utf8(const std::string& s) {
    return QString::fromStdString(s);
}

}  // namespace

struct Document::Metrics {
    QFont font, bold;
    double lineH = 0;  // one line of text
    double padX = 0, padY = 0;
    double width = 0, height = 0;  // paint rectangle
    double headerH = 0, columnsH = 0, footerH = 0;
    std::vector<double> colX, colW;
    double mm = 0;  // device units per millimetre
    // At the device's resolution: metrics of the font alone would be the
    // screen's.
    std::optional<QFontMetricsF> fm;

    Metrics(const Layout& l, QPagedPaintDevice& device) {
        double dpi = device.logicalDpiY();
        mm = dpi / 25.4;
        QRect paint = device.pageLayout().paintRectPixels(int(dpi));
        width = paint.width();
        height = paint.height();
        font = QFont(utf8(l.fontFamily));
        font.setPointSizeF(l.fontSize);
        bold = font;
        bold.setBold(true);
        fm.emplace(font, &device);
        lineH = fm->height();
        padX = 0.8 * mm;
        padY = 0.4 * mm;
        headerH = l.header.empty() && l.title.empty() ? 0 : 2 * lineH + 2 * mm;
        if (l.subtitle.valid()) headerH += lineH;
        footerH = l.footer.empty() ? 0 : lineH + 2 * mm;
        columnsH = lineH + 2 * padY;
        double total = 0;
        for (const auto& c : l.columns) total += c.width;
        double scale = width / total;
        double x = 0;
        for (const auto& c : l.columns) {
            colX.push_back(x);
            colW.push_back(c.width * scale);
            x += c.width * scale;
        }
    }
};

struct Document::Item {
    enum Kind { GroupHeader, Row, GroupFooter, Summary } kind = Row;
    int level = 0;
    size_t row = 0;
    QString text;
    double height = 0;
    bool keepWithNext = false;
};

Document Document::read(Layout layout, xbase::Cursor& cursor, const xbase::Context& context,
                        const ReadOptions& options) {
    Document doc;
    doc.layout_ = std::move(layout);
    doc.printed_ = options.printed;
    RowContext ctx(context, cursor, options.alias);

    const bool wasEof = cursor.eof();
    const int64_t saved = cursor.recno();
    const Layout& l = doc.layout_;
    std::vector<double> sums(l.columns.size(), 0);
    std::vector<int> decimals(l.columns.size(), 0);
    cursor.goTop();
    if (l.subtitle.valid()) doc.subtitle_ = displayOf(l.subtitle.evaluate(ctx), {});
    while (!cursor.eof()) {
        if (options.onRow) options.onRow(cursor);
        Row r;
        r.groupKeys.reserve(l.groups.size());
        for (const auto& g : l.groups) {
            QString key = displayOf(g.expr.evaluate(ctx), {});
            r.groupCaptions.push_back(g.caption.valid() ? displayOf(g.caption.evaluate(ctx), {})
                                                        : key);
            r.groupKeys.push_back(std::move(key));
        }
        r.cells.reserve(l.columns.size());
        for (size_t i = 0; i < l.columns.size(); ++i) {
            const Column& c = l.columns[i];
            xbase::Value v = c.expr.evaluate(ctx);
            if (c.total && v.isNumber() && !v.isNull()) {
                sums[i] += v.num();
                decimals[i] = std::max(decimals[i], v.decimals());
            }
            r.cells.push_back(displayOf(v, c.picture));
        }
        doc.rows_.push_back(std::move(r));
        cursor.skip();
    }
    for (size_t i = 0; i < l.columns.size(); ++i)
        doc.totals_.push_back(
            l.columns[i].total
                ? displayOf(xbase::Value::number(xbase::roundHalfAway(sums[i], decimals[i]), 20,
                                                 decimals[i]),
                            l.columns[i].picture)
                : QString());
    if (!wasEof && saved >= 1 && saved <= cursor.recordCount()) cursor.go(saved);
    return doc;
}

std::vector<std::vector<Document::Item>> Document::paginate(const Metrics& m) const {
    const Layout& l = layout_;
    const QFontMetricsF& fm = *m.fm;
    auto rowHeight = [&](const Row& r, const QFontMetricsF& f) {
        double h = m.lineH;
        for (size_t c = 0; c < l.columns.size(); ++c) {
            if (!l.columns[c].wrap || r.cells[c].isEmpty()) continue;
            QRectF box = f.boundingRect(QRectF(0, 0, std::max(1.0, m.colW[c] - 2 * m.padX), 1e9),
                                        Qt::TextWordWrap | qtAlign(l.columns[c].align), r.cells[c]);
            h = std::max(h, box.height());
        }
        return h + 2 * m.padY;
    };

    std::vector<Item> items;
    items.reserve(rows_.size() + 8);
    const size_t levels = l.groups.size();
    std::vector<size_t> counts(levels, 0);
    const double groupH = m.lineH + 2 * m.padY;
    auto closeFrom = [&](size_t level) {
        for (size_t g = levels; g-- > level;) {
            if (!l.groups[g].footer.empty()) {
                QString t = utf8(l.groups[g].footer);
                t.replace("{count}", QString::number(counts[g]));
                items.push_back(Item{Item::GroupFooter, int(g), 0, t, groupH, false});
            }
            counts[g] = 0;
        }
    };
    for (size_t i = 0; i < rows_.size(); ++i) {
        const Row& r = rows_[i];
        size_t first = levels;
        if (i == 0)
            first = 0;
        else
            for (size_t g = 0; g < levels; ++g)
                if (r.groupKeys[g] != rows_[i - 1].groupKeys[g]) {
                    first = g;
                    break;
                }
        if (i > 0 && first < levels) closeFrom(first);
        for (size_t g = first; g < levels; ++g)
            items.push_back(Item{Item::GroupHeader, int(g), 0, r.groupCaptions[g], groupH, true});
        for (size_t g = 0; g < levels; ++g) ++counts[g];
        items.push_back(Item{Item::Row, 0, i, {}, rowHeight(r, fm), false});
    }
    if (!rows_.empty()) closeFrom(0);
    if (!l.summary.empty()) {
        QString t = utf8(l.summary);
        t.replace("{count}", QString::number(rows_.size()));
        items.push_back(Item{Item::Summary, 0, 0, t, groupH + m.mm, false});
    }

    std::vector<std::vector<Item>> pages(1);
    const double top = m.headerH + m.columnsH;
    const double bottom = m.height - m.footerH;
    double y = top;
    for (size_t i = 0; i < items.size(); ++i) {
        // A group caption stays with what follows it.
        double need = items[i].height;
        for (size_t k = i; items[k].keepWithNext && k + 1 < items.size(); ++k)
            need += items[k + 1].height;
        if (y + need > bottom && !pages.back().empty()) {
            pages.emplace_back();
            y = top;
        }
        y += items[i].height;
        pages.back().push_back(items[i]);
    }
    return pages;
}

int Document::pageCount(QPagedPaintDevice& device) const {
    Metrics m(layout_, device);
    return int(paginate(m).size());
}

void Document::setUpPage(QPagedPaintDevice& device) const {
    const Layout& l = layout_;
    QPageLayout pl(
        QPageSize(pageSizeId(l.pageSize)),
        l.orientation == Orientation::Landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
        QMarginsF(l.margins[0], l.margins[1], l.margins[2], l.margins[3]), QPageLayout::Millimeter);
    device.setPageLayout(pl);
}

int Document::paint(QPagedPaintDevice& device, const Progress& progress) const {
    const Layout& l = layout_;
    Metrics m(l, device);
    auto pages = paginate(m);
    const int total = int(pages.size());

    QPainter p;
    if (!p.begin(&device))
        throw ReportError(ReportError::Code::OutputFailed, "cannot draw on the report's output");
    const QFontMetricsF& fm = *m.fm;
    const QString date = printed_.date().toString("dd/MM/yyyy");
    const QString time = printed_.time().toString("HH:mm");
    auto fill = [&](const std::string& text, int page) {
        QString t = utf8(text);
        t.replace("{title}", utf8(l.title));
        t.replace("{date}", date);
        t.replace("{time}", time);
        t.replace("{page}", QString::number(page));
        t.replace("{pages}", QString::number(total));
        return t;
    };
    auto band = [&](const Band& b, double y, int page) {
        QRectF r(0, y, m.width, m.lineH);
        p.drawText(r, Qt::AlignLeft | Qt::AlignVCenter, fill(b.left, page));
        p.drawText(r, Qt::AlignHCenter | Qt::AlignVCenter, fill(b.center, page));
        p.drawText(r, Qt::AlignRight | Qt::AlignVCenter, fill(b.right, page));
    };
    QPen thin(QColor(0x80, 0x80, 0x80));
    thin.setWidthF(0.15 * m.mm);
    QPen black(Qt::black);
    black.setWidthF(0.25 * m.mm);

    for (int pg = 0; pg < total; ++pg) {
        if (pg > 0 && !device.newPage()) {
            p.end();
            throw ReportError(ReportError::Code::OutputFailed, "cannot start a new page");
        }
        const int number = pg + 1;
        double y = 0;
        if (m.headerH > 0) {
            QFont titleFont = m.bold;
            titleFont.setPointSizeF(l.fontSize * 1.4);
            p.setFont(titleFont);
            p.setPen(Qt::black);
            if (!l.title.empty())
                p.drawText(QRectF(0, 0, m.width, m.lineH * 1.3),
                           Qt::AlignHCenter | Qt::AlignVCenter, utf8(l.title));
            p.setFont(m.font);
            double bandY = 1.3 * m.lineH;
            if (l.subtitle.valid()) {
                p.drawText(QRectF(0, bandY, m.width, m.lineH), Qt::AlignHCenter | Qt::AlignVCenter,
                           subtitle_);
                bandY += m.lineH;
            }
            band(l.header, bandY, number);
            y = m.headerH;
        }
        // Column captions.
        p.setFont(m.bold);
        p.fillRect(QRectF(0, y, m.width, m.columnsH), QColor(0xE4, 0xE4, 0xE4));
        for (size_t c = 0; c < l.columns.size(); ++c)
            p.drawText(
                QRectF(m.colX[c] + m.padX, y + m.padY, m.colW[c] - 2 * m.padX, m.lineH),
                qtAlign(l.columns[c].align) | Qt::AlignVCenter,
                fm.elidedText(utf8(l.columns[c].caption), Qt::ElideRight, m.colW[c] - 2 * m.padX));
        p.setPen(black);
        p.drawLine(QPointF(0, y + m.columnsH), QPointF(m.width, y + m.columnsH));
        y += m.columnsH;

        for (const Item& it : pages[size_t(pg)]) {
            switch (it.kind) {
                case Item::GroupHeader: {
                    p.setFont(m.bold);
                    p.setPen(Qt::black);
                    double indent = it.level * 3 * m.mm;
                    p.drawText(QRectF(indent, y + m.padY, m.width - indent, m.lineH),
                               Qt::AlignLeft | Qt::AlignVCenter, it.text);
                    break;
                }
                case Item::GroupFooter:
                case Item::Summary: {
                    p.setFont(m.bold);
                    p.setPen(black);
                    if (it.kind == Item::Summary)
                        p.drawLine(QPointF(0, y + m.mm * 0.5), QPointF(m.width, y + m.mm * 0.5));
                    QRectF line(0, y + it.height - m.lineH - m.padY, m.width, m.lineH);
                    bool withTotals = false;
                    if (it.kind == Item::Summary)
                        for (size_t c = 0; c < l.columns.size(); ++c) {
                            if (totals_[c].isEmpty()) continue;
                            withTotals = true;
                            p.drawText(QRectF(m.colX[c] + m.padX, line.top(),
                                              m.colW[c] - 2 * m.padX, m.lineH),
                                       qtAlign(l.columns[c].align) | Qt::AlignVCenter, totals_[c]);
                        }
                    // With totals the text goes left, clear of the figures.
                    p.drawText(line,
                               (withTotals ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter,
                               it.text);
                    break;
                }
                case Item::Row: {
                    p.setFont(m.font);
                    p.setPen(Qt::black);
                    const Row& r = rows_[it.row];
                    for (size_t c = 0; c < l.columns.size(); ++c) {
                        QRectF box(m.colX[c] + m.padX, y + m.padY, m.colW[c] - 2 * m.padX,
                                   it.height - 2 * m.padY);
                        Qt::Alignment a = qtAlign(l.columns[c].align) | Qt::AlignTop;
                        if (l.columns[c].wrap)
                            p.drawText(box, int(a | Qt::TextWordWrap), r.cells[c]);
                        else
                            p.drawText(box, a,
                                       fm.elidedText(r.cells[c], Qt::ElideRight, box.width()));
                    }
                    p.setPen(thin);
                    p.drawLine(QPointF(0, y + it.height), QPointF(m.width, y + it.height));
                    break;
                }
            }
            y += it.height;
        }
        if (m.footerH > 0) {
            p.setFont(m.font);
            p.setPen(black);
            double fy = m.height - m.lineH;
            p.drawLine(QPointF(0, fy - m.mm), QPointF(m.width, fy - m.mm));
            p.setPen(Qt::black);
            band(l.footer, fy, number);
        }
        if (progress && !progress(number, total)) {
            p.end();
            throw ReportError(ReportError::Code::Cancelled, "report output cancelled");
        }
    }
    p.end();
    return total;
}

int writePdf(const Document& doc, const std::string& hostPath, const Progress& progress) {
    QSaveFile file(QString::fromStdString(hostPath));
    if (!file.open(QIODevice::WriteOnly))
        throw ReportError(ReportError::Code::OutputFailed,
                          "cannot write " + hostPath + ": " + file.errorString().toStdString(),
                          hostPath);
    int pages = 0;
    {
        QPdfWriter writer(&file);
        writer.setResolution(300);
        writer.setCreator("Zelbor Diffusion");
        writer.setTitle(QString::fromStdString(doc.layout().title));
        doc.setUpPage(writer);
        try {
            pages = doc.paint(writer, progress);
        } catch (...) {
            file.cancelWriting();
            throw;
        }
    }
    if (!file.commit())
        throw ReportError(ReportError::Code::OutputFailed,
                          "cannot write " + hostPath + ": " + file.errorString().toStdString(),
                          hostPath);
    return pages;
}

}  // namespace plat::report
