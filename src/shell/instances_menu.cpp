/*
 * Builds the Instances submenu from the instance list. kept_instances keeps one entry per server,
 * cloud_menu_labels pairs each with its shown host, and instances_submenu lays out open items, a
 * new-window item and a configuration submenu with principal and forget choices. Item ids carry
 * the index after a fixed prefix, such as "cloud-open:3".
 */
#include "instances_menu.hpp"

#include <algorithm>

#include "instance_list.hpp"
#include "server_names.hpp"

namespace talvo {

// The tuple holds a reference to entry.server, so the entry must outlive the key; tuples compare
// in order and false sorts before true, so the principal leads among entries of one server.
std::tuple<const std::string&, bool, uint32_t> instance_sort_key(const InstanceRecord& entry,
                                                                 uint32_t principal) {
  return {entry.server, entry.index != principal, entry.index};
}

std::vector<InstanceRecord> kept_instances(std::vector<InstanceRecord> entries, uint32_t principal) {
  // A copy in the input order, used at the end to restore each kept index's first server.
  const std::vector<InstanceRecord> all = entries;
  std::stable_sort(entries.begin(), entries.end(),
                   [principal](const InstanceRecord& a, const InstanceRecord& b) {
                     return instance_sort_key(a, principal) < instance_sort_key(b, principal);
                   });
  // Entries with the same server are adjacent after the sort, so the first of each run stays.
  // Example: {3 a.com, 1 a.com, 2 b.com} with principal 3 sorts to 3, 1, 2, keeps 3 and 2, then
  // orders them 2, 3.
  dedup_clouds_by_host(entries);
  std::stable_sort(entries.begin(), entries.end(),
                   [](const InstanceRecord& a, const InstanceRecord& b) { return a.index < b.index; });
  // A hand-edited list may give one index two servers: one menu id is one item, so the
  // index is listed once, under the server its window uses (the first in the list).
  std::vector<InstanceRecord> kept;
  for (const auto& entry : entries) {
    if (!kept.empty() && kept.back().index == entry.index) continue;
    kept.push_back(entry);
  }
  for (auto& entry : kept) entry.server = server_of(all, entry.index);
  return kept;
}

std::vector<std::pair<uint32_t, std::string>> cloud_menu_labels(const std::vector<InstanceRecord>& kept) {
  std::vector<std::pair<uint32_t, std::string>> labels;
  labels.reserve(kept.size());
  for (const auto& entry : kept) labels.emplace_back(entry.index, display_host(entry.server));
  return labels;
}

namespace {

// Menu texts mark mnemonics with '&'; a host shows as it is.
std::string plain_text(const std::string& text) {
  std::string out;
  for (char c : text) {
    // Each '&' is doubled so it shows literally: "a&b" becomes "a&&b".
    if (c == '&') out += '&';
    out += c;
  }
  return out;
}

}  // namespace

std::vector<host::MenuItem> build_forget_menu_items(
    const std::vector<std::pair<uint32_t, std::string>>& labels) {
  std::vector<host::MenuItem> items;
  // Instance 0 gets no forget item.
  for (const auto& [index, label] : labels)
    if (index != 0)
      items.push_back(host::MenuItem::item("cloud-forget:" + std::to_string(index), plain_text(label)));
  if (items.empty())
    items.push_back(host::MenuItem::item("cloud-forget:none", "Aucune instance à oublier", false));
  return items;
}

host::MenuItem instances_submenu(const std::vector<std::pair<uint32_t, std::string>>& labels,
                                 uint32_t principal) {
  using host::MenuItem;
  std::vector<MenuItem> children;
  for (const auto& [index, label] : labels)
    children.push_back(MenuItem::item("cloud-open:" + std::to_string(index), plain_text(label)));
  // The separator appears only when at least one instance is listed.
  if (!labels.empty()) children.push_back(MenuItem::separator());
  children.push_back(MenuItem::item("cloud-new", "Nouvelle fenêtre"));
  children.push_back(MenuItem::separator());

  std::vector<MenuItem> principals;
  for (const auto& [index, label] : labels)
    principals.push_back(
        MenuItem::check("principal:" + std::to_string(index), plain_text(label), true, index == principal));
  if (principals.empty())
    principals.push_back(MenuItem::item("principal:none", "Aucune instance connue", false));
  children.push_back(MenuItem::submenu(
      "Configurer les instances",
      {MenuItem::submenu("Instance principale", std::move(principals)), MenuItem::separator(),
       MenuItem::submenu("Oublier une instance", build_forget_menu_items(labels))}));
  return MenuItem::submenu("Instances", std::move(children));
}

host::MenuItem build_instances_menu(const host::App& app) {
  uint32_t principal = 0;
  // principal is read inside the same locked call, so it matches the snapshot the labels come
  // from.
  auto labels = app.state<Clouds>().with([&](CloudList& list) {
    principal = list.principal;
    return cloud_menu_labels(kept_instances(list.clouds, list.principal));
  });
  return instances_submenu(labels, principal);
}

}  // namespace talvo
