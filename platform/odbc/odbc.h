// Move-only owners of unixODBC handles. Destructors release quietly; the
// connection disconnects first when it is connected.
#pragma once

#include <sql.h>
#include <sqlext.h>

#include <string>
#include <vector>

#include "platform/odbc/driver.h"

namespace plat::odbc {

// Field a result column becomes: character up to 254 with its width, longer
// text as memo, decimal as numeric with its scale, bit as logical ...
xbase::FieldDef columnField(SQLSMALLINT sqlType, SQLULEN size, SQLSMALLINT digits,
                            SQLSMALLINT nullable);

// Diagnostics of a handle, in the order the driver reports them.
std::vector<Diagnostic> diagnostics(SQLSMALLINT type, SQLHANDLE h);

class Handle {
  public:
    Handle() = default;
    Handle(SQLSMALLINT type, SQLHANDLE parent);  // throws std::runtime_error
    ~Handle();
    Handle(Handle&& o) noexcept;
    Handle& operator=(Handle&& o) noexcept;
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    SQLHANDLE get() const { return h_; }
    SQLSMALLINT type() const { return type_; }
    explicit operator bool() const { return h_ != SQL_NULL_HANDLE; }
    std::vector<Diagnostic> diagnostics() const { return odbc::diagnostics(type_, h_); }

  private:
    void release() noexcept;
    SQLSMALLINT type_ = 0;
    SQLHANDLE h_ = SQL_NULL_HANDLE;
};

class Environment {
  public:
    Environment();  // ODBC 3 behaviour
    SQLHANDLE get() const { return h_.get(); }

  private:
    Handle h_;
};

class Connection : public Session {
  public:
    // Connects without prompt; on failure diagnostics are filled and
    // connected() is false.
    Connection(const Environment& env, const std::string& connectionString);
    ~Connection() override;
    Connection(Connection&&) noexcept = default;
    Connection& operator=(Connection&&) = delete;

    bool connected() const { return connected_; }
    const std::vector<Diagnostic>& connectDiagnostics() const { return diag_; }
    SQLHANDLE get() const { return h_.get(); }

    ExecResult execute(const std::string& text, const std::vector<xbase::Value>& params) override;

  private:
    Handle h_;
    bool connected_ = false;
    std::vector<Diagnostic> diag_;
};

}  // namespace plat::odbc
