// The page's side of the framework's events (events.js) and the script that hands it one
// event (event_delivery.js), run against a fake window and bridge.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import vm from "node:vm";

const root = new URL("../../host/core/scripts/", import.meta.url);
const eventsJs = readFileSync(new URL("events.js", root), "utf8");
const deliveryJs = readFileSync(new URL("event_delivery.js", root), "utf8");

function page({ refuse = false } = {}) {
  const listeners = {};
  const calls = [];
  const thrown = [];
  class CustomEvent {
    constructor(type, init) {
      this.type = type;
      this.detail = init.detail;
    }
  }
  const window = {
    addEventListener(type, fn) {
      (listeners[type] ||= []).push(fn);
    },
    dispatchEvent(event) {
      (listeners[event.type] || []).forEach((fn) => fn(event));
    },
    shellBridge: {
      invoke(command, args) {
        calls.push(JSON.parse(JSON.stringify({ command, args })));
        if (refuse) return Promise.reject(`command ${command} not allowed`);
        return Promise.resolve(command === "host:event.listen" ? args.handler : null);
      },
    },
  };
  const setTimeout = (fn) => {
    try {
      fn();
    } catch (e) {
      thrown.push(e);
    }
  };
  const context = vm.createContext({
    window,
    CustomEvent,
    Promise,
    String,
    Map,
    Array,
    TypeError,
    setTimeout,
  });
  vm.runInContext(eventsJs, context);
  // What the host runs in the page for one event.
  const deliver = (event, payload) =>
    vm.runInContext(`${deliveryJs}(${JSON.stringify({ event, payload })});`, context);
  return { bridge: window.shellBridge, calls, deliver, thrown };
}

test("a handler hears its event until it stops listening", async () => {
  const p = page();
  const heard = [];
  const stop = await p.bridge.listen("ping", (e) => heard.push(JSON.stringify(e.payload)));
  await p.bridge.listen("other", () => heard.push("wrong"));
  assert.deepEqual(p.calls[0], {
    command: "host:event.listen",
    args: { event: "ping", handler: 1 },
  });
  p.deliver("ping", { n: 1 });
  p.deliver("pong", 2);
  assert.deepEqual(heard, ['{"n":1}']);
  await stop();
  assert.deepEqual(p.calls.at(-1), {
    command: "host:event.unlisten",
    args: { event: "ping", handler: 1 },
  });
  p.deliver("ping", 3);
  assert.deepEqual(heard, ['{"n":1}']);
  await stop(); // a second stop asks nothing more
  assert.equal(p.calls.filter((c) => c.command === "host:event.unlisten").length, 1);
});

test("an event arriving before the host answered the listen is heard", () => {
  const p = page();
  const heard = [];
  p.bridge.listen("early", (e) => heard.push(e.payload));
  p.deliver("early", "x");
  assert.deepEqual(heard, ["x"]);
});

test("a failing handler keeps the event from none of the others", async () => {
  const p = page();
  const heard = [];
  await p.bridge.listen("e", () => {
    throw new Error("boom");
  });
  await p.bridge.listen("e", (e) => heard.push(e.id));
  p.deliver("e", null);
  assert.deepEqual(heard, [2]);
  assert.equal(p.thrown.length, 1);
});

test("a refused listen leaves no handler behind, and emit carries its target and payload", async () => {
  const p = page({ refuse: true });
  const heard = [];
  await assert.rejects(
    p.bridge.listen("e", () => heard.push(1)),
    /not allowed/,
  );
  p.deliver("e", null);
  assert.deepEqual(heard, []);
  await assert.rejects(p.bridge.listen("e", "not a function"), TypeError);

  const q = page();
  await q.bridge.emit("e");
  await q.bridge.emitTo("cloud-3", "e", { a: 1 });
  assert.deepEqual(q.calls, [
    { command: "host:event.emit", args: { event: "e", payload: null } },
    { command: "host:event.emit_to", args: { target: "cloud-3", event: "e", payload: { a: 1 } } },
  ]);
});

test("without the bridge the script adds nothing", () => {
  const window = {
    addEventListener() {
      throw new Error("no listener expected");
    },
  };
  vm.runInContext(eventsJs, vm.createContext({ window }));
  assert.equal(window.shellBridge, undefined);
});
