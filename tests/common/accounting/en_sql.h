// A dossier whose reconciliation tables live on the SQLite peer behind the
// SQL Server alias: the driver with its two idioms, SQL mode, dossier 001
// and folio G.
#pragma once

#include "common/data/globals.h"
#include "common/data/sql.h"
#include "dialecte_sqlite.h"
#include "export/sql_server.h"

namespace comptatest {

template <class Base>
class EnSql : public Base {
  protected:
    void SetUp() override {
        Base::SetUp();
        zd::setSqlDriver(&dialecte);
        auto& g = zd::globals();
        g.gcsql = "O";
        g.gcdossier = "001";
        g.gcfolio = "G";
    }
    void TearDown() override {
        zd::setSqlDriver(nullptr);
        Base::TearDown();
    }

    TestSqlServer server;
    DialecteSqlite dialecte;
};

}  // namespace comptatest
