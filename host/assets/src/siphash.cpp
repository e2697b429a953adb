/*
 * Instantiates the shared SipHash template with 1 compression and 3 finalisation rounds.
 */
#include "host/siphash.hpp"

namespace host {

SipHash128 siphash13_128(std::uint64_t k0, std::uint64_t k1, std::string_view bytes) {
  return siphash_128<1, 3>(k0, k1, bytes);
}

}  // namespace host
