// A cursor over rows held in memory, for expression tests: the raw moves of
// the base cursor over a vector, nothing more.
#pragma once

#include <string>
#include <vector>

#include "platform/xbase/cursor.h"
#include "platform/xbase/error.h"
#include "platform/xbase/expr.h"
#include "platform/xbase/format.h"
#include "platform/xbase/settings.h"
#include "platform/xbase/value.h"

namespace exprtest {

class RowsCursor : public xbase::Cursor {
  public:
    RowsCursor(std::vector<xbase::FieldDef> fields, std::vector<std::vector<xbase::Value>> rows,
               std::vector<bool> deleted = {})
        : fields_(std::move(fields)), rows_(std::move(rows)), deleted_(std::move(deleted)) {
        deleted_.resize(rows_.size(), false);
        goTop();
    }

    const std::vector<xbase::FieldDef>& fields() const override { return fields_; }
    int64_t recordCount() const override { return static_cast<int64_t>(rows_.size()); }

  protected:
    void rawGo(int64_t recno) override { at_ = static_cast<size_t>(recno - 1); }
    xbase::Value rawGet(int field) const override {
        return rows_.at(at_).at(static_cast<size_t>(field));
    }
    void rawPut(int field, const xbase::Value& v) override {
        rows_.at(at_).at(static_cast<size_t>(field)) = v;
    }
    bool rawDeleted() const override { return deleted_.at(at_); }
    void rawSetDeleted(bool d) override { deleted_.at(at_) = d; }
    int64_t rawAppend() override {
        std::vector<xbase::Value> row;
        for (const auto& f : fields_)
            row.push_back(xbase::Value::blank(f.type, f.width, f.decimals));
        rows_.push_back(std::move(row));
        deleted_.push_back(false);
        at_ = rows_.size() - 1;
        return static_cast<int64_t>(rows_.size());
    }

  private:
    std::vector<xbase::FieldDef> fields_;
    std::vector<std::vector<xbase::Value>> rows_;
    std::vector<bool> deleted_;
    size_t at_ = 0;
};

inline xbase::FieldDef field(const char* name, xbase::Type t, int width = 0, int decimals = 0) {
    xbase::FieldDef f;
    f.name = name;
    f.type = t;
    f.width = width;
    f.decimals = decimals;
    return f;
}

// Sets SET EXACT for the scope of a test and puts it back.
class ExactScope {
  public:
    explicit ExactScope(bool on) : saved_(xbase::settings().exact) { xbase::settings().exact = on; }
    ~ExactScope() { xbase::settings().exact = saved_; }
    ExactScope(const ExactScope&) = delete;
    ExactScope& operator=(const ExactScope&) = delete;

  private:
    bool saved_;
};

// The outcome of an expression in one line: its type letter, then the value
// as displayed (text between brackets so blanks show), or "E" and the error
// number.
inline std::string outcome(const std::string& text, const xbase::Context& ctx) {
    try {
        xbase::Value v = xbase::Expression::compile(text).evaluate(ctx);
        std::string type(1, static_cast<char>(v.type()));
        if (v.isNull()) return type + " .NULL.";
        if (v.isText()) return type + " [" + v.str() + "]";
        return type + " " + xbase::displayText(v);
    } catch (const xbase::Error& e) {
        return "E " + std::to_string(e.number());
    }
}

}  // namespace exprtest
