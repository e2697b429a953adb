// The scripts the shell hands to pages, as the shell builds them (through the test helper),
// run in a VM context with fake storage, fetch, location, events and bridge.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import vm from "node:vm";

const helper = process.env.TALVO_TEST_HELPER;
if (!helper) throw new Error("TALVO_TEST_HELPER must name the test helper");

function script(name, inputs = {}) {
  const out = execFileSync(helper, {
    input: JSON.stringify({ op: "shell.script", name, ...inputs }) + "\n",
  });
  const answer = JSON.parse(out.toString("utf8").trim());
  if (answer.error) throw new Error(answer.error);
  return answer.script;
}

// Objects made inside the page's context, as plain objects of this one (for deepEqual).
const plain = (value) => (value === undefined ? undefined : JSON.parse(JSON.stringify(value)));

class CustomEvent {
  constructor(type, init = {}) {
    this.type = type;
    this.detail = init.detail;
  }
}

class FakeStorage {
  constructor(entries = {}) {
    this.map = new Map(Object.entries(entries));
  }
  getItem(key) {
    return this.map.has(key) ? this.map.get(key) : null;
  }
  setItem(key, value) {
    this.map.set(key, String(value));
  }
  removeItem(key) {
    this.map.delete(key);
  }
  entries() {
    return Object.fromEntries(this.map);
  }
}

// A response as fetch gives it; `body` is the text, read by json().
function response(status, body = "") {
  return {
    ok: status >= 200 && status < 300,
    status,
    json: async () => JSON.parse(typeof body === "string" ? body : JSON.stringify(body)),
  };
}

// A page: `server(url, init)` answers fetch (a response, or throws for a network error);
// `answers` are the user's answers to the sign-in dialogs in order (an Error rejects).
function page({
  local = {},
  session = {},
  server = () => response(404),
  answers = [],
  bridge = true,
} = {}) {
  const listeners = {};
  const p = {
    calls: [],
    requests: [],
    dialogs: [],
    reloads: 0,
    localStorage: new FakeStorage(local),
    sessionStorage: new FakeStorage(session),
  };
  const window = {
    addEventListener(type, fn) {
      (listeners[type] ||= []).push(fn);
    },
    removeEventListener(type, fn) {
      listeners[type] = (listeners[type] || []).filter((f) => f !== fn);
    },
    dispatchEvent(event) {
      for (const fn of [...(listeners[event.type] || [])]) fn(event);
      return true;
    },
  };
  if (bridge) {
    window.shellBridge = {
      invoke(command, pageArgs) {
        const args = plain(pageArgs);
        p.calls.push({ command, args });
        if (command !== "auth_link_dialog") return Promise.reject(new Error("refused"));
        p.dialogs.push(args);
        const answer = answers.length ? answers.shift() : false;
        if (answer instanceof Error) return Promise.reject(answer);
        if (answer && typeof answer.then === "function") return answer;
        return Promise.resolve(answer);
      },
    };
  }
  const context = vm.createContext({
    window,
    CustomEvent,
    JSON,
    Math,
    String,
    Promise,
    localStorage: p.localStorage,
    sessionStorage: p.sessionStorage,
    location: {
      hash: "",
      reload() {
        p.reloads += 1;
      },
    },
    async fetch(url, pageInit = {}) {
      const init = plain(pageInit);
      p.requests.push({ url, init });
      return server(url, init);
    },
  });
  context.dispatchEvent = window.dispatchEvent;
  p.window = window;
  p.context = context;
  p.run = (text) => vm.runInContext(text, context);
  p.emit = (type, detail) => window.dispatchEvent(new CustomEvent(type, { detail }));
  return p;
}

// FNV-1a over UTF-16 code units, as the guard key is made.
function guardKey(secret) {
  let h = 2166136261;
  for (let i = 0; i < secret.length; i++) h = Math.imul(h ^ secret.charCodeAt(i), 16777619) >>> 0;
  return "talvo.authLink." + h.toString(16);
}

const CLOUD = "new.example";
const SERVER = "https://new.example";
const SECRET = "Secret_0123456789-abcdef";
const authLink = script("auth_link", { cloud: CLOUD, secret: SECRET });
const TOKENS = { access_token: "acc", refresh_token: "ref" };

