// The sort of word occurrence records: in-memory runs, binary run files and
// a k-way merge, in memory bounded by the run size whatever the input size.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "common/status.h"

namespace docbase {

/// One word occurrence as the sort sees it. `word` is at most 4096 bytes and
/// holds no double quote, CR or LF (it may hold any other byte, 0 included).
struct WordRecord {
  uint32_t seq = 0;     ///< position in extraction order (unique, < 2^32)
  uint32_t page = 0;    ///< page rank: page order is rank order
  uint32_t line = 0;    ///< 1-based line number
  uint32_t column = 0;  ///< 1-based column
  std::string_view word;
};

/// The longest word the sort takes, in bytes.
inline constexpr size_t kMaxSortedWordBytes = 4096;

/// Word order: the record line  "F","P","L","W","C","W"  compared in plain
/// byte order, where F is the word with ASCII A-Z lower-cased, P the page,
/// L the line right-aligned in 10 characters with blanks in front, C the
/// column right-aligned in 6 characters (a wider number written whole).
/// Since no field holds a double quote, that is: F followed by '"' compared
/// bytewise (unsigned); then page rank; then line (numeric); then the word
/// as written followed by '"' bytewise; then the column compared as its
/// 6-wide text (numeric while both are below 1000000; "1000000" sorts
/// before "999999"); then seq (so the order is total and deterministic).
bool WordOrderLess(const WordRecord& a, const WordRecord& b);

/// Sorts WordRecords in word order in bounded memory: records are collected
/// into in-memory runs of at most `run_records` records (and at most about
/// 64 MiB of word bytes per run); when more than one run is needed, each
/// full run is sorted and written as a binary run file into `folder`
/// (file names "run_<n>.bin"; created with common/io.h OpenForWriting so no
/// symbolic link is followed), and the runs are merged `merge_width` at a
/// time (at least 2; and never more at once than the open-file limit allows
/// -- getrlimit(RLIMIT_NOFILE) on POSIX less a margin of 128 descriptors,
/// _getmaxstdio on Windows) in as many passes as needed, so that no setting
/// fails or loses a record. A single run never touches the disk. Run files
/// are deleted as soon as they are merged; the folder itself is the
/// caller's.
///
/// A full run is sorted and written by a background thread while the caller
/// fills the next one, so at most two runs are in memory at once. The last
/// run stays in memory and joins the final merge directly.
///
/// Memory: per run 64 bytes a record (an entry and its radix-sort scratch)
/// and the word bytes, two runs at most; a merge adds up to 32 MiB of read
/// buffers and a 1 MiB write buffer.
///
/// Failures are returned as Status (and kept in status()); the sorter does
/// not record them as the run's failure itself, which is the caller's
/// choice.
/// The files the process may open at once (the open-file limit), or
/// SIZE_MAX when there is no limit.
size_t OpenFileLimit();

class WordSorter {
 public:
  WordSorter(std::string folder, size_t run_records, size_t merge_width);
  ~WordSorter();  // removes any run files left
  WordSorter(const WordSorter&) = delete;
  WordSorter& operator=(const WordSorter&) = delete;

  /// Copies the record in. Fails only when a run file cannot be written
  /// (the failure of a run written in the background shows at a later Add
  /// or at Finish). Once failed, the sorter stays failed.
  Status Add(const WordRecord& record);
  /// Ends the input: sorts the last run and merges the run files down to at
  /// most merge_width (and the open-file limit) runs for the final merge.
  Status Finish();
  /// After Finish: the next record in word order; false at the end or on a
  /// read error (then status() tells). `*record`'s word stays valid until
  /// the next call.
  bool Next(WordRecord* record);
  Status status() const;
  /// Bytes written to run files so far, and the largest total size of the
  /// run files on disk at any one time.
  uint64_t bytes_written() const;
  uint64_t peak_disk_bytes() const;
  size_t records() const;  ///< records added

  /// Run files written so far (intermediate merge outputs included).
  size_t run_files_written() const;
  /// Merge passes made before the final merge.
  size_t merge_passes() const;
  /// Sets the most word bytes one run holds (default 64 MiB; at least 1).
  /// For tests; call before the first Add.
  void set_max_run_bytes(size_t bytes);
  /// Names the run files "<prefix><n>.bin" instead of "run_<n>.bin", so that
  /// two sorters may share a folder. Call before the first Add.
  void set_file_prefix(std::string prefix) { prefix_ = std::move(prefix); }
  /// Gives back the memory of the runs once every record has been read.
  void Release();
  /// The most input files one merge opens: `merge_width` (at least 2)
  /// bounded by the open-file limit, less one descriptor for the output.
  size_t EffectiveMergeWidth() const;

  // Implementation types, public only for the file's own helpers.
  struct Entry;
  struct Head;
  struct Run;
  struct RunFile;
  class RunReader;
  class RunWriter;
  class Merger;

 private:
  Status Spill();
  void WorkerLoop();
  Status WaitForWorker();
  void StopWorker();
  Status WriteRun(Run& run, uint32_t number, RunFile* file);
  Status MergeFiles(const std::vector<RunFile>& inputs, RunFile* merged);
  std::string RunPath(uint32_t number) const;
  void RemoveRunFile(const RunFile& file);
  void Fail(const Status& status);

  std::string folder_;
  std::string prefix_ = "run_";
  size_t run_records_;
  size_t merge_width_;
  size_t max_run_bytes_;
  size_t records_ = 0;
  bool finished_ = false;
  Status status_;

  std::unique_ptr<Run> fill_;   // the run the caller fills
  std::unique_ptr<Run> spill_;  // the run the worker sorts and writes
  // Runs on disk, in the order written; merged ones are removed.
  std::vector<RunFile> files_;
  uint32_t next_number_ = 0;
  uint32_t job_number_ = 0;  // the number of the run file spill_ goes to
  std::atomic<size_t> run_files_written_{0};
  size_t merge_passes_ = 0;

  std::atomic<uint64_t> bytes_written_{0};
  std::atomic<uint64_t> disk_bytes_{0};
  std::atomic<uint64_t> peak_disk_bytes_{0};

  // The background writer: `job_` is set by the caller when spill_ holds a
  // run to write, cleared by the worker when it is written (or failed).
  std::thread worker_;
  std::mutex mutex_;
  std::condition_variable cv_;
  bool job_ = false;
  bool stop_ = false;
  Status worker_status_;

  // Reading after Finish: either the last run alone or a merge.
  size_t cursor_ = 0;  // next entry of fill_ when no file was written
  std::unique_ptr<Merger> merger_;
};

}  // namespace docbase
