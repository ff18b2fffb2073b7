// The order layer of a table or cursor: its tags kept current in memory,
// the active order that navigation follows, and seeks. Without an active
// order the cursor walks in physical order; the tag set listens to every
// change of its cursor, so each tag stays current.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/xbase/cdx.h"
#include "platform/xbase/cursor.h"

namespace xbase {

// INDEX ON keyExpr TAG name [FOR forExpr] [DESCENDING] [UNIQUE].
struct TagSpec {
    std::string name;
    std::string keyExpr;
    std::string forExpr{};
    bool descending = false;
    bool unique = false;
};

using KeyFunction = std::function<Value(Cursor&)>;
using ForFunction = std::function<bool(Cursor&)>;

struct TagSet;
struct TagOrder;

class Indexes : public Ordering, public RecordListener {
  public:
    // The structural index of a table just opened from dbfHostPath: the
    // .cdx of the same stem when there is one (no tags otherwise). The tag
    // orders come from the cache when neither file changed since they were
    // built; from the file when we wrote it for the table as it is; else
    // they are rebuilt from the table. justOpened: the table was opened a
    // moment ago, so its open stamp serves without another look at the
    // file. Errors: kIndexMismatch (damaged file).
    static std::shared_ptr<Indexes> openStructural(Cursor& table, const std::string& dbfHostPath,
                                                   std::string alias = {}, bool justOpened = false);
    // Tags of an in-memory cursor: kept in memory only.
    static std::shared_ptr<Indexes> inMemory(Cursor& cursor, std::string alias = {});

    ~Indexes() override;
    Indexes(const Indexes&) = delete;
    Indexes& operator=(const Indexes&) = delete;

    // Tags, numbered from 1 in creation order.
    int tagCount() const;
    std::string tagName(int n) const;            // "" outside 1..count
    int tagNumber(std::string_view name) const;  // case-insensitive, 0 when absent
    const CdxTagDef& tagDef(int n) const;        // kTagNotFound outside

    // SET ORDER TO n / TAG name [ASCENDING | DESCENDING]: 0 or "" is the
    // physical order. Without a direction the tag's own applies.
    // Errors: kTagNotFound.
    void setOrder(int n, std::optional<bool> descending = {});
    void setOrder(std::string_view tag, std::optional<bool> descending = {});
    int order() const;
    std::string orderName() const { return tagName(order()); }
    bool descending() const;  // of the active walk

    // SEEK on the active order: character keys with SET EXACT off match a
    // shorter value as a prefix; soft (default SET NEAR) leaves the cursor on
    // the first key after the value when none matches, else at end of file.
    // Hidden records (SET DELETED, filter) are passed over. Errors:
    // kTagNotFound without an active order, kTypeMismatch.
    bool seek(const Value& key, std::optional<bool> soft = {});
    bool found() const { return found_; }

    // Creates (or replaces) a tag and builds it; the key and FOR expressions
    // are compiled by the expression layer. Tables write their .cdx at once.
    void createTag(const TagSpec& spec);
    // The same with functions of our own (the texts are still stored).
    void createTag(const TagSpec& spec, KeyFunction key, ForFunction cond = {});
    void deleteTag(std::string_view name);  // kTagNotFound
    void deleteAllTags();

    // Writes the .cdx when a change is pending (tables only). The
    // destructor does the same, without throwing.
    void flush();
    const std::string& cdxPath() const;  // empty for cursors

    // Keys of tag n in walk order (readable form, record number): tests
    // and diagnostics.
    std::vector<std::pair<std::string, int64_t>> walk(int n) const;

    // Ordering
    int64_t first() override;
    int64_t last() override;
    int64_t next(int64_t recno) override;
    int64_t prev(int64_t recno) override;
    // RecordListener
    void beforeChange(Cursor& c, int64_t recno) override;
    void beforeAppend(Cursor& c) override;
    void changeAborted(Cursor& c) override;
    void afterChange(Cursor& c, int64_t recno) override;
    void afterAppend(Cursor& c, int64_t recno) override;
    void afterRewrite(Cursor& c) override;
    void closing(Cursor& c) override;

  private:
    struct Made {};  // only the engine makes them (through make_shared)

  public:
    Indexes(Made, Cursor& c, std::shared_ptr<TagSet> set);

  private:
    void activate(std::shared_ptr<TagOrder> tag, std::optional<bool> descending);
    void changed();
    void checkActive();
    void catchUp();
    bool behind() const;
    bool seekAgain(const Value& key, std::optional<bool> soft);
    void rebuildAll();
    void refuseUnkept() const;
    void beginChange();
    void endChange(bool done);
    template <class Update>
    void eachTag(Update&& update);

    Cursor& cursor_;
    bool cursorGone_ = false;  // it closed or went first: not touched again
    std::shared_ptr<TagSet> set_;
    std::shared_ptr<TagOrder> active_;
    std::optional<bool> direction_;
    bool found_ = false;
    uint64_t generation_ = 0;  // of the tag list when active_ was checked
    int64_t seekStart_ = 0;    // during a seek: where the walk starts
    bool reseeking_ = false;   // a seek made again over records just appended
    // Keys of the record being edited, for tags read from pages.
    struct Before {
        std::string key;
        bool member = false;
        bool valid = false;
    };
    std::vector<Before> before_;
};

// Tag orders kept for files that are not open (and reuses of open ones).
size_t indexCacheSize();
void clearIndexCache();
// Gives back the descriptors the cached orders of closed tables read their
// pages through (CLOSE ALL); they are taken again, after a look at the
// file, at the next open.
void closeIndexFiles();
// Number of tag builds from table records so far (tests of the cache).
uint64_t indexTagBuilds();

}  // namespace xbase
