// Command texts of the zip and unzip engines: items, switches and operands.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kxengine {

// Splits an engine command text into items. Items are separated by blanks; where the text uses
// two blanks between items (the program's own route), one blank inside an item belongs to it
// unless a switch ("-") or a list ("@") follows. Double quotes group too.
std::vector<std::string> SplitCommandText(std::string_view text);

enum class ZipAction { Add, Move, Freshen, Update, Delete, ArchiveComment, MemberComments, View };
enum class UnzipAction { Extract, Test, View };

enum class ListOrder { Archive, Name, Extension, Size, Date };

struct ZipCommand {
  ZipAction action = ZipAction::Add;
  int level = 6;                // 0 store, 1 fastest ... 12 maximum
  bool recurse = false;         // -r, -rp
  bool storePaths = false;      // -P, -p, -rp
  bool hidden = false;          // -w: hidden files too
  bool keepArchiveDate = false;  // -k
  bool newestDate = false;       // -o
  bool split = false;            // -&
  uint64_t volumeSize = 0;       // -&SIZE; 0: what the target's file system holds
  bool quiet = false;
  bool passwordSwitch = false;   // -s given
  std::string password;          // -s<password>
  bool aes = false;              // -ya: encrypt with AES-256
  std::string tempDir;           // -b<dir>
  std::string archive;
  std::vector<std::string> specs;  // file names and patterns; "@path" entries are list files
};

struct UnzipCommand {
  UnzipAction action = UnzipAction::Extract;
  bool restoreDirs = false;   // -d
  bool overwrite = false;     // -o
  bool newerOnly = false;     // -n
  ListOrder order = ListOrder::Archive;
  bool reverse = false;       // -er
  bool quiet = false;
  bool passwordSwitch = false;
  std::string password;
  std::string archive;
  std::string target;         // an operand ending with a backslash (or slash), or "X:"
  std::vector<std::string> specs;
};

// Parse the items of a command; false with `error` set for an unknown switch or a missing archive.
bool ParseZipCommand(const std::vector<std::string>& items, ZipCommand& cmd, std::string& error);
bool ParseUnzipCommand(const std::vector<std::string>& items, UnzipCommand& cmd,
                       std::string& error);

}  // namespace kxengine
