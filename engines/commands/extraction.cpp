#include "engines/commands/extraction.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include "engines/commands/password.h"
#include "engines/commands/work_queue.h"
#include "engines/commands/worker_count.h"
#include "engines/engine.h"
#include "engines/zip/member_data.h"

namespace kxengine {
namespace {

using namespace kxzip;

constexpr uint64_t kMemoryBudget = 64ull << 20;  // decoding memory of the members in flight

// A job's strings, made only when it has one: a test of 100,000 members that pass makes none.
struct JobText {
  std::string rel;    // target path
  std::string error;  // written by Plan or the worker
};

struct Job {
  const Member* member = nullptr;
  const DataSpan* span = nullptr;  // the member's span, kept by Extraction::Run
  Fault fault = Fault::None;       // written by the worker
  std::unique_ptr<JobText> text;

  const std::string& rel() const { return text ? text->rel : kNoText; }
  const std::string& error() const { return text ? text->error : kNoText; }
  JobText& Text() {
    if (!text) text = std::make_unique<JobText>();
    return *text;
  }
  static inline const std::string kNoText;
};

class Extraction {
 public:
  Extraction(const ZipReader& reader, const ExtractOptions& options, EngineUi& ui)
      : reader_(reader), opts_(options), ui_(ui), password_(options.password) {}
  int Run(const std::vector<const Member*>& chosen, TargetDir* target);

 private:
  bool Plan(Job& job, TargetDir* target);
  bool UnlockMember(Job& job);
  void RunJobs(std::vector<Job>& jobs, TargetDir* target);

