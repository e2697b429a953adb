// The signed-in app drawn in a page: the route kept in the fragment, the frame, compose modes
// reaching the home composer, the palette as its events arrive, messages from the call
// window, the call composer, and the landing page of sign-in links.
import { test } from "node:test";
import assert from "node:assert/strict";
import {
  boot,
  button,
  click,
  emit,
  key,
  loadFront,
  page,
  render,
  settle,
  shown,
  SIGNED,
  type,
  USER,
} from "./front_module.mjs";

const at = (fragment) => `app://talvo.localhost/index.html${fragment}`;

async function hash(f, fragment, until) {
  location.hash = fragment;
  await settle(f, until);
}

// A speech recognition the page can start; each started one is kept.
function dictation(started) {
  return (win) => {
    win.SpeechRecognition = class {
      start() {
        started.push(this);
      }
      stop() {}
    };
  };
}

const draft = () => document.querySelector("textarea[name=draft]");

test("start route: the fragment, else the start page, else home; users only for administrators", async () => {
  const cases = [
    ["#outils", USER, "Mes outils", "#outils"],
    ["", { ...USER, start_page: "tasks/all" }, "Cet écran n’est pas disponible", "#tasks/all"],
    ["#docs", { ...USER, start_page: "tasks" }, "Cet écran n’est pas disponible", "#docs"],
    ["#users", USER, "Bonjour Camille", "#home"],
    ["#users", { ...USER, role: "admin" }, "Cet écran n’est pas disponible", "#users"],
    ["#fiche:caf%C3%A9/bogus", USER, "Cet écran n’est pas disponible", "#fiche:caf%C3%A9"],
    ["#nowhere", USER, "Bonjour Camille", "#home"],
  ];
  for (const [fragment, me, text, canonical] of cases) {
    const { f } = await boot({
      url: at(fragment),
      local: SIGNED,
      routes: { "GET /api/auth/me": { body: me } },
    });
    await settle(f, () => shown().includes(text) && location.hash === canonical);
    assert.ok(shown().includes(text), `${fragment}: ${shown()}`);
    assert.equal(location.hash, canonical, fragment);
  }
});

test("hashchange: another route, the same, a fallback, a fragment that names none", async () => {
  const { f } = await boot({ local: SIGNED });
  assert.equal(location.hash, "#home");
  await hash(f, "#outils", () => shown().includes("Mes outils"));
  assert.equal(location.hash, "#outils");
  // Nothing named: the address goes back to where the window is.
  await hash(f, "#nowhere", () => location.hash === "#outils");
  assert.equal(location.hash, "#outils");
  await hash(f, "#users", () => shown().includes("Bonjour Camille") && location.hash === "#home");
  assert.equal(location.hash, "#home");
  // Already home: the fallback changes no route, and the address still says home.
  await hash(f, "#users", () => location.hash === "#home");
  assert.equal(location.hash, "#home");
  assert.ok(shown().includes("Bonjour Camille"));
  // The frame's own links go through the same route.
  await click(f, button("Mes outils"));
  await settle(f, () => location.hash === "#outils");
  assert.equal(location.hash, "#outils");
});

test("compose modes: home/text and home/voice reach the home composer, then the fragment says home", async () => {
  const started = [];
  const { f } = await boot({ url: at("#outils"), local: SIGNED, before: dictation(started) });
  await settle(f, () => shown().includes("Mes outils"));
  await hash(f, "#home/text", () => location.hash === "#home");
  assert.equal(document.activeElement, draft());
  assert.equal(started.length, 0);

  await type(f, draft(), "Bonjour");
  draft().blur();
  await hash(f, "#home/voice", () => location.hash === "#home" && started.length === 1);
  assert.equal(document.activeElement, draft());
  assert.equal(started.length, 1);
  // Dictation keeps the draft, followed by a space.
  await f.act(async () => started[0].onresult({ results: [[{ transcript: "la suite" }]] }));
  assert.equal(draft().value, "Bonjour la suite");
  assert.equal(draft().placeholder, "Écrivez à l’assistant, ou dictez…");
});

