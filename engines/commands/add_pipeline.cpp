/*
 * Compresses the files of an archive on worker threads while the calling thread writes the members
 * in item order. Each new item becomes one task or, when large, a run of pieces; workers read,
 * checksum and deflate them, and the writer waits for each task in turn, encrypts its bytes and
 * appends them. Members kept from an existing archive are copied without a task. A byte budget
 * limits how far the workers run ahead, so the writer must release every task it passes, even
 * those of a failed file.
 */
#include "engines/commands/add_pipeline.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "engines/commands/work_queue.h"
#include "engines/commands/worker_count.h"
#include "engines/zip/codec.h"
#include "engines/zip/aes.h"
#include "engines/zip/crypt.h"
#include "engines/zip/error.h"

namespace kxengine {
namespace {

using namespace kxzip;

constexpr uint64_t kWholeLimit = 8ull << 20;   // files up to this size are one task
constexpr uint64_t kPiece = 2ull << 20;        // larger ones are cut into pieces this long
constexpr uint64_t kBudget = 32ull << 20;      // input bytes in flight at most
constexpr size_t kCompressorBudget = 64 << 20; // the workers' compressors together at most
// Deflate can refer back at most 32 KiB, so this much earlier input lets a piece compress as if
// the stream had not been cut.
constexpr uint64_t kDictionary = 32768;
// Lies 256 MiB below 4 GiB: the choice of ZIP64 is made when the member begins, before the packed
// size of a file in pieces is known.
constexpr uint64_t kZip64From = 0xf0000000ull;

// The worker that took the task fills in the results without a lock; the writer reads them after
// seeing `done` under the mutex, which makes them visible to it.
struct Task {
  size_t item = 0;
  uint64_t offset = 0, length = 0;
  bool whole = true, last = true;
  // Results.
  bool done = false;
  std::string data;  // compressed (or stored) bytes
  bool deflated = false;
  uint32_t crc = 0;
  std::string error;
};

Task MakeTask(size_t item, uint64_t offset, uint64_t length, bool whole, bool last) {
  Task t;
  t.item = item;
  t.offset = offset;
  t.length = length;
  t.whole = whole;
  t.last = last;
  return t;
}

// Short reads are continued. Reaching the end early returns false with errno untouched, which lets
// ReadTask tell a shrunken file from a read error.
bool ReadAt(int fd, uint64_t pos, char* p, uint64_t n) {
  while (n > 0) {
    ssize_t r = pread(fd, p, size_t(n), off_t(pos));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    p += r;
    pos += uint64_t(r);
    n -= uint64_t(r);
  }
  return true;
}

// The bytes of a task: none for a directory, a symbolic link's target, or a piece of a regular
// file (with the window before it) opened without following a link put in its place since it was
// found.
bool ReadTask(const Task& t, const OutputItem& item, uint64_t dict, std::string& in,
              std::string& error) {
  in.assign(size_t(dict + t.length), '\0');
  if (item.member.isDirectory()) return true;
  if (item.link) {
    ssize_t n = readlink(item.host.c_str(), in.data(), in.size());
    bool ok = n >= 0 && uint64_t(n) == t.length;
    if (!ok) error = n < 0 ? std::string("cannot be read: ") + std::strerror(errno) : "changed while it was read";
    return ok;
  }
  // O_NONBLOCK keeps a FIFO put in the file's place from hanging the open. The type is then
  // checked on the descriptor, so the file checked is the file read.
  int fd = open(item.host.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  struct stat st;
  if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    error = fd < 0 ? std::string("cannot be read: ") + std::strerror(errno) : "changed while it was read";
    if (fd >= 0) close(fd);
    return false;
  }
  // If errno is still zero after a failure, the file ended early or had grown.
  errno = 0;
  bool ok = ReadAt(fd, t.offset - dict, in.data(), dict + t.length);
  if (ok && t.last) {
    char extra;
    ok = pread(fd, &extra, 1, off_t(t.offset + t.length)) == 0;  // the file must not have grown
  }
  // Saved first because close may change errno.
  int e = errno;
  close(fd);
  if (!ok) error = e ? std::string("cannot be read: ") + std::strerror(e) : "changed while it was read";
  return ok;
}

void RunTask(Task& t, const OutputItem& item, int level) {
  // A piece at offset 2,097,152 is read from 2,064,384, with the extra 32,768 bytes serving as
  // dictionary; the first piece has none before it.
  uint64_t dict = t.whole ? 0 : std::min(t.offset, kDictionary);
  std::string in;
  if (!ReadTask(t, item, dict, in, t.error)) return;
  std::string_view body(in.data() + dict, size_t(t.length));
  t.crc = Crc32(0, body.data(), body.size());
  if (t.whole) {
    // At level 0, or when DeflateWhole returns false, the raw bytes are kept and the member is
    // stored.
    t.deflated = level > 0 && DeflateWhole(body, level, t.data);
  } else if (level > 0) {
    DeflatePiece(std::string_view(in.data(), size_t(dict)), body, level, t.last, t.data);
    // Pieces stay deflated whatever their size, because the first one has already fixed the method
    // for the whole member.
    t.deflated = true;
  }
  // A result waits for the writer, counted in the budget by its input: it must not hold more.
  if (t.deflated) {
    t.data.shrink_to_fit();
  } else {
    in.erase(0, size_t(dict));
    t.data = std::move(in);
  }
}

}  // namespace

// Sets `written` on each item that reached the archive. An unreadable file is reported and
// skipped, while cancellation and other exceptions are rethrown after the workers have ended.
// `from` must be given if any item has an `original`.
void WriteItems(ZipWriter& w, const ZipReader* from, std::vector<OutputItem>& items,
                const PipelineOptions& options, EngineUi& ui) {
  std::vector<Task> tasks;
  std::vector<size_t> firstTask(items.size(), 0);
  uint64_t total = 0;
  for (size_t i = 0; i < items.size(); i++) {
    // A copied item records the index of the next task, so the preceding item's range still ends
    // in the right place.
    firstTask[i] = tasks.size();
    const OutputItem& it = items[i];
    if (it.original) continue;
    total += it.size;
    // An empty file also gets a task here, without which its member would not be begun below.
    if (it.size <= kWholeLimit) {
      tasks.push_back(MakeTask(i, 0, it.size, true, true));
      continue;
    }
    // A 9 MiB file gives four pieces of 2 MiB and a last one of 1 MiB.
    for (uint64_t off = 0; off < it.size; off += kPiece) {
      uint64_t len = std::min(kPiece, it.size - off);
      tasks.push_back(MakeTask(i, off, len, false, off + len == it.size));
    }
  }

  // Workers take tasks in order while the input in flight fits the budget; the writer takes the
  // results in the same order and is woken only for the task it waits for.
  WorkQueue queue(tasks.size(), kBudget, [&](size_t k) { return tasks[k].length; });
  std::mutex mu;  // guards the tasks' `done` and `awaited`
  std::condition_variable doneCv;
  size_t awaited = SIZE_MAX;  // the task the writer waits for
  auto worker = [&] {
    size_t k;
    while (queue.Take(k)) {
      Task& t = tasks[k];
      try {
        RunTask(t, items[t.item], options.level);
      } catch (const std::exception& ex) {
        t.error = ex.what();
      }
      std::lock_guard<std::mutex> lock(mu);
      t.done = true;
      if (awaited == k) doneCv.notify_one();
    }
  };
  // If one compressor took 16 MiB, the 64 MiB budget would allow four workers; at least one is
  // allowed in any case.
  unsigned n = std::min<unsigned>(WorkerCount(tasks.size()),
                                  unsigned(std::max<size_t>(1, kCompressorBudget / CompressorMemory(options.level))));
  std::vector<std::thread> pool;
  // Needed on both ways out: the workers refer to this function's locals, and destroying a
  // joinable thread terminates the process.
  auto joinAll = [&] {
    queue.Stop();
    for (std::thread& th : pool) th.join();
    pool.clear();
  };
  for (unsigned i = 0; i < n && !tasks.empty(); i++) pool.emplace_back(worker);

  uint64_t done = 0;
  if (options.progress) ui.BeginProgress("Compressing", total);
  try {
    for (size_t i = 0; i < items.size(); i++) {
      OutputItem& it = items[i];
      if (ui.Cancelled()) throw CancelledError();
      if (it.original) {
        w.CopyMember(*from, *it.original, it.member, [&] {
          if (ui.Cancelled()) throw CancelledError();
        });
        it.written = true;
        continue;
      }
      if (options.progress) ui.Progress(it.member.name, done);
      size_t last = i + 1 < items.size() ? firstTask[i + 1] : tasks.size();
      bool begun = false, failed = false;
      uint32_t crc = 0;
      uint64_t packed = 0;
      std::unique_ptr<TraditionalCipher> cipher;
      std::optional<AesSealer> aes;
      Member m = it.member;
      for (size_t k = firstTask[i]; k < last; k++) {
        Task& t = tasks[k];
        if (ui.Cancelled()) throw CancelledError();  // between the pieces of a large file too
        {
          std::unique_lock<std::mutex> lock(mu);
          awaited = k;
          while (!t.done) {
            // The timeout lets a cancellation be noticed within about 100 ms while a slow task is
            // still running.
            doneCv.wait_for(lock, std::chrono::milliseconds(100));
            if (!t.done && ui.Cancelled()) throw CancelledError();
          }
          awaited = SIZE_MAX;
        }
        // After a failure the loop goes on through the remaining pieces to free their data and
        // release their budget. The member is abandoned only if its header was already begun.
        if (!failed && !t.error.empty()) {
          ui.Report(it.host + " " + t.error + ": not added.");
          if (begun) w.AbandonMember();
          failed = true;
        }
        if (!failed) {
          if (!begun) {
            bool encrypt = !options.password.empty() && !options.aes;
            m.method = t.deflated ? kMethodDeflated : kMethodStored;
            if (encrypt) m.flags |= kFlagEncrypted | (t.whole ? 0 : kFlagDescriptor);
            m.crc = t.crc;
            m.size = it.size;
            // Covers just the first piece when there are several; EndMember receives the full
            // packed size.
            m.compressedSize = t.data.size() + (encrypt ? kCryptHeaderSize : 0);
            if (options.aes && !options.password.empty()) {
              aes.emplace(options.password);
              aes->Seal(m);
            }
            w.BeginMember(m, it.size >= kZip64From);
            if (aes) {
              w.WriteData(aes->header().data(), aes->header().size());
              packed += aes->header().size();
            }
            if (encrypt) {
              cipher = std::make_unique<TraditionalCipher>(options.password);
              uint8_t header[kCryptHeaderSize];
              // The header's check byte is normally the top byte of the CRC. For a file in pieces
              // the full CRC is not known yet, so the time's high byte is used, which the
              // descriptor flag set above announces.
              cipher->MakeHeader(header, t.whole ? uint8_t(t.crc >> 24) : uint8_t(m.dosTime >> 8));
              w.WriteData(header, sizeof header);
              packed += kCryptHeaderSize;
            }
            begun = true;
          } else {
            // Joins the checksums without rereading data; the length of the piece is needed to
            // shift the earlier CRC past it.
            crc = Crc32Combine(crc, t.crc, t.length);
          }
          if (k == firstTask[i]) crc = t.crc;
          // Encryption runs here rather than in the workers because the cipher state carries over
          // from piece to piece in file order.
          if (cipher) cipher->Encrypt(reinterpret_cast<uint8_t*>(t.data.data()), t.data.size());
          if (aes) aes->Encrypt(reinterpret_cast<uint8_t*>(t.data.data()), t.data.size());
          w.WriteData(t.data.data(), t.data.size());
          packed += t.data.size();
        }
        done += t.length;
        if (options.progress) ui.Progress(it.member.name, done);
        // Swapping frees the buffer, where clear could keep its capacity, before the budget is
        // handed back.
        std::string().swap(t.data);
        queue.Release(k);
      }
      if (begun && !failed) {
        if (aes) {
          std::string mac = aes->Trailer();
          w.WriteData(mac.data(), mac.size());
          packed += mac.size();
          // With AES the authentication code just written vouches for the contents, and the CRC is
          // recorded as zero.
          crc = 0;
        }
        w.EndMember(crc, packed, it.size);
        it.written = true;
      }
    }
  } catch (...) {
    joinAll();
    if (options.progress) ui.EndProgress();
    throw;
  }
  joinAll();
  if (options.progress) ui.EndProgress();
}

}  // namespace kxengine
