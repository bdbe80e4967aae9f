// Asking network shares for their facts under a time limit.
#include <sys/stat.h>
#include <sys/statvfs.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/dos/drive_state.h"

namespace {

using Clock = std::chrono::steady_clock;

bool StandardProbe(const std::string& dir) {
  struct statvfs vfs;
  struct stat st;
  return statvfs(dir.c_str(), &vfs) == 0 && stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// How long an answer stands: a refresh asks about each drive a few times in a row.
constexpr auto kAnswerLasts = std::chrono::seconds(2);

class Prober {
 public:
  // Never destroyed: a helper thread stuck in a share that does not answer may outlive main().
  static Prober& Get() {
    static Prober* p = new Prober;
    return *p;
  }

  void Set(KxMountProbe probe, unsigned limitMs) {
    std::lock_guard<std::mutex> guard(lock_);
    probe_ = probe ? probe : StandardProbe;
    limit_ = std::chrono::milliseconds(limitMs ? limitMs : kStandardLimitMs);
    questions_.clear();
  }

  KxReach Ask(const std::string& dir) {
    std::unique_lock<std::mutex> guard(lock_);
    std::shared_ptr<Question>& q = questions_[dir];
    auto now = Clock::now();
    if (!q || (q->done && now - q->answeredAt > kAnswerLasts)) {
      q = std::make_shared<Question>();
      q->askedAt = now;
      std::thread([this, q, dir, probe = probe_] {
        bool there = probe(dir);
        std::lock_guard<std::mutex> g(lock_);
        q->there = there;
        q->answeredAt = Clock::now();
        q->done = true;
        answered_.notify_all();
      }).detach();
    }
    std::shared_ptr<Question> mine = q;
    // A question still out from before is waited for only for what is left of its limit.
    answered_.wait_until(guard, mine->askedAt + limit_, [&] { return mine->done; });
    if (!mine->done) return KxReach::kSilent;
    return mine->there ? KxReach::kAnswers : KxReach::kMissing;
  }

 private:
  static constexpr unsigned kStandardLimitMs = 1000;
  struct Question {
    Clock::time_point askedAt, answeredAt;
    bool done = false, there = false;
  };
  std::mutex lock_;
  std::condition_variable answered_;
  KxMountProbe probe_ = StandardProbe;
  std::chrono::milliseconds limit_{kStandardLimitMs};
  std::map<std::string, std::shared_ptr<Question>> questions_;
};

}  // namespace

KxReach KxReachDirectory(const std::string& dir, bool network) {
  if (network) return Prober::Get().Ask(dir);
  struct stat st;
  return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? KxReach::kAnswers : KxReach::kMissing;
}

void KxSetMountProbe(KxMountProbe probe, unsigned limitMs) { Prober::Get().Set(probe, limitMs); }
