// The word finder: the words files in the all-words index's order and the
// page script that searches them. Words compare as the index compares them:
// ASCII letters in either case alike, every other byte as it is.
#include "site/word_finder.h"

#include <algorithm>

#include "common/ascii.h"
#include "common/io.h"
#include "common/numbers.h"
#include "services/commands.h"

namespace docbase {
namespace {

// Counts the bytes two strings share from their start, comparing byte by byte: "apple" and "apply"
// give 4, and an empty string gives 0. It is called on folded words, so it compares as the index
// does.
size_t CommonStart(std::string_view a, std::string_view b) {
  size_t n = std::min(a.size(), b.size());
  size_t i = 0;
  while (i < n && a[i] == b[i]) ++i;
  return i;
}

// The code point of the whole UTF-8 sequence of `length` bytes at `at`.
uint32_t CodePoint(std::string_view text, size_t at, size_t length) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[at + i]); };
  if (length == 1) return byte(0);
  // The lead byte keeps its payload bits: 0x7f >> length keeps 5, 4 or 3 of them for lengths 2, 3
  // and 4. Each following byte then adds six bits. For example, "é" (c3 a9) gives 3 << 6 | 0x29 =
  // 0xe9. Callers pass only whole sequences that Utf8CharLength accepted.
  uint32_t cp = byte(0) & (0x7f >> length);
  for (size_t i = 1; i < length; ++i) cp = cp << 6 | (byte(i) & 0x3f);
  return cp;
}

// Writes four lowercase hex digits, high nibble first, so only the low 16 bits of `unit` show.
// Code points past 0xffff are split into surrogates before they reach this function.
void AppendUnicodeEscape(std::string* out, uint32_t unit) {
  static constexpr char kHex[] = "0123456789abcdef";
  out->append("\\u");
  for (int shift = 12; shift >= 0; shift -= 4) out->push_back(kHex[(unit >> shift) & 0xf]);
}

