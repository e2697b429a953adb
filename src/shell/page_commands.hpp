// The nine page commands. Each answers its call (resolve or reject) itself; the command
// table in commands.cpp decodes the arguments first and hands the calling window where a
// command uses it. All but auth_link_dialog run on the UI thread and answer before they
// return.
#pragma once

#include <chrono>
#include <string>
#include <string_view>

#include "command_args.hpp"
#include "host/app.hpp"

namespace talvo {

// The rejections pages see, word for word.
inline constexpr const char* kOAuthAddressRefused = "adresse refusée : seul https est autorisé";
inline constexpr const char* kOAuthBusyElsewhere =
    "un consentement OAuth est déjà en cours dans une autre fenêtre";
// learn_cloud's answer to a server that cannot name one (names_server).
inline constexpr const char* kServerRefused = "serveur refusé : nom d’hôte invalide";

// Another window may take over a consent once this much has passed since it was opened.
inline constexpr std::chrono::seconds kOAuthWaitLimit{600};
// Whether a consent opened at `since` no longer holds other windows off at `now` (whole
// seconds; a clock that went backwards counts as no time).
bool oauth_wait_over(std::chrono::steady_clock::time_point since, std::chrono::steady_clock::time_point now);

// The host an instance's page reports: surrounding white space, leading "https://" and
// then "http://" repetitions and trailing slashes removed.
std::string learned_host(std::string_view server);

void open_oauth(host::Invoke& call, const host::App& app, const OpenOAuthArgs& args);
void cancel_oauth_wait(host::Invoke& call, const host::App& app, const NoArgs& args);
void learn_cloud(host::Invoke& call, const host::App& app, const LearnCloudArgs& args);
void set_signed_in(host::Invoke& call, const host::App& app, const SetSignedInArgs& args);
void send_from_call(host::Invoke& call, const host::App& app, const SendFromCallArgs& args);
void set_avatar_icon(host::Invoke& call, const host::App& app, const SetAvatarIconArgs& args);
void take_sso_return(host::Invoke& call, const host::App& app, const NoArgs& args);
void auth_link_dialog(host::Invoke& call, const host::App& app, const AuthLinkDialogArgs& args);
void toggle_mobile_view_command(host::Invoke& call, const host::App& app, const NoArgs& args);

}  // namespace talvo
