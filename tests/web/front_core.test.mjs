// The front's core: routes, the address rule, the stored server and session, the bridge.
import { test } from "node:test";
import assert from "node:assert/strict";
import { jwt, loadFront, page } from "./front_module.mjs";

const none = () => ({ status: 404 });

test("routes: the fragment grammar, the shell's targets and the links of the apps", async () => {
  page({ fetch: none });
  const f = await loadFront("core/route.js");
  assert.deepEqual(f.SCREENS, [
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
  ]);
  const cases = [
    ["#home", { screen: "home" }],
    ["#home/text", { screen: "home" }],
    ["#call/voice", { screen: "call" }],
    ["#fiche:abc", { screen: "fiche", key: "abc" }],
    ["#fiche:abc/reader", { screen: "fiche", key: "abc", view: "reader" }],
    ["#conv:abc/reader", { screen: "conv", key: "abc" }],
    ["#fiche:abc/links/cites", { screen: "fiche", key: "abc", view: "links", linkType: "cites" }],
    ["#fiche:abc/links", { screen: "fiche", key: "abc" }],
    ["#tasks/all", { screen: "tasks", view: "all" }],
    ["#docs/all", { screen: "docs" }],
    ["#fiche:caf%C3%A9", { screen: "fiche", key: "café" }],
    ["#pub:k1", { screen: "pub", key: "k1" }],
    ["#outils", { screen: "outils" }],
    ["#nowhere", null],
    ["#Home", null],
    ["", null],
  ];
  for (const [hash, want] of cases) assert.deepEqual(f.parseRoute(hash), want, hash);
  assert.equal(
    f.formatRoute({ screen: "fiche", key: "a b", view: "links", linkType: "t" }),
    "fiche:a%20b/links/t",
  );
  for (const [hash, mode] of [
    ["#home/text", "text"],
    ["#home/voice", "voice"],
    ["#home", null],
    ["#call/voice", null],
  ]) {
    assert.equal(f.composeModeOf(hash), mode, hash);
  }
  const links = [
    ["talvo://node/k1", { screen: "fiche", key: "k1" }],
    ["talvo://node/conversation/k2?cloud=x", { screen: "conv", key: "k2" }],
    ["talvo://node/note/k3#top", { screen: "fiche", key: "k3" }],
    ["node:k4", { screen: "fiche", key: "k4" }],
    ["https://example.com", null],
  ];
  for (const [href, want] of links) assert.deepEqual(f.routeFromAppLink(href), want, href);
});

test("endpoint: /db to the base, the rest under /api", async () => {
  page({ fetch: none });
  const f = await loadFront("core/request.js");
  const base = "https://acme.example";
  assert.equal(f.endpoint("/db/nodes?x=1", base), base + "/db/nodes?x=1");
  assert.equal(f.endpoint("/db", base), base + "/db");
  assert.equal(f.endpoint("/dbx", base), base + "/api/dbx");
  assert.equal(f.endpoint("/auth/me", base), base + "/api/auth/me");
});

test("talvo.server: read at load, an api. host rewritten and the base written back in the shell", async () => {
  const cases = [
    ["https://api.acme.example", "https://acme.example"],
    ["acme.example:8443", "https://acme.example:8443"],
    ["https://api.talvo.app", "https://talvo.app"],
    [null, "https://talvo.app"],
    ["", "https://talvo.app"],
  ];
  for (const [stored, base] of cases) {
    const p = page({
      local: stored === null ? {} : { "talvo.server": stored },
      bridge: () => null,
      fetch: none,
    });
    const f = await loadFront("core/server.js");
    assert.equal(f.getBase(), base, String(stored));
    assert.equal(p.localStorage.getItem("talvo.server"), base);
  }
});

test("talvo.server: the server the shell's script handed over wins, also where storage refused it", async () => {
  const handed = (win) => {
    win.__talvoServer = "https://beta.example";
  };
  const cases = [
    [{ local: {}, refuseWrites: true }, "https://beta.example", null],
    [
      { local: { "talvo.server": "https://old.example" }, refuseWrites: true },
      "https://beta.example",
      "https://old.example",
    ],
    [
      { local: { "talvo.server": "https://old.example" } },
      "https://beta.example",
      "https://beta.example",
    ],
    // Outside the shell a page global is nobody's word.
    [
      { local: { "talvo.server": "https://old.example" }, bridge: null },
      "https://old.example",
      "https://old.example",
    ],
  ];
  for (const [options, base, kept] of cases) {
    const p = page({ bridge: () => null, fetch: none, before: handed, ...options });
    const f = await loadFront("core/server.js");
    assert.equal(f.getBase(), base, JSON.stringify(options));
    assert.equal(p.localStorage.getItem("talvo.server"), kept, JSON.stringify(options));
  }
});

