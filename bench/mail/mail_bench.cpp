// Sends a message with a 5 GiB attachment (a sparse file) through a send command that only counts
// the bytes, and reports the time, the throughput and the peak memory of the sender: the message is
// streamed, so memory stays flat whatever the attachment's size.
// Usage: bench_mail WORK_DIR [GIB]
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "mapi/send_command.h"

namespace fs = std::filesystem;

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s WORK_DIR [GIB]\n", argv[0]);
    return 2;
  }
  const fs::path work = argv[1];
  const unsigned long long gib = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 5;
  const unsigned long long size = gib << 30;
  fs::remove_all(work);
  fs::create_directories(work);
  const fs::path big = work / "big.zip", count = work / "count";
  int fd = open(big.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0 || ftruncate(fd, static_cast<off_t>(size)) != 0) return 1;
  close(fd);

  mailtext::Outgoing mail;
  mail.to.push_back({"", "ann@example.com"});
  mail.subject = "A large archive";
  mail.text = "Attached.";
  mail.files.push_back({big.string(), "big.zip"});
  const std::string command = "sh -c \"wc -c > '" + count.string() + "'\"";
  std::string error;
  auto start = std::chrono::steady_clock::now();
  const bool sent = mailcommand::SendMail(mail, command, error);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  unsigned long long bytes = 0;
  std::ifstream(count) >> bytes;
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // Base64 lines of 76 characters and a line end for every 57 bytes.
  const unsigned long long encoded = (size / 57) * 77 + (size % 57 ? ((size % 57 + 2) / 3) * 4 + 1 : 0);
  std::printf("attachment %llu GiB: %s, message %llu bytes (%llu of them the attachment's lines)\n", gib,
              sent ? "sent" : error.c_str(), bytes, encoded);
  std::printf("%.1f s, %.0f MiB/s of attachment, peak memory of the sender %ld MiB\n", seconds,
              static_cast<double>(size) / (1 << 20) / seconds, usage.ru_maxrss / 1024);
  fs::remove_all(work);
  return sent && bytes > encoded ? 0 : 1;
}
