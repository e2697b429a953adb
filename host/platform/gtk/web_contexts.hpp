// One WebKitWebsiteDataManager per web data directory (its cache beside it, in
// <dir>/cache), each with its own WebKitWebContext serving the local origin.
#pragma once

#include <webkit2/webkit2.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "gobject_ptr.hpp"
#include "host/result.hpp"

namespace host {
class EmbeddedAssetSet;
}

namespace host::gtk {

class WebContexts {
 public:
  explicit WebContexts(std::shared_ptr<const EmbeddedAssetSet> assets) : assets_(std::move(assets)) {}

  // The context whose pages keep their data in `dir`, made on first use.
  Result<WebKitWebContext*> for_directory(const std::filesystem::path& dir);
  // Drops every context (their web processes end once no view uses them).
  void clear() { entries_.clear(); }

 private:
  struct Entry {
    std::filesystem::path dir;
    GObjectPtr<WebKitWebsiteDataManager> data;
    GObjectPtr<WebKitWebContext> context;
  };
  std::shared_ptr<const EmbeddedAssetSet> assets_;
  std::vector<Entry> entries_;
};

}  // namespace host::gtk
