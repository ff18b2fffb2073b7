#include "common/ui/rowindex.h"

#include <stdexcept>

namespace zd {

void RowIndex::assign(std::vector<int64_t> recnos) {
    slots_ = std::move(recnos);
    const size_t n = slots_.size();
    gone_.assign(n, 0);
    tree_.assign(n + 1, 0);
    pos_.clear();
    pos_.reserve(n);
    // Linear build: each node passes its sum to its parent.
    for (size_t i = 1; i <= n; ++i) {
        tree_[i] += 1;
        const size_t parent = i + (i & (~i + 1));
        if (parent <= n) tree_[parent] += tree_[i];
        pos_[slots_[i - 1]] = i - 1;
    }
    alive_ = int(n);
}

void RowIndex::add(size_t pos, int delta) {
    for (; pos < tree_.size(); pos += pos & (~pos + 1)) tree_[pos] += delta;
}

int RowIndex::prefix(size_t pos) const {
    int s = 0;
    for (; pos > 0; pos -= pos & (~pos + 1)) s += tree_[pos];
    return s;
}

int64_t RowIndex::recnoAt(int row) const {
    if (row < 0 || row >= alive_) throw std::out_of_range("row");
    // Descends to the slot holding the (row+1)-th row still shown.
    size_t pos = 0;
    int rest = row + 1;
    size_t step = 1;
    while (step * 2 < tree_.size()) step *= 2;
    for (; step > 0; step /= 2) {
        const size_t next = pos + step;
        if (next < tree_.size() && tree_[next] < rest) {
            pos = next;
            rest -= tree_[next];
        }
    }
    return slots_[pos];
}

int RowIndex::rowOf(int64_t recno) const {
    auto it = pos_.find(recno);
    if (it == pos_.end() || gone_[it->second]) return -1;
    return prefix(it->second + 1) - 1;
}

void RowIndex::removeRow(int row) {
    const int64_t recno = recnoAt(row);
    const size_t p = pos_.at(recno);
    gone_[p] = 1;
    pos_.erase(recno);
    add(p + 1, -1);
    --alive_;
}

void RowIndex::append(int64_t recno) {
    slots_.push_back(recno);
    gone_.push_back(0);
    const size_t i = slots_.size();  // 1-based slot of the new row
    // Node i covers (i - lowbit(i), i]: the new row plus those before it.
    const size_t low = i & (~i + 1);
    tree_.push_back(1 + prefix(i - 1) - prefix(i - low));
    pos_[recno] = i - 1;
    ++alive_;
}

std::vector<int64_t> RowIndex::shown() const {
    std::vector<int64_t> r;
    r.reserve(size_t(alive_));
    for (size_t i = 0; i < slots_.size(); ++i)
        if (!gone_[i]) r.push_back(slots_[i]);
    return r;
}

}  // namespace zd