// The page script. Its lines are written with CR LF.
constexpr std::string_view kFinderScript = R"JS(// The word finder of the document base: a "Find a word" field over the
// words of the all-words index, which words.js lists (or the files it names).
(function () {
  'use strict';
  var MOST = 20;
  var parts = null, files = [], loaded = [], asked = [], links = [], chosen = 0;
  var box = document.createElement('section');
  box.id = 'finder';
  box.style.cssText = 'margin: 0.5em 0; font-family: sans-serif';
  var label = document.createElement('label');
  label.appendChild(document.createTextNode('Find a word '));
  var field = document.createElement('input');
  field.type = 'text';
  field.id = 'finder-field';
  field.autocomplete = 'off';
  field.spellcheck = false;
  field.title = 'Type the start of a word; "/" comes back here';
  label.appendChild(field);
  box.appendChild(label);
  var note = document.createElement('div');
  note.id = 'finder-note';
  box.appendChild(note);
  var list = document.createElement('ol');
  list.id = 'finder-list';
  list.style.cssText = 'margin: 0.2em 0; padding-left: 2em';
  box.appendChild(list);
  document.body.insertBefore(box, document.body.firstChild);

  // ASCII letters in either case alike, every other character as it is.
  function fold(text) {
    return text.replace(/[A-Z]+/g, function (s) { return s.toLowerCase(); });
  }
  // A word as the index page shows it: its character references read.
  var reader = document.createElement('textarea');
  function shown(word) {
    if (word.indexOf('&') < 0) return word;
    reader.innerHTML = word;
    return reader.value;
  }
  function keyText(n) {
    var s = String(n);
    while (s.length < 8) s = '0' + s;
    return 'id' + s;
  }
  function load(name) {
    var script = document.createElement('script');
    script.src = name;
    script.onerror = function () { note.textContent = 'The word list ' + name + ' could not be loaded.'; };
    (document.head || document.documentElement).appendChild(script);
  }
  // A file may hold words that begin with `text` when one of its starts
  // begins with the text or the text with it.
  function mayHold(starts, text) {
    for (var i = 0; i < starts.length; ++i) {
      if (starts[i].startsWith(text) || text.startsWith(starts[i])) return true;
    }
    return false;
  }
  function show() {
    var text = field.value, wanted = fold(text);
    var found = [], waiting = false;
    if (wanted && parts) {
      for (var f = 0; f < files.length && found.length <= MOST; ++f) {
        if (!mayHold(files[f], wanted)) continue;
        var file = loaded[f];
        if (!file) {
          if (!asked[f]) {
            asked[f] = true;
            load('words_' + (f + 1) + '.js');
          }
          waiting = true;
          break;
        }
        for (var i = 0; i < file.folded.length && found.length <= MOST; ++i) {
          if (file.folded[i].startsWith(wanted)) found.push([file.words, 4 * i]);
        }
      }
    }
    var more = found.length > MOST;
    if (more) found.length = MOST;
    while (list.firstChild) list.removeChild(list.firstChild);
    links = [];
    for (var k = 0; k < found.length; ++k) {
      var words = found[k][0], at = found[k][1];
      var item = document.createElement('li');
      var link = document.createElement('a');
      link.href = parts[words[at + 1]] + '#' + keyText(words[at + 2]);
      link.textContent = shown(words[at]);
      item.appendChild(link);
      item.appendChild(document.createTextNode(' (' + words[at + 3] + ')'));
      list.appendChild(item);
      links.push(link);
    }
    chosen = 0;
    mark();
    if (!wanted) note.textContent = '';
    else if (!parts || waiting) note.textContent = 'Looking for the words\u2026';
    else if (!found.length) note.textContent = 'No word begins with \u201c' + text + '\u201d.';
    else if (more) note.textContent = 'The first ' + MOST + ' words that begin with \u201c' + text + '\u201d:';
    else note.textContent = '';
  }
  function mark() {
    for (var i = 0; i < links.length; ++i) {
      links[i].parentNode.style.background = i === chosen ? '#ddd' : '';
      links[i].parentNode.className = i === chosen ? 'chosen' : '';
    }
  }
  field.addEventListener('input', show);
  field.addEventListener('keydown', function (e) {
    if (e.key === 'ArrowDown' || e.key === 'ArrowUp') {
      if (links.length) {
        chosen = e.key === 'ArrowDown' ? Math.min(chosen + 1, links.length - 1) : Math.max(chosen - 1, 0);
        mark();
      }
      e.preventDefault();
    } else if (e.key === 'Enter') {
      if (links.length) window.location.href = links[chosen].href;
      e.preventDefault();
    } else if (e.key === 'Escape') {
      field.value = '';
      show();
      e.preventDefault();
    }
  });
  document.addEventListener('keydown', function (e) {
    if (e.key !== '/' || e.ctrlKey || e.altKey || e.metaKey) return;
    var t = e.target;
    if (t && (t.tagName === 'INPUT' || t.tagName === 'TEXTAREA' || t.isContentEditable)) return;
    e.preventDefault();
    field.focus();
  });

  window.docbaseFinder = {
    // The index parts, and for each words file the starts of its words.
    index: function (partNames, fileStarts) {
      parts = partNames;
      files = fileStarts;
      show();
    },
    // The words of file `f`: word, part, key number and count, in turn.
    words: function (f, words) {
      var folded = [];
      for (var i = 0; i < words.length; i += 4) folded.push(fold(shown(words[i])));
      loaded[f] = { words: words, folded: folded };
      show();
    }
  };
  load('words.js');
})();
)JS";

}  // namespace

// --no-word-finder wins over both ways of turning the finder on.
bool WordFinderOn(const RunOptions& options) {
  if (options.no_word_finder) return false;
  return options.word_finder || options.group_size_auto;
}

void WriteFinderHook(LineWriter& out) {
  out.Write("<script src=\"");
  out.Write(kFinderScriptName);
  out.Write("\"></script>");
  out.EndLine();
}

