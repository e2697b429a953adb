// One WebKitWebsiteDataManager per web data directory (its cache beside it, in
// <dir>/cache), each with its own WebKitWebContext serving the local origin and placing
// its downloads (downloads.hpp). A window whose directory cannot be had still opens: its
// pages keep their data in memory for this run, and standard error says so once.
#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "glib_ptr.hpp"
#include "host/result.hpp"

namespace host {
class EmbeddedAssetSet;
}

namespace host::gtk {

class WebContexts {
 public:
  explicit WebContexts(std::shared_ptr<const EmbeddedAssetSet> assets) : assets_(std::move(assets)) {}

  // The context whose pages keep their data in `dir`, made on first use. When `dir` is
  // an error, or cannot be made or written, a context on a store in memory instead, one
  // for each such directory, so that instances still keep apart.
  WebKitWebContext* for_directory(const Result<std::filesystem::path>& dir);
  // Drops every context (their web processes end once no view uses them).
  void clear() { entries_.clear(); }

 private:
  struct Entry {
    bool ephemeral = false;
    std::filesystem::path dir;
    GObjectPtr<WebKitWebsiteDataManager> data;
    GObjectPtr<WebKitWebContext> context;
  };
  WebKitWebContext* find(bool ephemeral, const std::filesystem::path& dir) const;
  WebKitWebContext* add(bool ephemeral, std::filesystem::path dir, GObjectPtr<WebKitWebsiteDataManager> data);

  std::shared_ptr<const EmbeddedAssetSet> assets_;
  std::vector<Entry> entries_;
  bool told_ephemeral_ = false;
};

}  // namespace host::gtk
