// The unixODBC driver over SQLite, with the two SQL Server idioms of the
// access classes put in SQLite's words: the column catalogue and the new
// row's identity after an insert.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/odbc/driver.h"

namespace comptatest {

// Stands between the access classes and the real ODBC driver: connect wraps the driver's session,
// and the wrapper rewrites the two recognised statements and hands other text on untouched.
class DialecteSqlite : public plat::odbc::Driver {
  public:
    plat::odbc::ConnectResult connect(const std::string& connectionString) override {
        plat::odbc::ConnectResult r = plat::odbc::odbcDriver().connect(connectionString);
        // A failed connection has no session to wrap, so its result goes back as the driver gave
        // it.
        if (r.session) r.session = std::make_unique<Session>(std::move(r.session));
        return r;
    }

  private:
    class Session : public plat::odbc::Session {
      public:
        explicit Session(std::unique_ptr<plat::odbc::Session> inner) : inner_(std::move(inner)) {}
        plat::odbc::ExecResult execute(const std::string& text,
                                       const std::vector<xbase::Value>& params) override {
            static const std::string catalogue = "SELECT * FROM sys.columns WHERE Name = '";
            if (text.rfind(catalogue, 0) == 0) {
                const size_t b = catalogue.size();
                const std::string column = text.substr(b, text.find('\'', b) - b);
                return inner_->execute(
                    "SELECT name FROM pragma_table_info(?) WHERE name = '" + column + "'", params);
            }
            const size_t identity = text.find(";SELECT SCOPE_IDENTITY()");
            if (identity != std::string::npos) {
                plat::odbc::ExecResult r = inner_->execute(text.substr(0, identity), params);
                if (!r.ok) return r;
                // SQLite keeps this value per connection, so it is asked of the session that ran
                // the insert; after a failed insert it could be an older row's, hence the early
                // return.
                return inner_->execute("SELECT last_insert_rowid()", {});
            }
            return inner_->execute(text, params);
        }

      private:
        std::unique_ptr<plat::odbc::Session> inner_;
    };
};

}  // namespace comptatest
