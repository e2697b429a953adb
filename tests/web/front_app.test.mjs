// The root drawn in a page: the session at load, the magic-link secret, the stored intent,
// SSO returns, the instance chosen on the sign-in pane and sign-out, as the page's storage,
// the requests to the instance and the events for the shell show them.
import { test } from "node:test";
import assert from "node:assert/strict";
import {
  boot,
  button,
  click,
  emit,
  jwt,
  SERVER,
  SIGNED,
  TOKEN,
  USER,
  settle,
  shown,
  type,
} from "./front_module.mjs";

const SECRET = "Secret_0123456789-abcdef";
const SESSION_KEYS = ["talvo.access", "talvo.refresh", "talvo.sessionServer"];

function paths(p, method) {
  return p.requests.filter((r) => r.method === method).map((r) => new URL(r.url).pathname);
}

function stored(p, keys) {
  return Object.fromEntries(keys.map((k) => [k, p.localStorage.getItem(k)]));
}

test("session at load: true with a record, false (tokens removed) without one, none when the check fails", async () => {
  const none = Object.fromEntries(SESSION_KEYS.map((k) => [k, null]));
  const cases = [
    {
      name: "a record",
      local: SIGNED,
      me: { body: USER },
      events: [true],
      text: "Bonjour Camille",
      keys: SIGNED,
    },
    {
      name: "no token",
      local: {},
      me: { body: USER },
      events: [false],
      text: "Connexion",
      keys: none,
      asked: false,
    },
    {
      name: "an empty token",
      local: { "talvo.access": "" },
      me: { body: USER },
      events: [false],
      text: "Connexion",
      keys: none,
      asked: false,
    },
    {
      name: "401",
      local: SIGNED,
      me: { status: 401 },
      events: [false],
      text: "Connexion",
      keys: none,
    },
    {
      name: "an empty body",
      local: SIGNED,
      me: { body: null },
      events: [false],
      text: "Connexion",
      keys: none,
    },
    {
      name: "a text",
      local: SIGNED,
      me: { body: "ok" },
      events: [false],
      text: "Connexion",
      keys: none,
    },
    {
      name: "a list",
      local: SIGNED,
      me: { body: [USER] },
      events: [false],
      text: "Connexion",
      keys: none,
    },
    {
      name: "a server error",
      local: SIGNED,
      me: { status: 500 },
      events: [],
      text: "Le serveur a rencontré une erreur. Réessayez dans un instant.",
      keys: SIGNED,
    },
    {
      name: "no network",
      local: SIGNED,
      me: new TypeError("Failed to fetch"),
      events: [],
      text: "Le serveur est injoignable. Vérifiez votre connexion et réessayez.",
      keys: SIGNED,
    },
  ];
  for (const c of cases) {
    const { p } = await boot({
      local: c.local,
      routes: { "GET /api/auth/me": c.me, "POST /api/auth/refresh": { status: 401 } },
    });
    assert.deepEqual(p.sessions(), c.events, c.name);
    assert.ok(shown().includes(c.text), `${c.name}: ${shown()}`);
    assert.deepEqual(stored(p, SESSION_KEYS), c.keys, c.name);
    assert.equal(paths(p, "GET").includes("/api/auth/me"), c.asked ?? true, c.name);
    if (c.events.length === 0) assert.ok(shown().includes("Talvo ne répond pas"), c.name);
  }
});

