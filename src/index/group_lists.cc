// Per-group views of the keyed pairs.
#include "index/group_lists.h"

#include <algorithm>

namespace docbase {

Status GroupPairs::Build(const std::string& pair_file, const std::string& spool_file,
                         const std::vector<uint32_t>& group_of_page, long groups) {
  spool_ = spool_file;
  chunks_.assign(static_cast<size_t>(groups), {});
  // Each group collects its pairs in a buffer of its own; a full buffer
  // goes to the spool as one chunk.
  const size_t cap = std::clamp<size_t>((16u << 20) / std::max<long>(groups, 1), 4096, 1 << 20);
  std::vector<std::string> buffers(static_cast<size_t>(groups));
  BinaryWriter out;
  out.Open(spool_file);
  auto flush = [&](size_t g) {
    std::string& b = buffers[g];
    if (b.empty()) return;
    chunks_[g].push_back({out.offset(), b.size()});
    out.Write(b.data(), b.size());
    b.clear();
  };
  PairReader in;
  in.Open(pair_file);
  PairRecord pair;
  while (in.Next(&pair)) {
    uint32_t g = pair.page < group_of_page.size() ? group_of_page[pair.page] : 0;
    if (g == 0) continue;
    std::string& b = buffers[g - 1];
    AppendPair(&b, pair);
    if (b.size() >= cap) flush(g - 1);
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
                               const std::vector<ForeignLine>& foreign)
    : group_of_page_(group_of_page), foreign_(foreign) {
  in_.Open(pair_file);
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
    if (key->groups.empty() || key->groups.back().first != g) key->groups.push_back({g, 0});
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
  // hold the key.
  while (foreign_at_ < foreign_.size() && foreign_[foreign_at_].key < key->key) ++foreign_at_;
  for (; foreign_at_ < foreign_.size() && foreign_[foreign_at_].key == key->key; ++foreign_at_) {
    uint32_t page = foreign_[foreign_at_].page;
    uint32_t g = page < group_of_page_.size() ? group_of_page_[page] : 0;
    bool own = false;
    for (auto& entry : key->groups) {
      if (entry.first == g) {
        ++entry.second;
        own = true;
      }
    }
    if (own || g == 0) continue;
    auto it = std::find_if(key->named_only.begin(), key->named_only.end(),
                           [&](const auto& e) { return e.first == g; });
    if (it == key->named_only.end()) key->named_only.push_back({g, 1});
    else ++it->second;
  }
  return true;
}

}  // namespace docbase
