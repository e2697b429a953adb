#include "hooks.hpp"

namespace talvo {

// Second launches are not handled yet beyond ending the second copy.
void handle_second_instance(host::App& /*app*/, std::vector<std::string> /*args*/, std::string /*cwd*/) {}

}  // namespace talvo