test("palette: opened by its events and keys, refused with a modal open, on the call route and signed out", async () => {
  const { f } = await boot({ local: SIGNED });
  const palette = () => document.querySelector("[aria-label='Palette de commandes']");
  await emit(f, "talvo-palette-open", "search");
  assert.ok(palette()?.querySelector("[aria-label='Rechercher un document']"));
  assert.equal(
    palette().querySelector(".palette-hint").textContent,
    "Ctrl+K\u00a0: rechercher · Ctrl+N\u00a0: nouvelle discussion · Échap\u00a0: fermer",
  );
  await emit(f, "talvo-palette-open", "discuss");
  assert.equal(palette().querySelector("textarea").placeholder, "Écrivez à l’assistant…");
  await emit(f, "talvo-palette-open", "other");
  assert.ok(palette().querySelector("textarea"));
  await key(f, window, { key: "Escape" });
  assert.equal(palette(), null);

  // A dialog of the page's own is open: the event is refused while the palette is closed.
  const dialog = document.createElement("dialog");
  dialog.setAttribute("open", "");
  document.body.append(dialog);
  await emit(f, "talvo-palette-open", "search");
  assert.equal(palette(), null);
  await key(f, window, { key: "k", ctrlKey: true });
  assert.equal(palette(), null);
  dialog.remove();
  await key(f, window, { key: "k", ctrlKey: true });
  assert.ok(palette());
  await key(f, window, { key: "k", ctrlKey: true });
  assert.equal(palette(), null);

  const call = await boot({ url: at("#call"), local: SIGNED });
  await emit(call.f, "talvo-palette-open", "search");
  await key(call.f, window, { key: "n", ctrlKey: true });
  assert.equal(palette(), null);
  assert.ok(draft());

  const out = await boot();
  await emit(out.f, "talvo-palette-open", "discuss");
  assert.equal(palette(), null);
  assert.ok(shown().includes("Connexion"));
});

test("talvo-call: a new conversation from the current screen; the screen says what happened", async () => {
  const routes = {
    "POST /api/conversations": { status: 201, body: { key: "c1" } },
    "POST /api/conversations/c1/messages": { status: 201, body: {} },
  };
  const { p, f } = await boot({ local: SIGNED, routes });
  await emit(f, "talvo-call", "  Fais le point sur le dossier Martin  ");
  await settle(f, () => location.hash === "#conv:c1");
  const posted = p.requests
    .filter((r) => r.method === "POST")
    .map((r) => [new URL(r.url).pathname, JSON.parse(r.body)]);
  assert.deepEqual(posted, [
    [
      "/api/conversations",
      { title: "Fais le point sur le dossier Martin", context: "new:home:", space: "personal" },
    ],
    [
      "/api/conversations/c1/messages",
      { text: "Fais le point sur le dossier Martin", level: "standard" },
    ],
  ]);
  assert.ok(
    shown().includes("Le fil «\u00a0c1\u00a0» est ouvert et votre message lui a été envoyé."),
    shown(),
  );
  // A conversation opened by its address: no message of this window went to it.
  await hash(f, "#conv:c9", () => shown().includes("c9"));
  assert.ok(shown().includes("Le fil «\u00a0c9\u00a0» est ouvert."), shown());
  assert.ok(!shown().includes("réponse"));

  // A refusal puts the text back into the home composer with its message.
  const failing = await boot({
    local: SIGNED,
    routes: { "POST /api/conversations": { status: 500 } },
  });
  await emit(failing.f, "talvo-call", "Bonjour");
  await settle(failing.f, () => draft()?.value === "Bonjour");
  assert.equal(draft().value, "Bonjour");
  assert.ok(shown().includes("Le serveur a rencontré une erreur. Réessayez dans un instant."));
  assert.equal(location.hash, "#home");

  const out = await boot({ routes });
  await emit(out.f, "talvo-call", "Bonjour");
  await settle(out.f, () => false, 5);
  assert.equal(out.p.requests.filter((r) => r.method === "POST").length, 0);
});

test("the home screen's texts: French spacing before the question mark", async () => {
  const { f } = await boot({
    local: SIGNED,
    routes: {
      "GET /db/settings": { body: [{ key: "assistant.name", value: " Léa ", user_id: null }] },
    },
  });
  await settle(f, () => shown().includes("Léa"));
  assert.ok(shown().includes("Que voulez-vous demander à Léa\u00a0?"), shown());
});

