// The texts the extension shows, in one place.
#pragma once

namespace kx52fm {

inline constexpr const char* kCaption = "Kestrix FM Extension";
inline constexpr const char* kNotLoaded =
    "Kestrix FM Extension Not Loaded. Make sure that this DLL is located in the same directory as Kestrix.";
inline constexpr const char* kProgramNotFound = "Error: Unable To Find Kestrix";
inline constexpr const char* kMenuName = "&Kestrix";

}  // namespace kx52fm
