// goSQL on a SQLite database of the test's own (the ODBC peer), for the
// sources 004 and 005 in SQL mode. The SQL environment and the connection
// settings are put back as they were when it goes out of scope.
#pragma once

#include <array>
#include <string>

#include "common/data/sql.h"
#include "platform/odbc/sqlite_peer.h"

class TestSqlServer {
  public:
    TestSqlServer()
        : savedEnv_(zd::sqlEnvironment()),
          savedSql_{zd::goSQL().serveur, zd::goSQL().user, zd::goSQL().mdp, zd::goSQL().base} {
        zd::sqlEnvironment().currentFolder = [this] { return db.dir(); };
        zd::setSqlDriver(nullptr);
        zd::goSQL().serveur = "SRV01";
        zd::goSQL().user = "agent";
        zd::goSQL().mdp = "pw";
        zd::goSQL().base = db.file();
    }
    ~TestSqlServer() {
        zd::sqlEnvironment() = savedEnv_;
        zd::goSQL().serveur = savedSql_[0];
        zd::goSQL().user = savedSql_[1];
        zd::goSQL().mdp = savedSql_[2];
        zd::goSQL().base = savedSql_[3];
    }
    TestSqlServer(const TestSqlServer&) = delete;
    TestSqlServer& operator=(const TestSqlServer&) = delete;

    testpeer::SqliteDb db;

  private:
    zd::SqlEnvironment savedEnv_;
    std::array<std::string, 4> savedSql_;
};
