import { IN_DESKTOP_SHELL } from "../core/bridge.js";
import { send } from "../core/request.js";

export function requestMagicLink(email, intent = "login") {
  return send("/auth/magic-link", {
    method: "POST",
    json: { email, intent, destination: IN_DESKTOP_SHELL ? "desktop" : "web" },
  });
}

// A magic-link secret as the fragment carries it: "#secret=…".
export function secretFromHash(hash) {
  const match = /^#secret=(.*)$/.exec(hash ?? "");
  return match ? match[1] : null;
}
