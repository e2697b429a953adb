// The local origin (app://talvo.localhost) as a custom URI scheme of a web context,
// answered from the embedded asset set.
#pragma once

#include <webkit2/webkit2.h>

#include <memory>

namespace host {
class EmbeddedAssetSet;
}

namespace host::gtk {

void register_local_scheme(WebKitWebContext* context, std::shared_ptr<const EmbeddedAssetSet> assets);

}  // namespace host::gtk
