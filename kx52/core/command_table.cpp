/*
 * Maps command numbers to status strings, help contexts and handlers through one constant table
 * with a binary search. Status and help lookups use the number as given, while handler lookups
 * first turn certain Express numbers into Manager numbers, so an Express item can show its own
 * texts and still run the Manager's work. A number the table lacks yields a null row, a null
 * handler or the "Ready" selection. A new row must go in at its ascending place, or the search can
 * miss it and its neighbours.
 */
#include "kx52/core/command_table.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "kx52/core/about_dialogs.h"
#include "kx52/drivers/archive_utilities.h"
#include "kx52/drivers/comments.h"
#include "kx52/drivers/conversion.h"
#include "kx52/drivers/delete_members.h"
#include "kx52/drivers/extract.h"
#include "kx52/drivers/freshen_update.h"
#include "kx52/drivers/switch_dialogs.h"
#include "kx52/drivers/test_archive.h"
#include "kx52/express/express_commands.h"
#include "kx52/integration/mail_commands.h"
#include "kx52/integration/print_job.h"
#include "kx52/integration/program_items.h"
#include "kx52/integration/virus_scan.h"
#include "kx52/options/associate.h"
#include "kx52/options/confirmations.h"
#include "kx52/options/default_zip.h"
#include "kx52/options/defaults.h"
#include "kx52/options/fonts.h"
#include "kx52/options/menu_entry_dialogs.h"
#include "kx52/programs/new_archive.h"
#include "kx52/programs/run_dialog.h"
#include "kx52/windows/change_directory.h"
#include "kx52/windows/command_history.h"
#include "kx52/windows/directory_mask.h"
#include "kx52/windows/disk_commands.h"
#include "kx52/windows/drag_drop.h"
#include "kx52/windows/file_properties.h"
#include "kx52/windows/make_directory.h"
#include "kx52/windows/select_by_type.h"

namespace {

// Id, status string, help context. Commands without a menu text of their own (Delete key, tile
// alias, Express aliases, mail) carry zeros.
constexpr CommandInfo kCommands[] = {
    {900, 2001, 7016, NewArchiveCommand},  {901, 2006, 7059, CopyFilesCommand},  {903, 2018, 7024},  {905, 2010, 7088, RunCommand},
    {906, 2019, 2003},  {907, 2020, 7018, ExtractSelectedCommand},  {908, 2021, 7017, AddByDragCommand},  {909, 2022, 7020, MoveByDragCommand},
    {910, 2023, 7019, DeleteArchiveSelection},  {911, 2024, 7021, FreshenArchive},  {912, 2025, 7022, UpdateArchive},
    {913, 2026, 7024},
    {914, 2029, 7090, RenameInArj},  {915, 2033, 7025, CommentTitle},  {916, 0, 0},        {917, 0, 0},
    {918, 2034, 7029, CommentMembers},  {919, 2027, 7023, TestArchive},  {920, 2028, 7089, JoinArjFiles},  {951, 2059, 7011, DefaultsDialog},
    {952, 2012, 2003, SetupPrinterCommand},  {953, 2061, 7013, ApplicationsDialog},  {954, 2068, 7087},  {955, 0, 0},
    {956, 2071, 7087},  {960, 2079, 7080, AboutCommand},  {961, 0, 0, DeleteKeyCommand},  {963, 2008, 7065, RenameCommand},
    {964, 2014, 7060, MakeDirectoryCommand},  {967, 2015, 7040, ChangeDirectoryCommand},  {968, 2005, 7062, MoveFilesCommand},  {969, 2060, 7055, FontsCommand},
    {970, 2065, 7056},  {972, 2004, 7041},  {973, 2023, 7061, DeleteFilesCommand},  {974, 2011, 7036, PrintArchiveListingCommand},
    {975, 2013, 7007, AssociateCommand},  {977, 2030, 7012, ArjSwitchesDialog},  {978, 2031, 7012, ZipSwitchesDialog},  {979, 2044, 7033, RepairArj},
    {980, 2045, 7033, RepairZip},  {981, 2046, 7034, ScanDriveCommand},  {982, 2047, 7068, ScanDirectoryCommand},  {983, 2036, 7031, ConvertZipToArj},
    {984, 2037, 7031, ConvertArjToZip},  {985, 2039, 7031, ConvertArcToArj},
    // Its status text stands in the string table like its neighbours', so it shows it too.
    {986, 2038, 7031, ConvertArcToZip},
    {987, 2040, 7031, ConvertLzhToArj},  {988, 2041, 7031, ConvertLzhToZip},  {989, 2042, 7032, MakeArjSelfExtracting},  {990, 2043, 7032, MakeZipSelfExtracting},
    {998, 2055, 7063, ShowDirectoryMaskDialog},  {1000, 2056, 7084}, {1001, 2057, 7083}, {1002, 2058, 7009, ConfirmationsDialog},
    {1003, 2062, 7014, MacrosDialog}, {1005, 2066, 7056}, {1008, 2067, 7041}, {1009, 2069, 7087},
    {1010, 2070, 7087}, {1011, 2072, 7087}, {1012, 2074, 7081}, {1013, 2075, 7001},
    {1014, 2076, 7080}, {1016, 2035, 7031, ConvertZipToZip2}, {1017, 2017, 7066, SelectFilesCommand}, {1019, 2049, 7035},
    {1022, 2009, 7070, PropertiesCommand}, {1023, 2032, 7092, ZipOptionsDialog}, {1025, 2078, 7010, TechSupportCommand}, {1026, 2002, 7058, NewItemCommand},
    {1027, 2003, 7057, NewGroupCommand}, {1028, 2073, 7087}, {1030, 2048, 7068, ScanArchiveCommand}, {1031, 2050, 7038},
    {1032, 2063, 7011, InstallFileManagerExtension}, {1033, 2064, 7011, RemoveFileManagerExtension}, {1052, 2080, 7087}, {1053, 0, 0, DefaultZipDialog},
    {1100, 2100, 0, CommandHistoryCommand}, {1101, 2102, 7031, ConvertOtherToZip},
    {4000, 2001, 7043, ExpressNewCommand}, {4002, 0, 0},       {4003, 2011, 7054, ExpressPrintListingCommand}, {4004, 2019, 2003},
    {4005, 2021, 7044, ExpressAddCommand}, {4006, 2022, 7046, ExpressMoveCommand}, {4007, 2023, 7047, ExpressDeleteCommand}, {4008, 2024, 7048},
    {4009, 2025, 7049}, {4010, 2027, 7050}, {4011, 0, 0},       {4012, 0, 0},
    {4024, 2042, 7051, MakeArjSelfExtracting}, {4025, 2043, 7051, MakeZipSelfExtracting}, {4026, 2044, 7052, RepairArj}, {4027, 2045, 7052, RepairZip},
    {4031, 2056, 7084}, {4032, 2057, 7083}, {4039, 0, 0},       {4040, 2049, 7035},
    {4041, 2012, 2003, SetupPrinterCommand}, {4042, 2020, 7045, ExpressExtractCommand}, {4044, 0, 0, LogOnToMailCommand},
    {4045, 0, 0, LogOffMailCommand}, {4047, 0, 0, SendMailCommand}, {4050, 0, 0, FindFirstMailCommand},
    {4051, 0, 0, FindNextMailCommand}, {4052, 0, 0, ReadMailCommand}, {4053, 0, 0, DeleteMailCommand},
};

// Express numbers that do what a Manager command does: Express number, Manager number.
constexpr std::pair<int, int> kExpressAliases[] = {
    {4002, 905}, {4008, 911}, {4009, 912}, {4010, 919}, {4011, 977}, {4012, 978}, {4039, 1023}, {4041, 952},
};

// The fallback of MenuSelectionFor; no row of the table carries this string number itself.
constexpr int kReady = 2000;

}  // namespace

