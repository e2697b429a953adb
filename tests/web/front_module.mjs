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
  [path.join(WEB, "node_modules"), path.resolve(here, "../../build/default/web/deps/node_modules")].find((d) =>
    fs.existsSync(d),
  );
const require = createRequire(path.join(modules, "noop.js"));
const esbuild = require("esbuild");
export const { JSDOM } = require("jsdom");

let count = 0;
const scratch = fs.mkdtempSync(path.join(os.tmpdir(), "talvo-front-"));
process.on("exit", () => fs.rmSync(scratch, { recursive: true, force: true }));

export async function loadFront(...entries) {
  const lines = entries.map((e) => `export * from ${JSON.stringify(path.join(WEB, e))};`);
  lines.push('export { act, createElement } from "react";', 'export { createRoot } from "react-dom/client";');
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
// shell bridge and a scripted fetch. Its globals become the test's globals.
export function page({ url = "app://talvo.localhost/index.html", local = {}, bridge = null, fetch } = {}) {
  const dom = new JSDOM("<!doctype html><html><body><div id=root></div></body></html>", {
    url: url.startsWith("app:") ? "https://talvo.localhost" + url.slice("app://talvo.localhost".length) : url,
    pretendToBeVisual: true,
  });
  const win = dom.window;
  const localStorage = new MemoryStorage(local);
  const sessionStorage = new MemoryStorage();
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
    const request = { url: String(address), method: init.method ?? "GET", headers: init.headers ?? {}, body: init.body };
    requests.push(request);
    const answer = await fetch(request);
    if (answer instanceof Error) throw answer;
    const { status = 200, body = null } = answer ?? {};
    return new Response(body === null ? null : JSON.stringify(body), { status });
  };
  const names = [
    "window", "document", "navigator", "location", "history", "Event", "CustomEvent", "KeyboardEvent",
    "HTMLElement", "Node", "matchMedia", "getComputedStyle", "requestAnimationFrame", "cancelAnimationFrame",
  ];
  win.matchMedia = (query) => ({ matches: false, media: query, addEventListener() {}, removeEventListener() {} });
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
  return { win, dom, localStorage, sessionStorage, calls, requests, events };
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
