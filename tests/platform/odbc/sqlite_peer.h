// An embedded database reached through unixODBC: the SQLite ODBC driver,
// registered under the driver name the connection strings use ("SQL Server")
// in a private odbcinst.ini. The sqlite3 command-line tool builds fixtures
// and reads back what the program wrote.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace testpeer {

inline std::string sqliteDriverPath() {
    for (const char* p :
         {"/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so",
          "/usr/lib/aarch64-linux-gnu/odbc/libsqlite3odbc.so", "/usr/lib/odbc/libsqlite3odbc.so"})
        if (std::filesystem::exists(p)) return p;
    return {};
}

class SqliteDb {
  public:
    SqliteDb() {
        char tmpl[] = "/tmp/zd_sqlite_XXXXXX";
        char* d = mkdtemp(tmpl);
        if (!d) throw std::runtime_error("mkdtemp failed");
        dir_ = d;
        std::string driver = sqliteDriverPath();
        if (driver.empty())
            throw std::runtime_error("libsqliteodbc is missing (package libsqliteodbc)");
        std::ofstream(dir_ / "odbcinst.ini")
            << "[SQL Server]\nDescription=SQLite standing in\nDriver=" << driver << "\n";
        std::ofstream(dir_ / "odbc.ini") << "";
        setenv("ODBCSYSINI", dir_.c_str(), 1);
        setenv("ODBCINSTINI", "odbcinst.ini", 1);
        db_ = (dir_ / "base.sqlite").string();
    }
    ~SqliteDb() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    const std::filesystem::path& dir() const { return dir_; }
    const std::string& file() const { return db_; }
    std::string connectionString(const std::string& pwd = "secret") const {
        return "DRIVER=SQL Server;SERVER=srv01;UID=agent;PWD=" + pwd + ";DATABASE=" + db_;
    }
    // Runs a script with the sqlite3 tool and returns its output.
    std::string sqlite(const std::string& script) const {
        auto in = dir_ / "script.sql";
        std::ofstream(in, std::ios::binary) << script;
        std::string cmd = "sqlite3 -batch '" + db_ + "' < '" + in.string() + "' 2>&1";
        std::string out;
        FILE* p = popen(cmd.c_str(), "r");
        if (!p) throw std::runtime_error("sqlite3 not runnable");
        char buf[512];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
        if (pclose(p) != 0) throw std::runtime_error("sqlite3 failed: " + out);
        return out;
    }

  private:
    std::filesystem::path dir_;
    std::string db_;
};

}  // namespace testpeer
