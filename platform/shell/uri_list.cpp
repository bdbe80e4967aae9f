/*
 * Turns DOS paths into host paths and then into percent-encoded file URIs, stopping at the first
 * path that has no absolute host name.
 */
#include "platform/shell/uri_list.h"

#include <cctype>

#include "platform/dos.h"

namespace kx {

std::string fileUri(std::string_view hostPath) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out = "file://";
  for (unsigned char c : hostPath) {
    if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/') {
      out.push_back(char(c));
    } else {
      out.push_back('%');
      // High nibble first: a space, 0x20, becomes %20.
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  return out;
}

bool uriListOfDosPaths(const std::vector<std::string>& dosPaths, std::string& list, std::string& badPath) {
  list.clear();
  for (const std::string& dos : dosPaths) {
    std::string host;
    // On failure `list` keeps the URIs already added for earlier paths.
    if (!DosPathToHost(dos, host) || host.empty() || host[0] != '/') {
      badPath = dos;
      return false;
    }
    list += fileUri(host) + "\r\n";
  }
  return true;
}

}  // namespace kx
