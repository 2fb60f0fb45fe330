// Per-group views of the keyed pairs.
#include "index/group_lists.h"

#include <algorithm>

#include "common/spool_budget.h"

namespace docbase {
namespace {

// The bytes the groups' buffers hold together at most.
constexpr size_t kGroupSpoolBytes = 16u << 20;

}  // namespace

Status GroupPairs::Build(const std::string& pair_file, const std::string& spool_file,
                         const std::vector<uint32_t>& group_of_page, long groups) {
  spool_ = spool_file;
  chunks_.assign(static_cast<size_t>(groups), {});
  // Each group collects its pairs in a buffer of its own. Together they hold
  // at most the budget: then every buffer goes to the spool as a chunk of its
  // group and gives its memory back. A buffer that reaches its share of the
  // budget goes alone, so that few groups make few, large chunks.
  const size_t budget = std::max<size_t>(1, SpoolBudget(kGroupSpoolBytes));
  const size_t share = std::clamp<size_t>(budget / std::max<long>(groups, 1), 4096, 1 << 20);
  // Where the shares of all groups exceed the budget, a flushed buffer gives
  // its memory back.
  const bool keep_room = share * static_cast<size_t>(std::max<long>(groups, 1)) <= budget;
  std::vector<std::string> buffers(static_cast<size_t>(groups));
  std::vector<uint32_t> filled;  // groups whose buffer took pairs since the last flush of all
  std::vector<bool> listed(static_cast<size_t>(groups), false);
  size_t held = 0;
  BinaryWriter out;
  out.Open(spool_file);
  auto flush = [&](size_t g) {
    std::string& b = buffers[g];
    if (b.empty()) return;
    chunks_[g].push_back({out.offset(), b.size()});
    out.Write(b.data(), b.size());
    held -= b.size();
    b.clear();
  };
  PairReader in;
  in.Open(pair_file);
  PairRecord pair;
  while (in.Next(&pair)) {
    uint32_t g = pair.page < group_of_page.size() ? group_of_page[pair.page] : 0;
    if (g == 0) continue;
    std::string& b = buffers[g - 1];
    if (!listed[g - 1]) {
      listed[g - 1] = true;
      filled.push_back(g - 1);
    }
    const size_t before = b.size();
    AppendPair(&b, pair);
    held += b.size() - before;
    if (b.size() >= share) {
      flush(g - 1);
      // A long word leaves no more room behind than the share.
      if (!keep_room || b.capacity() > 2 * share) std::string().swap(b);
    } else if (held >= budget) {
      for (uint32_t f : filled) {
        flush(f);
        std::string().swap(buffers[f]);
        listed[f] = false;
      }
      filled.clear();
    }
  }
  if (!in.status().ok()) return in.status();
  for (size_t g = 0; g < buffers.size(); ++g) flush(g);
  return out.Close();
}

void GroupPairs::Reader::Open(long group) {
  group_ = group;
  chunk_ = 0;
  in_.Seek(0, 0);
}

bool GroupPairs::Reader::Next(PairRecord* pair) {
  for (;;) {
    if (in_.Next(pair)) return true;
    if (!in_.status().ok()) return false;
    const auto& chunks = pairs_.chunks_[static_cast<size_t>(group_ - 1)];
    if (chunk_ >= chunks.size()) return false;
    in_.Seek(chunks[chunk_].offset, chunks[chunk_].size);
    ++chunk_;
  }
}

KeyGroupReader::KeyGroupReader(const std::string& pair_file,
                               const std::vector<uint32_t>& group_of_page,
                               const std::string& foreign_file)
    : group_of_page_(group_of_page) {
  in_.Open(pair_file);
  foreign_in_.Open(foreign_file);
  uint32_t groups = 0;
  for (uint32_t g : group_of_page_) groups = std::max(groups, g);
  own_slot_.assign(groups + 1, 0);
  named_slot_.assign(groups + 1, 0);
  have_foreign_ = NextForeign();
}

const Status& KeyGroupReader::status() const {
  return in_.status().ok() ? foreign_in_.status() : in_.status();
}

bool KeyGroupReader::Next(KeyGroups* key) {
  if (!have_) {
    if (!in_.Next(&pending_)) return false;
    pending_word_.assign(pending_.word);
    pending_.word = pending_word_;
    have_ = true;
  }
  key->key = pending_.key;
  key->word = pending_word_;
  key->groups.clear();
  key->named_only.clear();
  auto add = [&](const PairRecord& p) {
    uint32_t g = p.page < group_of_page_.size() ? group_of_page_[p.page] : 0;
    if (g == 0) return;
    if (key->groups.empty() || key->groups.back().first != g) {
      key->groups.push_back({g, 0});
      own_slot_[g] = static_cast<uint32_t>(key->groups.size());
    }
    key->groups.back().second += p.count;
  };
  add(pending_);
  have_ = false;
  PairRecord p;
  while (in_.Next(&p)) {
    if (p.key != key->key) {
      pending_ = p;
      pending_word_.assign(p.word);
      pending_.word = pending_word_;
      have_ = true;
      break;
    }
    add(p);
  }
  // Lines of other words that hold the key's text count in the groups that
  // hold the key; the others are kept apart, in the order first met.
  while (have_foreign_ && foreign_line_.key < key->key) have_foreign_ = NextForeign();
  for (; have_foreign_ && foreign_line_.key == key->key; have_foreign_ = NextForeign()) {
    uint32_t page = foreign_line_.page;
    uint32_t g = page < group_of_page_.size() ? group_of_page_[page] : 0;
    if (g == 0) continue;
    if (own_slot_[g] != 0) {
      ++key->groups[own_slot_[g] - 1].second;
    } else if (named_slot_[g] != 0) {
      ++key->named_only[named_slot_[g] - 1].second;
    } else {
      key->named_only.push_back({g, 1});
      named_slot_[g] = static_cast<uint32_t>(key->named_only.size());
    }
  }
  for (const auto& e : key->groups) own_slot_[e.first] = 0;
  for (const auto& e : key->named_only) named_slot_[e.first] = 0;
  return true;
}

}  // namespace docbase
