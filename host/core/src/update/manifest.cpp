/*
 * Reads an update manifest in JSON into a Release. The version may start with 'v' and must be a
 * semantic version; notes and pub_date are optional. url and signature come from the top level,
 * or, when "platforms" is present, from its "target-arch-bundle_type" entry or else its
 * "target-arch" entry. fill_endpoint fills an endpoint URL's placeholders, whether written plainly
 * or percent-encoded.
 */
#include "host/update/manifest.hpp"

#include <cctype>

#include <nlohmann/json.hpp>

namespace host::update {
namespace {

Error bad(std::string message) {
  return error(ErrorKind::invalid_argument, "invalid update manifest: " + std::move(message));
}

// Where text at pos spells the percent-encoded form of "{{name}}", its length; else 0.
size_t encoded_placeholder_at(std::string_view text, size_t pos, std::string_view name) {
  // Matches "%7" followed by the given letter in either case, so "%7b%7barch%7d%7d" and
  // "%7B%7Barch%7D%7D" both count; for "arch" the length is 6 + 4 + 6 = 16.
  auto escape_at = [&](size_t at, char hex) {
    return at + 3 <= text.size() && text[at] == '%' && text[at + 1] == '7' &&
           std::toupper(static_cast<unsigned char>(text[at + 2])) == hex;
  };
  size_t at = pos;
  for (int i = 0; i < 2; ++i, at += 3)
    if (!escape_at(at, 'B')) return 0;
  if (text.substr(at, name.size()) != name) return 0;
  at += name.size();
  for (int i = 0; i < 2; ++i, at += 3)
    if (!escape_at(at, 'D')) return 0;
  return at - pos;
}

// A missing key and a JSON null both give an empty optional; any other non-string value is an
// error.
Result<std::optional<std::string>> optional_text(const nlohmann::json& object, const char* key) {
  auto it = object.find(key);
  if (it == object.end() || it->is_null()) return std::optional<std::string>();
  if (!it->is_string()) return bad(std::string("\"") + key + "\" is not a text");
  return std::optional<std::string>(it->get<std::string>());
}

// An empty string counts as missing; where names the entry in the message, e.g. " for
// linux-x86_64".
Result<std::string> required_text(const nlohmann::json& object, const char* key, const std::string& where) {
  auto value = HOST_TRY(optional_text(object, key));
  if (!value || value->empty()) return bad(std::string("no \"") + key + "\"" + where);
  return *value;
}

}  // namespace

// Scans left to right, trying each name plain and then encoded at every position; inserted values
// are not rescanned and are not encoded. "x/{{target}}/{{other}}" with target "linux" gives
// "x/linux/{{other}}", since an unknown placeholder is copied one character at a time.
std::string fill_endpoint(std::string_view endpoint, const EndpointValues& values) {
  const std::pair<std::string_view, const std::string*> names[] = {
      {"current_version", &values.current_version},
      {"target", &values.target},
      {"arch", &values.arch},
      {"bundle_type", &values.bundle_type}};
  std::string out;
  size_t pos = 0;
  while (pos < endpoint.size()) {
    bool replaced = false;
    for (const auto& [name, value] : names) {
      size_t len = 0;
      if (endpoint.substr(pos, 2) == "{{" && endpoint.substr(pos + 2, name.size()) == name &&
          endpoint.substr(pos + 2 + name.size(), 2) == "}}")
        len = name.size() + 4;
      else
        len = encoded_placeholder_at(endpoint, pos, name);
      if (len == 0) continue;
      out += *value;
      pos += len;
      replaced = true;
      break;
    }
    if (!replaced) out += endpoint[pos++];
  }
  return out;
}

Result<Release> parse_manifest(std::string_view json, const EndpointValues& platform) {
  // With exceptions turned off, bad JSON yields a discarded value rather than a throw.
  const auto doc = nlohmann::json::parse(json, nullptr, false);
  if (doc.is_discarded()) return bad("not JSON");
  if (!doc.is_object()) return bad("not a JSON object");
  Release release;
  release.version = HOST_TRY(required_text(doc, "version", ""));
  // "v1.2.3" becomes "1.2.3"; the stored version is the stripped text.
  if (release.version.starts_with('v')) release.version.erase(0, 1);
  auto semver = Semver::parse(release.version);
  if (!semver) return bad("\"" + release.version + "\" is not a semantic version");
  release.semver = *semver;
  release.notes = HOST_TRY(optional_text(doc, "notes"));
  release.pub_date = HOST_TRY(optional_text(doc, "pub_date"));

  // Without "platforms", url and signature are read from the top-level object.
  const nlohmann::json* entry = &doc;
  std::string where;
  if (auto platforms = doc.find("platforms"); platforms != doc.end() && !platforms->is_null()) {
    if (!platforms->is_object()) return bad("\"platforms\" is not an object");
    const std::string base = platform.target + "-" + platform.arch;
    entry = nullptr;
    // The more specific key comes first: for target "linux", arch "x86_64" and bundle type "deb",
    // "linux-x86_64-deb" is tried before "linux-x86_64".
    for (const std::string& key : {base + "-" + platform.bundle_type, base}) {
      auto it = platforms->find(key);
      if (it == platforms->end()) continue;
      if (!it->is_object()) return bad("the entry \"" + key + "\" is not an object");
      entry = &*it;
      where = " for " + key;
      break;
    }
    // When "platforms" is present but lacks both keys, this is an error; there is no fallback to
    // the top level.
    if (!entry) return bad("no entry for " + base);
  }
  release.url = HOST_TRY(required_text(*entry, "url", where));
  release.signature = HOST_TRY(required_text(*entry, "signature", where));
  return release;
}

}  // namespace host::update