test("call composer: the trimmed text sent, nothing for an empty one, a refusal puts the text back", async () => {
  const answers = [];
  const { p, f } = await boot({
    url: at("#call"),
    local: SIGNED,
    routes: {
      "GET /db/settings": { body: [{ key: "assistant.name", value: "Léa", user_id: null }] },
    },
    bridge: (command) => {
      if (command !== "send_from_call") return null;
      const answer = answers.shift();
      if (answer !== undefined) throw answer;
      return null;
    },
  });
  const sent = () => p.calls.filter((c) => c.command === "send_from_call").map((c) => c.args);
  await settle(f, () => draft()?.placeholder === "Écrivez à Léa, ou dictez…");
  assert.equal(draft().placeholder, "Écrivez à Léa, ou dictez…");
  // Focused when first shown; no frame around it.
  assert.equal(document.activeElement, draft());
  assert.equal(document.querySelector(".frame"), null);

  await type(f, draft(), "  Bonjour  ");
  await key(f, draft(), { key: "Enter", shiftKey: true });
  assert.deepEqual(sent(), []);
  await key(f, draft(), { key: "Enter" });
  await settle(f, () => sent().length === 1);
  assert.deepEqual(sent(), [{ text: "Bonjour" }]);
  assert.equal(draft().value, "");

  await type(f, draft(), "   ");
  await key(f, draft(), { key: "Enter" });
  await settle(f, () => false, 3);
  assert.deepEqual(sent(), [{ text: "Bonjour" }]);
  assert.equal(draft().value, "   ");

  for (const [reason, message] of [
    ["Aucune fenêtre principale n’est ouverte.", "Aucune fenêtre principale n’est ouverte."],
    [
      new TypeError("Failed to fetch"),
      "Le serveur est injoignable. Vérifiez votre connexion et réessayez.",
    ],
  ]) {
    answers.push(reason);
    await type(f, draft(), " Encore ");
    await key(f, draft(), { key: "Enter" });
    await settle(f, () => draft().value === "Encore");
    assert.equal(draft().value, "Encore");
    assert.equal(document.querySelector(".call-error").textContent, message);
  }
});

test("call composer: talvo-call-open focuses it and starts dictation for #call/voice only", async () => {
  const started = [];
  const { f } = await boot({ url: at("#call"), local: SIGNED, before: dictation(started) });
  await settle(f, () => draft());
  assert.equal(started.length, 0);
  await type(f, draft(), "Déjà écrit");
  draft().blur();
  // As the shell shows the window for voice: the fragment, then the event, in one script.
  location.hash = "#call/voice";
  await emit(f, "talvo-call-open");
  assert.equal(document.activeElement, draft());
  assert.equal(started.length, 1);
  await f.act(async () => started[0].onresult({ results: [[{ transcript: "et dicté" }]] }));
  assert.equal(draft().value, "Déjà écrit et dicté");
  await settle(f, () => false, 3);
  assert.equal(location.hash, "#call/voice");
});

test("landing page: the secret rule, the desktop link, and a later fragment followed", async () => {
  const first = "A".repeat(20);
  const second = "b_-9".repeat(10);
  page({
    url: `https://acme.example:8443/connexion/ouvrir/desktop#secret=${first}`,
    fetch: () => ({ status: 404 }),
  });
  const f = await loadFront("shell/AuthLinkPage.jsx");
  await render(f, f.AuthLinkPage, { destination: "desktop" });
  const open = () => button("Ouvrir l’application Talvo");
  assert.equal(
    open().getAttribute("href"),
    `talvo://auth/login?cloud=acme.example%3A8443#secret=${first}`,
  );
  assert.ok(button("Continuer dans le navigateur"));
  await hash(f, `#secret=${second}`, () => open()?.getAttribute("href").endsWith(second));
  assert.equal(
    open().getAttribute("href"),
    `talvo://auth/login?cloud=acme.example%3A8443#secret=${second}`,
  );
  await hash(f, "#secret=court", () => shown().includes("Ce lien est incomplet"));
  assert.ok(shown().includes("Ce lien est incomplet"));
  assert.equal(open(), null);
});
