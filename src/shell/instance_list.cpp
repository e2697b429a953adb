#include "instance_list.hpp"

#include <algorithm>

#include "server_names.hpp"
#include "text_rules.hpp"

namespace talvo {
namespace {

// Every line with an index, whatever its server.
std::vector<InstanceRecord> indexed_lines(const std::optional<std::string>& content) {
  std::vector<InstanceRecord> out;
  if (!content) return out;
  std::string_view rest = *content;
  while (!rest.empty()) {
    std::string_view line;
    if (auto lf = rest.find('\n'); lf != std::string_view::npos) {
      line = rest.substr(0, lf);
      rest.remove_prefix(lf + 1);
      if (line.ends_with('\r')) line.remove_suffix(1);
    } else {
      line = rest;  // a last line without LF is taken whole, a CR at its end included
      rest = {};
    }
    auto tab = line.find('\t');
    if (tab == std::string_view::npos) continue;
    auto index = parse_u32(line.substr(0, tab));
    if (!index) continue;
    out.push_back(InstanceRecord{*index, std::string(line.substr(tab + 1))});
  }
  return out;
}

// A line whose server cannot name one gives no instance.
std::vector<InstanceRecord> with_servers(std::vector<InstanceRecord> lines) {
  std::erase_if(lines, [](const InstanceRecord& r) { return !names_server(r.server); });
  return lines;
}

}  // namespace

std::vector<InstanceRecord> parse_clouds(const std::optional<std::string>& content) {
  return with_servers(indexed_lines(content));
}

uint32_t compute_next(const std::vector<InstanceRecord>& clouds,
                      const std::optional<std::string>& next_file) {
  uint64_t next = 1;
  for (const auto& c : clouds) next = std::max<uint64_t>(next, uint64_t{c.index} + 1);
  if (next_file) {
    if (auto v = parse_u32(trim_white_space(*next_file)); v && *v > next) next = *v;
  }
  // An index of 4294967295 leaves no room: next stays at the maximum, and take_next_index
  // never hands it out, so no instance is ever added under it.
  return static_cast<uint32_t>(std::min<uint64_t>(next, UINT32_MAX));
}

uint32_t compute_principal(const std::vector<InstanceRecord>& clouds,
                           const std::optional<std::string>& principal_file) {
  if (!principal_file) return 0;
  auto v = parse_u32(trim_white_space(*principal_file));
  if (!v || *v == 0) return 0;
  for (const auto& c : clouds)
    if (c.index == *v) return *v;
  return 0;
}

CloudList load_cloud_list(const std::optional<std::string>& clouds_file,
                          const std::optional<std::string>& next_file,
                          const std::optional<std::string>& principal_file) {
  CloudList list;
  const auto lines = indexed_lines(clouds_file);
  list.clouds = with_servers(lines);
  // A skipped line's index stays taken: its window's web data may still be on disk.
  list.next = compute_next(lines, next_file);
  list.principal = compute_principal(list.clouds, principal_file);
  return list;
}

std::string serialize_instances(const std::vector<InstanceRecord>& entries) {
  std::string out;
  for (const auto& e : entries) {
    out += std::to_string(e.index);
    out += '\t';
    out += e.server;
    out += '\n';
  }
  return out;
}

std::string server_of(const std::vector<InstanceRecord>& entries, uint32_t index) {
  for (const auto& e : entries)
    if (e.index == index) return e.server;
  return {};
}

void drop_cloud_index(std::vector<InstanceRecord>& entries, uint32_t index) {
  std::erase_if(entries, [index](const InstanceRecord& e) { return e.index == index; });
}

std::optional<uint32_t> find_cloud_by_host(const std::vector<InstanceRecord>& entries,
                                           std::string_view shown) {
  for (const auto& e : entries)
    if (display_host(e.server) == shown) return e.index;
  return std::nullopt;
}

void dedup_clouds_by_host(std::vector<InstanceRecord>& entries) {
  auto last =
      std::unique(entries.begin(), entries.end(),
                  [](const InstanceRecord& a, const InstanceRecord& b) { return a.server == b.server; });
  entries.erase(last, entries.end());
}

std::optional<uint32_t> take_next_index(CloudList& list) {
  if (list.next == UINT32_MAX) return std::nullopt;
  return list.next++;
}

}  // namespace talvo