const M = {
  change: `Ce lien ouvre ${CLOUD}. Confirmez-vous le changement de cloud ?`,
  account:
    "Le compte a@b.fr est déjà ouvert. Ce lien remplacera cette identité dans ce cloud. Continuer ?",
  session:
    "Une session est déjà ouverte. Ce lien remplacera cette identité dans ce cloud. Continuer ?",
  unverified:
    "Une session existe déjà, mais son compte ne peut pas être vérifié. Ce lien la remplacera. Continuer ?",
  checkFailed:
    "Impossible de vérifier la session déjà ouverte. Réessayez quand le réseau sera disponible.",
  expired: "Ce lien a expiré ou a déjà été utilisé. Demandez-en un nouveau.",
  serverFailed: "Le serveur n’a pas pu traiter le lien. Réessayez dans un instant.",
  failed: "La connexion n’a pas abouti. Vérifiez le réseau et réessayez dans un instant.",
};

// A server whose /api/auth/me and validation answer as given.
function instance({ me = () => response(401), validate = () => response(200, TOKENS) } = {}) {
  return (url, init) => {
    if (url.endsWith("/api/auth/me")) return me(url, init);
    if (url === `${SERVER}/api/auth/magic-link/validate`) return validate(url, init);
    return response(404);
  };
}

const signedInStorage = { "talvo.access": "old-token", "talvo.server": SERVER };
const signedIn = (p) => p.localStorage.getItem("talvo.access") === "acc";

test("auth link: without a stored session it validates, stores the session and reloads", async () => {
  const p = page({ server: instance() });
  await p.run(authLink);
  assert.equal(p.requests.length, 1, "no session check without a token");
  const [{ url, init }] = p.requests;
  assert.equal(url, `${SERVER}/api/auth/magic-link/validate`);
  assert.equal(init.method, "POST");
  assert.deepEqual(init.headers, { "content-type": "application/json" });
  assert.equal(init.body, JSON.stringify({ secret: SECRET }));
  assert.equal(init.redirect, "error");
  assert.deepEqual(p.localStorage.entries(), {
    "talvo.server": SERVER,
    "talvo.sessionServer": SERVER,
    "talvo.access": "acc",
    "talvo.refresh": "ref",
    "talvo.authIntent": "login",
  });
  assert.deepEqual(p.sessionStorage.entries(), { [guardKey(SECRET)]: "1" });
  assert.equal(p.reloads, 1);
  assert.deepEqual(p.dialogs, []);
  assert.equal(p.window.__talvoAuthLinkInFlight, null);
});

test("auth link: a verified session asks before it is replaced, naming the account when it can", async () => {
  for (const [body, question] of [
    [{ id: 1, email: "a@b.fr" }, M.account],
    [{ id: 1 }, M.session],
    [{ id: 1, email: "" }, M.session],
  ]) {
    for (const answer of [true, false]) {
      const p = page({
        local: signedInStorage,
        server: instance({ me: () => response(200, body) }),
        answers: [answer],
      });
      await p.run(authLink);
      const me = p.requests[0];
      assert.equal(me.url, `${SERVER}/api/auth/me`);
      assert.deepEqual(me.init.headers, { authorization: "Bearer old-token" });
      assert.equal(me.init.redirect, "error");
      assert.deepEqual(p.dialogs, [{ message: question, ask: true }]);
      assert.equal(signedIn(p), answer);
      assert.equal(p.requests.length, answer ? 2 : 1);
      assert.equal(p.reloads, answer ? 1 : 0);
    }
  }
});

test("auth link: a session the server does not accept is asked about as unverifiable", async () => {
  for (const status of [401, 403, 500]) {
    const p = page({
      local: signedInStorage,
      server: instance({ me: () => response(status) }),
      answers: [true],
    });
    await p.run(authLink);
    assert.deepEqual(p.dialogs, [{ message: M.unverified, ask: true }]);
    assert.ok(signedIn(p));
  }
  const refused = page({ local: signedInStorage, server: instance(), answers: [false] });
  await refused.run(authLink);
  assert.equal(refused.requests.length, 1);
  assert.equal(refused.localStorage.getItem("talvo.access"), "old-token");
});

