// The URL Standard's basic URL parser (https://url.spec.whatwg.org/#url-parsing): one
// member function per state under its section's link, each step numbered as in the
// standard. Validation errors that do not stop parsing are not reported, so the steps that
// only report them are left out.
#include "parser.hpp"

#include <cstddef>
#include <cstdint>
#include <string>

#include "host_parser.hpp"
#include "percent_encoding.hpp"
#include "scheme.hpp"
#include "utf8.hpp"

namespace host::url::detail {

namespace {

// Lies outside the Unicode range, so no decoded code point can equal it.
constexpr char32_t kEof = 0xFFFFFFFF;  // not a code point

bool is_ascii_alpha(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool is_ascii_digit(char32_t c) {
  return c >= '0' && c <= '9';
}
bool is_ascii_alphanumeric(char32_t c) {
  return is_ascii_alpha(c) || is_ascii_digit(c);
}
char ascii_lowercase(char32_t c) {
  return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
}
bool is_c0_control_or_space(char32_t c) {
  return c <= 0x20;
}
bool is_tab_or_newline(char32_t c) {
  return c == '\t' || c == '\n' || c == '\r';
}

// https://url.spec.whatwg.org/#windows-drive-letter
bool is_windows_drive_letter(std::string_view s) {
  // Accepts '|' as well as ':'; the normalized form below requires ':'.
  return s.size() == 2 && is_ascii_alpha(static_cast<unsigned char>(s[0])) && (s[1] == ':' || s[1] == '|');
}

// https://url.spec.whatwg.org/#normalized-windows-drive-letter
bool is_normalized_windows_drive_letter(std::string_view s) {
  return is_windows_drive_letter(s) && s[1] == ':';
}

// https://url.spec.whatwg.org/#start-with-a-windows-drive-letter
bool starts_with_windows_drive_letter(std::u32string_view s) {
  if (s.size() < 2 || !is_ascii_alpha(s[0]) || (s[1] != ':' && s[1] != '|')) return false;
  // A drive letter starts the input only if it is followed by the end or a delimiter: "C:/x"
  // counts, "C:x" does not.
  return s.size() == 2 || s[2] == '/' || s[2] == '\\' || s[2] == '?' || s[2] == '#';
}

bool ascii_iequals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lowercase(static_cast<unsigned char>(a[i])) !=
        ascii_lowercase(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// https://url.spec.whatwg.org/#single-dot-path-segment
bool is_single_dot_segment(std::string_view s) {
  // Segments are compared after percent-encoding, so "%2e" and "%2E" count as a dot.
  return s == "." || ascii_iequals(s, "%2e");
}

// https://url.spec.whatwg.org/#double-dot-path-segment
bool is_double_dot_segment(std::string_view s) {
  return s == ".." || ascii_iequals(s, ".%2e") || ascii_iequals(s, "%2e.") || ascii_iequals(s, "%2e%2e");
}

// The basic URL parser's states, with no state override; step() maps each one to its member
// function.
enum class State {
  scheme_start,
  scheme,
  no_scheme,
  special_relative_or_authority,
  path_or_authority,
  relative,
  relative_slash,
  special_authority_slashes,
  special_authority_ignore_slashes,
  authority,
  host,  // also the hostname state: the two differ only under a state override
  port,
  file,
  file_slash,
  file_host,
  path_start,
  path,
  opaque_path,
  query,
  fragment,
};

// One parse of one input: the code points, the base, the record being built and the state
// machine's variables. It is meant to be run once.
class Parser {
 public:
  Parser(std::u32string_view input, const UrlRecord* base) : input_(input), base_(base) {}

  // Each step handles the code point at pointer, and run then moves on by one. A state that
  // decrements pointer makes its successor see the same code point. Step runs with pointer equal
  // to the size to handle EOF; a state that steps back at EOF hands EOF to the next state as well.
  // A false result from any step is the parse failure.
  std::optional<UrlRecord> run() {
    // 9: run the state machine; c is the code point at pointer (EOF past the end).
    for (;;) {
      if (!step()) return std::nullopt;
      if (pointer_ >= static_cast<std::ptrdiff_t>(input_.size())) break;
      ++pointer_;
    }
    return std::move(url_);
  }

 private:
  char32_t c() const {
    return pointer_ >= 0 && pointer_ < static_cast<std::ptrdiff_t>(input_.size()) ? input_[pointer_] : kEof;
  }
  // The code points after pointer.
  std::u32string_view remaining() const {
    // pointer_ is -1 right after a restart or a step back from 0, and then the remaining text
    // starts at index 0.
    const auto start = static_cast<std::size_t>(pointer_ + 1);
    return start < input_.size() ? input_.substr(start) : std::u32string_view{};
  }
  // The code points from pointer on.
  std::u32string_view from_pointer() const {
    const auto start = static_cast<std::size_t>(pointer_ < 0 ? 0 : pointer_);
    return start < input_.size() ? input_.substr(start) : std::u32string_view{};
  }
  // Reads the scheme set so far. Relative and file states copy or set the scheme before they call
  // it.
  bool special() const { return is_special_scheme(url_.scheme); }

  void append_to_buffer(char32_t code_point) { utf8_append(buffer_, code_point); }

  void set_host(Host host) {
    url_.host = std::move(host.serialized);
    url_.host_kind = host.kind;
  }
  void copy_host_from_base() {
    url_.host = base_->host;
    url_.host_kind = base_->host_kind;
  }
  void copy_authority_from_base() {
    url_.username = base_->username;
    url_.password = base_->password;
    copy_host_from_base();
    url_.port = base_->port;
  }

  // https://url.spec.whatwg.org/#shorten-a-urls-path
  void shorten_path() {
    // 3: a file URL keeps its drive letter.
    if (url_.scheme == "file" && url_.path.size() == 1 && is_normalized_windows_drive_letter(url_.path[0])) {
      return;
    }
    if (!url_.path.empty()) url_.path.pop_back();  // 4
  }

  bool step() {
    switch (state_) {
      case State::scheme_start:
        return scheme_start_state();
      case State::scheme:
        return scheme_state();
      case State::no_scheme:
        return no_scheme_state();
      case State::special_relative_or_authority:
        return special_relative_or_authority_state();
      case State::path_or_authority:
        return path_or_authority_state();
      case State::relative:
        return relative_state();
      case State::relative_slash:
        return relative_slash_state();
      case State::special_authority_slashes:
        return special_authority_slashes_state();
      case State::special_authority_ignore_slashes:
        return special_authority_ignore_slashes_state();
      case State::authority:
        return authority_state();
      case State::host:
        return host_state();
      case State::port:
        return port_state();
      case State::file:
        return file_state();
      case State::file_slash:
        return file_slash_state();
      case State::file_host:
        return file_host_state();
      case State::path_start:
        return path_start_state();
      case State::path:
        return path_state();
      case State::opaque_path:
        return opaque_path_state();
      case State::query:
        return query_state();
      case State::fragment:
        return fragment_state();
    }
    // Reached only for a value outside the enumeration; it fails the parse.
    return false;
  }

  // https://url.spec.whatwg.org/#scheme-start-state
  bool scheme_start_state() {
    if (is_ascii_alpha(c())) {  // 1
      buffer_.push_back(ascii_lowercase(c()));
      state_ = State::scheme;
    } else {  // 2
      state_ = State::no_scheme;
      // Steps back so no_scheme reads the first code point again.
      --pointer_;
    }
    return true;
  }

  // https://url.spec.whatwg.org/#scheme-state
  bool scheme_state() {
    const char32_t ch = c();
    if (is_ascii_alphanumeric(ch) || ch == '+' || ch == '-' || ch == '.') {  // 1
      buffer_.push_back(ascii_lowercase(ch));
      return true;
    }
    if (ch == ':') {                     // 2
      url_.scheme = std::move(buffer_);  // 2.2
      // buffer_ is cleared after the move because a moved-from string's contents are unspecified.
      buffer_.clear();                   // 2.4
      if (url_.scheme == "file") {       // 2.5
        state_ = State::file;
      } else if (special() && base_ != nullptr && base_->scheme == url_.scheme) {  // 2.6
        state_ = State::special_relative_or_authority;
      } else if (special()) {  // 2.7
        state_ = State::special_authority_slashes;
      } else if (remaining().starts_with(U'/')) {  // 2.8
        state_ = State::path_or_authority;
        ++pointer_;
      } else {  // 2.9
        // "mailto:a@b" lands here, and every later code point up to '?' or '#' joins the opaque
        // path.
        url_.has_opaque_path = true;
        url_.opaque_path.clear();
        state_ = State::opaque_path;
      }
      return true;
    }
    // 3: not a scheme after all; start over from the first code point.
    buffer_.clear();
    state_ = State::no_scheme;
    // Set to -1 because run increments before the next step, so no_scheme starts at index 0 with
    // an empty buffer. "a/b" gets here at '/', and "abc" at EOF.
    pointer_ = -1;
    return true;
  }

  // https://url.spec.whatwg.org/#no-scheme-state
  bool no_scheme_state() {
    const char32_t ch = c();
    // Without a base a schemeless input fails. Against an opaque-path base, only an input that
    // starts with '#' can resolve.
    if (base_ == nullptr || (base_->has_opaque_path && ch != '#')) return false;  // 1
    if (base_->has_opaque_path && ch == '#') {                                    // 2
      // "#x" against "mailto:a?q" gives "mailto:a?q#x".
      url_.scheme = base_->scheme;
      url_.has_opaque_path = true;
      url_.opaque_path = base_->opaque_path;
      url_.query = base_->query;
      url_.fragment.emplace();
      state_ = State::fragment;
    } else if (base_->scheme != "file") {  // 3
      state_ = State::relative;
      --pointer_;
    } else {  // 4
      state_ = State::file;
      --pointer_;
    }
    return true;
  }

  // https://url.spec.whatwg.org/#special-relative-or-authority-state
  bool special_relative_or_authority_state() {
    // A same-scheme input followed by "//" starts a new authority; anything else resolves against
    // the base.
    if (c() == '/' && remaining().starts_with(U'/')) {  // 1
      state_ = State::special_authority_ignore_slashes;
      ++pointer_;
    } else {  // 2
      state_ = State::relative;
      --pointer_;
    }
    return true;
  }

  // https://url.spec.whatwg.org/#path-or-authority-state
  bool path_or_authority_state() {
    if (c() == '/') {  // 1
      state_ = State::authority;
    } else {  // 2
      state_ = State::path;
      --pointer_;
    }
    return true;
  }

  // https://url.spec.whatwg.org/#relative-state
  bool relative_state() {
    // The scheme is set first so that special() below answers for the base's scheme.
    url_.scheme = base_->scheme;  // 2 (1: base is not a file URL here)
    const char32_t ch = c();
    if (ch == '/') {  // 3
      state_ = State::relative_slash;
    } else if (special() && ch == '\\') {  // 4
      state_ = State::relative_slash;
    } else {                       // 5
      // The base's authority, path and query are inherited, but not its fragment. At EOF nothing
      // more happens, so an empty relative input gives the base without its fragment.
      copy_authority_from_base();  // 5.1
      url_.path = base_->path;
      url_.query = base_->query;
      if (ch == '?') {  // 5.2
        url_.query.emplace();
        state_ = State::query;
      } else if (ch == '#') {  // 5.3
        url_.fragment.emplace();
        state_ = State::fragment;
      } else if (ch != kEof) {  // 5.4
        url_.query.reset();
        // The last base segment is dropped and the input's path is appended. Base path [a, b] with
        // input "c" gives /a/c.
        shorten_path();
        state_ = State::path;
        --pointer_;
      }
    }
    return true;
  }

  // https://url.spec.whatwg.org/#relative-slash-state
  bool relative_slash_state() {
    const char32_t ch = c();
    if (special() && (ch == '/' || ch == '\\')) {  // 1
      state_ = State::special_authority_ignore_slashes;
    } else if (ch == '/') {  // 2
      state_ = State::authority;
    } else {  // 3
      // An input like "/x" keeps the base's authority but builds its path from scratch.
      copy_authority_from_base();
      state_ = State::path;
      --pointer_;
    }
    return true;
  }

  // https://url.spec.whatwg.org/#special-authority-slashes-state
  bool special_authority_slashes_state() {
    if (c() == '/' && remaining().starts_with(U'/')) {  // 1
      state_ = State::special_authority_ignore_slashes;
      ++pointer_;
    } else {  // 2
      state_ = State::special_authority_ignore_slashes;
      --pointer_;
    }
    return true;
  }

  // https://url.spec.whatwg.org/#special-authority-ignore-slashes-state
  bool special_authority_ignore_slashes_state() {
    if (c() != '/' && c() != '\\') {  // 1 (2: extra slashes are skipped)
      state_ = State::authority;
      --pointer_;
    }
    return true;
  }

  // https://url.spec.whatwg.org/#authority-state
  bool authority_state() {
    const char32_t ch = c();
    if (ch == '@') {  // 1
      // 1.2: the "%40" the standard prepends to buffer goes to the component buffer's
      // code points would go to, which is the same thing without copying the buffer.
      if (at_sign_seen_) (password_token_seen_ ? url_.password : url_.username) += "%40";
      // "a@b@c" gives username "a" at the first '@'. At the second '@', "%40" and "b" follow,
      // giving "a%40b", and "c" becomes the host.
      at_sign_seen_ = true;        // 1.3
      for (char byte : buffer_) {  // 1.4, byte by byte: ':' is ASCII, the rest is encoded alike
        if (byte == ':' && !password_token_seen_) {  // 1.4.1
          password_token_seen_ = true;
          continue;
        }
        // 1.4.2-1.4.4
        percent_encode_append(password_token_seen_ ? url_.password : url_.username,
                              std::string_view(&byte, 1), EncodeSet::userinfo);
      }
      buffer_.clear();  // 1.5
      buffer_code_points_ = 0;
      return true;
    }
    if (ch == kEof || ch == '/' || ch == '?' || ch == '#' || (special() && ch == '\\')) {  // 2
      // 2.1: credentials with no host after them are a failure.
      if (at_sign_seen_ && buffer_.empty()) return false;
      // 2.2: back over the buffer, which the host state reads again as the host.
      pointer_ -= static_cast<std::ptrdiff_t>(buffer_code_points_) + 1;
      buffer_.clear();
      buffer_code_points_ = 0;
      state_ = State::host;
      return true;
    }
    append_to_buffer(ch);  // 3
    // Counts only code points since the authority began or since the last '@', since the '@'
    // branch resets it.
    ++buffer_code_points_;
    return true;
  }

  // https://url.spec.whatwg.org/#host-state
  bool host_state() {
    const char32_t ch = c();
    // Inside brackets a ':' belongs to an IPv6 address, so "[::1]:80" reaches the port only after
    // ']'.
    if (ch == ':' && !inside_brackets_) {           // 2 (1 is for a state override)
      if (buffer_.empty()) return false;            // 2.1: a port with no host is a failure
      // For a non-special URL, !special() selects the opaque host parser.
      auto host = parse_host(buffer_, !special());  // 2.3
      if (!host) return false;                      // 2.4
      set_host(std::move(*host));                   // 2.5
      buffer_.clear();
      state_ = State::port;
      return true;
    }
    if (ch == kEof || ch == '/' || ch == '?' || ch == '#' || (special() && ch == '\\')) {  // 3
      // Steps back so path_start sees the terminator.
      --pointer_;
      if (special() && buffer_.empty()) return false;  // 3.1: a special URL needs a host
      auto host = parse_host(buffer_, !special());     // 3.3
      if (!host) return false;                         // 3.4
      set_host(std::move(*host));                      // 3.5
      buffer_.clear();
      state_ = State::path_start;
      return true;
    }
    if (ch == '[') inside_brackets_ = true;   // 4.1
    if (ch == ']') inside_brackets_ = false;  // 4.2
    append_to_buffer(ch);                     // 4.3
    return true;
  }

  // https://url.spec.whatwg.org/#port-state
  bool port_state() {
    const char32_t ch = c();
    if (is_ascii_digit(ch)) {  // 1
      buffer_.push_back(static_cast<char>(ch));
      return true;
    }
    if (ch == kEof || ch == '/' || ch == '?' || ch == '#' || (special() && ch == '\\')) {  // 2
      if (!buffer_.empty()) {                                                              // 2.1
        std::uint32_t port = 0;
        for (char digit : buffer_) {  // 2.1.1-2.1.2: leading zeros are fine, anything past 65535 fails
          port = port * 10 + static_cast<std::uint32_t>(digit - '0');
          if (port > 65535) return false;
        }
        const auto default_for_scheme = default_port(url_.scheme);  // 2.1.3: the default port is no port
        if (default_for_scheme && *default_for_scheme == port) {
          url_.port.reset();
        } else {
          url_.port = static_cast<std::uint16_t>(port);
        }
        buffer_.clear();  // 2.1.4
      }
      state_ = State::path_start;  // 2.3
      --pointer_;
      return true;
    }
    return false;  // 3
  }

  // https://url.spec.whatwg.org/#file-state
  bool file_state() {
    url_.scheme = "file";  // 1
    // The host starts out empty; the file host state may replace it.
    url_.host.emplace();   // 2
    url_.host_kind = HostKind::empty;
    const char32_t ch = c();
    if (ch == '/' || ch == '\\') {  // 3
      state_ = State::file_slash;
    } else if (base_ != nullptr && base_->scheme == "file") {  // 4
      copy_host_from_base();                                   // 4.1
      url_.path = base_->path;
      url_.query = base_->query;
      if (ch == '?') {  // 4.2
        url_.query.emplace();
        state_ = State::query;
      } else if (ch == '#') {  // 4.3
        url_.fragment.emplace();
        state_ = State::fragment;
      } else if (ch != kEof) {                                    // 4.4
        url_.query.reset();                                       // 4.4.1
        if (!starts_with_windows_drive_letter(from_pointer())) {  // 4.4.2
          shorten_path();
        } else {  // 4.4.3
          url_.path.clear();
        }
        state_ = State::path;  // 4.4.4
        --pointer_;
      }
    } else {  // 5
      // Without a file base, an input like "file:x" becomes a path with an empty host.
      state_ = State::path;
      --pointer_;
    }
    return true;
  }

  // https://url.spec.whatwg.org/#file-slash-state
  bool file_slash_state() {
    const char32_t ch = c();
    if (ch == '/' || ch == '\\') {  // 1
      state_ = State::file_host;
      return true;
    }
    if (base_ != nullptr && base_->scheme == "file") {  // 2.1
      copy_host_from_base();                            // 2.1.1
      if (!starts_with_windows_drive_letter(from_pointer()) && !base_->path.empty() &&
          is_normalized_windows_drive_letter(base_->path[0])) {  // 2.1.2
        url_.path.push_back(base_->path[0]);
      }
    }
    state_ = State::path;  // 2.2
    --pointer_;
    return true;
  }

  // https://url.spec.whatwg.org/#file-host-state
  bool file_host_state() {
    const char32_t ch = c();
    if (ch == kEof || ch == '/' || ch == '\\' || ch == '?' || ch == '#') {  // 1
      --pointer_;
      if (is_windows_drive_letter(buffer_)) {  // 1.1: the buffer stays, to start the path
        state_ = State::path;
      } else if (buffer_.empty()) {  // 1.2
        url_.host.emplace();
        url_.host_kind = HostKind::empty;
        state_ = State::path_start;
      } else {                                                                  // 1.3
        auto host = parse_host(buffer_, !special());                            // 1.3.1
        if (!host) return false;                                                // 1.3.2
        if (host->serialized == "localhost") host = Host{HostKind::empty, {}};  // 1.3.3
        set_host(std::move(*host));                                             // 1.3.5
        buffer_.clear();
        state_ = State::path_start;
      }
      return true;
    }
    append_to_buffer(ch);  // 2
    return true;
  }

  // https://url.spec.whatwg.org/#path-start-state
  bool path_start_state() {
    const char32_t ch = c();
    if (special()) {  // 1
      state_ = State::path;
      if (ch != '/' && ch != '\\') --pointer_;
    } else if (ch == '?') {  // 2
      url_.query.emplace();
      state_ = State::query;
    } else if (ch == '#') {  // 3
      url_.fragment.emplace();
      state_ = State::fragment;
    } else if (ch != kEof) {  // 4
      state_ = State::path;
      if (ch != '/') --pointer_;
    }
    return true;
  }

  // https://url.spec.whatwg.org/#path-state
  bool path_state() {
    const char32_t ch = c();
    const bool slash = ch == '/' || (special() && ch == '\\');
    if (ch == kEof || slash || ch == '?' || ch == '#') {  // 1
      // "/a/.." gives [""], that is "/". "/a/../" leaves [] at the slash, and the final EOF adds
      // "".
      if (is_double_dot_segment(buffer_)) {               // 1.2: ".." removes the last segment
        shorten_path();
        if (!slash) url_.path.emplace_back();
      } else if (is_single_dot_segment(buffer_) && !slash) {  // 1.3: a final "." leaves an empty segment
        url_.path.emplace_back();
      } else if (!is_single_dot_segment(buffer_)) {  // 1.4: any other segment is appended
        // "C|" as the first segment of a file path is stored as "C:".
        if (url_.scheme == "file" && url_.path.empty() && is_windows_drive_letter(buffer_)) buffer_[1] = ':';
        url_.path.push_back(std::move(buffer_));
      }
      buffer_.clear();  // 1.5
      if (ch == '?') {  // 1.6
        url_.query.emplace();
        state_ = State::query;
      }
      if (ch == '#') {  // 1.7
        url_.fragment.emplace();
        state_ = State::fragment;
      }
      return true;
    }
    // Each code point is encoded as it arrives, so the dot-segment checks above compare encoded
    // text.
    percent_encode_append(buffer_, ch, EncodeSet::path);  // 2.3
    return true;
  }

  // https://url.spec.whatwg.org/#cannot-be-a-base-url-path-state
  bool opaque_path_state() {
    const char32_t ch = c();
    if (ch == '?') {  // 1
      url_.query.emplace();
      state_ = State::query;
    } else if (ch == '#') {  // 2
      url_.fragment.emplace();
      state_ = State::fragment;
    } else if (ch == ' ') {  // 3: a space before a query or fragment would be lost on reparsing
      const std::u32string_view rest = remaining();
      url_.opaque_path += rest.starts_with(U'?') || rest.starts_with(U'#') ? "%20" : " ";
    } else if (ch != kEof) {  // 4
      // Spaces not handled above stay literal; other code points go through the C0-control set.
      percent_encode_append(url_.opaque_path, ch, EncodeSet::c0_control);
    }
    return true;
  }

  // https://url.spec.whatwg.org/#query-state
  bool query_state() {
    // Every state that moves to query first emplaces url_.query, so the dereference below always
    // has a value. Code points collect raw in buffer_ and are encoded once, at '#' or EOF.
    const char32_t ch = c();
    if (ch == '#' || ch == kEof) {  // 2: the buffer is percent-encoded with the scheme's query set
      percent_encode_append(*url_.query, buffer_, special() ? EncodeSet::special_query : EncodeSet::query);
      buffer_.clear();  // 2.3
      if (ch == '#') {  // 2.4
        url_.fragment.emplace();
        state_ = State::fragment;
      }
    } else {  // 3
      append_to_buffer(ch);
    }
    return true;
  }

  // https://url.spec.whatwg.org/#fragment-state
  bool fragment_state() {
    const char32_t ch = c();
    // Every transition into this state emplaces url_.fragment first, and each code point is
    // encoded as it arrives.
    if (ch != kEof) percent_encode_append(*url_.fragment, ch, EncodeSet::fragment);  // 1
    return true;
  }

  // A view into basic_url_parse's cleaned string, which outlives run().
  std::u32string_view input_;
  // Null without a base. Every state that reads it is reached only after a null check.
  const UrlRecord* base_;
  UrlRecord url_;
  State state_ = State::scheme_start;   // 4
  std::string buffer_;                  // 6, kept as UTF-8
  std::size_t buffer_code_points_ = 0;  // the authority state steps back over the buffer
  bool at_sign_seen_ = false;           // 7
  // Set by '[' and cleared by ']' in the host state, so a ':' between them is not read as the port
  // separator.
  bool inside_brackets_ = false;
  // Once the first ':' of the userinfo is seen, every later byte goes to the password, across any
  // number of '@'.
  bool password_token_seen_ = false;
  // Signed because states step back to -1 before run increments it.
  std::ptrdiff_t pointer_ = 0;  // 8
};

}  // namespace

// https://url.spec.whatwg.org/#concept-basic-url-parser
std::optional<UrlRecord> basic_url_parse(std::string_view input, const UrlRecord* base) {
  // Decoding to code points lets pointer and the state checks work one code point at a time.
  const std::u32string code_points = utf8_decode(input);
  // 1: strip leading and trailing C0 controls and spaces.
  std::size_t begin = 0;
  std::size_t end = code_points.size();
  while (begin < end && is_c0_control_or_space(code_points[begin])) ++begin;
  while (end > begin && is_c0_control_or_space(code_points[end - 1])) --end;
  // 2-3: remove every tab and newline.
  std::u32string cleaned;
  cleaned.reserve(end - begin);
  for (std::size_t i = begin; i < end; ++i) {
    if (!is_tab_or_newline(code_points[i])) cleaned.push_back(code_points[i]);
  }
  // The parser holds a view of cleaned, which lives until run() returns.
  return Parser(cleaned, base).run();
}

}  // namespace host::url::detail
