// The local origin that serves the embedded front. A custom scheme stands in for the
// http origin of other platforms; its host is a fixed name under .localhost so the
// address can never reach a network.
#pragma once

namespace host {

inline constexpr const char* kLocalScheme = "app";
inline constexpr const char* kLocalHost = "talvo.localhost";
inline constexpr const char* kLocalOrigin = "app://talvo.localhost";

}  // namespace host
