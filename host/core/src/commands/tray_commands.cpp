#include "command_table.hpp"

namespace host::commands {

void add_tray_commands(Table&) {}

}  // namespace host::commands
