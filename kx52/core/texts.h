// Texts the program shows that have no number in the string table.
#pragma once

inline constexpr char kTextCaption[] = "Kestrix";
inline constexpr char kTextCannotLoadString[] = "Cannot load string.";
inline constexpr char kTextOutOfMemory[] = "Out of Memory";
inline constexpr char kTextFrameTitle[] = "Kestrix 5.1";
inline constexpr char kTextProgramName[] = "Kestrix";
inline constexpr char kTextManagerMode[] = "Manager Mode";
inline constexpr char kTextExpressMode[] = "Express Mode";
inline constexpr char kTextUntitled[] = "[Untitled]";
inline constexpr char kTextNoArchiveWindow[] = "Error! Unable To Create The Archive Window!";
inline constexpr char kTextHostCheck[] =
    "32-Bit Windows Detected.\nThis edition of Kestrix runs on 16-bit Windows; ask your dealer for the "
    "32-bit edition.";
inline constexpr char kTextHelpFile[] = "KX52.HLP";
// File Statistics' sizes: thousands of bytes, or bytes below a thousand.
inline constexpr char kTextSizeInK[] = "%llu K";
inline constexpr char kTextSizeInBytes[] = "%llu Bytes";
// A command line or the Open dialog named an archive that is not there.
inline constexpr char kTextArchiveMissing[] = "%s\nThis archive does not exist.";
inline constexpr char kTextCannotPassName[] =
    "Kestrix cannot hand this name to the archiver:\n%s\nA name may hold no double quote and no control "
    "character, and may not begin with a dash.";
inline constexpr char kTextCannotPassPassword[] =
    "The password cannot be handed to the archiver: it may hold no double quote and no control character.";
inline constexpr char kTextOperationRunning[] =
    "Another archive operation is still running.\nPlease wait until it has finished.";
inline constexpr char kTextCloseWhileRunning[] =
    "An archive operation is still running.\nKestrix can be closed once it has finished.";
inline constexpr char kTextLauncherNotStarted[] = "Kestrix could not start the DOS launcher:\n%s";
inline constexpr char kTextLauncherEnded[] =
    "The DOS session ended before its command had finished:\nthe archive may not have been changed.";
// A background DOS run: what its progress window says (the program's name), and its cancel.
inline constexpr char kTextDosRunning[] = "%s is running in the background.";
inline constexpr char kTextDosRunEnding[] = "Ending %s...";
inline constexpr char kTextDosRunCancelled[] =
    "The DOS command was cancelled: its program was ended and the archive was left as it was.";
inline constexpr char kTextInsertFirstDisk[] = "Insert Disk #0 Into Drive %c:";
// A name staged in the temp directory by an extraction that would leave it.
inline constexpr char kTextStagedNameOutside[] =
    "Kestrix cannot add this member: its name leads out of the temp directory.\n%s";
inline constexpr char kTextTestPassed[] = "%s\nThe archive was tested: no errors were found.";
inline constexpr char kTextTestFailed[] = "%s\nThe test found errors in the archive.";
inline constexpr char kTextNoCommentDelete[] = "You can't delete file comments.";
inline constexpr char kTextNoCommentDrag[] = "You can't drag file comments.";
// "Confirm Mouse Action": the label before the target, and the target of an archive window without one.
inline constexpr char kTextMoveTo[] = "Move To:";
inline constexpr char kTextCopyTo[] = "Copy To:";
inline constexpr char kTextUntitledArchive[] = "[Untitled] Archive";
// The progress dialog of a move by drop.
inline constexpr char kTextMovingCaption[] = "Moving Files";
inline constexpr char kTextMovingLabel[] = "Moving:";
inline constexpr char kTextDeleteFailed[] =
    "%s\nThe archiver reported an error: the selected files may not all have been deleted.";
// Express Add, Move and Extract when the archiver reports an error.
inline constexpr char kTextExpressAddFailed[] =
    "%s\nThe archiver reported an error: the files may not all have been added.";
inline constexpr char kTextExpressExtractFailed[] =
    "%s\nThe archiver reported an error: the files may not all have been extracted.";
inline constexpr char kTextNeedDirectoryName[] = "You Must Enter A Directory Name.";
inline constexpr char kTextCannotMakeDirectory[] = "Unable To Create The Directory.";
inline constexpr char kTextInvalidSubdirectory[] = "Error: Invalid Subdirectory!";
inline constexpr char kTextPropertiesCaption[] = "Properties For - %s";
inline constexpr char kTextNoSize[] = "N/A";
inline constexpr char kTextAttributesUnchanged[] =
    "The attributes of %s could not be changed as asked.\nThe owner of the file, the file system or a name "
    "that starts with a dot may not allow it.";
inline constexpr char kTextLinkUnchanged[] =
    "%s is a link.\nIts attributes are not changed, so that no file elsewhere is changed through it.";
