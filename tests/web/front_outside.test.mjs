// What leaves the page: clicked outside links handed to the opener, and connections to
// outside tools through the user's browser (the start, the wait, the tools screen's button).
import { test } from "node:test";
import assert from "node:assert/strict";
import {
  boot,
  button,
  click,
  emit,
  instance,
  loadFront,
  page,
  settle,
  shown,
  SIGNED,
} from "./front_module.mjs";

test("outside links: by protocol and origin, not in editable text, with or without a modifier key", async () => {
  const p = page({ bridge: () => null, fetch: () => ({ status: 404 }) });
  const f = await loadFront("core/links.js");
  f.installExternalLinks(window);
  document.body.innerHTML = `
    <a id=link>x</a>
    <div contenteditable=true><a id=editable href="https://example.com/edit">x</a></div>
    <map name=m><area id=area href="https://example.com/area"></map>`;
  const link = document.querySelector("#link");
  const opened = () =>
    p.calls.filter((c) => c.command === "host:opener.open_url").map((c) => c.args.url);
  const clickOn = (element, init = {}) =>
    element.dispatchEvent(
      new window.MouseEvent("click", { bubbles: true, cancelable: true, button: 0, ...init }),
    );
  const cases = [
    ["https://example.com/doc?q=1#s", {}, "https://example.com/doc?q=1#s"],
    ["http://example.com", {}, "http://example.com/"],
    ["mailto:camille@exemple.fr", {}, "mailto:camille@exemple.fr"],
    ["tel:+33123456789", {}, "tel:+33123456789"],
    ["sms:+33123456789", {}, "sms:+33123456789"],
    ["https://example.com/a", { ctrlKey: true }, "https://example.com/a"],
    ["https://example.com/b", { shiftKey: true }, "https://example.com/b"],
    ["https://example.com/c", { metaKey: true, altKey: true }, "https://example.com/c"],
    ["https://talvo.localhost/index.html#docs", {}, null],
    ["#docs", {}, null],
    ["ftp://example.com/f", {}, null],
    ["talvo://node/k1", {}, null],
    ["javascript:void(0)", {}, null],
    ["file:///etc/passwd", {}, null],
    ["https://example.com/middle", { button: 1 }, null],
  ];
  for (const [href, init, want] of cases) {
    link.setAttribute("href", href);
    const before = opened().length;
    const went = clickOn(link, init);
    assert.deepEqual(opened().slice(before), want ? [want] : [], `${href} ${JSON.stringify(init)}`);
    // Handed over means the page itself stays.
    assert.equal(went, !want, href);
  }
  clickOn(document.querySelector("#editable"));
  clickOn(document.querySelector("#area"));
  assert.deepEqual(opened().slice(-1), ["https://example.com/area"]);
  assert.ok(!opened().includes("https://example.com/edit"));

  // Outside the shell the browser opens links itself.
  const browser = page({ fetch: () => ({ status: 404 }) });
  const g = await loadFront("core/links.js");
  g.installExternalLinks(window);
  document.body.innerHTML = `<a id=out href="https://example.com/x">x</a>`;
  assert.equal(clickOn(document.querySelector("#out")), true);
  assert.deepEqual(browser.calls, []);
});

async function connectionPage({
  open = () => null,
  url = "https://idp.example/consent",
  bridge = true,
} = {}) {
  const p = page({
    url: "app://talvo.localhost/index.html#outils",
    local: { "talvo.server": "https://acme.example", ...SIGNED },
    bridge: bridge ? (command, args) => (command === "open_oauth" ? open(args) : null) : null,
    fetch: instance({
      "POST /api/auth/connections/agenda/start": { body: url === null ? {} : { url } },
    }),
  });
  const f = await loadFront("connectors/startConnection.js", "connectors/oauthReturn.js");
  const stop = f.installOAuthReturn(window);
  return { p, f, stop };
}

