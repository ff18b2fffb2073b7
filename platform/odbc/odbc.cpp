#include "platform/odbc/odbc.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include <openssl/crypto.h>

#include "platform/error/error.h"
#include "platform/xbase/error.h"
#include "platform/xbase/names.h"

namespace plat::odbc {

using xbase::FieldDef;
using xbase::Type;
using xbase::Value;

std::vector<Diagnostic> diagnostics(SQLSMALLINT type, SQLHANDLE h) {
    std::vector<Diagnostic> out;
    if (h == SQL_NULL_HANDLE) return out;
    for (SQLSMALLINT i = 1;; ++i) {
        SQLCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLCHAR msg[1024] = {};
        SQLSMALLINT len = 0;
        SQLRETURN rc = SQLGetDiagRec(type, h, i, state, &native, msg, sizeof msg, &len);
        if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO) break;
        Diagnostic d;
        d.sqlState = reinterpret_cast<char*>(state);
        d.nativeError = native;
        d.message = reinterpret_cast<char*>(msg);
        out.push_back(std::move(d));
    }
    return out;
}

Handle::Handle(SQLSMALLINT type, SQLHANDLE parent) : type_(type) {
    SQLRETURN rc = SQLAllocHandle(type, parent, &h_);
    if (!SQL_SUCCEEDED(rc)) {
        h_ = SQL_NULL_HANDLE;
        throw plat::Error(plat::kUnnumbered, "ODBC handle allocation failed");
    }
}

Handle::~Handle() {
    release();
}

Handle::Handle(Handle&& o) noexcept : type_(o.type_), h_(o.h_) {
    o.h_ = SQL_NULL_HANDLE;
}

Handle& Handle::operator=(Handle&& o) noexcept {
    if (this != &o) {
        release();
        type_ = o.type_;
        h_ = o.h_;
        o.h_ = SQL_NULL_HANDLE;
    }
    return *this;
}

void Handle::release() noexcept {
    if (h_ != SQL_NULL_HANDLE) SQLFreeHandle(type_, h_);
    h_ = SQL_NULL_HANDLE;
}