test("#secret= at load: validated, stored, the fragment removed; its refusals end a stored session", async () => {
  const tokens = { access_token: jwt({ sid: "s2" }), refresh_token: "r2", intent: "login" };
  const ok = await boot({
    url: `app://talvo.localhost/index.html#secret=${SECRET}`,
    local: { "talvo.authIntent": "reset" },
    routes: { "POST /api/auth/magic-link/validate": { body: tokens } },
  });
  assert.deepEqual(JSON.parse(ok.p.requests[0].body), { secret: SECRET });
  // The secret is gone from the address; the app then names its start route.
  assert.equal(location.hash, "#home");
  assert.deepEqual(ok.p.sessions(), [true]);
  assert.equal(ok.p.localStorage.getItem("talvo.access"), tokens.access_token);
  assert.equal(ok.p.localStorage.getItem("talvo.sessionServer"), SERVER);
  // The intent comes from the validation; the stored one is left for another load.
  assert.ok(shown().includes("Bonjour Camille"));
  assert.equal(ok.p.localStorage.getItem("talvo.authIntent"), "reset");

  const reset = await boot({
    url: `app://talvo.localhost/index.html#secret=${SECRET}`,
    routes: { "POST /api/auth/magic-link/validate": { body: { ...tokens, intent: "reset" } } },
  });
  assert.ok(shown().includes("Nouveau mot de passe"), shown());
  assert.deepEqual(reset.p.sessions(), [true]);

  for (const status of [401, 410]) {
    const used = await boot({
      url: `app://talvo.localhost/index.html#secret=${SECRET}`,
      local: SIGNED,
      routes: { "POST /api/auth/magic-link/validate": { status } },
    });
    assert.ok(
      shown().includes("Ce lien de connexion a expiré ou a déjà servi. Demandez-en un nouveau."),
      shown(),
    );
    assert.deepEqual(used.p.sessions(), [false]);
    // Signed out means no key: the next load does not sign the stored session in again.
    assert.deepEqual(stored(used.p, SESSION_KEYS), {
      "talvo.access": null,
      "talvo.refresh": null,
      "talvo.sessionServer": null,
    });
    assert.deepEqual(paths(used.p, "GET"), []);
  }

  const down = await boot({
    url: `app://talvo.localhost/index.html#secret=${SECRET}`,
    local: SIGNED,
    routes: { "POST /api/auth/magic-link/validate": { status: 503 } },
  });
  assert.ok(shown().includes("Talvo ne répond pas"));
  assert.deepEqual(down.p.sessions(), []);
  assert.equal(down.p.localStorage.getItem("talvo.access"), TOKEN);
});

test("talvo.authIntent: read and removed once; reset and invitation panes, the fragment removed", async () => {
  const cases = [
    ["reset", USER, "Nouveau mot de passe", ""],
    ["invitation", USER, "Bienvenue sur Talvo", ""],
    ["invitation", { ...USER, sign_in: { sso: true, password: true } }, "Bienvenue sur Talvo", ""],
    // Removed, so the app starts on its own start route, and says so.
    [
      "invitation",
      { ...USER, sign_in: { sso: true, password: false } },
      "Bonjour Camille",
      "#home",
    ],
    ["login", USER, "Bonjour Camille", "#home"],
    ["admin", USER, "Cet écran n’est pas disponible", "#docs"],
    [null, USER, "Cet écran n’est pas disponible", "#docs"],
  ];
  for (const [intent, me, text, hash] of cases) {
    const { p } = await boot({
      url: "app://talvo.localhost/index.html#docs",
      local: { ...SIGNED, ...(intent === null ? {} : { "talvo.authIntent": intent }) },
      routes: { "GET /api/auth/me": { body: me } },
    });
    assert.ok(shown().includes(text), `${intent}: ${shown()}`);
    assert.equal(location.hash, hash, String(intent));
    assert.equal(p.localStorage.getItem("talvo.authIntent"), null, String(intent));
    assert.deepEqual(p.sessions(), [true], String(intent));
  }

  // The new password saved, the session ends and the pane says so.
  const { p, f } = await boot({
    local: { ...SIGNED, "talvo.authIntent": "reset" },
    routes: { "POST /api/auth/password": { status: 204 } },
  });
  await type(f, document.querySelector("#new-password"), "nouveau-secret");
  await click(f, button("Enregistrer"));
  await settle(f, () => p.sessions().length === 2);
  assert.deepEqual(JSON.parse(p.requests.find((r) => r.url.endsWith("/auth/password")).body), {
    password: "nouveau-secret",
  });
  assert.deepEqual(p.sessions(), [true, false]);
  assert.ok(shown().includes("Votre mot de passe est changé. Connectez-vous avec le nouveau."));
  assert.equal(p.localStorage.getItem("talvo.access"), null);
});

test("the fragment: removed when signed out at load, kept when signed in, kept when set on the pane", async () => {
  await boot({ url: "app://talvo.localhost/index.html#outils" });
  assert.equal(location.hash, "");
  assert.ok(shown().includes("Connexion"));

  const { f } = await boot({ url: "app://talvo.localhost/index.html#outils", local: SIGNED });
  await settle(f, () => shown().includes("Agenda") || shown().includes("Mes outils"));
  assert.equal(location.hash, "#outils");

  const pane = await boot();
  location.hash = "#tasks";
  await settle(pane.f, () => false, 5);
  assert.equal(location.hash, "#tasks");
  assert.ok(shown().includes("Connexion"));
});