test("auth link: a check that cannot be made stops with its message", async () => {
  const cases = {
    "network": () => {
      throw new TypeError("Load failed");
    },
    // With redirect mode "error", fetch rejects on a redirect.
    "redirect": (url, init) => {
      assert.equal(init.redirect, "error");
      throw new TypeError("redirect refused");
    },
    "not JSON": () => response(200, "<html>"),
  };
  for (const [name, me] of Object.entries(cases)) {
    const p = page({ local: signedInStorage, server: instance({ me }), answers: [true, true] });
    await p.run(authLink);
    assert.deepEqual(p.dialogs, [{ message: M.checkFailed, ask: false }], name);
    assert.equal(p.requests.length, 1, name);
    assert.equal(p.localStorage.getItem("talvo.access"), "old-token", name);
    assert.equal(p.window.__talvoAuthLinkInFlight, null, name);
  }
});

test("auth link: another server is changed to only when the user confirms", async () => {
  for (const local of [
    { "talvo.server": "https://old.example" },
    { "talvo.sessionServer": "https://old.example", "talvo.server": SERVER },
  ]) {
    const refused = page({ local, server: instance(), answers: [false] });
    await refused.run(authLink);
    assert.deepEqual(refused.dialogs, [{ message: M.change, ask: true }]);
    assert.equal(refused.requests.length, 0);
    const accepted = page({ local, server: instance(), answers: [true] });
    await accepted.run(authLink);
    assert.ok(signedIn(accepted));
    assert.equal(accepted.localStorage.getItem("talvo.server"), SERVER);
  }
  // The session's own server is the one checked, and empty values count as absent.
  const p = page({
    local: {
      "talvo.sessionServer": "",
      "talvo.server": "https://old.example",
      "talvo.access": "t",
    },
    server: instance({ me: () => response(200, { email: "a@b.fr" }) }),
    answers: [true, true],
  });
  await p.run(authLink);
  assert.equal(p.requests[0].url, "https://old.example/api/auth/me");
  assert.deepEqual(
    p.dialogs.map((d) => d.message),
    [M.change, M.account],
  );
});

test("auth link: validation failures keep the old session and say why", async () => {
  const cases = [
    [() => response(401), M.expired],
    [() => response(500), M.serverFailed],
    [() => response(302), M.serverFailed],
    [
      () => {
        throw new TypeError("offline");
      },
      M.failed,
    ],
    [() => response(200, "not json"), M.failed],
  ];
  for (const [validate, message] of cases) {
    const p = page({ server: instance({ validate }) });
    await p.run(authLink);
    assert.deepEqual(p.dialogs, [{ message, ask: false }]);
    assert.deepEqual(p.localStorage.entries(), {});
    assert.deepEqual(p.sessionStorage.entries(), {});
    assert.equal(p.reloads, 0);
  }
  // A body without string tokens ends silently.
  for (const body of [
    { access_token: "a" },
    { access_token: 1, refresh_token: "r" },
    null,
    ["a", "r"],
    '"x"',
    "5",
  ]) {
    const p = page({ server: instance({ validate: () => response(200, body) }) });
    await p.run(authLink);
    assert.deepEqual(p.dialogs, [], JSON.stringify(body));
    assert.deepEqual(p.localStorage.entries(), {});
    assert.equal(p.reloads, 0);
  }
});

test("auth link: the intent is stored when known, else as login", async () => {
  for (const [intent, stored] of [
    ["reset", "reset"],
    ["invitation", "invitation"],
    ["login", "login"],
    ["admin", "login"],
    [undefined, "login"],
    [3, "login"],
  ]) {
    const p = page({ server: instance({ validate: () => response(200, { ...TOKENS, intent }) }) });
    await p.run(authLink);
    assert.equal(p.localStorage.getItem("talvo.authIntent"), stored);
  }
});

test("auth link: signs in once per page session, and again after a failure", async () => {
  const p = page({ server: instance() });
  await p.run(authLink);
  assert.equal(p.requests.length, 1);
  await p.run(authLink); // also after the reload: session storage survives it
  assert.equal(p.requests.length, 1);
  // A fresh page session starts over.
  const fresh = page({ server: instance() });
  await fresh.run(authLink);
  assert.equal(fresh.requests.length, 1);

  let status = 500;
  const retry = page({ server: instance({ validate: () => response(status, TOKENS) }) });
  await retry.run(authLink);
  assert.deepEqual(retry.sessionStorage.entries(), {});
  status = 200;
  await retry.run(authLink);
  assert.equal(retry.requests.length, 2);
  assert.ok(signedIn(retry));
});

