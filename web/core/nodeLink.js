// The address the copy-link action puts on the clipboard for a linked node.
import { IN_DESKTOP_SHELL } from "./bridge.js";
import { formatRoute } from "./route.js";

export function instanceHostOf(base) {
  const host = new URL(base).host;
  return host.startsWith("api.") ? host.slice(4) : host;
}

// link: a NodeLink {kind, created_at, direct, other}, other being the node at its far end.
export function copyLinkText(link, { inApp = IN_DESKTOP_SHELL, base, pageHref } = {}) {
  const node = link.other;
  if (inApp) {
    return `talvo://node/${node.type}/${node.key}?cloud=${encodeURIComponent(instanceHostOf(base))}`;
  }
  return pageHref.split("#", 1)[0] + "#" + formatRoute({ screen: "fiche", key: node.key });
}