size_t Utf8CharLength(std::string_view text, size_t at) {
  // Past the end of `text`, a byte reads as -1, which fails every range below. A sequence cut
  // short by the end of the text therefore counts like one cut by a bad byte.
  const auto byte = [&](size_t i) -> int {
    return at + i < text.size() ? static_cast<uint8_t>(text[at + i]) : -1;
  };
  const int lead = byte(0);
  if (lead < 0x80) return 1;
  size_t length;
  // The second byte's range is narrowed for some lead bytes, as well-formed UTF-8 requires. After
  // 0xe0 and 0xf0 it refuses overlong forms, after 0xed it refuses surrogates, and after 0xf4 it
  // keeps the code point below 0x110000.
  int low = 0x80, high = 0xbf;  // the range of the second byte
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    if (lead == 0xe0) low = 0xa0;
    if (lead == 0xed) high = 0x9f;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    if (lead == 0xf0) low = 0x90;
    if (lead == 0xf4) high = 0x8f;
  } else {
    // Bytes 0x80 to 0xc1 and 0xf5 to 0xff start no sequence, so each counts as one byte.
    return 1;
  }
  for (size_t i = 1; i < length; ++i) {
    const int b = byte(i);
    // Returns how many bytes came before the bad one. For e2 82 41 it returns 2, and 0x41 is then
    // read as a character of its own.
    if (b < (i == 1 ? low : 0x80) || b > (i == 1 ? high : 0xbf)) return i;
  }
  return length;
}

void AppendScriptString(std::string* out, std::string_view bytes) {
  out->push_back('"');
  for (size_t at = 0; at < bytes.size();) {
    const uint8_t c = static_cast<uint8_t>(bytes[at]);
    const size_t length = Utf8CharLength(bytes, at);
    if (c >= 0x80) {
      // A byte that starts no character, or a sequence cut short, is one
      // replacement character, as browsers show it.
      const size_t full = c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : 2;
      // `full` is the length the lead byte asks for. Utf8CharLength returns less when a bad byte
      // or the end of the text cuts the sequence short.
      if (c < 0xc2 || c > 0xf4 || length < full) {
        AppendUnicodeEscape(out, 0xfffd);
      } else {
        uint32_t cp = CodePoint(bytes, at, length);
        // JavaScript strings hold UTF-16, so a code point past 0xffff is written as two
        // surrogates. For U+1F600, subtracting 0x10000 leaves 0xf600, which gives 0xd800 + 0x3d =
        // 0xd83d and 0xdc00 + 0x200 = 0xde00.
        if (cp >= 0x10000) {
          cp -= 0x10000;
          AppendUnicodeEscape(out, 0xd800 + (cp >> 10));
          AppendUnicodeEscape(out, 0xdc00 + (cp & 0x3ff));
        } else {
          AppendUnicodeEscape(out, cp);
        }
      }
    } else if (c == '"' || c == '\\') {
      out->push_back('\\');
      out->push_back(static_cast<char>(c));
    } else if (c < 0x20 || c == 0x7f || c == '<' || c == '>' || c == '&') {
      AppendUnicodeEscape(out, c);
    } else {
      out->push_back(static_cast<char>(c));
    }
    // Moves past every byte of the character, even when it became one U+FFFD. A cut sequence
    // therefore gives one replacement character, not one per byte.
    at += length;
  }
  out->push_back('"');
}

WordFileWriter::WordFileWriter(std::string folder, size_t chunk_bytes)
    : folder_(std::move(folder)), chunk_bytes_(std::max<size_t>(chunk_bytes, 1)) {}

// Word i's folded bytes run from the end of word i - 1 (or from 0 for the first word) to its own
// end in folded_. The offsets count from the first word still held.
std::string_view WordFileWriter::Folded(size_t i) const {
  const size_t begin = i == 0 ? 0 : folded_end_[i - 1];
  return std::string_view(folded_).substr(begin, folded_end_[i] - begin);
}

