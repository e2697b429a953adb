// The local origin that serves the embedded front. A custom scheme stands in for the
// http origin of other platforms; its host is a fixed name under .localhost so the
// address can never reach a network.
#pragma once

namespace host {

namespace url {
class Url;
}

inline constexpr const char* kLocalScheme = "app";
inline constexpr const char* kLocalHost = "talvo.localhost";
inline constexpr const char* kLocalOrigin = "app://talvo.localhost";

// Whether an address is on the local origin exactly: its scheme and host, with no port, user
// name or password. No other address of the local scheme serves anything.
bool on_local_origin(const url::Url& address);

}  // namespace host
