// A modal one-line text entry of the engine libraries: a prompt, the text (shown as stars for a
// password), OK (Enter) and Cancel (Escape). Owned by the caller's window, disabled meanwhile.
#pragma once

#include <optional>
#include <string>

#include "platform/windef.h"

namespace kxengine {

std::optional<std::string> AskText(HWND owner, const char* caption, const std::string& prompt,
                                   const std::string& initial, bool masked, size_t maxLength);

}  // namespace kxengine
