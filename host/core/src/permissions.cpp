/*
 * Decides whether a capability lets a window call a command. A denial whose grant applies wins
 * outright. Otherwise at least one allow grant must apply, and the call gets those grants' scopes
 * plus the owner's global scope.
 */
#include "host/permissions.hpp"

namespace host {

bool glob_matches(std::string_view pattern, std::string_view text) {
  // Iterative matching with one backtrack point: linear in practice, no recursion.
  size_t p = 0, t = 0, star = std::string_view::npos, mark = 0;
  while (t < text.size()) {
    // '?' matches any one character. For '*', the matcher remembers where it started and, on each
    // later mismatch, retries with it covering one more character, so "a*c" against "abbc"
    // backtracks until the c lines up.
    if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == text[t])) {
      ++p;
      ++t;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

namespace {

// A grant with an empty window list never applies, and a local_only grant needs a page on the
// local origin.
bool grant_applies(const CommandGrant& grant, std::string_view window_label, bool local_origin) {
  if (grant.local_only && !local_origin) return false;
  for (const auto& pattern : grant.windows)
    if (glob_matches(pattern, window_label)) return true;
  return false;
}

}  // namespace

std::optional<CallScopes> check_command(const Capability& capability, std::string_view command,
                                        std::string_view owner, std::string_view window_label,
                                        bool local_origin) {
  const std::string key(command);
  if (auto denied = capability.denied.find(key); denied != capability.denied.end()) {
    for (const auto& grant : denied->second)
      if (grant_applies(grant, window_label, local_origin)) return std::nullopt;
  }
  auto allowed = capability.allowed.find(key);
  if (allowed == capability.allowed.end()) return std::nullopt;
  CallScopes scopes;
  bool any = false;
  for (const auto& grant : allowed->second) {
    if (!grant_applies(grant, window_label, local_origin)) continue;
    any = true;
    if (grant.scope) {
      // A scope name with no entry in command_scopes adds nothing, but the grant still counts as
      // applying.
      if (auto s = capability.command_scopes.find(*grant.scope); s != capability.command_scopes.end())
        scopes.command.push_back(s->second);
    }
  }
  if (!any) return std::nullopt;
  if (auto g = capability.global_scopes.find(std::string(owner)); g != capability.global_scopes.end())
    scopes.global = g->second;
  return scopes;
}

}  // namespace host
