/*
 * Turns a hand-over message into a length-prefixed frame and back again, either from a whole body
 * or from bytes that arrive a piece at a time. encode_handoff works out the body size first and
 * applies the same limits the decoding side enforces, so any frame it produces is one a reader
 * accepts. decode_handoff_body walks the body with a Cursor whose failures stick, so it can read
 * every field and then test the result once. HandoffReader gathers the 4-byte header, then exactly
 * the announced body, and decodes only when that body is complete.
 */
#include "handoff_message.hpp"

#include <algorithm>

namespace host {
namespace {

// Little-endian: byte i holds bits 8i to 8i+7, so 0x01020304 is written as 04 03 02 01.
void put_u32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

void put_string(std::string& out, const std::string& s) {
  put_u32(out, static_cast<uint32_t>(s.size()));
  out += s;
}

// Callers must ensure at least four bytes are present: Cursor checks the size first, and feed
// calls this only once header_ holds four bytes.
uint32_t get_u32(std::string_view data) {
  uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(data[i])) << (8 * i);
  return v;
}

// Every read checks the bytes left first, so no field can claim more than the body holds.
struct Cursor {
  std::string_view data;
  // Once false, it stays false: every later read returns 0 or an empty string and consumes
  // nothing.
  bool ok = true;

  uint32_t u32() {
    if (!ok || data.size() < 4) return ok = false, 0;
    const uint32_t v = get_u32(data);
    data.remove_prefix(4);
    return v;
  }
  std::string string() {
    const uint32_t n = u32();
    // The claimed length is compared with the bytes left before any allocation, so a field
    // claiming 4 GiB fails without allocating.
    if (!ok || n > data.size()) return ok = false, std::string();
    std::string s(data.substr(0, n));
    data.remove_prefix(n);
    return s;
  }
};

}  // namespace

Result<std::string> encode_handoff(const HandoffMessage& message) {
  if (message.args.size() > kHandoffMaxArgs)
    return error(ErrorKind::invalid_argument,
                 "too many arguments to hand over: " + std::to_string(message.args.size()));
  // The body size, for example with no arguments, an empty cwd and a 3-byte token: 16 + 4 + 4 + 0
  // + 4 + 3 = 31.
  size_t size = message.launch_id.size() + 4 + 4 + message.cwd.size() + 4 + message.token.size();
  for (const auto& a : message.args) size += 4 + a.size();
  // Matches the cap feed applies to the header, so a reader never rejects a frame that passed
  // here.
  if (size > kHandoffMaxBody)
    return error(ErrorKind::invalid_argument, "the arguments are too long to hand over");
  std::string frame;
  frame.reserve(4 + size);
  // The cast cannot truncate, because size is at most kHandoffMaxBody.
  put_u32(frame, static_cast<uint32_t>(size));
  frame.append(reinterpret_cast<const char*>(message.launch_id.data()), message.launch_id.size());
  put_u32(frame, static_cast<uint32_t>(message.args.size()));
  for (const auto& a : message.args) put_string(frame, a);
  put_string(frame, message.cwd);
  put_string(frame, message.token);
  return frame;
}

Result<HandoffMessage> decode_handoff_body(std::string_view body) {
  HandoffMessage m;
  // The launch id has no length prefix: it is the body's first 16 raw bytes.
  if (body.size() < m.launch_id.size()) return error(ErrorKind::invalid_argument, "no launch id");
  std::copy_n(body.begin(), m.launch_id.size(), m.launch_id.begin());
  Cursor c{body.substr(m.launch_id.size())};
  const uint32_t count = c.u32();
  // Each argument takes at least its 4-byte length.
  if (!c.ok || count > kHandoffMaxArgs || count > c.data.size() / 4)
    return error(ErrorKind::invalid_argument, "bad argument count");
  // Reserving is bounded, since count was checked against both kHandoffMaxArgs and the bytes left.
  m.args.reserve(count);
  // The loop stops at the first failure; the empty string pushed for it is never seen, because
  // !c.ok returns an error below.
  for (uint32_t i = 0; i < count && c.ok; ++i) m.args.push_back(c.string());
  m.cwd = c.string();
  m.token = c.string();
  if (!c.ok) return error(ErrorKind::invalid_argument, "a length runs past the end of the message");
  // Trailing bytes are rejected, so each body decodes in only one way.
  if (!c.data.empty()) return error(ErrorKind::invalid_argument, "bytes after the message");
  return m;
}

// After 2 header bytes this returns 2; after a header announcing 31 and 10 body bytes, it returns
// 21.
size_t HandoffReader::wanted() const {
  if (state_ != State::reading) return 0;
  if (header_.size() < 4) return 4 - header_.size();
  return body_size_ - body_.size();
}

HandoffReader::State HandoffReader::feed(std::string_view bytes) {
  // Complete and invalid are final: any further feed marks the frame invalid.
  if (state_ != State::reading) return state_ = State::invalid;
  // A chunk may span the header and the body but can never reach past the end of the frame.
  if (bytes.size() > wanted()) return state_ = State::invalid;
  if (header_.size() < 4) {
    const size_t n = std::min(bytes.size(), 4 - header_.size());
    header_.append(bytes.substr(0, n));
    bytes.remove_prefix(n);
    if (header_.size() < 4) return state_;
    const uint32_t size = get_u32(header_);
    // The length is checked before any body byte is stored; body_ then grows only with bytes
    // actually received.
    if (size > kHandoffMaxBody) return state_ = State::invalid;
    body_size_ = size;
  }
  body_.append(bytes);
  // With an announced size of 0, decoding runs at once and fails for want of a launch id, so the
  // frame becomes invalid.
  if (body_.size() < body_size_) return state_;
  auto decoded = decode_handoff_body(body_);
  if (!decoded) return state_ = State::invalid;
  message_ = std::move(decoded.value());
  // Releases the body buffer once the message has been moved out.
  body_ = std::string();
  return state_ = State::complete;
}

}  // namespace host