test("auth link: the guard key is FNV-1a over UTF-16 code units", async () => {
  // Outside the Basic Multilingual Plane a character is two code units; accents differ
  // from their UTF-8 bytes.
  for (const secret of ["", "a", "é", "😀x", SECRET]) {
    const p = page({ server: instance() });
    await p.run(script("auth_link", { cloud: CLOUD, secret }));
    assert.deepEqual(Object.keys(p.sessionStorage.entries()), [guardKey(secret)]);
  }
  assert.equal(guardKey(""), "talvo.authLink.811c9dc5");
  assert.equal(guardKey("a"), "talvo.authLink.e40c292c");
  const stored = page({ server: instance(), session: { [guardKey(SECRET)]: "" } });
  await stored.run(authLink); // an empty value does not count
  assert.equal(stored.requests.length, 1);
});

test("auth link: one run at a time in a page, the flag cleared however it ends", async () => {
  let release;
  const waiting = new Promise((resolve) => (release = resolve));
  const p = page({ local: signedInStorage, server: instance(), answers: [waiting] });
  const first = p.run(authLink);
  await new Promise((r) => setImmediate(r));
  assert.equal(p.window.__talvoAuthLinkInFlight, guardKey(SECRET));
  await p.run(script("auth_link", { cloud: CLOUD, secret: "another-secret-123456" }));
  assert.equal(p.dialogs.length, 1, "the second link does nothing while the first runs");
  release(false);
  await first;
  assert.equal(p.window.__talvoAuthLinkInFlight, null);

  // A flag that is not its own stays.
  const q = page({ server: instance({ validate: () => response(500) }) });
  q.window.__talvoAuthLinkInFlight = "";
  await q.run(authLink);
  assert.equal(q.requests.length, 1);
  q.window.__talvoAuthLinkInFlight = "talvo.authLink.other";
  await q.run(authLink);
  assert.equal(q.requests.length, 1);
  assert.equal(q.window.__talvoAuthLinkInFlight, "talvo.authLink.other");
});

test("auth link: a rejected question counts as no, and the values cannot leave their literals", async () => {
  const p = page({ local: signedInStorage, server: instance(), answers: [new Error("no dialog")] });
  await p.run(authLink);
  assert.equal(p.requests.length, 1);
  assert.equal(p.localStorage.getItem("talvo.access"), "old-token");

  const odd = '"); globalThis.pwned = 1; ("\u2028\\';
  const q = page({ server: (url, init) => response(200, { ...TOKENS, seen: [url, init.body] }) });
  await q.run(script("auth_link", { cloud: "x.example", secret: odd }));
  assert.equal(q.context.pwned, undefined);
  assert.equal(q.requests[0].url, "https://x.example/api/auth/magic-link/validate");
  assert.equal(JSON.parse(q.requests[0].init.body).secret, odd);
});

test("session script: reports the stored session at once and every change after", async () => {
  const cases = [
    [{}, false],
    [{ "talvo.access": "" }, true],
    [{ "talvo.access": "jwt" }, true],
  ];
  for (const [local, expected] of cases) {
    const p = page({ local });
    p.run(script("session"));
    assert.deepEqual(p.calls, [{ command: "set_signed_in", args: { signedIn: expected } }]);
    for (const detail of [true, false, "yes", 0, null]) p.emit("talvo-session", detail);
    assert.deepEqual(
      p.calls.slice(1).map((c) => c.args.signedIn),
      [true, false, true, false, false],
    );
  }
  page({ bridge: false }).run(script("session")); // no bridge: nothing throws
  await new Promise((r) => setImmediate(r)); // rejections are swallowed
});

test("avatar script: each announced face goes to set_avatar_icon as a string", async () => {
  const p = page();
  p.run(script("avatar"));
  assert.deepEqual(p.calls, []);
  p.emit("assistant-avatar", { avatar: "avatar-03", name: "Iris" });
  p.emit("assistant-avatar", { avatar: 7 });
  p.emit("assistant-avatar", {});
  p.emit("assistant-avatar", null);
  assert.deepEqual(
    p.calls.map((c) => [c.command, c.args]),
    [
      ["set_avatar_icon", { face: "avatar-03" }],
      ["set_avatar_icon", { face: "7" }],
      ["set_avatar_icon", { face: "undefined" }],
      ["set_avatar_icon", { face: "null" }],
    ],
  );
  await new Promise((r) => setImmediate(r));
});

