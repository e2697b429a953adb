"""The faults that run.py puts into the shell, one at a time. Each is a behaviour that once
had no test: the fault is a small edit of the source (every `old` text must occur exactly once
in its file), and `tests` are the ctest selections that must notice it (each a list of ctest
arguments; the fault is caught when any selected test fails)."""

from dataclasses import dataclass, field

SHELL = ["-L", "shell"]  # the whole shell on the headless backend, and the core's own tests


def named(*patterns):
    return ["-R", "^(%s)$" % "|".join(patterns)]


def e2e(name):
    return named(r"e2e\." + name)


@dataclass
class Fault:
    name: str
    behaviour: str
    file: str
    edits: list  # [(old, new)], applied in order
    tests: list = field(default_factory=lambda: [SHELL])
    equivalent: str = ""  # why no test can tell this fault from the right code, if so


FAULTS = [
    Fault("signed-in-flag-not-stored",
          "set_signed_in records the signed-in flag that the tray's left click reads",
          "src/shell/signed_in.cpp",
          [("if (auto* tray = app.try_state<TrayState>()) tray->signed_in.store(args.signed_in);", "")]),
    Fault("signed-in-flag-stored-wrong",
          "set_signed_in records the flag as the page reported it",
          "src/shell/signed_in.cpp",
          [("tray->signed_in.store(args.signed_in);", "tray->signed_in.store(true);")]),
    Fault("tray-discussions-swapped",
          "« Discussion texte » and « Discussion vocale » open the call window in their own mode",
          "src/shell/menu_actions.cpp",
          [('if (id == "tray-call-text") return open_call(app, false);',
            'if (id == "tray-call-text") return open_call(app, true);'),
           ('if (id == "tray-call-voice") return open_call(app, true);',
            'if (id == "tray-call-voice") return open_call(app, false);')]),
    Fault("tray-show-does-nothing",
          "« Afficher Talvo » brings the last active instance window forward",
          "src/shell/menu_actions.cpp",
          [("    if (auto window = last_active_window(app)) show_and_focus(*window);\n", "")]),
    Fault("refresh-acts-on-the-principal",
          "« Actualiser la page » reloads the active instance window",
          "src/shell/menu_actions.cpp",
          [('    if (auto window = active_window(app)) host::ignore_failure(window->eval("location.reload()"));',
            '    if (auto window = principal_window(app)) host::ignore_failure(window->eval("location.reload()"));')]),
    Fault("phone-format-acts-on-the-principal",
          "« Format téléphone » switches the active instance window",
          "src/shell/menu_actions.cpp",
          [("    if (auto window = active_window(app)) toggle_mobile_view(app, *window);",
            "    if (auto window = principal_window(app)) toggle_mobile_view(app, *window);")]),
    Fault("devtools-on-the-principal",
          "« Console développeur » opens the active instance window's inspector",
          "src/shell/menu_actions.cpp",
          [("    if (auto window = active_window(app)) host::ignore_failure(window->open_devtools());",
            "    if (auto window = principal_window(app)) host::ignore_failure(window->open_devtools());")]),
    Fault("phone-format-item-does-nothing",
          "« Format téléphone » changes the window (the framework flips the mark anyway)",
          "src/shell/menu_actions.cpp",
          [("    if (auto window = active_window(app)) toggle_mobile_view(app, *window);", "")]),
    Fault("phone-format-unknown-monitor-no-size",
          "without a monitor the phone format still sets the size",
          "src/shell/mobile_view.cpp",
          [("  if (!monitor.ok() || !monitor.value()) {\n    host::ignore_failure(window.set_inner_size(target));\n",
            "  if (!monitor.ok() || !monitor.value()) {\n")]),
    Fault("phone-format-monitor-scale-ignored",
          "the work area is counted in logical pixels of the monitor's scale",
          "src/shell/mobile_view.cpp",
          [("const double scale = m.scale_factor > 0 ? m.scale_factor : 1.0;", "const double scale = 1.0;")]),
    Fault("phone-format-not-shown",
          "the switched window ends shown and focused",
          "src/shell/mobile_view.cpp",
          [("  // The check item follows from the resize event this causes.\n  show_and_focus(window);\n",
            "  // The check item follows from the resize event this causes.\n")]),
    Fault("phone-command-on-the-principal",
          "toggle_mobile_view switches the calling window, not the principal",
          "src/shell/mobile_view.cpp",
          [("  host::Window window = call.window();", "  host::Window window = *principal_window(app);")]),
    Fault("learn-cloud-no-rebuild",
          "a changed report rebuilds the menu bar",
          "src/shell/learn_cloud.cpp",
          [("      host::ignore_failure(window->set_title(window_title(host)));\n    rebuild_app_menu(app);\n",
            "      host::ignore_failure(window->set_title(window_title(host)));\n")]),
    Fault("learn-cloud-unchanged-acts",
          "an unchanged report neither retitles nor rebuilds",
          "src/shell/learn_cloud.cpp",
          [("  if (changed) {", "  if (changed || true) {")]),
    Fault("learn-cloud-next-always-written",
          "`next` is written only when it changed",
          "src/shell/learn_cloud.cpp",
          [("      save_next(app, list.next);\n    }\n", "    }\n    save_next(app, list.next);\n")]),
    Fault("sign-in-link-no-rebuild",
          "a confirmed sign-in link for a new instance rebuilds the menu bar",
          "src/shell/auth_links.cpp",
          [("  if (appended) rebuild_app_menu(app);\n", "")]),
    Fault("instance-host-ampersand-as-mnemonic",
          "« & » in an instance's host is shown, not taken as a mnemonic",
          "src/shell/instances_menu.cpp",
          [("    if (c == '&') out += '&';\n", "")]),
    Fault("window-events-no-update-check",
          "a resize or a focus of an instance window asks for an update check",
          "src/shell/window_events.cpp",
          [("  }\n  maybe_check_for_update(app);\n}", "  }\n}")]),
    Fault("call-window-resize-asks-update",
          "a resize of the call window asks for no update check",
          "src/shell/window_events.cpp",
          [("      if (index) follow_window_width(*app, label);", "      follow_window_width(*app, label);")]),
    Fault("focus-no-last-active",
          "a focused instance window becomes the last active one",
          "src/shell/window_events.cpp",
          [("        process_values().last_active.store(*index);\n", "")]),
    Fault("banner-style",
          "the restart banner sits 24 pixels above the page's bottom edge",
          "src/shell/scripts/update_banner.js",
          [('"bottom": "24px",', '"bottom": "34px",')],
          tests=[SHELL, named("web_shell_scripts"), e2e("update")]),
    Fault("banner-takes-clicks",
          "the restart banner lets clicks through",
          "src/shell/scripts/update_banner.js",
          [('"pointer-events": "none"', '"pointer-events": "auto"')],
          tests=[SHELL, named("web_shell_scripts"), e2e("update")]),
    Fault("update-dialog-kind",
          "the update question is an information dialog",
          "src/shell/update_check.cpp",
          [("    question.ok_cancel = {", "    question.kind = host::DialogKind::warning;\n    question.ok_cancel = {")]),
    Fault("instance-confirmation-kind",
          "the instance confirmation is an information dialog",
          "src/shell/auth_links.cpp",
          [("  dialog.ok_cancel = std::make_pair(", "  dialog.kind = host::DialogKind::warning;\n  dialog.ok_cancel = std::make_pair(")]),
    Fault("setup-links-before-windows",
          "setup routes the start-up links after it opened the windows",
          "src/shell/setup.cpp",
          [("  principal_window(app);\n  ensure_call_window(app);\n"
            "  // The links the program was started with, then those that arrive later.\n"
            "  if (auto started = app.deep_link().get_current(); started.ok() && started.value())\n"
            "    route_startup_links(app, *started.value());\n",
            "  if (auto started = app.deep_link().get_current(); started.ok() && started.value())\n"
            "    route_startup_links(app, *started.value());\n"
            "  principal_window(app);\n  ensure_call_window(app);\n")]),
    Fault("setup-listener-before-startup-links",
          "setup registers the link listener after it routed the start-up links",
          "src/shell/setup.cpp",
          [("  if (auto started = app.deep_link().get_current(); started.ok() && started.value())\n"
            "    route_startup_links(app, *started.value());\n", ""),
           ("    if (auto live = core.lock()) handle_deep_link_urls(host::App(std::move(live)), links);\n  });\n",
            "    if (auto live = core.lock()) handle_deep_link_urls(host::App(std::move(live)), links);\n  });\n"
            "  if (auto started = app.deep_link().get_current(); started.ok() && started.value())\n"
            "    route_startup_links(app, *started.value());\n")],
          equivalent="setup runs alone on the UI thread and the link facility keeps no links for a later "
                     "listener, so no link can arrive between the two steps in either order"),
    Fault("setup-update-check-first",
          "setup asks for the update check last, after the steps that can end start-up",
          "src/shell/setup.cpp",
          [("  // Last: the first check of the run, in the background.\n  maybe_check_for_update(app);\n", ""),
           ("  auto list = read_cloud_list(app);\n", "  maybe_check_for_update(app);\n  auto list = read_cloud_list(app);\n")]),
    Fault("display-host-own-api-host",
          "the product's own API host shows as its display name (not by the \"api.\" rule)",
          "src/shell/server_names.cpp",
          [("  if (server == build_settings::kDefaultApiHost) return build_settings::kDefaultInstanceName;\n", "")],
          tests=[SHELL, named(r"DisplayHost\..*", r"Hosts\..*")]),
    Fault("accelerators-not-judged",
          "an install refuses an accelerator that GTK would refuse, on both backends",
          "host/core/src/menu.cpp",
          [("    if (item.accelerator && !parse_accelerator(*item.accelerator))",
            "    if (false && item.accelerator && !parse_accelerator(*item.accelerator))")],
          tests=[SHELL, named(r"Menu\..*")]),
    Fault("tray-click-not-handled",
          "a left click on the real program's tray icon opens the call window or the principal",
          "src/shell/tray_menu.cpp",
          [("  spec.on_event = on_tray_icon_click;\n", "")],
          tests=[SHELL, e2e("tray_call")]),
    Fault("secret-kept-in-storage",
          "the sign-in secret reaches no file on a successful sign-in",
          "src/shell/scripts/auth_link.js",
          [("      localStorage.setItem('talvo.authIntent', intent);",
            "      localStorage.setItem('talvo.authIntent', intent);\n      localStorage.setItem('talvo.lastLink', secret);")],
          tests=[named("web_shell_scripts"), e2e("sign_in")]),
]
