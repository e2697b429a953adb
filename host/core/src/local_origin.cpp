/*
 * True only for exactly the local scheme and host, with no explicit port and no user name or
 * password.
 */
#include "host/local_origin.hpp"

#include <string>

#include "host/url.hpp"

namespace host {

bool on_local_origin(const url::Url& address) {
  return address.scheme() == kLocalScheme && address.host() == std::string(kLocalHost) && !address.port() &&
         address.username().empty() && address.password().empty();
}

}  // namespace host