test("startConnection: another and redirect sent, the consent opened, the fragment set back on return", async () => {
  const { p, f, stop } = await connectionPage();
  const how = f.startConnection("agenda", { another: true });
  await settle(f, () => p.calls.some((c) => c.command === "open_oauth"));
  const start = p.requests[0];
  assert.equal(start.method, "POST");
  assert.equal(
    start.url,
    "https://acme.example/api/auth/connections/agenda/start?desktop=1&another=1&redirect=%2Findex.html%23outils",
  );
  assert.match(start.headers.authorization, /^Bearer /);
  assert.deepEqual(p.calls.find((c) => c.command === "open_oauth").args, {
    url: "https://idp.example/consent",
  });
  // The user moved on meanwhile; the return brings the page back to where it started.
  location.hash = "#home";
  await settle(f, () => false, 2);
  window.dispatchEvent(new window.CustomEvent("talvo-oauth-return", { detail: "result:recu-1" }));
  assert.equal(await how, "returned");
  assert.equal(location.hash, "#outils");
  assert.deepEqual(f.takeOutcome(), { receipt: "recu-1" });
  stop();

  const single = await connectionPage();
  const first = single.f.startConnection("agenda");
  await settle(single.f, () => single.p.requests.length === 1);
  assert.equal(
    new URL(single.p.requests[0].url).search,
    "?desktop=1&redirect=%2Findex.html%23outils",
  );
  window.dispatchEvent(new window.CustomEvent("talvo-oauth-return", { detail: "ok" }));
  assert.equal(await first, "returned");
  single.stop();
});

test("startConnection: a refusal drops the wait without cancelling it; no address, no consent", async () => {
  const { p, f, stop } = await connectionPage({
    open: () => {
      throw "un consentement OAuth est déjà en cours dans une autre fenêtre";
    },
  });
  await assert.rejects(
    f.startConnection("agenda"),
    (reason) => reason === "un consentement OAuth est déjà en cours dans une autre fenêtre",
  );
  // A wait still running would end as abandoned (and cancel) when the focus comes back.
  window.dispatchEvent(new window.Event("blur"));
  window.dispatchEvent(new window.Event("focus"));
  await settle(f, () => false, 2);
  assert.deepEqual(
    p.calls.map((c) => c.command),
    ["open_oauth"],
  );
  stop();

  const bare = await connectionPage({ url: null });
  await assert.rejects(bare.f.startConnection("agenda"), {
    message: "Le serveur n’a pas donné d’adresse de consentement.",
  });
  assert.deepEqual(bare.p.calls, []);
  bare.stop();

  // In a browser the page goes to the consent itself.
  const browser = await connectionPage({ bridge: false });
  assert.equal(await browser.f.startConnection("agenda"), "left");
  assert.equal(new URL(browser.p.requests[0].url).search, "?redirect=%2Findex.html%23outils");
  assert.equal(browser.p.navigations.length, 1);
  browser.stop();
});

test("tools screen: « Connecter » is busy until the wait ends; a second click starts nothing", async () => {
  const { p, f } = await boot({
    url: "app://talvo.localhost/index.html#outils",
    local: SIGNED,
    entries: ["connectors/oauthReturn.js"],
    routes: {
      "GET /api/auth/connections": {
        body: [{ provider: "agenda", name: "Agenda partagé", connected: false }],
      },
      "POST /api/auth/connections/agenda/start": { body: { url: "https://idp.example/consent" } },
      "POST /api/auth/connections/result": {
        body: { tone: "success", message: "Agenda partagé est connecté." },
      },
    },
  });
  const stop = f.installOAuthReturn(window);
  await settle(f, () => button("Connecter"));
  const connect = button("Connecter");
  await f.act(async () => {
    connect.click();
    connect.click();
  });
  await settle(f, () => p.calls.some((c) => c.command === "open_oauth"));
  const busy = button("Connexion…");
  assert.ok(busy?.disabled);
  await click(f, busy);
  await settle(f, () => false, 3);
  const starts = () => p.requests.filter((r) => r.url.includes("/agenda/start")).length;
  assert.equal(starts(), 1);
  await emit(f, "talvo-oauth-return", "result:recu-2");
  await settle(f, () => shown().includes("Agenda partagé est connecté."));
  assert.ok(button("Connecter") && !button("Connecter").disabled);
  assert.ok(button("Fermer"));
  assert.equal(starts(), 1);
  stop();
});