// A text too long to hold: what it is, its length, what it is in the plural, and the most there is room for.
inline constexpr char kTextTooLong[] = "The %s is %zu characters long; %s on this system hold at most %d characters.";
// What such a text is, in the order of LongText (kx52/core/messages.h): once and in the plural.
inline constexpr const char* kTextLongTextNames[][2] = {
    {"path", "paths"},
    {"mask", "masks"},
    {"command line", "command lines"},
    {"parameter list", "parameter lists"},
};
inline constexpr char kTextDirectoryNotArchive[] = "%s\nis a directory. Please enter the name of an archive file.";
// Add in the macros dialog with every macro entry in use.
inline constexpr char kTextMacrosFull[] = "You can only setup a maximum of 36 macros";
// Associate Files: OK with no usable extension typed.
inline constexpr char kTextBadExtension[] =
    "Please enter the extension of the files to associate, such as TXT.\nAn extension holds no backslash.";
inline constexpr char kTextCannotEnterTarget[] = "%s\nKestrix cannot enter this directory: nothing was extracted.";
inline constexpr char kTextCopyNotExtracted[] =
    "%s\ncould not be extracted from the archive, so it is not opened.";
inline constexpr char kTextCopyNotRemoved[] =
    "%s\nAn earlier copy of this member cannot be removed from the temp directory, so it is not opened.";
inline constexpr char kTextCouldNotMove[] = "Error: Couldn't Move %s.";
inline constexpr char kTextNeedFileName[] = "You Must Enter A Filename.";
inline constexpr char kTextCannotRename[] = "Error: Unable To Rename This File.";
inline constexpr char kTextCannotDeleteFile[] = "%s\nThis file could not be deleted: %s.";
inline constexpr char kTextTreeLeft[] = "%s\nwas not removed whole: %s.";
// Install or Remove of the File Manager extension could not write or delete a file manager's action.
inline constexpr char kTextDropInsFailed[] = "The desktop's file managers could not be set up for the extension:\n%s";
// Virus scans: a letter that names no drive, a desktop scanner that does not start, an archive whose
// members could not be made ready for the scanner.
inline constexpr char kTextNotADrive[] = "%s is not a drive.\nPlease type the letter of a drive shown in the drive bar.";
inline constexpr char kTextScannerNotStarted[] = "The virus scanner could not be started:\n%s";
inline constexpr char kTextCannotEnterScanDirectory[] = "%s\nKestrix cannot enter this directory to scan it.";
inline constexpr char kTextScanFolderFailed[] = "%s\nThe folder for the scan could not be emptied and entered.";
inline constexpr char kTextScanNotExtracted[] =
    "%s\nThe members of this archive could not all be extracted, so it was not scanned.";
// Conversions.
inline constexpr char kTextConversionTargetExists[] =
    "%s\nalready exists. Add the converted files to it?\n\nNo leaves it as it is and converts nothing.";
inline constexpr char kTextConversionNoDirectory[] = "%s\nKestrix cannot make or enter this directory: nothing was converted.";
inline constexpr char kTextNoConversionProgram[] =
    "No program for this archive format is set up (Options > Setup > Kestrix Defaults): nothing was converted.";
inline constexpr char kTextConversionNotExtracted[] =
    "%s\nThe archiver could not extract this archive whole: nothing was converted.";
inline constexpr char kTextConversionNothingExtracted[] = "%s\nNothing was extracted from this archive: nothing was converted.";
inline constexpr char kTextConversionArjDotName[] =
    "%s\nARJ cannot store a file whose name begins with a dot outside a directory: nothing was converted.";
inline constexpr char kTextConversionNotReplaced[] =
    "%s\nThis archive cannot be renamed while its new form is made: nothing was converted.";
inline constexpr char kTextConversionNotArchived[] =
    "%s\nThe archiver could not make this archive: the source archive is unchanged.";
inline constexpr char kTextConversionFilesLeft[] =
    "%s\nand perhaps other files did not reach the new archive: the source archive is unchanged.";
// Self-extracting programs.
inline constexpr char kTextProgramExists[] = "%s\nalready exists. Replace it with the new self-extracting program?";
inline constexpr char kTextCannotReplaceProgram[] = "%s\ncannot be replaced: no self-extracting program was made.";
inline constexpr char kTextProgramNotMade[] =
    "%s\nThe archiver could not make the self-extracting program; the archive is unchanged.";
// The read-only formats (tar family, 7z, rar, cpio, ISO 9660).
inline constexpr char kTextReadOnlyFormat[] =
    "This format is read-only here: Kestrix lists, extracts and tests it, but cannot change it.";
inline constexpr char kTextReadOnlyNoMove[] =
    "This format is read-only here: its members can be copied out of it, but not moved. Nothing was done.";
inline constexpr char kTextOtherExtracted[] = "%s\nThe members were extracted.";
inline constexpr char kTextOtherNotExtracted[] = "%s\nNot every member was extracted:";
