// Rows of a grid model: record numbers in display order, with removals and
// appends in logarithmic time (a Fenwick tree of the rows still shown), so
// a treatment deleting many records under an open grid stays linear-ish
// instead of renumbering every row at each deletion.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

namespace zd {

class RowIndex {
  public:
    // Replaces every row (display order).
    void assign(std::vector<int64_t> recnos);
    int size() const { return alive_; }
    // Record number of a row (0-based); the row must exist.
    int64_t recnoAt(int row) const;
    // Row of a record, -1 when it is not shown.
    int rowOf(int64_t recno) const;
    void removeRow(int row);
    void append(int64_t recno);
    // The record numbers shown, in display order.
    std::vector<int64_t> shown() const;

  private:
    void add(size_t pos, int delta);  // pos 1-based
    int prefix(size_t pos) const;     // alive among 1..pos

    std::vector<int64_t> slots_;  // every row ever placed since assign()
    std::vector<char> gone_;
    std::vector<int> tree_;                    // 1-based Fenwick tree over slots_
    std::unordered_map<int64_t, size_t> pos_;  // recno -> slot (0-based)
    int alive_ = 0;
};

}  // namespace zd
