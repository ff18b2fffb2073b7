#include "shell/sources/liaison_tables.h"

#include <algorithm>

#include "common/data/globals.h"
#include "platform/text/case.h"
#include "platform/ui/boxes.h"
#include "platform/winpath/winpath.h"
#include "platform/xbase/error.h"
#include "platform/xbase/table.h"
#include "shell/kit/gsele.h"
#include "shell/kit/tables.h"

namespace zd::liaison {

namespace winpath = plat::winpath;
using xbase::Value;

std::string upper(std::string_view s) {
    return plat::text::upper(s);
}

namespace {

std::string withDbf(std::string_view name) {
    std::string n(name);
    if (winpath::justExt(n).empty()) n += ".dbf";
    return n;
}

}  // namespace

bool gfind(std::string_view folder, std::string_view name) {
    // Folders read from the packages' own settings may lack their final
    // backslash; joined as they are they would name another file.
    const std::string dir = winpath::addBs(folder);
    auto host = winpath::mapper().tryToHost(dir + std::string(name));
    if (!host) return true;
    std::string path = *host;
    if (winpath::justExt(std::string(name)).empty()) {
        auto withExt = winpath::mapper().tryToHost(dir + withDbf(name));
        if (!withExt) return true;
        path = *withExt;
    }
    try {
        auto t = xbase::Table::open(path, xbase::Table::OpenOptions{false, true, true});
        t->close();
        return false;
    } catch (const std::exception&) {
        return true;
    }
}

bool fileIn(std::string_view folder, std::string_view name) {
    if (alltrim(folder).empty()) return false;
    return winpath::fileExists(winpath::addBs(folder) + std::string(name));
}

Prp::Prp() {
    xbase::WorkAreas::Saved keep(xbase::workAreas());
    gsele("prp");
}

xbase::Cursor& Prp::cursor() {
    return xbase::workAreas().cursor("prp");
}

PrpRow Prp::rowAt(int64_t recno) {
    xbase::Cursor& c = cursor();
    c.position(recno);
    PrpRow r;
    r.source = alltrim(c.get("source").str());
    r.type = alltrim(c.get("type").str());
    r.dossier = alltrim(c.get("dossier").str());
    r.actif = c.get("actif").boolean();
    r.rep = alltrim(c.get("rep").str());
    r.recno = recno;
    return r;
}

namespace {

std::string keyOf(xbase::Cursor& c) {
    return xbase::padRight(c.get("source").str(), 3) + xbase::padRight(c.get("type").str(), 1) +
           xbase::padRight(c.get("dossier").str(), 4);
}

}  // namespace

// One walk over the visible rows, in physical order (the first of two
// equal keys wins), leaving the area's order alone.
std::optional<int64_t> Prp::locate(const std::string& key) {
    if (!keys_) {
        keys_.emplace();
        xbase::Cursor& c = cursor();
        xbase::Ordering* order = c.ordering();
        c.setOrdering(nullptr);
        for (c.goTop(); !c.eof(); c.skip()) keys_->emplace(keyOf(c), c.recno());
        c.setOrdering(order);
    }
    auto it = keys_->find(key);
    if (it == keys_->end()) return std::nullopt;
    return it->second;
}

std::optional<PrpRow> Prp::find(std::string_view source, std::string_view type,
                                std::string_view dossier) {
    auto at = locate(prpKey(source, type, dossier));
    if (!at) return std::nullopt;
    return rowAt(*at);
}

bool Prp::add(std::string_view source, std::string_view type, std::string_view dossier,
              std::string_view rep, bool actif) {
    const std::string key = prpKey(source, type, dossier);
    if (locate(key)) return false;
    xbase::Cursor& c = cursor();
    c.appendRecord({Value::text(std::string(source)), Value::text(std::string(type)),
                    Value::text(std::string(dossier)), Value::logical(actif),
                    Value::text(std::string(rep))});
    keys_->emplace(key, c.recno());
    return true;
}

bool Prp::setActif(std::string_view source, std::string_view type, std::string_view dossier,
                   bool actif) {
    auto at = locate(prpKey(source, type, dossier));
    if (!at) return false;
    setActif(*at, actif);
    return true;
}

void Prp::setActif(int64_t recno, bool actif) {
    xbase::Cursor& c = cursor();
    c.position(recno);
    if (c.get("actif").boolean() != actif) c.put("actif", Value::logical(actif));
}

bool Prp::setRep(std::string_view source, std::string_view type, std::string_view dossier,
                 std::string_view rep) {
    auto at = locate(prpKey(source, type, dossier));
    if (!at) return false;
    xbase::Cursor& c = cursor();
    c.position(*at);
    c.put("rep", Value::text(std::string(rep)));
    return true;
}

std::string Prp::rep(std::string_view source, std::string_view type, std::string_view dossier) {
    auto r = find(source, type, dossier);
    return r ? r->rep : std::string();
}

std::vector<PrpRow> Prp::dataFolders(std::string_view source) {
    const std::string prefix = xbase::padRight(source, 3) + "D";
    xbase::Cursor& c = cursor();
    xbase::Ordering* order = c.ordering();
    c.setOrdering(nullptr);
    std::vector<std::pair<std::string, int64_t>> keys;
    for (c.goTop(); !c.eof(); c.skip()) {
        std::string k = keyOf(c);
        if (k.compare(0, prefix.size(), prefix) == 0) keys.emplace_back(k, c.recno());
    }
    c.setOrdering(order);
    std::stable_sort(keys.begin(), keys.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<PrpRow> rows;
    rows.reserve(keys.size());
    for (const auto& k : keys) rows.push_back(rowAt(k.second));
    return rows;
}

std::string windowsPath(std::string path) {
    if (!path.empty() && path.front() == '/') {
        if (auto w = winpath::fromHost(path)) return *w;
    }
    return path;
}

void warningBox(std::string_view text) {
    plat::ui::messageBox(std::string(text), int(plat::ui::Icon::Exclamation), globals().gcapp);
}

void errorBox(std::string_view text, bool beep) {
    if (beep) plat::ui::boxes().bell();
    plat::ui::messageBox(std::string(text), int(plat::ui::Icon::Stop), globals().gcapp);
}

std::optional<std::string> askForFile(std::string_view message, std::string_view extension,
                                      std::string_view expectedName) {
    warningBox(message);
    plat::ui::FileRequest req;
    req.extension = std::string(extension);
    std::string chosen = windowsPath(alltrim(plat::ui::boxes().chooseFile(req)));
    if (chosen.empty()) return std::nullopt;
    // The whole last component must be the file: "XEBIEN.DBF" is not it.
    if (upper(winpath::justFName(chosen)) != upper(expectedName)) return std::nullopt;
    return winpath::addBs(winpath::justPath(chosen));
}

}  // namespace zd::liaison