  const ZipReader& reader_;
  const ExtractOptions& opts_;
  EngineUi& ui_;
  std::string password_;
  bool askedPassword_ = false;
  OverwriteAnswer sticky_ = OverwriteAnswer::Yes;
  bool stickySet_ = false;
  int failed_ = 0;
  bool cancelled_ = false;
};

bool Extraction::UnlockMember(Job& job) {
  const Member& m = *job.member;
  if (!m.encrypted()) return true;
  if (password_.empty() && !askedPassword_) {
    askedPassword_ = true;
    std::optional<std::string> pw = ObtainPassword(ui_, opts_.source, "Password for " + m.name);
    if (pw) password_ = *pw;
  }
  while (!password_.empty() && !PasswordFits(reader_, m, *job.span, password_)) {
    std::optional<std::string> pw = ui_.AskPassword("Wrong password for " + m.name + ". Password");
    if (!pw || pw->empty()) {
      job.fault = Fault::WrongPassword;
      return false;
    }
    password_ = *pw;
  }
  if (password_.empty()) {
    job.fault = Fault::NeedPassword;
    return false;
  }
  return true;
}

bool Extraction::Plan(Job& job, TargetDir* target) {
  const Member& m = *job.member;
  if (job.fault != Fault::None) return false;
  if (!target) return UnlockMember(job);
  std::string rel;
  if (!SafeRelativeName(m.name, rel)) {
    job.Text().error = UnsafeNameReason(m.name) + ": not extracted";
    return false;
  }
  if (!opts_.restoreDirs) rel = rel.substr(rel.rfind('/') + 1);
  job.Text().rel = rel;
  if (m.isSymlink() && m.size >= PATH_MAX) {
    job.Text().error = "a link whose target is longer than any path: not extracted";
    return false;
  }
  // With -o nothing needs asking: the file itself refuses what is in the way, and replaces
  // what may be replaced, without following links.
  if (opts_.overwrite && !opts_.newerOnly) return UnlockMember(job);
  time_t existing = 0;
  int what = target->Probe(rel, existing);
  if (what == 2) {
    job.Text().error = "a directory, link or other non-file is in the way: not extracted";
    return false;
  }
  if (what == 1) {
    if (opts_.newerOnly && m.mtime <= existing) return false;  // quietly kept: not newer
    if (!opts_.overwrite && !opts_.newerOnly) {
      OverwriteAnswer a = stickySet_ ? sticky_ : ui_.AskOverwrite(rel);
      if (a == OverwriteAnswer::All || a == OverwriteAnswer::None) {
        sticky_ = a;
        stickySet_ = true;
      }
      if (a == OverwriteAnswer::No || a == OverwriteAnswer::None) return false;
    }
  }
  return UnlockMember(job);
}

// Consecutive small members go to a worker together, so that a tree of tiny files is not one
// hand-over per file; a batch closes at kBatchMemory of decoding memory or at a number of members:
// fewer when each becomes a file, many when tested (a small member takes well under a microsecond
// then, a hand-over between threads tens of them).
constexpr uint64_t kBatchMemory = 256 << 10;
constexpr size_t kBatchFiles = 256, kBatchTested = 4096;
// A batch's stored bytes are read at once when they lie within this much of the archive, so that
// small members cost no read each.
constexpr uint64_t kMostHeld = 1 << 20;

// The stored bytes of jobs[first] up to jobs[last], read into `buffer` (grown as needed) when they
// lie close together; none when they do not or cannot be read (each member then reads its own).
HeldBytes Hold(const ZipReader& reader, const std::vector<Job>& jobs, size_t first, size_t last,
               std::unique_ptr<uint8_t[]>& buffer, size_t& capacity) {
  if (last - first < 2) return {};
  uint64_t lo = UINT64_MAX, hi = 0;
  for (size_t k = first; k < last; k++) {
    lo = std::min(lo, jobs[k].span->dataPos);
    hi = std::max(hi, jobs[k].span->dataPos + jobs[k].member->compressedSize);
  }
  hi = std::min(hi, reader.volumes().Size());
  if (hi <= lo || hi - lo > kMostHeld) return {};
  size_t size = size_t(hi - lo);
  try {
    if (size > capacity) {
      buffer.reset();
      capacity = 0;
      buffer.reset(new uint8_t[size]);  // not zero-filled: the read fills it
      capacity = size;
    }
    reader.Read(lo, buffer.get(), size);
  } catch (const std::exception&) {
    return {};
  }
  return {lo, buffer.get(), size};
}

void Extraction::RunJobs(std::vector<Job>& jobs, TargetDir* target) {
  std::vector<size_t> firsts;  // batch b is jobs[firsts[b]] up to jobs[firsts[b + 1]]
  std::vector<uint64_t> costs;
  uint64_t total = 0;
  size_t batchMembers = target ? kBatchFiles : kBatchTested;
  for (size_t k = 0; k < jobs.size(); k++) {
    total += jobs[k].member->size;
    uint64_t cost = DecodeMemory(*jobs[k].member);
    if (firsts.empty() || k - firsts.back() >= batchMembers || costs.back() + cost > kBatchMemory) {
      firsts.push_back(k);
      costs.push_back(0);
    }
    costs.back() += cost;
    jobs[k].fault = Fault::Cancelled;  // until it is run
  }
  firsts.push_back(jobs.size());
  // Workers take batches in order while their decoding memory fits the budget; the main thread
  // looks in on its own clock and is woken early only by the last batch.
  WorkQueue queue(costs.size(), kMemoryBudget, [&](size_t b) { return costs[b]; });
  std::mutex mu;  // for waiting on the last batch
  std::condition_variable doneCv;
  std::atomic<size_t> finished{0};
  std::atomic<bool> cancel{false};
  unsigned workers = WorkerCount(costs.size());
  // What each worker has reached (the member it runs, the bytes it has done), written by it for
  // every member and read only by the gauge: unordered, and each worker's on a cache line of its
  // own, so that no write takes a line from another core.
  struct alignas(64) Reached {
    std::atomic<size_t> job{0};
    std::atomic<uint64_t> bytes{0};
    void Add(size_t n) { bytes.store(bytes.load(std::memory_order_relaxed) + n, std::memory_order_relaxed); }
  };
  std::vector<Reached> reached(workers);
  auto run = [&](Job& j, const HeldBytes* held, Reached& at) {
    j.fault = Fault::None;
    try {
      if (target && j.member->isSymlink()) {
        std::string link;
        j.fault = DecodeMember(reader_, *j.member, *j.span, password_,
                               [&](const uint8_t* p, size_t n) { link.append(reinterpret_cast<const char*>(p), n); },
                               &cancel, held);
        if (j.fault == Fault::None) target->MakeLink(j.rel(), link);
      } else if (target) {
        TargetDir::File f(*target, j.rel(), j.member->size);
        j.fault = DecodeMember(reader_, *j.member, *j.span, password_,
                               [&](const uint8_t* p, size_t n) {
                                 f.Write(p, n);
                                 at.Add(n);
                               },
                               &cancel, held);
        // A member that completes after the stop is not put in place: the user asked for no more.
        if (j.fault == Fault::None && cancel) j.fault = Fault::Cancelled;
        if (j.fault == Fault::None) f.Finish(j.member->mtime, j.member->unixMode() & 0777);
      } else {
        j.fault = DecodeMember(reader_, *j.member, *j.span, password_,
                               [&](const uint8_t*, size_t n) { at.Add(n); }, &cancel, held);
      }
    } catch (const std::exception& e) {
      j.Text().error = e.what();
    }
  };
  auto worker = [&](Reached& at) {
    size_t b;
    std::unique_ptr<uint8_t[]> buffer;
    size_t capacity = 0;
    while (!cancel && queue.Take(b)) {
      HeldBytes held = Hold(reader_, jobs, firsts[b], firsts[b + 1], buffer, capacity);
      for (size_t k = firsts[b]; k < firsts[b + 1] && !cancel; k++) {
        at.job.store(k, std::memory_order_relaxed);
        run(jobs[k], held.data ? &held : nullptr, at);
      }
      queue.Release(b);
      if (++finished == costs.size()) {
        std::lock_guard<std::mutex> lock(mu);
        doneCv.notify_one();
      }
    }
  };
  if (!opts_.quiet) ui_.BeginProgress(target ? "Extracting" : "Testing", total);
  if (ui_.Cancelled()) cancel = true;
  std::vector<std::thread> pool;
  // A worker is started only while batches are left for it: when there is little to do, the
  // first workers have done it all before the last would have started.
  for (unsigned i = 0; i < workers && queue.taken() < costs.size(); i++)
    pool.emplace_back(worker, std::ref(reached[i]));
  {
    // A stop is looked for often, so that it comes before a large member is complete; the gauge
    // moves at most ten times a second.
    std::unique_lock<std::mutex> lock(mu);
    auto shown = std::chrono::steady_clock::now();
    while (finished < costs.size() && !(cancel && finished >= queue.taken())) {
      doneCv.wait_for(lock, std::chrono::milliseconds(10));
      lock.unlock();
      auto now = std::chrono::steady_clock::now();
      if (!opts_.quiet && now - shown >= std::chrono::milliseconds(100)) {
        // The member furthest on, and the bytes of all.
        size_t furthest = 0;
        uint64_t done = 0;
        for (const Reached& r : reached) {
          furthest = std::max(furthest, r.job.load(std::memory_order_relaxed));
          done += r.bytes.load(std::memory_order_relaxed);
        }
        ui_.Progress(jobs[furthest].member->name, done);
        shown = now;
      }
      if (ui_.Cancelled()) cancel = true;
      if (cancel) queue.Stop();
      lock.lock();
    }
  }
  for (std::thread& t : pool) t.join();
  if (!opts_.quiet) ui_.EndProgress();
  cancelled_ = cancel;
}

int Extraction::Run(const std::vector<const Member*>& chosen, TargetDir* target) {
  // Each member is located, checked and planned in one pass, and only the jobs to run are kept:
  // a second pass or list over 100,000 members would double the memory touched.
  std::vector<Job> work;
  work.reserve(chosen.size());
  MemberSpans spans(reader_);
  std::deque<DataSpan> others;  // spans of members not of the reader's list
  int skipped = 0;
  for (const Member* m : chosen) {
    if (m->isDirectory()) {
      if (target && opts_.restoreDirs) {
        std::string rel;
        if (SafeRelativeName(m->name, rel)) {
          try {
            target->MakeDirs(rel, true);
          } catch (const ZipError& e) {
            ui_.Report(e.what());
            failed_++;
          }
        }
      }
      continue;
    }
    Job j;
    j.member = m;
    try {
      j.span = spans.Find(*m);
      if (!j.span) j.span = &others.emplace_back(reader_.Locate(*m));
      j.fault = spans.Check(*m, *j.span);
    } catch (const ZipError&) {
      j.fault = Fault::Damaged;
    }
    if (Plan(j, target)) {
      work.push_back(std::move(j));
    } else if (j.fault != Fault::None || !j.error().empty()) {
      ui_.Report(m->name + ": " + (j.error().empty() ? FaultText(j.fault) : j.error()) + ".");
      failed_++;
    } else {
      skipped++;
    }
  }
  // Two members bound for one file (names without their directories): the later one is the one
  // that would remain, and only it is written, so no two writers meet at one file.
  if (target) {
    std::set<std::string_view> seen;
    std::vector<bool> later(work.size());
    for (size_t i = work.size(); i-- > 0;) later[i] = seen.insert(work[i].rel()).second;
    size_t kept = 0;
    for (size_t i = 0; i < work.size(); i++)
      if (!later[i]) skipped++;
      else if (kept++ != i) work[kept - 1] = std::move(work[i]);
    work.resize(kept);
  }
  RunJobs(work, target);
  int ok = 0;
  for (const Job& j : work) {
    if (j.fault == Fault::None && j.error().empty()) {
      ok++;
      if (!target && !opts_.quiet) ui_.List("Testing " + j.member->name + "  OK");
      continue;
    }
    if (j.fault == Fault::Cancelled) continue;
    ui_.Report(j.member->name + ": " + (j.error().empty() ? FaultText(j.fault) : j.error()) +
               (target ? ". The file was not kept." : "."));
    failed_++;
  }
  std::string verb = target ? " extracted" : " tested OK";
  std::string summary = std::to_string(ok) + " file(s)" + verb;
  if (failed_) summary += ", " + std::to_string(failed_) + " failed";
  if (skipped) summary += ", " + std::to_string(skipped) + " skipped";
  if (cancelled_) {
    ui_.Report(summary + ". Cancelled: the rest was not done.");
    return KX_ENGINE_CANCELLED;
  }
  if (!opts_.quiet || failed_) ui_.Report(summary + ".");
  return failed_ ? KX_ENGINE_WARNING : KX_ENGINE_OK;
}

}  // namespace

MemberSpans::MemberSpans(const ZipReader& reader) : reader_(reader) {
  const std::vector<Member>& members = reader.members();
  located_.resize(members.size());
  found_.assign(members.size(), false);
  ZipReader::ReadAhead ahead;
  size_t count = 0;
  // Archives are written member after member: their spans come in order, each at its member's index.
  byIndex_ = true;
  for (size_t i = 0; i < members.size(); i++) {
    try {
      located_[i] = reader.Locate(members[i], &ahead);
      found_[i] = true;
      byIndex_ = byIndex_ && count == i && (i == 0 || located_[i - 1].headerPos < located_[i].headerPos);
      count++;
    } catch (const ZipError&) {
      byIndex_ = false;
    }
  }
  if (byIndex_) return;
  spans_.reserve(count);
  for (size_t i = 0; i < members.size(); i++)
    if (found_[i]) spans_.push_back({located_[i].headerPos, located_[i].dataPos + members[i].compressedSize});
  std::sort(spans_.begin(), spans_.end());
}

size_t MemberSpans::IndexOf(const Member& m) const {
  const std::vector<Member>& members = reader_.members();
  if (members.empty() || &m < members.data() || &m >= members.data() + members.size()) return members.size();
  return size_t(&m - members.data());
}

uint64_t MemberSpans::StartAt(size_t k) const { return byIndex_ ? located_[k].headerPos : spans_[k].first; }

uint64_t MemberSpans::EndAt(size_t k) const {
  return byIndex_ ? located_[k].dataPos + reader_.members()[k].compressedSize : spans_[k].second;
}

const DataSpan* MemberSpans::Find(const Member& m) const {
  size_t i = IndexOf(m);
  return i < found_.size() && found_[i] ? &located_[i] : nullptr;
}

Fault MemberSpans::Check(const Member& m, const DataSpan& span) const {
  uint64_t start = span.headerPos, end = span.dataPos + m.compressedSize;
  if (end > reader_.centralStart()) return end > reader_.volumes().Size() ? Fault::Truncated : Fault::Overlap;
  size_t n = byIndex_ ? located_.size() : spans_.size();
  // With every start a different one, the span at the member's index is the one a search finds.
  size_t i = byIndex_ ? IndexOf(m) : n;
  if (i >= n || StartAt(i) != start) {
    size_t lo = 0, hi = n;  // the first span starting at or after `start`
    while (lo < hi) {
      size_t mid = lo + (hi - lo) / 2;
      if (StartAt(mid) < start) lo = mid + 1;
      else hi = mid;
    }
    i = lo;
  }
  // Another member starting inside this one's bytes or where it starts, or one before it reaching
  // into them.
  bool overlap = (i + 1 < n && StartAt(i + 1) < end) || (i > 0 && EndAt(i - 1) > start);
  return overlap ? Fault::Overlap : Fault::None;
}

int ExtractMembers(const ZipReader& reader, const std::vector<const Member*>& chosen, TargetDir* target,
                   const ExtractOptions& options, EngineUi& ui) {
  return Extraction(reader, options, ui).Run(chosen, target);
}

}  // namespace kxengine
