// Hash routes: "screen[:key][/view[/linkType]]" or "pub:<key>".
export const SCREENS = [
  "home",
  "homeEmpty",
  "projects",
  "tasks",
  "automations",
  "docs",
  "favorites",
  "notifs",
  "fiche",
  "conv",
  "settings",
  "profile",
  "connexion",
  "outils",
  "about",
  "company",
  "workspaces",
  "users",
  "types",
  "type",
  "graph",
  "call",
  "capture",
  "bottomNav",
  "welcome",
  "start",
  "mail",
  "preferences",
];
const KNOWN = new Set(SCREENS);
const FICHE_VIEWS = new Set(["content", "edit", "document", "reader"]);

function decoded(hash) {
  const text = String(hash ?? "").replace(/^#/, "");
  try {
    return decodeURIComponent(text);
  } catch {
    return text;
  }
}

// The route a fragment names, or null when it names none (the screen then stays).
export function parseRoute(hash) {
  const text = decoded(hash);
  if (text.startsWith("pub:")) {
    const key = text.slice(4);
    return key ? { screen: "pub", key } : null;
  }
  const [head, view, linkType] = text.split("/");
  const colon = head.indexOf(":");
  const screen = colon < 0 ? head : head.slice(0, colon);
  if (!KNOWN.has(screen)) return null;
  const route = { screen };
  const key = colon < 0 ? "" : head.slice(colon + 1);
  if (key) route.key = key;
  if (view === "links" && linkType) {
    route.view = "links";
    route.linkType = linkType;
  } else if (
    (screen === "fiche" && FICHE_VIEWS.has(view)) ||
    (screen === "tasks" && view === "all")
  ) {
    route.view = view;
  }
  return route;
}

export function formatRoute(route) {
  if (route.screen === "pub") return "pub:" + encodeURIComponent(route.key);
  let text = route.screen;
  if (route.key) text += ":" + encodeURIComponent(route.key);
  if (route.view) text += "/" + route.view;
  if (route.view === "links") text += "/" + encodeURIComponent(route.linkType);
  return text;
}

export function sameRoute(a, b) {
  return !!a && !!b && formatRoute(a) === formatRoute(b);
}

// "home/text" and "home/voice" also ask the home composer for that mode.
export function composeModeOf(hash) {
  const match = /^home\/(text|voice)$/.exec(decoded(hash));
  return match ? match[1] : null;
}

// A link to a node as the apps write it, read as a route inside the page.
export function routeFromAppLink(href) {
  const text = String(href ?? "");
  if (text.startsWith("node:")) {
    const key = text.slice(5).split(/[?#]/, 1)[0];
    return key ? { screen: "fiche", key } : null;
  }
  if (!text.startsWith("talvo://node/")) return null;
  const parts = text.slice("talvo://node/".length).split(/[?#]/, 1)[0].split("/");
  if (parts.length === 1 && parts[0]) return { screen: "fiche", key: parts[0] };
  if (parts.length === 2 && parts[0] && parts[1]) {
    return { screen: parts[0] === "conversation" ? "conv" : "fiche", key: parts[1] };
  }
  return null;
}
