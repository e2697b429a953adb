// The probe's reports: one JSON object a line on standard output.
#pragma once

#include <nlohmann/json.hpp>

namespace probe {

void emit(const nlohmann::json& line);

}  // namespace probe
