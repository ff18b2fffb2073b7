// The XML backup pair of a server table: a data file with one element per
// row and per column, and its schema in the data-set form (a root element
// marked IsDataSet, a choice of row elements, each column optional). The
// restore turns the schema into a mapping schema whose row element names
// the target table, and reads both back into typed rows.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/error/error.h"
#include "platform/xbase/cursor.h"
#include "platform/xbase/value.h"

namespace zd::sauvegarde {

// A backup file that cannot be read back; the message is the user's (cp1252).
class FileError : public plat::Error {
  public:
    FileError(const std::string& message, std::string file)
        : plat::Error(plat::kUnnumbered, message, std::move(file)) {}
};

// Both files of a cursor's rows (UTF-8 text); rowName names the row elements.
std::string dataXml(xbase::Cursor& rows, const std::string& rowName);
std::string schemaXsd(const xbase::Cursor& rows, const std::string& rowName);

// The schema with the mapping annotations: the sql prefix declared, the
// data-set element constant, choices made sequences, datetimes typed for
// the server and every optional element related to the table (lower case).
std::string mappingSchema(std::string_view schema, std::string_view table);

struct Column {
    std::string name;  // as the files spell it
    std::string type;  // the schema's type: "xsd:int", "xsd:dateTime" ...
};

struct Rows {
    std::vector<Column> columns;
    // One value per column; nullopt where the row has no element for it.
    std::vector<std::vector<std::optional<xbase::Value>>> rows;
};

// Reads a mapping schema and its data file; throws FileError (with what
// names the file, schemaName or dataName) when either is not a backup of
// the table, or holds a value its type does not allow.
Rows readBackup(std::string_view mappedSchema, std::string_view data, std::string_view table,
                const std::string& schemaName, const std::string& dataName);

}  // namespace zd::sauvegarde
