// Texts the program shows that have no number in the string table.
#pragma once

inline constexpr char kTextCaption[] = "Kestrix";
inline constexpr char kTextCannotLoadString[] = "Cannot load string.";
inline constexpr char kTextOutOfMemory[] = "Out of Memory";