test("instance report script: reports the stored server at once and after each session change", async () => {
  const text = script("instance_report", { index: 4294967295 });
  assert.match(text, /\b4294967295\b/);
  const p = page();
  p.run(text);
  p.localStorage.setItem("talvo.server", "https://api.example.com");
  p.emit("talvo-session", true);
  p.localStorage.setItem("talvo.server", "");
  p.emit("talvo-session", false);
  assert.deepEqual(p.calls, [
    { command: "learn_cloud", args: { index: 4294967295, server: "" } },
    { command: "learn_cloud", args: { index: 4294967295, server: "https://api.example.com" } },
    { command: "learn_cloud", args: { index: 4294967295, server: "" } },
  ]);
  await new Promise((r) => setImmediate(r));
});

test("kept call message: raised once the front says its signed-in screen is up, and only once", () => {
  const text = 'Bonjour "toi"\n\u2028';
  const p = page();
  const seen = [];
  p.window.addEventListener("talvo-call", (e) => seen.push(e.detail));
  p.run(script("kept_call", { text }));
  assert.deepEqual(seen, [], "not before the front has its signed-in screen");
  for (const detail of [false, null, 0]) p.emit("talvo-session", detail);
  assert.deepEqual(seen, [], "a signed-out front gets nothing");
  p.emit("talvo-session", true);
  assert.deepEqual(seen, [text]);
  p.emit("talvo-session", true);
  p.emit("talvo-session", true);
  assert.deepEqual(seen, [text], "a later session change raises nothing more");
});

test("call window statement and server script are exact", () => {
  assert.equal(
    script("call_session"),
    "window.__talvoSession = localStorage.getItem('talvo.access');",
  );
  const p = page({ local: { "talvo.access": "tok" } });
  p.run(script("call_session"));
  assert.equal(p.window.__talvoSession, "tok");
  const none = page();
  none.run(script("call_session"));
  assert.equal(none.window.__talvoSession, null);
  const server = script("server", { server: "api.example.com" });
  assert.equal(
    server,
    'window.__talvoServer = "https://api.example.com"; ' +
      "try { localStorage.setItem('talvo.server', window.__talvoServer); } catch (e) {}",
  );
  const kept = page();
  kept.run(server);
  assert.equal(kept.window.__talvoServer, "https://api.example.com");
  assert.equal(kept.localStorage.getItem("talvo.server"), "https://api.example.com");
  // Storage that refuses the write (a full disk): the page global still says it.
  const full = page();
  full.localStorage.setItem = () => {
    throw new Error("QuotaExceededError");
  };
  full.run(server);
  assert.equal(full.window.__talvoServer, "https://api.example.com");
  assert.equal(full.localStorage.getItem("talvo.server"), null);
});

test("event and hash scripts embed their values as JSON literals", () => {
  assert.equal(
    script("dispatch_event", { event: "talvo-call", detail: '"\\\n' }),
    'dispatchEvent(new CustomEvent("talvo-call", { detail: "\\"\\\\\\n" }))',
  );
  assert.equal(
    script("dispatch_event", { event: "e", detail: "é/\u0001" }),
    'dispatchEvent(new CustomEvent("e", { detail: "é/\\u0001" }))',
  );
  assert.equal(script("set_hash", { target: "" }), 'location.hash = ""');
  assert.equal(script("set_hash", { target: 'fiche:a"b' }), 'location.hash = "fiche:a\\"b"');
  const p = page();
  const seen = [];
  p.window.addEventListener("talvo-sso-return", (e) => seen.push(e.detail));
  p.run(script("dispatch_event", { event: "talvo-sso-return", detail: 'sso_code=a"\\\n\u2028' }));
  assert.deepEqual(seen, ['sso_code=a"\\\n\u2028']);
  p.run(script("set_hash", { target: "conv:k" }));
  assert.equal(p.context.location.hash, "conv:k");
});
