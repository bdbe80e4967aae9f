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
inline constexpr char kTextDirectoryNotArchive[] = "%s\nis a directory. Please enter the name of an archive file.";
