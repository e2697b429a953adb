// Outside addresses leave through the system's handler when the page runs in the shell,
// instead of replacing the page.
import { IN_DESKTOP_SHELL, invoke } from "./bridge.js";

const OUTSIDE_PROTOCOLS = new Set(["http:", "https:", "mailto:", "tel:", "sms:"]);

export function openUrl(url) {
  if (IN_DESKTOP_SHELL) {
    invoke("host:opener.open_url", { url: String(url) }).catch(() => {});
    return;
  }
  window.open(String(url), "_blank", "noopener");
}

export const openExternal = openUrl;

export function telHref(number) {
  return "tel:" + String(number).replace(/\s+/g, "");
}

export function mailtoHref(address) {
  return "mailto:" + String(address).trim();
}

// A postal address opens the system's maps handler.
export function geoHref(address) {
  return "geo:0,0?q=" + encodeURIComponent(String(address));
}

// Inside text being edited a click places the caret. The nearest contenteditable decides
// (read from the attribute too, where the DOM does not compute isContentEditable).
function isEditable(node) {
  if (node.isContentEditable === true || node.ownerDocument?.designMode === "on") return true;
  const host = node.closest?.("[contenteditable]");
  return !!host && host.getAttribute("contenteditable").toLowerCase() !== "false";
}

// The anchor a click lands on, when it leads out of the page to an outside address.
export function outsideAddress(link, pageOrigin) {
  if (!link || typeof link.href !== "string" || !link.href) return null;
  let address;
  try {
    address = new URL(link.href);
  } catch {
    return null;
  }
  if (!OUTSIDE_PROTOCOLS.has(address.protocol)) return null;
  if (
    (address.protocol === "http:" || address.protocol === "https:") &&
    address.origin === pageOrigin
  ) {
    return null;
  }
  return address.href;
}

// Inside the shell, every click on an outside link goes to the opener, with or without a
// modifier key held. Returns the function that removes the listener.
export function installExternalLinks(target = window) {
  if (!IN_DESKTOP_SHELL) return () => {};
  const onClick = (event) => {
    if (event.defaultPrevented || event.button !== 0) return;
    const link = event.target?.closest?.("a[href], area[href]");
    if (!link || isEditable(link)) return;
    const href = outsideAddress(link, target.location.origin);
    if (!href) return;
    event.preventDefault();
    openUrl(href);
  };
  // Capture, so it runs before the shell's own script for new-window links.
  target.addEventListener("click", onClick, true);
  return () => target.removeEventListener("click", onClick, true);
}