Environment::Environment() : h_(SQL_HANDLE_ENV, SQL_NULL_HANDLE) {
    SQLSetEnvAttr(h_.get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
}

Connection::Connection(const Environment& env, const std::string& connectionString)
    : h_(SQL_HANDLE_DBC, env.get()) {
    // The string carries the password: work on a copy that is wiped after.
    std::string cs = connectionString;
    SQLCHAR out[1024];
    SQLSMALLINT outLen = 0;
    SQLRETURN rc = SQLDriverConnect(h_.get(), nullptr, reinterpret_cast<SQLCHAR*>(cs.data()),
                                    static_cast<SQLSMALLINT>(cs.size()), out, sizeof out, &outLen,
                                    SQL_DRIVER_NOPROMPT);
    OPENSSL_cleanse(cs.data(), cs.size());
    OPENSSL_cleanse(out, sizeof out);
    connected_ = SQL_SUCCEEDED(rc);
    if (!connected_) diag_ = h_.diagnostics();
}

Connection::~Connection() {
    if (connected_ && h_) SQLDisconnect(h_.get());
}

namespace {

// Parameter buffers stay put until the statement has run.
struct Param {
    SQLSMALLINT ctype = SQL_C_CHAR;
    SQLSMALLINT sqltype = SQL_VARCHAR;
    SQLULEN size = 1;
    SQLSMALLINT digits = 0;
    std::string text;
    double dbl = 0;
    SQLINTEGER i32 = 0;
    unsigned char bit = 0;
    SQL_DATE_STRUCT date{};
    SQL_TIMESTAMP_STRUCT ts{};
    SQLLEN ind = 0;
    SQLPOINTER ptr() {
        switch (ctype) {
            case SQL_C_DOUBLE:
                return &dbl;
            case SQL_C_SLONG:
                return &i32;
            case SQL_C_BIT:
                return &bit;
            case SQL_C_TYPE_DATE:
                return &date;
            case SQL_C_TYPE_TIMESTAMP:
                return &ts;
            default:
                return text.data();
        }
    }
};

Param makeParam(const Value& v) {
    Param p;
    if (v.isNull()) {
        p.ind = SQL_NULL_DATA;
        switch (v.type()) {
            case Type::Date:
                p.ctype = SQL_C_TYPE_DATE;
                p.sqltype = SQL_TYPE_DATE;
                p.size = 10;
                break;
            case Type::DateTime:
                p.ctype = SQL_C_TYPE_TIMESTAMP;
                p.sqltype = SQL_TYPE_TIMESTAMP;
                p.size = 23;
                p.digits = 3;
                break;
            case Type::Logical:
                p.ctype = SQL_C_BIT;
                p.sqltype = SQL_BIT;
                break;
            case Type::Integer:
                p.ctype = SQL_C_SLONG;
                p.sqltype = SQL_INTEGER;
                break;
            case Type::Numeric:
            case Type::Float:
            case Type::Double:
            case Type::Currency:
                p.ctype = SQL_C_DOUBLE;
                p.sqltype = SQL_DOUBLE;
                p.size = 15;
                break;
            default:
                break;
        }
        return p;
    }
    switch (v.type()) {
        case Type::Character:
        case Type::Memo:
            p.text = v.str();
            p.ind = static_cast<SQLLEN>(p.text.size());
            p.size = std::max<SQLULEN>(1, p.text.size());
            p.sqltype =
                (v.type() == Type::Memo || p.text.size() > 8000) ? SQL_LONGVARCHAR : SQL_VARCHAR;
            p.text.push_back('\0');
            break;
        case Type::Integer:
            p.ctype = SQL_C_SLONG;
            p.sqltype = SQL_INTEGER;
            p.i32 = static_cast<SQLINTEGER>(v.num());
            p.size = 10;
            break;
        case Type::Numeric:
        case Type::Float:
        case Type::Double:
        case Type::Currency:
            p.ctype = SQL_C_DOUBLE;
            p.sqltype = SQL_DOUBLE;
            p.dbl = v.num();
            p.size = 15;
            break;
        case Type::Logical:
            p.ctype = SQL_C_BIT;
            p.sqltype = SQL_BIT;
            p.bit = v.boolean() ? 1 : 0;
            break;
        case Type::Date:
            p.ctype = SQL_C_TYPE_DATE;
            p.sqltype = SQL_TYPE_DATE;
            p.size = 10;
            if (v.julian() == 0) {
                p.ind = SQL_NULL_DATA;
            } else {
                int y, m, d;
                xbase::ymdFromJulian(v.julian(), y, m, d);
                p.date = {static_cast<SQLSMALLINT>(y), static_cast<SQLUSMALLINT>(m),
                          static_cast<SQLUSMALLINT>(d)};
            }
            break;
        case Type::DateTime:
            p.ctype = SQL_C_TYPE_TIMESTAMP;
            p.sqltype = SQL_TYPE_TIMESTAMP;
            p.size = 23;
            p.digits = 3;
            if (v.julian() == 0) {
                p.ind = SQL_NULL_DATA;
            } else {
                int y, m, d;
                xbase::ymdFromJulian(v.julian(), y, m, d);
                int ms = v.msOfDay();
                p.ts.year = static_cast<SQLSMALLINT>(y);
                p.ts.month = static_cast<SQLUSMALLINT>(m);
                p.ts.day = static_cast<SQLUSMALLINT>(d);
                p.ts.hour = static_cast<SQLUSMALLINT>(ms / 3600000);
                p.ts.minute = static_cast<SQLUSMALLINT>(ms / 60000 % 60);
                p.ts.second = static_cast<SQLUSMALLINT>(ms / 1000 % 60);
                p.ts.fraction = static_cast<SQLUINTEGER>(ms % 1000) * 1000000u;
            }
            break;
        default:
            p.ind = SQL_NULL_DATA;
            break;
    }
    return p;
}

enum class Fetch { Text, Memo, Int, Number, Double, Bit, Date, Stamp, Binary };

struct Column {
    FieldDef def;
    Fetch fetch = Fetch::Text;
};

Column mapColumn(const std::string& name, SQLSMALLINT type, SQLULEN size, SQLSMALLINT digits,
                 SQLSMALLINT nullable) {
    Column c;
    c.def.name = name;
    c.def.nullable = nullable != SQL_NO_NULLS;
    auto& d = c.def;
    switch (type) {
        case SQL_CHAR:
        case SQL_VARCHAR:
        case SQL_WCHAR:
        case SQL_WVARCHAR:
            if (size > 0 && size <= 254) {
                d.type = Type::Character;
                d.width = static_cast<int>(size);
            } else {
                d.type = Type::Memo;
                c.fetch = Fetch::Memo;
            }
            break;
        case SQL_GUID:
            d.type = Type::Character;
            d.width = 36;
            break;
        case SQL_LONGVARCHAR:
        case SQL_WLONGVARCHAR:
            d.type = Type::Memo;
            c.fetch = Fetch::Memo;
            break;
        case SQL_INTEGER:
        case SQL_SMALLINT:
        case SQL_TINYINT:
            d.type = Type::Integer;
            d.width = 4;
            c.fetch = Fetch::Int;
            break;
        case SQL_BIGINT:
            d.type = Type::Numeric;
            d.width = 20;
            c.fetch = Fetch::Number;
            break;
        case SQL_DECIMAL:
        case SQL_NUMERIC: {
            int w = static_cast<int>(size) + 1 + (digits > 0 ? 1 : 0);
            d.type = Type::Numeric;
            d.width = std::clamp(w, 1, 20);
            d.decimals = std::max<int>(0, digits);
            c.fetch = Fetch::Number;
            break;
        }
        case SQL_REAL:
        case SQL_FLOAT:
        case SQL_DOUBLE:
            d.type = Type::Double;
            d.width = 8;
            c.fetch = Fetch::Double;
            break;
        case SQL_BIT:
            d.type = Type::Logical;
            d.width = 1;
            c.fetch = Fetch::Bit;
            break;
        case SQL_TYPE_DATE:
        case SQL_DATE:
            d.type = Type::Date;
            d.width = 8;
            c.fetch = Fetch::Date;
            break;
        case SQL_TYPE_TIMESTAMP:
        case SQL_TIMESTAMP:
            d.type = Type::DateTime;
            d.width = 8;
            c.fetch = Fetch::Stamp;
            break;
        case SQL_BINARY:
        case SQL_VARBINARY:
        case SQL_LONGVARBINARY:
            d.type = Type::Memo;
            d.binary = true;
            c.fetch = Fetch::Binary;
            break;
        default:
            d.type = Type::Memo;
            c.fetch = Fetch::Memo;
            break;
    }
    return c;
}

// Reads a character or binary column in chunks. False on NULL.
bool getBytes(SQLHSTMT st, SQLUSMALLINT col, bool binary, std::string& out, SQLRETURN& rc) {
    out.clear();
    char buf[4096];
    SQLSMALLINT ctype = binary ? SQL_C_BINARY : SQL_C_CHAR;
    const size_t room = binary ? sizeof buf : sizeof buf - 1;
    for (;;) {
        SQLLEN ind = 0;
        rc = SQLGetData(st, col, ctype, buf, sizeof buf, &ind);
        if (rc == SQL_NO_DATA) {
            rc = SQL_SUCCESS;
            return true;
        }
        if (!SQL_SUCCEEDED(rc)) return true;
        if (ind == SQL_NULL_DATA) return false;
        size_t got = (ind == SQL_NO_TOTAL || static_cast<size_t>(ind) > room)
                         ? room
                         : static_cast<size_t>(ind);
        out.append(buf, got);
        if (rc == SQL_SUCCESS) return true;
    }
}

Value readValue(SQLHSTMT st, SQLUSMALLINT col, const Column& c, SQLRETURN& rc) {
    const FieldDef& d = c.def;
    SQLLEN ind = 0;
    rc = SQL_SUCCESS;
    switch (c.fetch) {
        case Fetch::Text:
        case Fetch::Memo:
        case Fetch::Binary: {
            std::string s;
            if (!getBytes(st, col, c.fetch == Fetch::Binary, s, rc)) return Value::null(d.type);
            if (d.type == Type::Character && s.size() < static_cast<size_t>(d.width))
                s.append(static_cast<size_t>(d.width) - s.size(), ' ');
            return Value::text(std::move(s), d.type == Type::Memo);
        }
        case Fetch::Int: {
            SQLINTEGER v = 0;
            rc = SQLGetData(st, col, SQL_C_SLONG, &v, 0, &ind);
            if (ind == SQL_NULL_DATA) return Value::null(d.type);
            return Value::integer(v);
        }
        case Fetch::Number: {
            // Decimal text keeps the server's digits exactly.
            std::string s;
            if (!getBytes(st, col, false, s, rc)) return Value::null(d.type);
            return Value::number(std::strtod(s.c_str(), nullptr), d.width, d.decimals);
        }
        case Fetch::Double: {
            double v = 0;
            rc = SQLGetData(st, col, SQL_C_DOUBLE, &v, 0, &ind);
            if (ind == SQL_NULL_DATA) return Value::null(d.type);
            return Value::doubleValue(v);
        }
        case Fetch::Bit: {
            unsigned char v = 0;
            rc = SQLGetData(st, col, SQL_C_BIT, &v, 0, &ind);
            if (ind == SQL_NULL_DATA) return Value::null(d.type);
            return Value::logical(v != 0);
        }
        case Fetch::Date: {
            SQL_DATE_STRUCT v{};
            rc = SQLGetData(st, col, SQL_C_TYPE_DATE, &v, sizeof v, &ind);
            if (ind == SQL_NULL_DATA) return Value::null(d.type);
            if (!xbase::isValidYmd(v.year, v.month, v.day)) return Value::date(0);
            return Value::dateYmd(v.year, v.month, v.day);
        }
        case Fetch::Stamp: {
            SQL_TIMESTAMP_STRUCT v{};
            rc = SQLGetData(st, col, SQL_C_TYPE_TIMESTAMP, &v, sizeof v, &ind);
            if (ind == SQL_NULL_DATA) return Value::null(d.type);
            if (!xbase::isValidYmd(v.year, v.month, v.day)) return Value::dateTime(0, 0);
            int32_t ms = ((v.hour * 60 + v.minute) * 60 + v.second) * 1000 +
                         static_cast<int32_t>(v.fraction / 1000000u);
            return Value::dateTime(xbase::julianFromYmd(v.year, v.month, v.day), ms);
        }
    }
    return Value();
}

// Column names as the cursor shows them: upper case, an unnamed column is
// EXP (then EXP_2, EXP_3 ...), a repeated name gets _2, _3 ...
void nameColumns(std::vector<Column>& cols) {
    int unnamed = 0;
    std::vector<std::string> seen;
    for (auto& c : cols) {
        std::string n = xbase::upperAscii(c.def.name);
        if (n.empty()) n = ++unnamed == 1 ? "EXP" : "EXP_" + std::to_string(unnamed);
        std::string base = n;
        for (int k = 2; std::find(seen.begin(), seen.end(), n) != seen.end(); ++k)
            n = base + "_" + std::to_string(k);
        seen.push_back(n);
        c.def.name = n;
    }
}

ExecResult fail(SQLHSTMT st, ExecResult r) {
    r.ok = false;
    r.diagnostics = diagnostics(SQL_HANDLE_STMT, st);
    if (r.diagnostics.empty()) r.diagnostics.push_back({"HY000", 0, "Statement failed"});
    r.cursor.reset();
    return r;
}

}  // namespace

xbase::FieldDef columnField(SQLSMALLINT sqlType, SQLULEN size, SQLSMALLINT digits,
                            SQLSMALLINT nullable) {
    return mapColumn({}, sqlType, size, digits, nullable).def;
}

ExecResult Connection::execute(const std::string& text, const std::vector<Value>& values) {
    ExecResult r;
    if (!connected_) {
        r.diagnostics.push_back({"08003", 0, "Connection not open"});
        return r;
    }
    Handle stmt(SQL_HANDLE_STMT, h_.get());
    SQLHSTMT st = stmt.get();

    std::vector<Param> params;
    params.reserve(values.size());
    for (const auto& v : values) params.push_back(makeParam(v));
    for (size_t i = 0; i < params.size(); ++i) {
        Param& p = params[i];
        SQLLEN bufLen = p.ctype == SQL_C_CHAR ? static_cast<SQLLEN>(p.text.size()) : 0;
        SQLRETURN rc =
            SQLBindParameter(st, static_cast<SQLUSMALLINT>(i + 1), SQL_PARAM_INPUT, p.ctype,
                             p.sqltype, p.size, p.digits, p.ptr(), bufLen, &p.ind);
        if (!SQL_SUCCEEDED(rc)) return fail(st, std::move(r));
    }

    std::string sql = text;
    SQLRETURN rc = SQLExecDirect(st, reinterpret_cast<SQLCHAR*>(sql.data()),
                                 static_cast<SQLINTEGER>(sql.size()));
    if (rc == SQL_ERROR || rc == SQL_INVALID_HANDLE) return fail(st, std::move(r));
    if (rc == SQL_NEED_DATA) return fail(st, std::move(r));

    // SQL_NO_DATA from the execution is a searched update or delete that
    // touched nothing: still walk what follows in the batch.
    for (;;) {
        SQLSMALLINT ncols = 0;
        if (!SQL_SUCCEEDED(SQLNumResultCols(st, &ncols))) return fail(st, std::move(r));
        if (ncols > 0) {
            ++r.resultSets;
            if (!r.cursor) {
                std::vector<Column> cols;
                cols.reserve(static_cast<size_t>(ncols));
                for (SQLUSMALLINT i = 1; i <= static_cast<SQLUSMALLINT>(ncols); ++i) {
                    SQLCHAR name[256] = {};
                    SQLSMALLINT nameLen = 0, type = 0, digits = 0, nullable = SQL_NULLABLE_UNKNOWN;
                    SQLULEN size = 0;
                    if (!SQL_SUCCEEDED(SQLDescribeCol(st, i, name, sizeof name, &nameLen, &type,
                                                      &size, &digits, &nullable)))
                        return fail(st, std::move(r));
                    cols.push_back(
                        mapColumn(reinterpret_cast<char*>(name), type, size, digits, nullable));
                }
                nameColumns(cols);
                std::vector<FieldDef> defs;
                defs.reserve(cols.size());
                for (const auto& c : cols) defs.push_back(c.def);
                std::vector<std::vector<Value>> rows;
                for (;;) {
                    SQLRETURN f = SQLFetch(st);
                    if (f == SQL_NO_DATA) break;
                    if (!SQL_SUCCEEDED(f)) return fail(st, std::move(r));
                    std::vector<Value> row;
                    row.reserve(cols.size());
                    for (size_t i = 0; i < cols.size(); ++i) {
                        SQLRETURN g;
                        row.push_back(readValue(st, static_cast<SQLUSMALLINT>(i + 1), cols[i], g));
                        if (!SQL_SUCCEEDED(g)) return fail(st, std::move(r));
                    }
                    rows.push_back(std::move(row));
                }
                // A driver that says NOT NULL and sends NULL still gets its
                // rows through; a value the field cannot hold fails the statement.
                for (size_t i = 0; i < defs.size(); ++i)
                    if (!defs[i].nullable)
                        for (const auto& row : rows)
                            if (row[i].isNull()) {
                                defs[i].nullable = true;
                                break;
                            }
                try {
                    r.cursor = std::make_unique<xbase::MemCursor>(std::move(defs), std::move(rows));
                } catch (const xbase::Error& e) {
                    r.ok = false;
                    r.diagnostics = {{"22003", 0, e.what()}};
                    return r;
                }
            }
        } else {
            SQLLEN n = -1;
            if (SQL_SUCCEEDED(SQLRowCount(st, &n))) r.rowsAffected = n;
        }
        rc = SQLMoreResults(st);
        if (rc == SQL_ERROR) return fail(st, std::move(r));
        if (rc == SQL_NO_DATA) break;
    }
    if (r.cursor) r.cursor->goTop();
    r.ok = true;
    return r;
}

namespace {

class OdbcDriver : public Driver {
  public:
    ConnectResult connect(const std::string& connectionString) override {
        ConnectResult out;
        auto c = std::make_unique<Connection>(env_, connectionString);
        if (c->connected())
            out.session = std::move(c);
        else
            out.diagnostics = c->connectDiagnostics();
        if (!out.session && out.diagnostics.empty())
            out.diagnostics.push_back({"08001", 0, "Connection failed"});
        return out;
    }

  private:
    Environment env_;
};

}  // namespace

Driver& odbcDriver() {
    static OdbcDriver d;
    return d;
}

bool driverManagerPresent() {
    SQLHANDLE env = SQL_NULL_HANDLE;
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env))) return false;
    const bool ok = SQL_SUCCEEDED(
        SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0));
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return ok;
}

}  // namespace plat::odbc