test("SSO: the return waiting for the page, the event, notices, and the notice gone after sign-in", async () => {
  const flow = JSON.stringify({ verifier: "v".repeat(43), server: SERVER });
  const exchanged = { body: { access_token: jwt({ sid: "s3" }), refresh_token: "r3" } };

  // The payload handed by take_sso_return, asked once after the listener is in place: an
  // event raised while the shell answers is heard too.
  const taken = await boot({
    session: { "talvo.sso-flow": flow },
    bridge: (command) => (command === "take_sso_return" ? "?sso_code=c1" : null),
    routes: { "POST /api/auth/sso/exchange": exchanged },
  });
  await settle(taken.f, () => taken.p.sessions().includes(true));
  assert.deepEqual(taken.p.calls.filter((c) => c.command === "take_sso_return").length, 1);
  assert.deepEqual(JSON.parse(taken.p.requests.find((r) => r.url.endsWith("/sso/exchange")).body), {
    sso_code: "c1",
    code_verifier: "v".repeat(43),
  });
  assert.deepEqual(taken.p.sessions(), [false, true]);
  assert.equal(taken.p.localStorage.getItem("talvo.access"), exchanged.body.access_token);

  const early = await boot({
    bridge: () => 7,
    before: (win) => {
      const invoke = win.shellBridge.invoke;
      win.shellBridge.invoke = (command, args) => {
        if (command === "take_sso_return") {
          win.dispatchEvent(
            new win.CustomEvent("talvo-sso-return", { detail: "sso_error=refused" }),
          );
        }
        return invoke(command, args);
      };
    },
  });
  await settle(early.f, () => shown().includes("Votre organisation a refusé cette connexion."));
  assert.ok(shown().includes("Votre organisation a refusé cette connexion."));

  // Started from the pane: the notice while the browser is out, gone once signed in, and
  // not back when the session later ends.
  const { p, f } = await boot({
    routes: {
      "POST /api/auth/sso/start": { body: { authorize_url: "https://idp.example/authorize" } },
      "POST /api/auth/sso/exchange": exchanged,
    },
  });
  await click(f, button("Se connecter avec l’authentification unique (SSO)"));
  await settle(f, () =>
    shown().includes("Terminez la connexion dans votre navigateur, puis revenez ici."),
  );
  assert.deepEqual(p.calls.find((c) => c.command === "open_oauth").args, {
    url: "https://idp.example/authorize",
  });
  await emit(f, "talvo-sso-return", "sso_code=c2");
  await settle(f, () => shown().includes("Bonjour Camille"));
  assert.ok(!shown().includes("Terminez la connexion"));
  await click(f, button("Se déconnecter"));
  await settle(f, () => shown().includes("Connexion"));
  assert.ok(!shown().includes("Terminez la connexion"), shown());

  // The return can come before the shell has answered that the browser opened: the pane is
  // gone by then, and its late notice is not kept for the next time it shows.
  let opened;
  const late = await boot({
    bridge: (command) =>
      command === "open_oauth" ? new Promise((resolve) => (opened = resolve)) : null,
    routes: {
      "POST /api/auth/sso/start": { body: { authorize_url: "https://idp.example/authorize" } },
      "POST /api/auth/sso/exchange": exchanged,
    },
  });
  await click(late.f, button("Se connecter avec l’authentification unique (SSO)"));
  await settle(late.f, () => opened);
  await emit(late.f, "talvo-sso-return", "sso_code=c3");
  await settle(late.f, () => shown().includes("Bonjour Camille"));
  await late.f.act(async () => opened(null));
  await click(late.f, button("Se déconnecter"));
  await settle(late.f, () => shown().includes("Connexion"));
  assert.ok(!shown().includes("Terminez la connexion"), shown());

  const cases = [
    ["sso_error=cancelled", {}, "La connexion par authentification unique a été annulée."],
    [
      "sso_error=whatever",
      {},
      "Le fournisseur d’identité a rencontré une erreur. Réessayez dans un instant.",
    ],
    [
      "sso_code=c4",
      { status: 400 },
      "La connexion n’a pas pu aboutir. Recommencez depuis cette fenêtre.",
    ],
    ["sso_code=c5", { status: 502 }, "Talvo ne répond pas"],
  ];
  for (const [detail, answer, text] of cases) {
    const one = await boot({
      session: { "talvo.sso-flow": flow },
      routes: { "POST /api/auth/sso/exchange": answer },
    });
    await emit(one.f, "talvo-sso-return", detail);
    await settle(one.f, () => shown().includes(text));
    assert.ok(shown().includes(text), `${detail}: ${shown()}`);
  }

  // A flow kept for another server moves the page there first.
  const other = await boot({
    session: {
      "talvo.sso-flow": JSON.stringify({ verifier: "w", server: "https://other.example" }),
    },
    routes: { "POST /api/auth/sso/exchange": exchanged },
  });
  await emit(other.f, "talvo-sso-return", "sso_code=c6");
  await settle(other.f, () => other.p.sessions().includes(true));
  assert.equal(
    other.p.requests.find((r) => r.url.endsWith("/sso/exchange")).url,
    "https://other.example/api/auth/sso/exchange",
  );
  assert.equal(other.p.localStorage.getItem("talvo.server"), "https://other.example");
});

