// Loads the front's modules for a test: each call bundles a fresh copy (so state read when
// a module loads, such as the stored session, is read again) against the globals the test
// set up, with React and the DOM helpers from the same copy.
import { createRequire } from "node:module";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
export const WEB = path.resolve(here, "../../web");
const modules =
  process.env.TALVO_WEB_MODULES ||
  [
    path.join(WEB, "node_modules"),
    path.resolve(here, "../../build/default/web/deps/node_modules"),
  ].find((d) => fs.existsSync(d));
const require = createRequire(path.join(modules, "noop.js"));
const esbuild = require("esbuild");
export const { JSDOM, VirtualConsole } = require("jsdom");

// React's act() queues its tasks through a MessageChannel when it runs bundled (it cannot
// reach Node's timers from there), and the ports it leaves open would keep the test process
// alive: a channel of one direction over setImmediate does the same without a handle.
globalThis.MessageChannel = class {
  constructor() {
    this.port1 = { onmessage: null, close() {} };
    this.port2 = {
      postMessage: (data) => setImmediate(() => this.port1.onmessage?.({ data })),
      close() {},
    };
  }
};

let count = 0;
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "talvo-front-"));
process.on("exit", () => fs.rmSync(scratch, { recursive: true, force: true }));

export async function loadFront(...entries) {
  const lines = entries.map((e) => `export * from ${JSON.stringify(path.join(WEB, e))};`);
  lines.push(
    'export { act, createElement } from "react";',
    'export { createRoot } from "react-dom/client";',
  );
  const result = await esbuild.build({
    stdin: { contents: lines.join("\n"), resolveDir: WEB, loader: "js" },
    bundle: true,
    write: false,
    format: "esm",
    platform: "neutral",
    mainFields: ["browser", "module", "main"],
    jsx: "automatic",
    nodePaths: [modules],
    define: { "process.env.NODE_ENV": '"development"' },
    logLevel: "error",
  });
  const file = path.join(scratch, `front-${++count}.mjs`);
  fs.writeFileSync(file, result.outputFiles[0].text);
  return import(pathToFileURL(file).href);
}

class MemoryStorage {
  constructor(entries = {}) {
    this.map = new Map(Object.entries(entries));
  }
  getItem(k) {
    return this.map.has(k) ? this.map.get(k) : null;
  }
  setItem(k, v) {
    this.map.set(k, String(v));
  }
  removeItem(k) {
    this.map.delete(k);
  }
  toJSON() {
    return Object.fromEntries(this.map);
  }
}

// A page at the local origin (or another address), with a DOM, fake storage, an optional
// shell bridge and a scripted fetch. Its globals become the test's globals. `before(win)`
// runs before the front loads, as the shell's scripts do; `refuseWrites` makes local storage
// throw on every write (a full disk). `navigations` counts the page's reloads and
// assignments, which the DOM does not carry out.
export function page({
  url = "app://talvo.localhost/index.html",
  local = {},
  session = {},
  bridge = null,
  fetch,
  before,
  refuseWrites = false,
} = {}) {
  const navigations = [];
  const virtualConsole = new VirtualConsole();
  virtualConsole.sendTo(console, { omitJSDOMErrors: true });
  virtualConsole.on("jsdomError", (error) => {
    if (/^Not implemented: navigation/.test(error.message)) navigations.push(error.message);
    else console.error(error);
  });
  const dom = new JSDOM("<!doctype html><html><body><div id=root></div></body></html>", {
    url: url.startsWith("app:")
      ? "https://talvo.localhost" + url.slice("app://talvo.localhost".length)
      : url,
    pretendToBeVisual: true,
    virtualConsole,
  });
  const win = dom.window;
  const localStorage = new MemoryStorage(local);
  if (refuseWrites) {
    localStorage.setItem = () => {
      throw new win.DOMException("The quota has been exceeded.", "QuotaExceededError");
    };
  }
  const sessionStorage = new MemoryStorage(session);
  const calls = [];
  if (bridge) {
    win.shellBridge = {
      invoke(command, args) {
        calls.push({ command, args });
        return Promise.resolve().then(() => bridge(command, args));
      },
    };
  }
  const requests = [];
  const fakeFetch = async (address, init = {}) => {
    const request = {
      url: String(address),
      method: init.method ?? "GET",
      headers: init.headers ?? {},
      body: init.body,
    };
    requests.push(request);
    const answer = await fetch(request);
    if (answer instanceof Error) throw answer;
    const { status = 200, body = null } = answer ?? {};
    return new Response(body === null ? null : JSON.stringify(body), { status });
  };
  const names = [
    "window",
    "document",
    "navigator",
    "location",
    "history",
    "Event",
    "CustomEvent",
    "KeyboardEvent",
    "MouseEvent",
    "HTMLElement",
    "Node",
    "matchMedia",
    "getComputedStyle",
    "requestAnimationFrame",
    "cancelAnimationFrame",
  ];
  win.matchMedia = (query) => ({
    matches: false,
    media: query,
    addEventListener() {},
    removeEventListener() {},
  });
  for (const name of names) globalThis[name] = name === "window" ? win : win[name];
  Object.defineProperty(win, "localStorage", { value: localStorage, configurable: true });
  Object.defineProperty(win, "sessionStorage", { value: sessionStorage, configurable: true });
  globalThis.localStorage = localStorage;
  globalThis.sessionStorage = sessionStorage;
  globalThis.fetch = fakeFetch;
  win.fetch = fakeFetch;
  globalThis.addEventListener = win.addEventListener.bind(win);
  globalThis.removeEventListener = win.removeEventListener.bind(win);
  globalThis.dispatchEvent = win.dispatchEvent.bind(win);
  globalThis.IS_REACT_ACT_ENVIRONMENT = true;
  const events = [];
  for (const type of ["talvo-session", "assistant-avatar"]) {
    win.addEventListener(type, (e) => events.push({ type, detail: e.detail }));
  }
  before?.(win);
  const sessions = () => events.filter((e) => e.type === "talvo-session").map((e) => e.detail);
  return { win, dom, localStorage, sessionStorage, calls, requests, events, sessions, navigations };
}

