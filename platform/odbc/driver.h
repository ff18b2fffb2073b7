// The seam between the SQL access classes and a database driver: connect,
// run one statement with positional parameters, get every result set walked
// and the first one materialised. unixODBC implements it (odbc.h); tests
// script it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/xbase/memcursor.h"
#include "platform/xbase/value.h"

namespace plat::odbc {

struct Diagnostic {
    std::string sqlState;  // five characters, e.g. "40001"
    int nativeError = 0;   // the server's own number (1205: deadlock victim)
    std::string message;
};

struct ExecResult {
    bool ok = false;
    std::vector<Diagnostic> diagnostics;       // the first is the main error
    int resultSets = 0;                        // result sets the statement produced
    std::unique_ptr<xbase::MemCursor> cursor;  // the first result set, when any
    int64_t rowsAffected = -1;                 // of the last statement without rows
};

class Session {
  public:
    virtual ~Session() = default;
    virtual ExecResult execute(const std::string& text,
                               const std::vector<xbase::Value>& params) = 0;
};

struct ConnectResult {
    std::unique_ptr<Session> session;  // null on failure
    std::vector<Diagnostic> diagnostics;
};

class Driver {
  public:
    virtual ~Driver() = default;
    // Never prompts for missing login details.
    virtual ConnectResult connect(const std::string& connectionString) = 0;
};

// The process-wide unixODBC driver.
Driver& odbcDriver();

// Whether the ODBC driver manager answers: an environment handle can be
// made with the ODBC 3 behaviour set.
bool driverManagerPresent();

}  // namespace plat::odbc