test("instance chosen on the pane: judged before anything is stored, written, the page reloaded", async () => {
  const accepted = [
    ["entreprise.example", "https://entreprise.example"],
    ["  Entreprise.Example  ", "https://entreprise.example"],
    [
      "https://api.entreprise.example/connexion/ouvrir/desktop#secret=x",
      "https://entreprise.example",
    ],
    ["http://entreprise.example:8443/", "https://entreprise.example:8443"],
    ["entreprise.example.", "https://entreprise.example."],
    ["127.1.2.3", "https://127.1.2.3"],
    ["[::1]", "https://[::1]"],
    ["api.beta.example", "https://beta.example"],
  ];
  for (const [text, server] of accepted) {
    // A first start: no server anywhere, the fallback instance in use.
    const { p, f } = await boot({ server: null });
    assert.ok(shown().includes("Instance talvo.app"), shown());
    assert.equal(p.localStorage.getItem("talvo.server"), "https://talvo.app");
    await click(f, button("Changer d’instance"));
    await type(f, document.querySelector("input[name=instance]"), text);
    await click(f, button("Choisir cette instance"));
    assert.equal(p.localStorage.getItem("talvo.server"), server, text);
    assert.equal(p.navigations.length, 1, text);
  }

  // The instance already in use (the product's API host stands for it): nothing to reload.
  const same = await boot({ server: null });
  await click(same.f, button("Changer d’instance"));
  await type(same.f, document.querySelector("input[name=instance]"), "api.talvo.app");
  await click(same.f, button("Choisir cette instance"));
  assert.equal(same.p.navigations.length, 0);
  assert.equal(document.querySelector("input[name=instance]"), null);
  assert.equal(same.p.localStorage.getItem("talvo.server"), "https://talvo.app");

  const refused = [
    ["", "Indiquez l’adresse de l’instance, par exemple entreprise.talvo.app."],
    ["   ", "Indiquez l’adresse de l’instance, par exemple entreprise.talvo.app."],
    [
      "entre prise.example",
      "L’adresse d’une instance ne contient ni espace ni caractère de contrôle.",
    ],
    [
      "entreprise\t.example",
      "L’adresse d’une instance ne contient ni espace ni caractère de contrôle.",
    ],
    [
      "entre\u0000prise.example",
      "L’adresse d’une instance ne contient ni espace ni caractère de contrôle.",
    ],
    [
      "entre\u200bprise.example",
      "L’adresse d’une instance ne contient ni espace ni caractère de contrôle.",
    ],
    [
      "entre\u00a0prise.example",
      "L’adresse d’une instance ne contient ni espace ni caractère de contrôle.",
    ],
  ];
  const invalid =
    "Cette adresse d’instance n’est pas valable. Indiquez un nom d’hôte, comme entreprise.talvo.app.";
  for (const text of [
    "...",
    ".",
    "api.",
    "a..b.example",
    ".entreprise.example",
    "https://",
    "ftp://entreprise.example",
    "camille@entreprise.example",
    "https://u:p@entreprise.example",
    "entre<prise>.example",
    "entreprise.example:99999",
  ]) {
    refused.push([text, invalid]);
  }
  const { p, f } = await boot({ server: null });
  await click(f, button("Changer d’instance"));
  const field = document.querySelector("input[name=instance]");
  for (const [text, message] of refused) {
    await type(f, field, text);
    await click(f, button("Choisir cette instance"));
    assert.ok(shown().includes(message), `${JSON.stringify(text)}: ${shown()}`);
    // What was typed stays, nothing is stored, the page stays.
    assert.equal(field.value, text);
    assert.equal(p.localStorage.getItem("talvo.server"), "https://talvo.app");
    assert.equal(p.navigations.length, 0);
  }
  // Typing again takes the message away; cancelling closes the form.
  await type(f, field, "entreprise.example");
  assert.ok(!shown().includes(invalid));
  await click(f, button("Annuler"));
  assert.equal(document.querySelector("input[name=instance]"), null);
  assert.ok(button("Changer d’instance"));

  // Storage that will not take the choice: said, and the page stays where it is.
  const full = await boot({ server: null, refuseWrites: true });
  await click(full.f, button("Changer d’instance"));
  await type(full.f, document.querySelector("input[name=instance]"), "entreprise.example");
  await click(full.f, button("Choisir cette instance"));
  assert.ok(
    shown().includes(
      "Le choix de l’instance n’a pas pu être enregistré\u00a0: le stockage de cette fenêtre refuse l’écriture.",
    ),
    shown(),
  );
  assert.equal(full.p.navigations.length, 0);
  assert.ok(shown().includes("Instance talvo.app"));
});

