// The "Instances" submenu of the menu bar, made afresh from the instance list at each build.
#pragma once

#include <cstdint>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "host/app.hpp"
#include "state.hpp"

namespace talvo {

// Orders entries by server (byte-wise), the principal first among equals, then by index.
std::tuple<const std::string&, bool, uint32_t> instance_sort_key(const InstanceRecord& entry,
                                                                 uint32_t principal);
// One entry per server (the principal where it uses that server, else the lowest index),
// ordered by index.
std::vector<InstanceRecord> kept_instances(std::vector<InstanceRecord> entries, uint32_t principal);
// (index, shown host) for each kept entry.
std::vector<std::pair<uint32_t, std::string>> cloud_menu_labels(const std::vector<InstanceRecord>& kept);
// The children of "Oublier une instance": every labelled entry but instance 0, or the
// disabled placeholder.
std::vector<host::MenuItem> build_forget_menu_items(
    const std::vector<std::pair<uint32_t, std::string>>& labels);
// The submenu from labelled entries and the principal index.
host::MenuItem instances_submenu(const std::vector<std::pair<uint32_t, std::string>>& labels,
                                 uint32_t principal);
// The submenu from the application's list; the Clouds lock is held only while copying and
// labelling.
host::MenuItem build_instances_menu(const host::App& app);

}  // namespace talvo
