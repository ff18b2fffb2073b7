// Cursor adapter over one server table: fills a local cursor from its
// select command on an open connection, and sends a row's changes back with
// its update, insert and delete commands, whose "?alias.column" markers
// stand for the cursor's current row.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "common/data/sql.h"

namespace zd {

class vcxca {
  public:
    virtual ~vcxca() = default;

    std::string DataSourceType = "ODBC";
    long long DataSource = 0;   // connection handle of the access object
    sql* Connection = nullptr;  // the access object that handle belongs to
    std::string Alias;
    std::string SelectCmd;
    std::string KeyFieldList;
    std::string UpdatableFieldList;
    std::string Tables;
    std::string UpdateNameList;
    std::string UpdateCmd;
    std::string InsertCmd;
    std::string InsertCmdRefreshFieldList;
    std::string InsertCmdRefreshCmd;
    std::string DeleteCmd;
    int FetchSize = 100;
    int MaxRecords = -1;  // -1: no limit
    bool FetchAsNeeded = true;
    bool AllowSimultaneousFetch = true;

    // Runs the select command into the cursor named Alias (at most
    // MaxRecords rows); false when there is no connection or it failed.
    bool CursorFill();
    // Sends the command for the cursor's current row. True on success.
    bool DeleteCurrent();
    bool UpdateCurrent();
    bool InsertCurrent();

  protected:
    virtual void onCursorFill() {}
    // Reads the whole result at once so that the shared connection is free
    // for the next statement.
    virtual void AfterCursorFill(bool filled);

  private:
    bool send(const std::string& command);
};

}  // namespace zd
