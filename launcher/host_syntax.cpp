/*
 * Rearranges arguments for three host programs, chosen by their exact lowercase names; for other
 * names `args` and `cwd` stay untouched. A trailing '/' is what marks a target directory here, so
 * the arguments must have been rewritten as host paths first, with that slash kept.
 */
#include "launcher/host_syntax.h"

#include <sys/stat.h>

namespace {

bool IsFile(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool IsDirectoryOperand(const std::string& arg) { return arg.size() > 1 && arg.back() == '/'; }

void AdaptArc(std::vector<std::string>& args, std::string& cwd) {
  // A command word comes first in arc's own syntax; an existing file there is the archive.
  if (args.empty() || !IsFile(args[0])) return;
  std::vector<std::string> adapted{"x", args[0]};
  size_t next = 1;
  // "A.ARC /out/ B.TXT" becomes "x A.ARC B.TXT" with `cwd` set to "/out/".
  if (next < args.size() && IsDirectoryOperand(args[next])) cwd = args[next++];
  adapted.insert(adapted.end(), args.begin() + long(next), args.end());
  args = std::move(adapted);
}

void AdaptLha(std::vector<std::string>& args) {
  if (args.size() < 3) return;
  std::string& command = args[0];
  size_t letter = command[0] == '-' ? 1 : 0;
  if (letter >= command.size()) return;
  // Setting bit 0x20 turns an ASCII capital into its small letter.
  char c = char(command[letter] | 0x20);
  if ((c != 'e' && c != 'x') || command.find("w=") != std::string::npos) return;
  // Done before the target is appended, because a host path must keep its case.
  for (size_t i = letter; i < command.size(); ++i) command[i] = char(command[i] | 0x20);
  if (!IsDirectoryOperand(args[2])) return;
  // "E A.LZH /out/ B.TXT" becomes "ew=/out/ A.LZH B.TXT".
  command += "w=" + args[2];
  args.erase(args.begin() + 2);
}

// arj takes a target directory only right after the archive; later it would be a name pattern.
void AdaptArj(std::vector<std::string>& args) {
  size_t archive = 1;
  while (archive < args.size() && args[archive][0] == '-') ++archive;
  // The operand at archive + 1 is already in the right place. In "x A.ARJ B.TXT /out/" the archive
  // is 1, and the target moves from 3 to 2.
  for (size_t i = archive + 2; i < args.size(); ++i) {
    if (args[i][0] == '-' || args[i][0] == '!' || !IsDirectoryOperand(args[i])) continue;
    std::string target = args[i];
    args.erase(args.begin() + long(i));
    args.insert(args.begin() + long(archive) + 1, target);
    return;
  }
}

}  // namespace

void AdaptHostSyntax(const std::string& hostName, std::vector<std::string>& args, std::string& cwd) {
  if (hostName == "arc") AdaptArc(args, cwd);
  if (hostName == "lha") AdaptLha(args);
  if (hostName == "arj") AdaptArj(args);
}