// Keeps each word twice: folded, for comparing starts, and as its record (quoted word, part, key,
// count). The record uses the order in which the script's words() reads entries in fours.
void WordFileWriter::Add(std::string_view word, uint32_t key, size_t part, uint64_t count) {
  for (char c : word) folded_.push_back(LowerByte(c));
  folded_end_.push_back(folded_.size());
  AppendScriptString(&records_, word);
  records_.push_back(',');
  AppendDecimal(&records_, static_cast<long long>(part));
  records_.push_back(',');
  AppendDecimal(&records_, static_cast<long long>(key));
  records_.push_back(',');
  AppendDecimal(&records_, static_cast<long long>(count));
  // Every record ends with a comma, so the last one before "]" leaves a trailing comma, which
  // JavaScript arrays allow.
  records_.append(",\r\n");
  record_end_.push_back(records_.size());
  // Nothing is written until the held records pass chunk_bytes_, and never while fewer than two
  // words are held. A cut must leave at least the newest word behind for the next file.
  if (records_.size() <= chunk_bytes_ || record_end_.size() < 2) return;
  // The file ends, in its second half, where two neighbouring words share
  // the shortest start, so that few starts tell its words from the rest.
  const size_t n = record_end_.size();
  // If no better place is found, the file takes every word but the newest.
  size_t cut = n - 1;
  size_t best = CommonStart(Folded(n - 2), Folded(n - 1));
  // Scans the possible cuts from the end back to n / 2, and only a strictly shorter share wins.
  // Ties therefore keep the larger file, and the file takes at least n / 2 words, rounded down.
  // For n = 6 the cuts tried are 5, 4 and 3; for n = 2 the loop does not run.
  for (size_t i = n - 2; i >= std::max<size_t>(n / 2, 1); --i) {
    const size_t shared = CommonStart(Folded(i - 1), Folded(i));
    if (shared < best) {
      best = shared;
      cut = i;
    }
  }
  // Word `cut` stays held as the next file's first word, which WriteChunk compares across the
  // border.
  WriteChunk(cut, true);
}

// Writes words [0, words) as the next file and keeps the rest.
void WordFileWriter::WriteChunk(size_t words, bool has_next) {
  // The start of each word that no word outside the file shares: one byte
  // more than it shares with the word before the file or the one after it,
  // to the end of a character. A start that begins with the one kept before
  // adds nothing.
  lcp_.assign(words, 0);
  // In the forward pass, lcp_[i] becomes the smallest share along the chain of neighbours from
  // before_ to word i. For words in sorted order, that is the most any earlier word shares with
  // word i.
  size_t shared = has_before_ ? CommonStart(before_, Folded(0)) : 0;
  for (size_t i = 0; i < words; ++i) {
    if (i > 0) shared = std::min(shared, CommonStart(Folded(i - 1), Folded(i)));
    lcp_[i] = static_cast<uint32_t>(shared);
  }
  // The backward pass does the same from the word after the file, and lcp_[i] keeps the larger of
  // the two values. For example, with before_ "cat", file "cow" and "dog", and next word "duck",
  // the forward pass gives 1, 0 and the backward pass 1, 1. lcp_ is then 1, 1, and the starts are
  // "co" and "do".
  shared = has_next ? CommonStart(Folded(words - 1), Folded(words)) : 0;
  for (size_t i = words; i-- > 0;) {
    if (i + 1 < words) shared = std::min(shared, CommonStart(Folded(i), Folded(i + 1)));
    lcp_[i] = static_cast<uint32_t>(std::max<size_t>(lcp_[i], shared));
  }
  chunk_keys_.push_back('[');
  key_.clear();
  bool first = true;
  for (size_t i = 0; i < words; ++i) {
    std::string_view word = Folded(i);
    // The start grows by whole characters while length <= lcp_[i]. It ends one character past what
    // outside words share, or at the word's end.
    size_t length = 0;
    while (length < word.size() && length <= lcp_[i]) length += Utf8CharLength(word, length);
    // The page reads character references in the words ("&amp;" is "&"),
    // so a start ends before the first "&".
    length = std::min(length, word.find('&'));
    std::string_view start = word.substr(0, length);
    // A start that begins with the last key written is skipped, because any text that fits it also
    // fits that key. For example, "ca" followed by "cab" keeps only "ca". key_ changes only when a
    // start is written.
    if (!first && start.substr(0, key_.size()) == key_) continue;
    key_.assign(start);
    if (!first) chunk_keys_.push_back(',');
    AppendScriptString(&chunk_keys_, start);
    first = false;
  }
  // Each file's list closes with "],", so chunk_keys_ becomes the body of the second array in
  // words.js.
  chunk_keys_.append("],\r\n");

  // File names count from 1, while the index passed to words() counts from 0. This matches the
  // script, which loads 'words_' + (f + 1) for its file f.
  ++chunks_;
  LineWriter out;
  out.Open(JoinPath(folder_, "words_" + Decimal(static_cast<long long>(chunks_)) + ".js"));
  out.Write("docbaseFinder.words(");
  out.Write(Decimal(static_cast<long long>(chunks_ - 1)));
  out.Write(",[");
  out.EndLine();
  // Writes only the records of words [0, words); the later records stay for the next file.
  out.Write(std::string_view(records_).substr(0, record_end_[words - 1]));
  out.Line("]);");
  // Only the first failure is kept.
  if (!out.Close() && status_.ok()) status_ = out.status();

  // Keeps the file's last word for the next file's forward pass.
  before_.assign(Folded(words - 1));
  has_before_ = true;
  // Drops the written words and shifts the remaining end offsets by the dropped length. Index 0 is
  // then again the first held word, so Folded keeps working.
  const size_t folded_cut = folded_end_[words - 1];
  const size_t record_cut = record_end_[words - 1];
  folded_.erase(0, folded_cut);
  records_.erase(0, record_cut);
  folded_end_.erase(folded_end_.begin(), folded_end_.begin() + static_cast<long>(words));
  record_end_.erase(record_end_.begin(), record_end_.begin() + static_cast<long>(words));
  for (size_t& end : folded_end_) end -= folded_cut;
  for (size_t& end : record_end_) end -= record_cut;
}

