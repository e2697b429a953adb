// Conversations and connections: composer keys, the palette's refusals, the title rule and
// the busy guard, the OAuth wait's timing and the connect outcome.
import { test, mock } from "node:test";
import assert from "node:assert/strict";
import { loadFront, page } from "./front_module.mjs";

test("composer keys: Enter sends, Shift+Enter and composing break the line", async () => {
  page({ fetch: () => ({ status: 404 }) });
  const f = await loadFront("conversations/composerKeys.js");
  for (const [event, want] of [
    [{ key: "Enter" }, "send"],
    [{ key: "Enter", shiftKey: true }, null],
    [{ key: "Enter", isComposing: true }, null],
    [{ key: "a" }, null],
  ])
    assert.equal(f.composerKeyAction(event), want, JSON.stringify(event));
});

test("palette: its refusals and its two keys", async () => {
  page({ fetch: () => ({ status: 404 }) });
  const f = await loadFront("conversations/palette.js");
  const open = {
    mode: "search",
    signedIn: true,
    route: { screen: "home" },
    onboarding: false,
    modalOpen: false,
    paletteOpen: false,
  };
  for (const [change, want] of [
    [{}, null],
    [{ mode: "discuss" }, null],
    [{ mode: "other" }, "mode"],
    [{ signedIn: false }, "signed-out"],
    [{ route: { screen: "call" } }, "call"],
    [{ onboarding: true }, "onboarding"],
    [{ modalOpen: true }, "modal"],
    [{ modalOpen: true, paletteOpen: true }, null],
  ])
    assert.equal(f.paletteRefusal({ ...open, ...change }), want, JSON.stringify(change));
  assert.equal(f.paletteShortcut({ key: "k", ctrlKey: true }, false), "search");
  assert.equal(f.paletteShortcut({ key: "N", ctrlKey: true }, false), "discuss");
  assert.equal(f.paletteShortcut({ key: "k", metaKey: true }, false), null);
  assert.equal(f.paletteShortcut({ key: "k", metaKey: true }, true), "search");
  assert.equal(f.nextPaletteMode("search", "search"), null);
  assert.equal(f.nextPaletteMode("search", "discuss"), "discuss");
});

test("new conversation: the title at 57/60 characters, the context, one at a time per screen", async () => {
  page({ fetch: () => ({ status: 404 }) });
  const f = await loadFront("conversations/startConversation.js");
  assert.equal(f.conversationTitle("é".repeat(60)), "é".repeat(60));
  assert.equal(f.conversationTitle("é".repeat(61)), "é".repeat(57) + "…");
  const sent = [];
  let release;
  const gate = new Promise((r) => (release = r));
  const request = async (path, init) => {
    sent.push([path, init.json]);
    if (path === "/conversations") await gate;
    return path === "/conversations" ? { key: "c1" } : null;
  };
  const first = f.createConversation("  Bonjour  ", { screen: "fiche", key: "k1" }, request);
  await assert.rejects(f.createConversation("encore", { screen: "fiche", key: "k1" }, request), {
    message: "Le fil est en train de s’ouvrir ; renvoyez ce message dans un instant.",
  });
  release();
  assert.equal(await first, "c1");
  assert.deepEqual(sent, [
    ["/conversations", { title: "Bonjour", context: "new:fiche:k1", space: "personal" }],
    ["/conversations/c1/messages", { text: "Bonjour", level: "standard" }],
  ]);
  assert.equal(await f.createConversation("   ", { screen: "home" }, request), null);
});

test("OAuth wait: abandoned after 10,000 ms without a focus loss, or when the focus comes back", async () => {
  mock.timers.enable({ apis: ["setTimeout"] });
  try {
    const { win } = page({ fetch: () => ({ status: 404 }) });
    const f = await loadFront("connectors/oauthWait.js", "connectors/oauthReturn.js");
    const outcome = async (fn) => {
      let cancelled = 0;
      let how = null;
      const wait = f.waitForOAuthReturn({ win, cancel: () => cancelled++ });
      wait.promise.then((h) => (how = h));
      await fn(wait);
      await Promise.resolve();
      await Promise.resolve();
      return { how, cancelled };
    };
    assert.deepEqual(await outcome(() => mock.timers.tick(9999)), { how: null, cancelled: 0 });
    mock.timers.tick(1);
    await Promise.resolve();
    assert.deepEqual(await outcome(() => mock.timers.tick(10000)), {
      how: "abandoned",
      cancelled: 1,
    });
    assert.deepEqual(
      await outcome(() => {
        win.dispatchEvent(new Event("blur"));
        mock.timers.tick(60000);
      }),
      { how: null, cancelled: 0 },
    );
    win.dispatchEvent(new Event("focus"));
    assert.deepEqual(
      await outcome(() => {
        win.dispatchEvent(new Event("blur"));
        win.dispatchEvent(new Event("focus"));
      }),
      { how: "abandoned", cancelled: 1 },
    );
    assert.deepEqual(await outcome(() => f.onOAuthReturn({ detail: "result:rc-1" })), {
      how: "returned",
      cancelled: 0,
    });
    assert.deepEqual(f.takeOutcome(), { receipt: "rc-1" });
    assert.equal(f.takeOutcome(), null);
    assert.deepEqual(await outcome((w) => w.drop()), { how: "dropped", cancelled: 0 });
    f.onOAuthReturn({ detail: "denied" });
    assert.deepEqual(f.takeOutcome(), { receipt: null });
  } finally {
    mock.timers.reset();
  }
});

test("connect notice: the outcome posted as {receipt}, the server's tone kept", async () => {
  page({ fetch: () => ({ status: 404 }) });
  const f = await loadFront("connectors/ConnectReturnNotice.jsx");
  const posted = [];
  const request = async (path, init) => (
    posted.push([path, init.json]),
    { message: "Outil connecté.", tone: "success" }
  );
  assert.deepEqual(await f.reportOutcome({ receipt: "rc" }, request), {
    tone: "success",
    text: "Outil connecté.",
  });
  assert.deepEqual(
    await f.reportOutcome({ receipt: null }, async () => ({ message: "Refusé.", tone: "error" })),
    { tone: "error", text: "Refusé." },
  );
  assert.deepEqual(posted, [["/auth/connections/result", { receipt: "rc" }]]);
});
