// learn_cloud: an instance's page reports the server it talks to; the list, its files, the
// window's title and the menu follow.
#include <algorithm>

#include "app_menu.hpp"
#include "instance_files.hpp"
#include "instance_list.hpp"
#include "page_commands.hpp"
#include "server_names.hpp"
#include "state.hpp"
#include "text_rules.hpp"
#include "windows.hpp"

namespace talvo {

std::string learned_host(std::string_view server) {
  std::string_view host = trim_white_space(server);
  while (host.starts_with("https://")) host.remove_prefix(8);
  while (host.starts_with("http://")) host.remove_prefix(7);
  while (host.ends_with('/')) host.remove_suffix(1);
  return std::string(host);
}

void learn_cloud(host::Invoke& call, const host::App& app, const LearnCloudArgs& args) {
  const std::string host = learned_host(args.server);
  if (host.empty()) {
    call.resolve(nullptr);  // the page has no server yet
    return;
  }
  // Written as it is, a line feed or tab would split the `clouds` line at the next start.
  if (!names_server(host)) {
    call.reject(kServerRefused);
    return;
  }
  const uint32_t index = args.index;
  // The files are written under the lock, so the list and its files never disagree.
  const bool changed = app.state<Clouds>().with([&](CloudList& list) {
    auto first = std::find_if(list.clouds.begin(), list.clouds.end(),
                              [index](const InstanceRecord& r) { return r.index == index; });
    if (first != list.clouds.end() && first->server == host) return false;
    drop_cloud_index(list.clouds, index);
    list.clouds.push_back(InstanceRecord{index, host});
    if (list.next <= index) {
      // The last index leaves no room: next stays there, and is never handed out.
      list.next = index == UINT32_MAX ? UINT32_MAX : index + 1;
      save_next(app, list.next);
    }
    save_clouds(app, list.clouds);
    return true;
  });
  if (changed) {
    if (auto window = app.get_window(cloud_label(index)))
      host::ignore_failure(window->set_title(window_title(host)));
    rebuild_app_menu(app);
  }
  call.resolve(nullptr);
}

}  // namespace talvo