test("a window whose server the shell sets: that server, even when storage refuses it or holds another", async () => {
  const handed = (win) => {
    win.__talvoServer = "https://beta.example";
  };
  for (const [local, refuseWrites] of [
    [{}, false],
    [{}, true],
    [{ "talvo.server": "https://old.example" }, true],
  ]) {
    const { p } = await boot({ server: null, local, refuseWrites, before: handed });
    assert.ok(shown().includes("Instance beta.example"), shown());
    // The shell sets it again at the next load: the pane points to a window of its own.
    assert.equal(button("Changer d’instance"), null);
    assert.ok(
      shown().includes(
        "Pour une autre instance, choisissez «\u00a0Nouvelle fenêtre\u00a0» dans le menu Instances.",
      ),
    );
    if (!refuseWrites) assert.equal(p.localStorage.getItem("talvo.server"), "https://beta.example");
  }
  // Outside the shell a page global is nobody's word.
  await boot({ bridge: null, before: handed });
  assert.ok(shown().includes("Instance acme.example"), shown());
  assert.ok(button("Changer d’instance"));
});

test("failure page: « Changer d’instance » ends the session and reloads on the chosen server", async () => {
  const { p, f } = await boot({ local: SIGNED, routes: { "GET /api/auth/me": { status: 500 } } });
  const field = document.querySelector("input[name=instance]");
  await type(f, field, "a..b");
  await click(f, button("Changer d’instance"));
  assert.ok(shown().includes("Cette adresse d’instance n’est pas valable."));
  assert.equal(p.localStorage.getItem("talvo.access"), TOKEN);
  assert.equal(p.navigations.length, 0);
  await type(f, field, "beta.example");
  await click(f, button("Changer d’instance"));
  assert.equal(p.localStorage.getItem("talvo.server"), "https://beta.example");
  assert.deepEqual(stored(p, SESSION_KEYS), {
    "talvo.access": null,
    "talvo.refresh": null,
    "talvo.sessionServer": null,
  });
  assert.equal(p.navigations.length, 1);
  await click(f, button("Réessayer"));
  assert.equal(p.navigations.length, 2);
});

test("sign-out: the tokens removed, talvo-session false, the fragment removed, no request", async () => {
  const { p, f } = await boot({ url: "app://talvo.localhost/index.html#outils", local: SIGNED });
  await settle(
    f,
    () => shown().includes("Mes outils") && p.events.some((e) => e.type === "assistant-avatar"),
  );
  assert.equal(location.hash, "#outils");
  const before = p.requests.length;
  await click(f, button("Se déconnecter"));
  await settle(f, () => p.sessions().length === 2);
  assert.deepEqual(p.sessions(), [true, false]);
  assert.deepEqual(stored(p, SESSION_KEYS), {
    "talvo.access": null,
    "talvo.refresh": null,
    "talvo.sessionServer": null,
  });
  assert.equal(p.localStorage.getItem("talvo.server"), SERVER);
  assert.equal(location.hash, "");
  assert.ok(shown().includes("Connexion") && shown().includes("Instance acme.example"));
  await settle(f, () => false, 5);
  assert.equal(p.requests.length, before);
});