test("session: an expired token is refreshed once for concurrent calls, then carried as Bearer", async () => {
  const expired = jwt({ exp: Math.floor(Date.now() / 1000) - 10, sid: "s1" });
  const fresh = jwt({ exp: Math.floor(Date.now() / 1000) + 600, sid: "s1" });
  const p = page({
    local: {
      "talvo.server": "https://acme.example",
      "talvo.access": expired,
      "talvo.refresh": "r1",
    },
    bridge: () => null,
    fetch: async (r) => {
      if (r.url.endsWith("/api/auth/refresh")) {
        await new Promise((done) => setTimeout(done, 5));
        return { body: { access_token: fresh, refresh_token: "r2" } };
      }
      return { body: { ok: r.headers.authorization } };
    },
  });
  const f = await loadFront("core/request.js", "core/session.js");
  assert.equal(p.localStorage.getItem("talvo.sessionServer"), "https://acme.example");
  assert.equal(f.sessionId(), "s1");
  const answers = await Promise.all([f.call("/a"), f.call("/b"), f.call("/db/c")]);
  const refreshes = p.requests.filter((r) => r.url.endsWith("/auth/refresh"));
  assert.equal(refreshes.length, 1);
  assert.deepEqual(JSON.parse(refreshes[0].body), { refresh_token: "r1" });
  for (const a of answers) assert.equal(a.ok, "Bearer " + fresh);
  assert.equal(p.localStorage.getItem("talvo.access"), fresh);
  assert.equal(p.localStorage.getItem("talvo.refresh"), "r2");
});

test("session: a call that still answers 401 after a refresh ends the session", async () => {
  const p = page({
    local: {
      "talvo.server": "https://acme.example",
      "talvo.access": jwt({}),
      "talvo.refresh": "r1",
    },
    bridge: () => null,
    fetch: async (r) =>
      r.url.endsWith("/auth/refresh")
        ? { body: { access_token: jwt({ n: 2 }), refresh_token: "r2" } }
        : { status: 401 },
  });
  const f = await loadFront("core/request.js");
  let lost = 0;
  f.onSessionLost(() => lost++);
  await assert.rejects(f.call("/auth/me"), (e) => e.code === "unauthorized");
  assert.equal(lost, 1);
  for (const key of ["talvo.access", "talvo.refresh", "talvo.sessionServer"])
    assert.equal(p.localStorage.getItem(key), null);
});

test("failures: fixed French messages for the network and the server; a shell refusal as it is", async () => {
  page({
    local: { "talvo.server": "https://acme.example" },
    fetch: async (r) =>
      r.url.includes("down") ? new TypeError("Failed to fetch") : { status: 503 },
  });
  const f = await loadFront("core/request.js", "core/errors.js");
  await assert.rejects(
    f.send("/down"),
    (e) =>
      e.code === "network" &&
      e.retry &&
      e.message === "Le serveur est injoignable. Vérifiez votre connexion et réessayez.",
  );
  await assert.rejects(f.send("/x"), (e) => e.code === "server" && e.status === 503);
  assert.equal(
    f.messageOf("un consentement OAuth est déjà en cours dans une autre fenêtre"),
    "un consentement OAuth est déjà en cours dans une autre fenêtre",
  );
  assert.equal(
    f.messageOf(new TypeError("Load failed")),
    "Le serveur est injoignable. Vérifiez votre connexion et réessayez.",
  );
});

test("bridge: commands and arguments as the shell names them; without it calls resolve at once", async () => {
  const p = page({ bridge: (c) => (c === "take_sso_return" ? 42 : null), fetch: none });
  const f = await loadFront("core/bridge.js", "core/links.js");
  assert.equal(f.IN_DESKTOP_SHELL, true);
  await f.openOAuthConsent("https://idp.example/a");
  await f.sendFromCallWindow("bonjour");
  f.cancelOAuthWait();
  assert.equal(await f.takeDesktopSsoReturn(), null);
  f.openUrl("https://example.com/doc");
  assert.deepEqual(p.calls, [
    { command: "open_oauth", args: { url: "https://idp.example/a" } },
    { command: "send_from_call", args: { text: "bonjour" } },
    { command: "cancel_oauth_wait", args: {} },
    { command: "take_sso_return", args: {} },
    { command: "host:opener.open_url", args: { url: "https://example.com/doc" } },
  ]);
  assert.equal(f.telHref("+33 1 23 45 67 89"), "tel:+33123456789");
  assert.equal(
    f.geoHref("1 rue de l’Église, Paris"),
    "geo:0,0?q=1%20rue%20de%20l%E2%80%99%C3%89glise%2C%20Paris",
  );

  page({ fetch: none });
  const outside = await loadFront("core/bridge.js");
  assert.equal(outside.IN_DESKTOP_SHELL, false);
  assert.equal(await outside.sendFromCallWindow("x"), null);
  assert.equal(await outside.takeDesktopSsoReturn(), null);
});

test("copy link: the app link names the instance host without api.", async () => {
  page({ fetch: none });
  const f = await loadFront("core/nodeLink.js");
  const link = { kind: "cites", created_at: "", direct: true, other: { type: "note", key: "k1" } };
  assert.equal(
    f.copyLinkText(link, { inApp: true, base: "https://api.acme.example:8443" }),
    "talvo://node/note/k1?cloud=acme.example%3A8443",
  );
  assert.equal(
    f.copyLinkText(link, { inApp: false, pageHref: "https://acme.example/#home" }),
    "https://acme.example/#fiche:k1",
  );
});

test("assistant identity: the user's face before the company's, trimmed name, defaults", async () => {
  page({ fetch: none });
  const f = await loadFront("core/assistant.js");
  const rows = [
    { key: "assistant.avatar", value: "avatar-02", user_id: null },
    { key: "assistant.avatar", value: "avatar-05", user_id: "u1" },
    { key: "assistant.name", value: "  Léa ", user_id: null },
  ];
  assert.deepEqual(f.assistantIdentity(rows, "u1"), { avatar: "avatar-05", name: "Léa" });
  assert.deepEqual(f.assistantIdentity(rows, "u2"), { avatar: "avatar-02", name: "Léa" });
  assert.deepEqual(f.assistantIdentity([], "u1"), { avatar: "avatar-07", name: "l’assistant" });
});
