// The test helper's operation table: each file of the helper registers the
// operations of one concern with TALVO_HELPER_OP, so concerns never edit a shared list.
#pragma once

#include <functional>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

namespace helper {

using Json = nlohmann::json;
using Operation = std::function<Json(const Json& request)>;

std::map<std::string, Operation>& operations();

struct Registration {
  Registration(const char* name, Operation op) { operations().emplace(name, std::move(op)); }
};

}  // namespace helper

#define TALVO_HELPER_CONCAT2(a, b) a##b
#define TALVO_HELPER_CONCAT(a, b) TALVO_HELPER_CONCAT2(a, b)
#define TALVO_HELPER_OP(name, ...)                                                \
  static const ::helper::Registration TALVO_HELPER_CONCAT(helper_op_, __LINE__) { \
    name, __VA_ARGS__                                                             \
  }
