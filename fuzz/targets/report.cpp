// A report layout of Etats/ as a user may have edited it: parsed, read over
// a few rows, laid out and drawn into a PDF in memory.
#include <QBuffer>
#include <QPdfWriter>

#include "fuzz/support.h"
#include "platform/report/document.h"
#include "platform/report/layout.h"
#include "platform/xbase/error.h"
#include "platform/xbase/memcursor.h"

ZD_FUZZ_TARGET(report) {
    using xbase::Type;
    using xbase::Value;
    zdfuzz::ensureGui();
    try {
        plat::report::Layout layout =
            plat::report::parseLayout(std::string(zdfuzz::bytes(data, size)), "essai");
        std::vector<std::vector<Value>> rows;
        for (int i = 0; i < 12; ++i)
            rows.push_back({Value::text(std::to_string(100 + i)), Value::text(i % 2 ? "V" : "L"),
                            Value::text("Ville " + std::to_string(i % 3)),
                            Value::number(1000.5 * i, 12, 2),
                            Value::text(std::string(size_t(i) * 40, 'm'), true)});
        xbase::MemCursor cursor({{"NUMERO", Type::Character, 10, 0},
                                 {"TR", Type::Character, 1, 0},
                                 {"VILLE", Type::Character, 30, 0},
                                 {"PRIX", Type::Numeric, 12, 2},
                                 {"MANQUE", Type::Memo, 4, 0}},
                                std::move(rows));
        xbase::SimpleContext ctx;
        ctx.setCursor("biens", &cursor);
        ctx.setCurrent("biens");
        plat::report::ReadOptions options;
        options.alias = "biens";
        options.printed = QDateTime(QDate(2024, 2, 29), QTime(12, 0));
        auto doc = plat::report::Document::read(std::move(layout), cursor, ctx, options);
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&out);
        doc.setUpPage(pdf);
        doc.paint(pdf, [](int page, int) { return page < 20; });
    } catch (const plat::report::ReportError&) {
    } catch (const xbase::Error&) {
    }
}
