// The instance's base address. Read from `talvo.server` once, when this module first loads,
// so a value written by a script that runs before the page's own scripts is taken.
import { IN_DESKTOP_SHELL } from "./bridge.js";
import { FALLBACK_HOST, PRODUCT_API_HOST } from "./settings.js";
import { readKey, writeKey } from "./storage.js";

export const SERVER_KEY = "talvo.server";

// An "api." host stands for the instance host beside it; the product's own API host for the
// fallback instance.
function instanceHostOf(host) {
  if (host === PRODUCT_API_HOST) return FALLBACK_HOST;
  return host.startsWith("api.") ? host.slice(4) : host;
}

function hasScheme(text) {
  return /^[a-z][a-z0-9+.-]*:\/\//i.test(text);
}

// The host (with its port) that a stored value names, or "" when it names none.
export function hostOfServer(value) {
  const text = typeof value === "string" ? value.trim() : "";
  if (!text) return "";
  try {
    return instanceHostOf(new URL(hasScheme(text) ? text : "https://" + text).host);
  } catch {
    return "";
  }
}

// Where requests go: "https://" + host, or "" (the page's own origin) in a browser that was
// given no server. The shell's windows always have one: the fallback instance at worst.
export function baseFromStored(value, inShell) {
  const host = hostOfServer(value);
  if (host) return "https://" + host;
  return inShell ? "https://" + FALLBACK_HOST : "";
}

// The server the shell gives a window whose instance it knows. Its script puts it in a page
// global as well as in storage before the page's own scripts, since storage may refuse the
// write (a full disk): the window then still talks to its own instance.
function handedServer() {
  const value = IN_DESKTOP_SHELL ? globalThis.window?.__talvoServer : undefined;
  return typeof value === "string" && hostOfServer(value) ? value : null;
}

const handed = handedServer();
const stored = readKey(SERVER_KEY);
let base = baseFromStored(handed ?? stored, IN_DESKTOP_SHELL);
// A value that was rewritten (an "api." host, a path, a missing scheme) is written back, and
// inside the shell the key always holds the base in use.
if (base && (IN_DESKTOP_SHELL || (stored !== null && stored !== base))) writeKey(SERVER_KEY, base);

export function getBase() {
  return base;
}

export function instanceHost() {
  return base ? new URL(base).host : location.host;
}

// Whether the shell sets this window's server at every page load: another server chosen in
// the page would be undone by the next load.
export function serverSetByShell() {
  return handed !== null;
}

// Another instance: its base is written at once. The caller reloads the page, since the
// session and everything loaded belong to the old one.
export function setServer(hostOrAddress) {
  const host = hostOfServer(hostOrAddress);
  if (!host) return false;
  base = "https://" + host;
  writeKey(SERVER_KEY, base);
  return true;
}

// What a user names as another instance: a host, or an address whose host is taken. Answers
// {host} or {refused: "empty" | "space" | "invalid"}; white space or a control or format
// character inside never reaches the URL parser, which would drop some of them silently.
export function chosenHost(text) {
  const value = String(text ?? "").trim();
  if (!value) return { refused: "empty" };
  if (/[\s\p{Cc}\p{Cf}\p{Z}]/u.test(value)) return { refused: "space" };
  let url;
  try {
    url = new URL(hasScheme(value) ? value : "https://" + value);
  } catch {
    return { refused: "invalid" };
  }
  if ((url.protocol !== "https:" && url.protocol !== "http:") || url.username || url.password) {
    return { refused: "invalid" };
  }
  const name = url.hostname;
  const labels = (name.endsWith(".") ? name.slice(0, -1) : name).split(".");
  if (!name.startsWith("[") && labels.some((label) => label === "")) return { refused: "invalid" };
  const host = instanceHostOf(url.host);
  if (!host || host.startsWith(".") || host.startsWith(":")) return { refused: "invalid" };
  return { host };
}

// The instance the user chose: written as "https://" and the host, or refused with nothing
// stored ({refused: "storage"} when storage will not take it).
export function chooseServer(text) {
  const chosen = chosenHost(text);
  if (chosen.refused) return chosen;
  if (!writeKey(SERVER_KEY, "https://" + chosen.host)) return { refused: "storage" };
  base = "https://" + chosen.host;
  return chosen;
}
