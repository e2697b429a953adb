/*
 * Turns a UrlRecord back into a string, following the URL Standard's serialiser steps.
 * serialize_path is used inside serialize_url and also on its own to produce the pathname.
 * Optional host, port, query and fragment appear only when present.
 */
#include "serializer.hpp"

namespace host::url::detail {

// https://url.spec.whatwg.org/#url-path-serializer
std::string serialize_path(const UrlRecord& url) {
  // An opaque path is returned as it is stored, and the segment list is ignored.
  if (url.has_opaque_path) return url.opaque_path;  // 1
  std::string output;                               // 2
  // Each segment gets a leading '/', so {"a","b"} gives "/a/b" and an empty list gives "".
  for (const std::string& segment : url.path) {     // 3
    output.push_back('/');
    output += segment;
  }
  return output;  // 4
}

// https://url.spec.whatwg.org/#concept-url-serializer
std::string serialize_url(const UrlRecord& url, bool exclude_fragment) {
  std::string output = url.scheme + ':';                   // 1
  if (url.host) {                                          // 2
    output += "//";                                        // 2.1
    // A password without a username still writes the ':' and '@', as ":pw@".
    if (!url.username.empty() || !url.password.empty()) {  // 2.2
      output += url.username;
      if (!url.password.empty()) output += ':' + url.password;
      output.push_back('@');
    }
    output += *url.host;                                      // 2.3
    if (url.port) output += ':' + std::to_string(*url.port);  // 2.4
  }
  // 3: keeps "//" at the start of a host-less path from reading as an authority.
  if (!url.host && !url.has_opaque_path && url.path.size() > 1 && url.path[0].empty()) output += "/.";
  output += serialize_path(url);                                         // 4
  if (url.query) output += '?' + *url.query;                             // 5
  if (!exclude_fragment && url.fragment) output += '#' + *url.fragment;  // 6
  return output;                                                         // 7
}

}  // namespace host::url::detail
