// A scripted driver for the layers above ODBC: each statement takes the next
// scripted outcome, and every connection string, statement and bound value
// is recorded.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/odbc/driver.h"

namespace testpeer {

struct FakeOutcome {
    bool ok = true;
    int nativeError = 0;
    std::string sqlState;
    std::string message;
    // Result set: field list and rows; no fields means no result set.
    std::vector<xbase::FieldDef> fields;
    std::vector<std::vector<xbase::Value>> rows;

    static FakeOutcome success() { return {}; }
    static FakeOutcome error(int native, std::string msg, std::string state = "42000") {
        FakeOutcome o;
        o.ok = false;
        o.nativeError = native;
        o.message = std::move(msg);
        o.sqlState = std::move(state);
        return o;
    }
    static FakeOutcome rowsOf(std::vector<xbase::FieldDef> f,
                              std::vector<std::vector<xbase::Value>> r) {
        FakeOutcome o;
        o.fields = std::move(f);
        o.rows = std::move(r);
        return o;
    }
};

class FakeDriver : public plat::odbc::Driver {
  public:
    struct Executed {
        std::string text;
        std::vector<xbase::Value> params;
    };

    bool refuseConnections = false;
    std::vector<std::string> connectionStrings;
    std::vector<Executed> executed;
    std::deque<FakeOutcome> script;  // when empty, `otherwise` answers
    FakeOutcome otherwise;           // default: success without rows
    int openSessions = 0;
    std::function<void()> onExecute;  // e.g. to let a test clock run

    FakeDriver& then(FakeOutcome o) {
        script.push_back(std::move(o));
        return *this;
    }

    plat::odbc::ConnectResult connect(const std::string& cs) override {
        connectionStrings.push_back(cs);
        plat::odbc::ConnectResult r;
        if (refuseConnections) {
            r.diagnostics.push_back(
                {"08001", 17, "[FreeTDS][SQL Server]Unable to connect to data source"});
            return r;
        }
        r.session = std::make_unique<FakeSession>(*this);
        return r;
    }

  private:
    class FakeSession : public plat::odbc::Session {
      public:
        explicit FakeSession(FakeDriver& d) : d_(d) { ++d_.openSessions; }
        ~FakeSession() override { --d_.openSessions; }
        plat::odbc::ExecResult execute(const std::string& text,
                                       const std::vector<xbase::Value>& params) override {
            d_.executed.push_back({text, params});
            if (d_.onExecute) d_.onExecute();
            FakeOutcome o = d_.otherwise;
            if (!d_.script.empty()) {
                o = std::move(d_.script.front());
                d_.script.pop_front();
            }
            plat::odbc::ExecResult r;
            r.ok = o.ok;
            if (!o.ok) {
                r.diagnostics.push_back({o.sqlState, o.nativeError, o.message});
                return r;
            }
            if (!o.fields.empty()) {
                r.resultSets = 1;
                r.cursor = std::make_unique<xbase::MemCursor>(o.fields, o.rows);
                r.cursor->goTop();
            }
            return r;
        }

      private:
        FakeDriver& d_;
    };
};

}  // namespace testpeer
