// Report layouts: one small JSON file per report. Texts in the file are
// UTF-8; expressions are xBase expressions over the report's cursor.
//
//   {
//     "title": "...",
//     "page": {"size": "A4", "orientation": "landscape",
//              "margins": [10, 10, 10, 10]},          // mm: left top right bottom
//     "font": {"family": "DejaVu Sans", "size": 8},   // points
//     "header": {"left": "{title}", "center": "", "right": "{date}"},
//     "footer": {"left": "", "center": "", "right": "{page} / {pages}"},
//     "groups": [{"expr": "tr", "caption": "'Transaction ' + tr",
//                 "footer": "{count}"}],
//     "columns": [{"caption": "Prix", "expr": "prix", "width": 20,
//                  "align": "right", "picture": "999 999.99", "wrap": false,
//                  "total": true}],
//     "subtitle": "'Compte ' + gc_compte",            // expression, read once
//     "summary": "{count}"
//   }
//
// Placeholders in band texts: {title}, {date} (dd/mm/yyyy), {time} (hh:mm),
// {page}, {pages}; {count} in group footers and the summary. Column widths
// are millimetres at most: the columns are scaled to fill the page width.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/error/error.h"
#include "platform/xbase/expr.h"

namespace plat::report {

// Numbered 1 (no layout file), 1105 (output not written) or 1098.
class ReportError : public plat::Error {
  public:
    enum class Code {
        LayoutMissing,  // no layout file
        LayoutInvalid,  // not JSON, or a member of the wrong kind
        BadExpression,  // an expression that does not compile
        BadCommand,     // a report command that cannot be read
        OutputFailed,   // the PDF or the printer could not be written
        Cancelled,      // the progress callback asked to stop
    };
    ReportError(Code code, const std::string& message, std::string file = {})
        : plat::Error(numberOf(code), message, std::move(file)), code_(code) {}
    Code code() const { return code_; }

  private:
    static int numberOf(Code code) {
        if (code == Code::LayoutMissing) return kFileNotFound;
        if (code == Code::OutputFailed) return kCannotWrite;
        return kUnnumbered;
    }
    Code code_;
};

enum class Align { Left, Center, Right };
enum class Orientation { Portrait, Landscape };

struct Band {
    std::string left, center, right;  // UTF-8 with placeholders
    bool empty() const { return left.empty() && center.empty() && right.empty(); }
};

struct Column {
    std::string caption;  // UTF-8
    xbase::Expression expr;
    double width = 20;  // mm
    Align align = Align::Left;
    std::string picture;  // cp1252, TRANSFORM picture; empty: display form
    bool wrap = false;    // long texts continue on further lines
    bool total = false;   // summed on the summary line
};

struct Group {
    xbase::Expression expr;     // rows with equal values form a group
    xbase::Expression caption;  // shown when a group starts; invalid: the key
    std::string footer;         // UTF-8 with {count}; empty: none
};

struct Layout {
    std::string name;             // file stem
    std::string title;            // UTF-8
    std::string pageSize = "A4";  // A4, A3, A5, Letter, Legal
    Orientation orientation = Orientation::Portrait;
    double margins[4] = {10, 10, 10, 10};  // mm: left top right bottom
    std::string fontFamily = "DejaVu Sans";
    double fontSize = 8;
    Band header;
    Band footer;
    std::vector<Group> groups;
    std::vector<Column> columns;
    std::string summary;         // UTF-8 with {count}; empty: none
    xbase::Expression subtitle;  // under the title on every page; invalid: none
};

// Reads a layout; throws ReportError LayoutMissing, LayoutInvalid or
// BadExpression (the message names the member and the expression).
Layout loadLayout(const std::string& hostPath);
Layout parseLayout(const std::string& jsonText, const std::string& name = {});

}  // namespace plat::report