// Draws a component of the front (the root by default) into the page's #root.
export async function render(front, component = front.App, props = {}) {
  const root = front.createRoot(document.getElementById("root"));
  await front.act(async () => root.render(front.createElement(component, props)));
  return root;
}

// What the page shows, as its text.
export function shown() {
  return document.body.textContent;
}

export function button(text) {
  return (
    [...document.querySelectorAll("button, a")].find((b) => b.textContent.trim() === text) ?? null
  );
}

// Clicks, types and keys the way the user does, inside act so React's updates land.
export async function click(front, element) {
  if (!element) throw new Error("nothing to click");
  await front.act(async () => element.click());
}

export async function type(front, field, value) {
  const proto = Object.getPrototypeOf(field);
  Object.getOwnPropertyDescriptor(proto, "value").set.call(field, value);
  await front.act(async () => field.dispatchEvent(new window.Event("input", { bubbles: true })));
}

export async function key(front, target, init) {
  await front.act(async () =>
    target.dispatchEvent(new window.KeyboardEvent("keydown", { bubbles: true, ...init })),
  );
}

export async function emit(front, type, detail) {
  await front.act(async () => window.dispatchEvent(new window.CustomEvent(type, { detail })));
}

// Waits for a condition the page reaches through promises and effects.
export async function settle(front, predicate = () => true, rounds = 50) {
  for (let i = 0; i < rounds; i++) {
    await front.act(async () => {
      await new Promise((r) => setTimeout(r, 0));
    });
    if (predicate()) return true;
  }
  return predicate();
}

// A JWT with the given payload (unsigned: the front only reads it).
export function jwt(payload) {
  const part = (o) => Buffer.from(JSON.stringify(o)).toString("base64url");
  return `${part({ alg: "none" })}.${part(payload)}.sig`;
}

// The root on a test instance, for the tests that draw it.
export const SERVER = "https://acme.example";
export const USER = {
  id: "u1",
  email: "camille@exemple.fr",
  name: "Camille Martin",
  role: "member",
};
export const TOKEN = jwt({ sid: "s1", exp: Math.floor(Date.now() / 1000) + 3600 });
// The storage of a page with a session.
export const SIGNED = {
  "talvo.access": TOKEN,
  "talvo.refresh": "r1",
  "talvo.sessionServer": SERVER,
};

// The instance: "METHOD /path" to an answer ({status, body}, an Error for a network failure,
// or a function of the request). The signed-in user's record and settings are there unless
// replaced; everything else is a 404.
export function instance(routes) {
  const all = { "GET /api/auth/me": { body: USER }, "GET /db/settings": { body: [] }, ...routes };
  return (r) => {
    const answer = all[`${r.method} ${new URL(r.url).pathname}`];
    return (typeof answer === "function" ? answer(r) : answer) ?? { status: 404 };
  };
}

// A page in the shell (unless `bridge` is null) on SERVER (unless `server` is null), the root
// drawn and its session check over. Further options go to page(); `entries` are the modules
// loaded beside the root.
export async function boot({
  server = SERVER,
  local = {},
  routes = {},
  bridge = () => null,
  entries = [],
  ...rest
} = {}) {
  const p = page({
    local: { ...(server === null ? {} : { "talvo.server": server }), ...local },
    bridge,
    fetch: instance(routes),
    ...rest,
  });
  const f = await loadFront("shell/App.jsx", ...entries);
  await render(f);
  await settle(f, () => !document.querySelector(".boot"));
  // The session event follows the check's last render.
  await settle(f, () => p.sessions().length > 0 || shown().includes("Talvo ne répond pas"));
  return { p, f };
}
