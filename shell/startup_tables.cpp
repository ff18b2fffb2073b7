#include "shell/startup_tables.h"

#include <filesystem>

#include "platform/xbase/error.h"
#include "platform/xbase/fileio.h"
#include "platform/xbase/table.h"
#include "platform/xbase/workarea.h"
#include "shell/kit/texte.h"

namespace zd {

namespace fs = std::filesystem;

namespace {

// Name of folder's entry without regard to case, or folder + name.
std::string entry(const std::string& folder, const std::string& name) {
    std::string found = findCaseless(folder, name);
    return found.empty() ? (fs::path(folder) / name).string() : found;
}

}  // namespace

void createSingleCopyMarker(const std::string& path) {
    // Written beside the target first, so a copy that starts at the same
    // moment never opens a half-made marker.
    std::string work = fs::path(path).replace_filename("tmponce.dbf").string();
    xbase::CreateOptions options;
    options.version = 0x03;
    xbase::Table::create(work, {{"LOGIQ", xbase::Type::Logical, 1, 0}}, options);
    {
        auto t = xbase::Table::open(work, true);
        t->appendBlank();
        t->close();
    }
    fs::rename(work, path);
}

bool EngineStartTables::holdSingleCopy(const std::string& folder) {
    xbase::WorkAreas& w = xbase::workAreas();
    xbase::WorkAreas::Saved saved(w);
    std::string path = entry(folder, "eonce.dbf");
    try {
        if (!fs::exists(path)) createSingleCopyMarker(path);
        xbase::UseOptions o;
        o.alias = "EONCE";
        o.exclusive = true;
        o.area = xbase::kAliasArea;
        w.use(path, o);
    } catch (const xbase::Error&) {
        return false;
    } catch (const fs::filesystem_error&) {
        return false;
    }
    return true;
}

bool EngineStartTables::openPortalAccounts(const std::string& dataFolder) {
    xbase::WorkAreas& w = xbase::workAreas();
    xbase::UseOptions o;
    o.alias = "PTRSFRT";
    o.area = xbase::kFreeArea;
    o.select = true;
    w.use(entry(dataFolder, "ptrsfrt.dbf"), o);
    xbase::Cursor& c = w.cursor("PTRSFRT");
    bool usable = false;
    for (c.goTop(); !c.eof(); c.skip()) {
        if (c.get("actif").boolean() && !alltrim(c.get("site").str()).empty() &&
            !alltrim(c.get("compte").str()).empty()) {
            usable = true;
        }
    }
    return usable;
}

void EngineStartTables::closeAll() {
    xbase::workAreas().closeAll();
}

}  // namespace zd