// The span views the constant array directly, so it stays valid for the whole run.
std::span<const CommandInfo> CommandTable() { return kCommands; }

const CommandInfo* FindCommand(int id) {
  // Stops at the first row whose id is not below the wanted one, which works only while the rows
  // ascend.
  auto it = std::lower_bound(std::begin(kCommands), std::end(kCommands), id,
                             [](const CommandInfo& c, int v) { return c.id < v; });
  // The end test comes first because a number above 4053 leaves no row to look at. For 904 the
  // search stops at row 905, the ids differ and the answer is nullptr.
  return it != std::end(kCommands) && it->id == id ? &*it : nullptr;
}

// One pass is enough: none of the Manager numbers in the alias list is itself an Express number
// there.
int ManagerCommandOf(int id) {
  for (const auto& [express, manager] : kExpressAliases)
    if (express == id) return manager;
  return id;
}

// The handler comes from the Manager row, so one written in an aliased Express row is not
// consulted: 4008 becomes 911 and gives FreshenArchive, and 4041 takes its handler from row 952.
// An Express number without an alias, such as 4000, uses its own row.
CommandHandler HandlerOf(int id) {
  const CommandInfo* c = FindCommand(ManagerCommandOf(id));
  // Null means either no row or a row without a handler. A caller that must tell these apart asks
  // FindCommand as well, as DispatchFrameCommand does.
  return c ? c->handler : nullptr;
}

// The number is deliberately looked up without ManagerCommandOf: 4008 gives string 2024 with help
// context 7048, while 911 gives the same string with 7021.
MenuSelection MenuSelectionFor(int id) {
  const CommandInfo* c = FindCommand(id);
  // A row with status string 0, such as 961, is treated like a missing one, and its help context
  // is not read.
  if (!c || c->statusString == 0) return {kReady, 0};
  // The two values are independent: row 1100 gives string 2100 with context 0, so the text changes
  // while the current context stays.
  return {c->statusString, c->helpContext};
}
