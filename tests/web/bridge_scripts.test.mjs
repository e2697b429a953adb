// The bridge's two page scripts, called the way the GTK backend installs them, against a
// small fake window: they set up the bridge on exactly the local origin and nowhere else.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import vm from "node:vm";

const LOCAL_ORIGIN = "app://talvo.localhost";
const root = new URL("../../host/platform/gtk/scripts/", import.meta.url);
// As page_bridge.cpp calls them: each script is a function of the local origin.
const installed = (name) =>
  `(${readFileSync(new URL(name, root), "utf8")}\n)(${JSON.stringify(LOCAL_ORIGIN)});`;
const pageJs = installed("bridge_page.js");
const relayJs = installed("bridge_relay.js");

class CustomEvent {
  constructor(type, init = {}) {
    this.type = type;
    this.detail = init.detail;
  }
}

// A window at an address, as the engine reports it (WebKit's origin of a URL with user
// information leaves that out, as browsers do).
function page(href, origin) {
  const listeners = {};
  const posted = [];
  let handlerTaken = false;
  const window = {
    location: { href, origin },
    addEventListener(type, fn) {
      (listeners[type] ||= []).push(fn);
    },
    dispatchEvent(event) {
      for (const fn of listeners[event.type] || []) fn(event);
      return true;
    },
    webkit: {
      messageHandlers: {
        get shellBridge() {
          handlerTaken = true;
          return {
            postMessage(message) {
              posted.push(JSON.parse(message));
              return Promise.resolve(JSON.stringify({ answered: true }));
            },
          };
        },
      },
    },
  };
  window.top = window;
  const context = vm.createContext({ window, CustomEvent, Promise, JSON, Map, String, Error });
  vm.runInContext(relayJs, context);
  vm.runInContext(pageJs, context);
  return { window, listeners, posted, handlerTaken: () => handlerTaken };
}

test("bridge: on the local origin a call reaches the handler and is answered", async () => {
  const p = page(`${LOCAL_ORIGIN}/index.html`, LOCAL_ORIGIN);
  assert.equal(typeof p.window.shellBridge, "object");
  const answer = await p.window.shellBridge.invoke("probe.echo", { n: 1 });
  assert.deepEqual(answer, { answered: true });
  assert.deepEqual(p.posted, [
    { cmd: "probe.echo", args: { n: 1 }, origin: LOCAL_ORIGIN, top: true },
  ]);
});

const elsewhere = [
  // [address, its origin as the engine gives it]
  ["app://talvo.localhost:8080/index.html", "app://talvo.localhost:8080"],
  ["app://talvo.localhost:443/index.html", "app://talvo.localhost:443"],
  ["app://user@talvo.localhost/index.html", LOCAL_ORIGIN],
  ["app://user:secret@talvo.localhost/index.html", LOCAL_ORIGIN],
  ["app://other.localhost/index.html", "app://other.localhost"],
  ["app://talvo.localhost.example/index.html", "app://talvo.localhost.example"],
  ["http://talvo.localhost:5173/index.html", "http://talvo.localhost:5173"],
  ["https://talvo.localhost/index.html", "https://talvo.localhost"],
];

for (const [href, origin] of elsewhere) {
  test(`bridge: nothing is set up at ${href}`, () => {
    const p = page(href, origin);
    assert.equal(p.window.shellBridge, undefined);
    assert.deepEqual(Object.keys(p.listeners), []);
    assert.equal(p.handlerTaken(), false);
  });
}
