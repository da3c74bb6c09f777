#include "source/FirebirdPath.h"

#include <optional>
#include <string_view>

namespace eleve {

namespace {

bool IsHostNameChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
         c == '-' || c == '_';
}

bool IsHostName(std::string_view host) {
  if (host.empty()) return false;
  for (char c : host) {
    if (!IsHostNameChar(c)) return false;
  }
  return true;
}

// An IPv6 address in brackets: hexadecimal digits, colons and dots (an
// embedded IPv4 address), and a zone after '%'.
bool IsBracketedAddress(std::string_view host) {
  if (host.size() < 3 || host.front() != '[' || host.back() != ']') return false;
  for (char c : host.substr(1, host.size() - 2)) {
    if (!IsHostNameChar(c) && c != ':' && c != '%') return false;
  }
  return true;
}

// The node before the path separator: a host (two letters at least, one
// letter being a drive), or a bracketed IPv6 address, optionally followed by
// '/' and a port number or service name.
bool IsNode(std::string_view node) {
  std::string_view host = node;
  if (const auto slash = node.rfind('/'); slash != std::string_view::npos && node.back() != ']') {
    host = node.substr(0, slash);
    if (!IsHostName(node.substr(slash + 1))) return false;
  }
  if (IsBracketedAddress(host)) return true;
  return host.size() >= 2 && IsHostName(host);
}

// The network forms in the client's URL syntax: protocol://[host[:port]]/path.
// xnet:// is local shared memory (Windows only) and names no server.
// Nothing when path is not in that syntax.
std::optional<bool> NetworkUrl(std::string_view path) {
  for (std::string_view protocol : {"inet://", "inet4://", "inet6://", "wnet://"}) {
    if (path.substr(0, protocol.size()) == protocol) return path.size() > protocol.size();
  }
  if (path.substr(0, 7) == "xnet://") return false;
  return std::nullopt;
}

}  // namespace

bool IsServerDatabasePath(const std::string& path) {
  const std::string_view text(path);
  if (const std::optional<bool> url = NetworkUrl(text)) return *url;
  // host:path. For an IPv6 address the separator is the first colon after ']'.
  std::string_view::size_type colon;
  if (!text.empty() && text.front() == '[') {
    const auto close = text.find(']');
    if (close == std::string_view::npos) return false;
    colon = text.find(':', close);
  } else {
    colon = text.find(':');
  }
  if (colon == std::string_view::npos || colon + 1 >= text.size()) return false;
  return IsNode(text.substr(0, colon));
}

}  // namespace eleve
