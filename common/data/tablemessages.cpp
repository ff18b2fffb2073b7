#include "common/data/tablemessages.h"

#include "common/data/globals.h"
#include "platform/xbase/error.h"
#include "platform/xbase/order.h"
#include "platform/xbase/workarea.h"

namespace zd {
namespace {

constexpr const char* kAlias = "ZDMESSAGE";

// Closes the lookup's own area on every way out.
struct ZoneMessages {
    xbase::WorkAreas& w;
    ~ZoneMessages() { w.close(kAlias); }
};

}  // namespace

std::optional<std::string> TableMessages::msglib(std::string_view code) {
    auto& w = xbase::workAreas();
    xbase::WorkAreas::Saved selection(w);
    ZoneMessages zone{w};
    try {
        xbase::UseOptions o;
        o.alias = kAlias;
        o.area = xbase::kFreeArea;
        o.select = true;
        o.again = true;  // the product may hold it open under its own alias
        w.use(globals().grepprg + "MESSAGE", o);
        xbase::setOrder("message", kAlias);
        // The key padded to its length, so that "ID01" does not find "ID010".
        const xbase::Indexes* ix = xbase::indexesOf(kAlias);
        const int longueur = ix ? ix->tagDef(ix->order()).keyLength : 0;
        if (longueur > 0 && code.size() > size_t(longueur)) return std::nullopt;
        const std::string cle =
            longueur > 0 ? xbase::padRight(code, size_t(longueur)) : std::string(code);
        if (!xbase::seek(xbase::Value::text(cle), kAlias, false)) return std::nullopt;
        return std::string(xbase::trimRight(w.cursor(kAlias).get("msglib").str()));
    } catch (const xbase::Error&) {
        return std::nullopt;
    }
}

}  // namespace zd
