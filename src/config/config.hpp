// Everything compiled into the program: identity, the configured window, bundle data,
// security and facility settings, and the context the application is built from.
#pragma once

#include "host/config.hpp"
#include "host/embedded_asset_set.hpp"
#include "host/result.hpp"
#include "host/updater.hpp"

namespace talvo {

inline constexpr const char* kProductName = "Talvo";
inline constexpr const char* kVersion = "1.59.0";
inline constexpr const char* kIdentifier = "com.kelmora.talvo.desktop";
inline constexpr const char* kDescription = "Talvo \u2014 le front web dans une coquille de bureau";
inline constexpr const char* kPackageName = "talvo-desktop";
inline constexpr const char* kMainAdditionalBrowserArgs =
    "--disable-features=msWebOOUI,msPdfOOUI,msSmartScreenProtection,msSpeechRecognitionServiceUseCetoService";
inline constexpr const char* kLinkScheme = "talvo";

// The update endpoint and public key are build settings (CMake cache variables).
const char* update_endpoint();
const char* update_public_key();
// The updater's options of this build: the packaging's kind, the system's certificates.
host::UpdaterOptions updater_options();

// The application configuration.
host::AppConfig app_config();

// Builds the context: the configuration, package information, default window icon, a
// boxed copy of the asset set description, and the resolved page permissions.
host::Result<host::Context> build_app_context(const host::EmbeddedAssetSetData& assets);

}  // namespace talvo
