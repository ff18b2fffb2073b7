// unixODBC and the SQLite driver standing in for SQL Server, with the few
// catalogue and batch forms that only SQL Server speaks answered in
// SQLite's words: the column test of sys.columns, the identity switch, the
// guard that keeps a statement inside its transaction, the insert batch that
// reads SCOPE_IDENTITY(), the column list of INFORMATION_SCHEMA and the view
// layer's two catalogue functions. Every statement is recorded as the
// program sent it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/odbc/driver.h"

namespace testpeer {

class TsqlOverSqlite : public plat::odbc::Driver {
  public:
    std::vector<std::string> sent;

    plat::odbc::ConnectResult connect(const std::string& cs) override {
        plat::odbc::ConnectResult r = plat::odbc::odbcDriver().connect(cs);
        if (r.session) r.session = std::make_unique<Translating>(*this, std::move(r.session));
        return r;
    }

    size_t count(const std::string& statement) const {
        size_t n = 0;
        for (const auto& s : sent)
            if (s == statement) ++n;
        return n;
    }

  private:
    class Translating : public plat::odbc::Session {
      public:
        Translating(TsqlOverSqlite& d, std::unique_ptr<plat::odbc::Session> s)
            : d_(d), s_(std::move(s)) {}

        plat::odbc::ExecResult execute(const std::string& text,
                                       const std::vector<xbase::Value>& params) override {
            d_.sent.push_back(text);
            const std::string columns = "SELECT * FROM sys.columns WHERE Name = '";
            if (text.rfind(columns, 0) == 0) {
                std::string name =
                    text.substr(columns.size(), text.find('\'', columns.size()) - columns.size());
                return s_->execute(
                    "SELECT name FROM pragma_table_info(?) WHERE lower(name) = '" + name + "'",
                    params);
            }
            if (text.rfind("IF @@TRANCOUNT > 0 AND OBJECTPROPERTY(", 0) == 0) {
                // SQLite takes any rowid.
                plat::odbc::ExecResult ok;
                ok.ok = true;
                return ok;
            }
            const std::string guard = "IF @@TRANCOUNT > 0 ";
            if (text.rfind(guard, 0) == 0) return s_->execute(text.substr(guard.size()), params);
            const std::string identity = " ;SELECT SCOPE_IDENTITY()";
            if (text.size() > identity.size() &&
                text.compare(text.size() - identity.size(), identity.size(), identity) == 0) {
                plat::odbc::ExecResult r =
                    s_->execute(text.substr(0, text.size() - identity.size()), params);
                if (!r.ok) return r;
                return s_->execute("SELECT last_insert_rowid() AS exp", {});
            }
            // The view layer's server functions: tables of the fixture here.
            if (text == "select * from fctFields(?)")
                return s_->execute(
                    "select NomCol, TypeCol, LongCol, LongEntier, LongDecimal, Cle from "
                    "fctfields where nomtable = ? order by ordre",
                    params);
            if (text == "select * from fctOrderBy(?, ?) order by ID")
                return s_->execute(
                    "select NomCol, TypeCol, LongEntier, LongDecimal, ID from fctorderby where "
                    "nomtable = ? and nomordre = ? order by ID",
                    params);
            if (text == "SELECT COLUMN_NAME FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = ?")
                return s_->execute("SELECT name AS COLUMN_NAME FROM pragma_table_info(?)", params);
            return s_->execute(text, params);
        }

      private:
        TsqlOverSqlite& d_;
        std::unique_ptr<plat::odbc::Session> s_;
    };
};

}  // namespace testpeer
