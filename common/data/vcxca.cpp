#include "common/data/vcxca.h"

#include "platform/xbase/memcursor.h"

namespace zd {

bool vcxca::CursorFill() {
    onCursorFill();
    bool filled = false;
    if (Connection && DataSource > 0 && Connection->handle == DataSource) {
        std::string name = "ca_fill_" + Alias;
        filled = Connection->sqlexecute(SelectCmd, name, false) > 0 && sqlCursors().used(name);
        if (filled) {
            // The rows fetched so far, up to the limit, become the adapter's cursor.
            xbase::Cursor& src = *sqlCursors().find(name);
            std::vector<std::vector<xbase::Value>> rows;
            int64_t n = 0;
            for (src.goTop(); !src.eof() && (MaxRecords < 0 || n < MaxRecords); src.skip(), ++n) {
                std::vector<xbase::Value> row;
                row.reserve(src.fields().size());
                for (size_t i = 0; i < src.fields().size(); ++i)
                    row.push_back(src.get(static_cast<int>(i)));
                rows.push_back(std::move(row));
            }
            auto dst = std::make_unique<xbase::MemCursor>(src.fields(), std::move(rows));
            sqlCursors().close(name);
            sqlCursors().open(Alias, std::move(dst));
        }
    }
    AfterCursorFill(filled);
    return filled;
}

void vcxca::AfterCursorFill(bool filled) {
    if (!filled) return;
    if (xbase::Cursor* c = sqlCursors().find(Alias)) {
        sqlCursors().select(Alias);
        c->goBottom();
        c->goTop();
    }
}

bool vcxca::send(const std::string& command) {
    xbase::Cursor* c = sqlCursors().find(Alias);
    if (!c || c->eof() || !Connection || Connection->handle < 1) return false;
    SqlVariables row;
    row.object(Alias) = ScatterObject::fromCursor(*c);
    return Connection->sqlexecute(command, Alias, false, &row) > 0;
}

bool vcxca::DeleteCurrent() {
    return send(DeleteCmd);
}
bool vcxca::UpdateCurrent() {
    return send(UpdateCmd);
}
bool vcxca::InsertCurrent() {
    return send(InsertCmd);
}

}  // namespace zd
