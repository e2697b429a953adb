// The call window's show script and the signed-in check, as the shell fills them, run
// against a small fake page.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import vm from "node:vm";

const root = new URL("../../src/shell/scripts/", import.meta.url);
// As fixed_scripts.cpp fills them: leading comment lines and the last line break dropped.
function filled(name, values = {}) {
  let text = readFileSync(new URL(name, root), "utf8");
  while (text.startsWith("//")) text = text.slice(text.indexOf("\n") + 1);
  text = text.replace(/\n+$/, "");
  for (const [key, value] of Object.entries(values)) text = text.replace(`{{${key}}}`, value);
  return text;
}

function page({ session, stored }) {
  const happened = [];
  const storage = stored === undefined ? {} : { "talvo.access": stored };
  const window = {
    __talvoSession: session,
    location: {
      hash: "",
      reload() {
        happened.push("reload:" + window.location.hash);
      },
    },
    localStorage: { getItem: (k) => (k in storage ? storage[k] : null) },
    document: {
      querySelector: (sel) =>
        sel === "textarea[name=draft]" ? { focus: () => happened.push("focus") } : null,
    },
    Event: class {
      constructor(type) {
        this.type = type;
      }
    },
    dispatchEvent: (event) => happened.push("event:" + event.type),
    Promise,
  };
  window.window = window;
  return { window, happened };
}

test("the show script focuses the composer when the session is the one the page loaded with", () => {
  for (const [session, stored] of [
    ["tok", "tok"],
    [null, undefined],
  ]) {
    const { window, happened } = page({ session, stored });
    vm.runInNewContext(filled("show_call.js", { fragment: "#call" }), window);
    assert.equal(window.location.hash, "#call");
    assert.deepEqual(happened, ["focus", "event:talvo-call-open"]);
  }
});

test("the show script reloads a page whose stored token changed, with the new fragment", () => {
  for (const [session, stored] of [
    ["old", "new"],
    [null, "new"],
    ["old", undefined],
  ]) {
    const { window, happened } = page({ session, stored });
    vm.runInNewContext(filled("show_call.js", { fragment: "#call/voice" }), window);
    assert.deepEqual(happened, ["reload:#call/voice"]);
  }
});

test("the signed-in check reports a stored token, even empty, and swallows a refusal", async () => {
  for (const [stored, want] of [
    ["tok", true],
    ["", true],
    [undefined, false],
  ]) {
    const { window } = page({ session: null, stored });
    const calls = [];
    window.shellBridge = {
      invoke: (cmd, args) => {
        calls.push([cmd, JSON.parse(JSON.stringify(args))]);
        return Promise.reject(new Error("refused"));
      },
    };
    await vm.runInNewContext(filled("signed_in_check.js"), window);
    assert.deepEqual(calls, [["set_signed_in", { signedIn: want }]]);
  }
  // No bridge at all: nothing thrown.
  await vm.runInNewContext(filled("signed_in_check.js"), page({ session: null }).window);
});
