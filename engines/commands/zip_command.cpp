// The zip engine's commands: add, move, freshen, update, delete, comments, view.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>

#include "engines/commands/add_pipeline.h"
#include "engines/commands/command_line.h"
#include "engines/commands/file_specs.h"
#include "engines/commands/listing.h"
#include "engines/commands/password.h"
#include "engines/commands/run.h"
#include "engines/commands/safe_files.h"
#include "engines/commands/volumes_out.h"
#include "engines/engine.h"
#include "engines/zip/add_data.h"

namespace kxengine {
namespace {

using namespace kxzip;

// The date fills the high 16 bits, so comparing two stamps orders by date first and by time within
// a day: 0x5821 and 0x6000 give 0x58216000.
uint32_t DosStamp(uint16_t date, uint16_t time) { return uint32_t(date) << 16 | time; }

// True when the disk file is newer than the member (to the two seconds DOS times can tell).
bool FileIsNewer(const struct stat& st, const Member& m) {
  // Equal times do not count as newer, here or in the DOS comparison below, so an unchanged file
  // is not packed again.
  if (m.hasUnixTime) return st.st_mtime > m.mtime;
  uint16_t t, d;
  ToDosTime(st.st_mtime, t, d);
  return DosStamp(d, t) > DosStamp(m.dosDate, m.dosTime);
}

// The archive's host path; a name without an extension gets ".ZIP", as DOS archivers do. Empty
// when it has none, else why.
std::string ArchivePath(const std::string& given, std::string& host) {
  std::string name = given;
  size_t sep = name.find_last_of("\\/:");
  std::string last = sep == std::string::npos ? name : name.substr(sep + 1);
  // The dot is sought in the last component only: C:\V1.0\DATA becomes C:\V1.0\DATA.ZIP although
  // its directory has one. A path starting with a slash gets the lower-case form.
  if (last.find('.') == std::string::npos) name += given[0] == '/' ? ".zip" : ".ZIP";
  if (!ResolvePath(name, host)) return "The archive path " + given + " is not valid.";
  // An archive reached through a symbolic link is changed where it is: the link stays a link.
  struct stat st;
  // A failed lstat is no error here, because an archive about to be created does not exist yet.
  if (lstat(host.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return "";
  // With a null buffer realpath allocates the result, which must be freed once it is copied.
  char* real = realpath(host.c_str(), nullptr);
  if (!real) return "The archive " + given + " is a symbolic link to nothing: nothing was done.";
  host = real;
  free(real);
  return "";
}

// Leaves `original` unset, which is how Gather and Write tell a file from disk from a kept member.
// A directory counts as size 0, as its st_size says nothing about data to pack.
OutputItem FileItem(const FoundFile& f) {
  OutputItem it;
  it.host = f.host;
  it.size = S_ISDIR(f.st.st_mode) ? 0 : uint64_t(f.st.st_size);
  it.link = S_ISLNK(f.st.st_mode);
  it.member = MemberForFile(f.stored, f.st);
  return it;
}

// Points at the old member and also copies it, so a comment can be changed in the copy alone. The
// member must outlive the item.
OutputItem KeptItem(const Member& m) {
  OutputItem it;
  it.original = &m;
  it.member = m;
  return it;
}

// Carries out one command: Run opens the old archive and builds the complete list of items for the
// new one, and Write writes that list to a pending file that replaces the archive at the end. It
// holds references, so the command and the UI must outlive it.
class ZipRun {
 public:
  ZipRun(const ZipCommand& cmd, EngineUi& ui) : cmd_(cmd), ui_(ui) {}
  int Run();

 private:
  int Fail(int code, const std::string& text) {
    ui_.Report(text);
    return code;
  }
  int Gather(std::vector<OutputItem>& items);
  int Freshen(std::vector<OutputItem>& items);
  int Write(std::vector<OutputItem>& items, const std::string& comment);

  const ZipCommand& cmd_;
  EngineUi& ui_;
  std::string archive_;
  // Null when the archive does not exist yet; Run lets only Add, Move and Update go on in that
  // case.
  std::unique_ptr<ZipReader> old_;
  std::vector<std::string> specs_;
  // Set by any problem that does not stop the run; Write then answers KX_ENGINE_WARNING instead of
  // KX_ENGINE_OK.
  bool warned_ = false;
};

// Lists the old members first, in their order, then puts each file in the place of its namesake or
// at the end. Members a, b and files b, c give a, b from disk, c.
int ZipRun::Gather(std::vector<OutputItem>& items) {
  GatherOptions o;
  o.recurse = cmd_.recurse;
  o.storePaths = cmd_.storePaths;
  o.hidden = cmd_.hidden;
  o.exclude = {archive_};
  std::vector<std::string> specs = specs_.empty() ? std::vector<std::string>{"*.*"} : specs_;
  Gathered g = GatherFiles(specs, o);
  for (const std::string& u : g.unmatched) {
    ui_.Report("No file matches " + u + ".");
    warned_ = true;
  }
  for (const std::string& l : g.leftOut) {
    ui_.Report(l + ".");
    warned_ = true;
  }
  // Only a notice: unlike the two loops above it leaves `warned_` alone, so the result can still
  // be KX_ENGINE_OK.
  if (g.hiddenSkipped) ui_.Report("Hidden files and directories were left out (-w adds them).");
  // Members are named exactly: a.txt and A.txt are two members.
  std::map<std::string, size_t> byName;
  if (old_)
    for (const Member& m : old_->members()) {
      // If the old archive holds a name twice, the later member's index wins and the earlier one
      // is kept untouched.
      byName[m.name] = items.size();
      items.push_back(KeptItem(m));
    }
  bool changed = false;
  for (const FoundFile& f : g.files) {
    auto at = byName.find(f.stored);
    if (at != byName.end()) {
      OutputItem& kept = items[at->second];
      if (!kept.original) {
        // Another file under a member name already taken in this command (paths not stored).
        ui_.Report(f.host + " was not added: " + kept.host + " has the same member name, " + f.stored + ".");
        warned_ = true;
        continue;
      }
      // Only Update compares dates; Add and Move replace the member whatever its age.
      if (cmd_.action == ZipAction::Update && !FileIsNewer(f.st, *kept.original)) continue;
      // Saved first, because the assignment below overwrites the whole item, its `original`
      // included. A second file of that name then lands in the branch above.
      std::string comment = kept.original->comment;
      kept = FileItem(f);
      kept.member.comment = comment;
      changed = true;
      continue;
    }
    byName[f.stored] = items.size();
    items.push_back(FileItem(f));
    changed = true;
  }
  if (!changed) return Fail(KX_ENGINE_NOTHING, "Nothing to do: no file is new or newer.");
  return KX_ENGINE_OK;
}

// Walks the members, not the disk, so it can replace but never add a name. Needs `old_`, which Run
// has checked.
int ZipRun::Freshen(std::vector<OutputItem>& items) {
  bool changed = false;
  MemberFilter wanted(specs_, old_->members());
  for (const Member& m : old_->members()) {
    // Pushed before the tests, so every `continue` below leaves the member in the new archive as
    // it was.
    items.push_back(KeptItem(m));
    if (m.isDirectory() || !wanted(m.name)) continue;
    std::string rel, host;
    struct stat st;
    // The order matters: each call fills what the next one reads, and `st` is valid only once
    // lstat has succeeded. A member without a usable newer file is kept without a message.
    if (!SafeRelativeName(m.name, rel) || !ResolvePath(rel, host) || lstat(host.c_str(), &st) != 0 ||
        !(S_ISREG(st.st_mode) || S_ISLNK(st.st_mode)) || !FileIsNewer(st, m))
      continue;
    OutputItem it = FileItem({host, m.name, st});
    it.member.comment = m.comment;
    items.back() = it;
    changed = true;
  }
  if (!changed) return Fail(KX_ENGINE_NOTHING, "Nothing to do: no member has a newer file.");
  return KX_ENGINE_OK;
}

int ZipRun::Write(std::vector<OutputItem>& items, const std::string& comment) {
  std::string scratch;
  // A scratch directory that cannot be resolved is dropped rather than failing the run.
  if (!cmd_.tempDir.empty() && !ResolvePath(cmd_.tempDir, scratch)) scratch.clear();
  time_t mtime = 0;
  struct stat old;
  if (cmd_.keepArchiveDate && stat(archive_.c_str(), &old) == 0) mtime = old.st_mtime;
  try {
    PendingArchive pending(archive_, scratch);
    {
      // The inner block ends the writer's life before the pending file is synced and then
      // committed or split.
      ZipWriter w(pending.fd());
      PipelineOptions po;
      po.level = cmd_.level;
      po.password = cmd_.password;
      po.aes = cmd_.aes;
      po.progress = !cmd_.quiet;
      WriteItems(w, old_.get(), items, po, ui_);
      // Holds for a new archive only; an existing one may end up with no members, as when Delete
      // matches them all.
      if (!old_ && w.members().empty())
        return Fail(KX_ENGINE_NOTHING, "No file could be added: no archive was made.");
      w.Finish(comment);
      // Starts from the value set above, so with both date options the later of the archive's old
      // date and the newest member's wins.
      if (cmd_.newestDate)
        for (const Member& m : w.members()) mtime = std::max(mtime, m.mtime);
    }
    // The data are on disk before the last chance to stop: a cancel during that wait still
    // leaves the archive as it was.
    fdatasync(pending.fd());
    if (ui_.Cancelled()) throw CancelledError();
    if (cmd_.split) {
      // The drive is looked up from the name as given, since `archive_` is already a host path.
      SplitArchive(pending.fd(), archive_, cmd_.volumeSize, ui_, RemovableDriveOf(cmd_.archive));
    } else {
      pending.Commit(mtime);
    }
  } catch (const CancelledError&) {
    return Fail(KX_ENGINE_CANCELLED, "Cancelled: the archive was not changed.");
  } catch (const ZipError& e) {
    return Fail(KX_ENGINE_WRITE_FAILED, std::string(e.what()) + ". The archive was not changed.");
  }
  for (const OutputItem& it : items)
    if (!it.original && !it.written) warned_ = true;
  // Reached only after the archive is in place, as the handlers above return. A file skipped for a
  // name clash never entered `items`, so it stays on disk.
  if (cmd_.action == ZipAction::Move)
    for (const OutputItem& it : items)
      if (!it.original && it.written && std::remove(it.host.c_str()) != 0) {
        ui_.Report(it.host + " was added but could not be removed.");
        warned_ = true;
      }
  return warned_ ? KX_ENGINE_WARNING : KX_ENGINE_OK;
}

int ZipRun::Run() {
  std::string error = ArchivePath(cmd_.archive, archive_);
  if (!error.empty()) return Fail(KX_ENGINE_BAD_COMMAND, error);
  if (!ExpandLists(cmd_.specs, specs_, error)) return Fail(KX_ENGINE_BAD_COMMAND, error);
  struct stat st;
  bool exists = stat(archive_.c_str(), &st) == 0;
  if (exists) {
    try {
      old_ = std::make_unique<ZipReader>(archive_);
    } catch (const ZipError& e) {
      return Fail(KX_ENGINE_BAD_ARCHIVE, cmd_.archive + ": " + e.what() + ".");
    }
  }
  bool creates = cmd_.action == ZipAction::Add || cmd_.action == ZipAction::Move ||
                 cmd_.action == ZipAction::Update;
  if (!old_ && !creates) return Fail(KX_ENGINE_BAD_ARCHIVE, "Cannot find the archive " + cmd_.archive + ".");
  // View is the one command let through for a split archive.
  if (old_ && old_->split() && cmd_.action != ZipAction::View)
    return Fail(KX_ENGINE_BAD_ARCHIVE, "A split archive cannot be changed; extract it and zip it anew.");

  std::vector<OutputItem> items;
  // Carried over because the archive is written anew: each command but ArchiveComment passes the
  // old text on to Finish.
  std::string comment = old_ ? old_->comment() : "";
  int rc = KX_ENGINE_OK;
  switch (cmd_.action) {
    case ZipAction::View:
      return ListArchive(*old_, specs_, ListOrder::Archive, false, ui_);
    case ZipAction::Add:
    case ZipAction::Move:
    case ZipAction::Update:
      rc = Gather(items);
      break;
    case ZipAction::Freshen:
      rc = Freshen(items);
      break;
    case ZipAction::Delete: {
      if (specs_.empty()) return Fail(KX_ENGINE_BAD_COMMAND, "Name the members to delete.");
      MemberFilter doomed(specs_, old_->members());
      for (const Member& m : old_->members())
        if (!doomed(m.name)) items.push_back(KeptItem(m));
      // Equal sizes mean that nothing was filtered out: with 5 members, 2 matches leave 3 items,
      // no match leaves 5.
      if (items.size() == old_->members().size())
        return Fail(KX_ENGINE_NOTHING, "No member matches: nothing was deleted.");
      break;
    }
    case ZipAction::ArchiveComment: {
      std::optional<std::string> text = ui_.AskComment("Comment for the archive", comment);
      // Only a missing answer cancels; an empty text is accepted and clears the comment.
      if (!text) return Fail(KX_ENGINE_CANCELLED, "No comment was entered: the archive was not changed.");
      comment = *text;
      for (const Member& m : old_->members()) items.push_back(KeptItem(m));
      break;
    }
    case ZipAction::MemberComments: {
      bool any = false;
      MemberFilter wanted(specs_, old_->members());
      for (const Member& m : old_->members()) {
        items.push_back(KeptItem(m));
        if (!wanted(m.name)) continue;
        any = true;
        std::optional<std::string> text = ui_.AskComment("Comment for " + m.name, m.comment);
        // Comments entered for earlier members are dropped too, as they exist only in `items`
        // until Write.
        if (!text) return Fail(KX_ENGINE_CANCELLED, "Cancelled: the archive was not changed.");
        items.back().member.comment = *text;
      }
      if (!any) return Fail(KX_ENGINE_NOTHING, "No member matches: no comment was changed.");
      break;
    }
  }
  if (rc != KX_ENGINE_OK) return rc;
  return Write(items, comment);
}

}  // namespace

int RunZipItems(const std::vector<std::string>& items, EngineUi& ui, PasswordSource source) {
  ZipCommand cmd;
  std::string error;
  if (!ParseZipCommand(items, cmd, error)) {
    ui.Report(error);
    return KX_ENGINE_BAD_COMMAND;
  }
  // Asks only when the switch came without a password and the command can pack files; the four
  // excluded commands pack none.
  if (cmd.passwordSwitch && cmd.password.empty() &&
      cmd.action != ZipAction::Delete && cmd.action != ZipAction::View &&
      cmd.action != ZipAction::ArchiveComment && cmd.action != ZipAction::MemberComments) {
    std::optional<std::string> pw = ObtainPassword(ui, source, "Password for the new members");
    if (!pw || pw->empty()) {
      ui.Report("No password was given: nothing was done.");
      return KX_ENGINE_CANCELLED;
    }
    cmd.password = *pw;
  }
  return ZipRun(cmd, ui).Run();
}

}  // namespace kxengine