// `alone` holds while no file has been cut, and then every word goes into words.js itself. An
// empty vocabulary gives an empty list there. Otherwise, any held words make the last file, with
// no word after it.
Status WordFileWriter::Finish(const std::vector<std::string>& part_names) {
  const bool alone = chunks_ == 0;
  if (!alone && !record_end_.empty()) WriteChunk(record_end_.size(), false);
  LineWriter out;
  out.Open(JoinPath(folder_, std::string(kWordsFileName)));
  if (alone) {
    // The words before the index: a page whose field already holds text
    // looks for its words once it knows the index, and must find them
    // loaded, not ask for a words file that is not there.
    out.Line("docbaseFinder.words(0,[");
    out.Write(records_);
    out.Line("]);");
  }
  out.Write("docbaseFinder.index([");
  std::string name;
  // The part names, each written as a script string, form the script's parts array. Each record's
  // part number indexes into this array.
  for (size_t i = 0; i < part_names.size(); ++i) {
    if (i > 0) out.Write(',');
    name.clear();
    AppendScriptString(&name, part_names[i]);
    out.Write(name);
  }
  out.Write("],[");
  out.EndLine();
  if (alone) {
    // One file: every word may begin with any text.
    out.Line("[\"\"],");
  } else {
    out.Write(chunk_keys_);
  }
  out.Line("]);");
  if (!out.Close() && status_.ok()) status_ = out.status();
  return status_;
}

// LineCursor ends lines at LF, CR LF or a lone CR, and Line ends each with CR LF. The script is
// therefore written with CR LF, whatever ends the raw string's lines.
Status WriteFinderScript(const std::string& folder) {
  LineWriter out;
  out.Open(JoinPath(folder, std::string(kFinderScriptName)));
  std::string_view line;
  for (LineCursor script(kFinderScript); script.Next(&line);) out.Line(line);
  if (!out.Close()) return out.status();
  return Status();
}

}  // namespace docbase
