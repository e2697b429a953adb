// The page side of the bridge to the desktop shell. The bridge object is looked up at each
// call (never kept), so a page without it simply gets the browser behaviour.

function bridge() {
  const b = typeof window !== "undefined" ? window.shellBridge : undefined;
  return b && typeof b.invoke === "function" ? b : null;
}

// Decided once, when this module loads: whether the page runs inside the desktop shell.
export const IN_DESKTOP_SHELL = bridge() !== null;
export const isDesktopApp = IN_DESKTOP_SHELL;

// Calls a shell command; without the bridge, resolves at once with nothing.
export function invoke(command, args) {
  const b = bridge();
  if (!b) return Promise.resolve(null);
  return b.invoke(command, args ?? {});
}

export function openOAuthConsent(url) {
  return invoke("open_oauth", { url });
}

export function cancelOAuthWait() {
  invoke("cancel_oauth_wait").catch(() => {});
}

export function sendFromCallWindow(text) {
  return invoke("send_from_call", { text });
}

// The SSO return that waited for this page, or null.
export async function takeDesktopSsoReturn() {
  if (!bridge()) return null;
  try {
    const payload = await invoke("take_sso_return");
    return typeof payload === "string" ? payload : null;
  } catch {
    return null;
  }
}

export function toggleMobileView() {
  invoke("toggle_mobile_view").catch(() => {});
}
