#include "command_table.hpp"

namespace host::commands {

void add_menu_commands(Table&) {}

}  // namespace host::commands
