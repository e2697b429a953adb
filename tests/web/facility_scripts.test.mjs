// The page scripts the opener and dialog facilities add to every page, run against a
// small fake DOM.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import vm from "node:vm";

const root = new URL("../../host/core/scripts/", import.meta.url);
const openerJs = readFileSync(new URL("opener.js", root), "utf8");
const dialogJs = readFileSync(new URL("dialog.js", root), "utf8");

function page(script) {
  const listeners = {};
  const calls = [];
  const window = {
    location: { href: "app://talvo.localhost/index.html" },
    addEventListener(type, fn) {
      (listeners[type] ||= []).push(fn);
    },
    shellBridge: {
      invoke(command, args) {
        calls.push({ command, args });
        return Promise.reject(new Error(`command ${command} not allowed`));
      },
    },
  };
  const document = { baseURI: window.location.href };
  const context = vm.createContext({ window, document, URL, Promise, String });
  vm.runInContext(script, context);
  return { window, document, listeners, calls };
}

const HTML = "http://www.w3.org/1999/xhtml";
const SVG = "http://www.w3.org/2000/svg";
const XLINK = "http://www.w3.org/1999/xlink";

// An element as the DOM gives it: HTML links carry their resolved href and target as
// strings; an SVG a carries animated strings and its attributes (href or xlink:href) as
// written.
function element({ tag, ns = HTML, href, target = "", xlink = false }) {
  const attributes = new Map();
  if (href !== undefined) attributes.set(xlink ? `${XLINK} href` : " href", href);
  const svg = ns === SVG;
  return {
    namespaceURI: ns,
    localName: svg ? tag : tag.toLowerCase(),
    tagName: svg ? tag : tag.toUpperCase(),
    href: svg ? { baseVal: href ?? "", animVal: href ?? "" } : (href ?? ""),
    target: svg ? { baseVal: target, animVal: target } : target,
    hasAttribute: (name) => attributes.has(` ${name}`),
    getAttribute: (name) => attributes.get(` ${name}`) ?? null,
    hasAttributeNS: (space, name) => attributes.has(`${space} ${name}`),
    getAttributeNS: (space, name) => attributes.get(`${space} ${name}`) ?? null,
  };
}

function click(
  p,
  {
    href,
    target = "",
    button = 0,
    ctrl = false,
    shift = false,
    alt = false,
    meta = false,
    prevented = false,
    tag = "A",
    ns = HTML,
    xlink = false,
    nested = false,
  },
) {
  const link = element({ tag, ns, href, target, xlink });
  const body = element({ tag: "BODY" });
  const path = nested
    ? [element({ tag: ns === SVG ? "tspan" : "SPAN", ns }), link, body]
    : [link, body];
  const event = {
    button,
    ctrlKey: ctrl,
    shiftKey: shift,
    altKey: alt,
    metaKey: meta,
    defaultPrevented: prevented,
    composedPath: () => path,
    preventDefault() {
      this.defaultPrevented = true;
      this.cancelled = true;
    },
  };
  for (const fn of p.listeners.click || []) fn(event);
  return event;
}

const cases = [
  // [description, click, handed to the opener, the address it is given (default: href's)]
  [
    "plain click on an outside https link stays with the page",
    { href: "https://example.com/" },
    false,
  ],
  [
    "target _blank https goes to the opener",
    { href: "https://example.com/", target: "_blank" },
    true,
  ],
  ["control held goes to the opener", { href: "https://example.com/", ctrl: true }, true],
  ["shift held goes to the opener", { href: "http://example.com/", shift: true }, true],
  [
    "the link inside a span is found along the path",
    { href: "https://x.org/", target: "_blank", nested: true },
    true,
  ],
  ["mailto with _blank", { href: "mailto:a@b.c", target: "_blank" }, true],
  ["tel with _blank", { href: "tel:+33123", target: "_blank" }, true],
  [
    "ftp with _blank keeps its default action",
    { href: "ftp://example.com/", target: "_blank" },
    false,
  ],
  [
    "file with _blank keeps its default action",
    { href: "file:///etc/passwd", target: "_blank" },
    false,
  ],
  [
    "middle button is left to the page",
    { href: "https://example.com/", target: "_blank", button: 1 },
    false,
  ],
  [
    "alt held is left to the page",
    { href: "https://example.com/", target: "_blank", alt: true },
    false,
  ],
  [
    "meta held is left to the page",
    { href: "https://example.com/", target: "_blank", meta: true },
    false,
  ],
  [
    "already handled by the page",
    { href: "https://example.com/", target: "_blank", prevented: true },
    false,
  ],
  ["a link without an address", { href: "", target: "_blank" }, false],
  ["not a link element", { href: "https://example.com/", target: "_blank", tag: "DIV" }, false],
  ["an area with _blank", { href: "https://example.com/map", target: "_blank", tag: "AREA" }, true],
  [
    "an area without _blank stays with the page",
    { href: "https://example.com/map", tag: "AREA" },
    false,
  ],
  [
    "an SVG link with _blank",
    { href: "https://example.com/svg", target: "_blank", tag: "a", ns: SVG },
    true,
  ],
  [
    "an SVG link by xlink:href with _blank",
    { href: "https://example.com/x", target: "_blank", tag: "a", ns: SVG, xlink: true },
    true,
  ],
  [
    "an SVG link inside its text",
    { href: "mailto:a@b.c", target: "_blank", tag: "a", ns: SVG, nested: true },
    true,
  ],
  [
    "an SVG link with control held",
    { href: "https://example.com/svg", tag: "a", ns: SVG, ctrl: true },
    true,
  ],
  [
    "a plain click on an SVG link stays with the page",
    { href: "https://example.com/svg", tag: "a", ns: SVG },
    false,
  ],
  [
    "a relative SVG link resolves against the document",
    {
      href: "guide/page.html",
      target: "_blank",
      tag: "a",
      ns: SVG,
      base: "https://docs.example/a/",
    },
    true,
    "https://docs.example/a/guide/page.html",
  ],
  [
    "a relative SVG link on the local origin is left to the page",
    { href: "index.html", target: "_blank", tag: "a", ns: SVG },
    false,
  ],
  ["an SVG link without an address", { target: "_blank", tag: "a", ns: SVG }, false],
  [
    "an SVG element that is not a link",
    { href: "https://example.com/", target: "_blank", tag: "circle", ns: SVG },
    false,
  ],
];

for (const [name, options, opens, opened = opens && new URL(options.href).href] of cases) {
  test(`opener: ${name}`, () => {
    const p = page(openerJs);
    if (options.base) p.document.baseURI = options.base;
    const event = click(p, options);
    assert.equal(p.calls.length, opens ? 1 : 0);
    assert.equal(Boolean(event.cancelled), opens);
    if (opens) {
      assert.equal(p.calls[0].command, "host:opener.open_url");
      assert.equal(p.calls[0].args.url, opened);
    }
  });
}

test("dialog: alert shows nothing and returns undefined; confirm returns a rejected promise", async () => {
  const p = page(dialogJs);
  assert.equal(p.window.alert("bonjour"), undefined);
  const answer = p.window.confirm("Continuer ?");
  assert.ok(answer instanceof Promise);
  await assert.rejects(answer, /not allowed/);
  assert.deepEqual(
    p.calls.map((c) => c.command),
    ["host:dialog.message", "host:dialog.confirm"],
  );
  assert.equal(p.calls[1].args.message, "Continuer ?");
});
