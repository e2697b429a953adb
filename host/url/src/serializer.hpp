// The URL serialiser and the URL path serialiser.
#pragma once

#include <string>

#include "host/url.hpp"

namespace host::url::detail {

std::string serialize_path(const UrlRecord& url);
std::string serialize_url(const UrlRecord& url, bool exclude_fragment = false);

}  // namespace host::url::detail
