// The message a second copy hands to the running one. A frame is a 4-byte little-endian
// body length and the body: a 16-byte launch id, the argument count, each argument, the
// working directory and the activation token, every string as a 4-byte length and its
// bytes (passed through as they are, UTF-8 or not). Pure, so a fuzzer drives the reader
// exactly as the listener does.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/result.hpp"

namespace host {

inline constexpr uint32_t kHandoffMaxBody = 1 << 20;
inline constexpr uint32_t kHandoffMaxArgs = 4096;

// Chosen at random by each second start, so that a message sent again after a broken
// connection is delivered once.
using LaunchId = std::array<unsigned char, 16>;

struct HandoffMessage {
  LaunchId launch_id{};
  std::vector<std::string> args;
  std::string cwd;
  std::string token;

  bool operator==(const HandoffMessage&) const = default;
};

// The whole frame, or an error when the message is beyond what a reader accepts.
Result<std::string> encode_handoff(const HandoffMessage& message);

// The body alone; nothing when a count or a length exceeds its limit or the bytes left,
// or when bytes follow the token.
Result<HandoffMessage> decode_handoff_body(std::string_view body);

// Reads one frame as its bytes arrive. Memory grows with the bytes received, never with
// what a length field claims.
class HandoffReader {
 public:
  enum class State { reading, complete, invalid };

  // How many more bytes the frame needs (0 once complete or invalid); reading no more than
  // this keeps the end of the frame where it is.
  size_t wanted() const;
  // Bytes beyond wanted() make the frame invalid.
  State feed(std::string_view bytes);
  State state() const { return state_; }
  // The decoded message, once complete.
  const HandoffMessage& message() const { return message_; }
  HandoffMessage take_message() { return std::move(message_); }

 private:
  State state_ = State::reading;
  std::string header_;
  size_t body_size_ = 0;
  std::string body_;
  HandoffMessage message_;
};

}  // namespace host
