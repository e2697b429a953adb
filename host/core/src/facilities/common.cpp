/*
 * Pairs each name with a null handler, keeping the given order and any duplicates.
 */
#include "builtin.hpp"

namespace host {

std::vector<FacilityCommand> names_only(std::initializer_list<const char*> names) {
  std::vector<FacilityCommand> out;
  for (const char* n : names) out.push_back(FacilityCommand{n, nullptr});
  return out;
}

}  // namespace host
