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
