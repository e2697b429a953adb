// The page scripts the opener and dialog facilities add to every page, run against a
// small fake DOM.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import vm from 'node:vm';

const root = new URL('../../host/core/scripts/', import.meta.url);
const openerJs = readFileSync(new URL('opener.js', root), 'utf8');
const dialogJs = readFileSync(new URL('dialog.js', root), 'utf8');

function page(script) {
  const listeners = {};
  const calls = [];
  const window = {
    location: { href: 'app://talvo.localhost/index.html' },
    addEventListener(type, fn) { (listeners[type] ||= []).push(fn); },
    shellBridge: {
      invoke(command, args) {
        calls.push({ command, args });
        return Promise.reject(new Error(`command ${command} not allowed`));
      },
    },
  };
  const context = vm.createContext({ window, URL, Promise, String });
  vm.runInContext(script, context);
  return { window, listeners, calls };
}

function click(p, { href, target = '', button = 0, ctrl = false, shift = false, alt = false, meta = false,
  prevented = false, tag = 'A', nested = false }) {
  const link = { tagName: tag, href, target };
  const path = nested ? [{ tagName: 'SPAN' }, link, { tagName: 'BODY' }] : [link, { tagName: 'BODY' }];
  const event = {
    button, ctrlKey: ctrl, shiftKey: shift, altKey: alt, metaKey: meta, defaultPrevented: prevented,
    composedPath: () => path,
    preventDefault() { this.defaultPrevented = true; this.cancelled = true; },
  };
  for (const fn of p.listeners.click || []) fn(event);
  return event;
}

const cases = [
  // [description, click, handed to the opener]
  ['plain click on an outside https link stays with the page', { href: 'https://example.com/' }, false],
  ['target _blank https goes to the opener', { href: 'https://example.com/', target: '_blank' }, true],
  ['control held goes to the opener', { href: 'https://example.com/', ctrl: true }, true],
  ['shift held goes to the opener', { href: 'http://example.com/', shift: true }, true],
  ['the link inside a span is found along the path', { href: 'https://x.org/', target: '_blank', nested: true }, true],
  ['mailto with _blank', { href: 'mailto:a@b.c', target: '_blank' }, true],
  ['tel with _blank', { href: 'tel:+33123', target: '_blank' }, true],
  ['ftp with _blank keeps its default action', { href: 'ftp://example.com/', target: '_blank' }, false],
  ['file with _blank keeps its default action', { href: 'file:///etc/passwd', target: '_blank' }, false],
  ['middle button is left to the page', { href: 'https://example.com/', target: '_blank', button: 1 }, false],
  ['alt held is left to the page', { href: 'https://example.com/', target: '_blank', alt: true }, false],
  ['meta held is left to the page', { href: 'https://example.com/', target: '_blank', meta: true }, false],
  ['already handled by the page', { href: 'https://example.com/', target: '_blank', prevented: true }, false],
  ['a link without an address', { href: '', target: '_blank' }, false],
  ['not a link element', { href: 'https://example.com/', target: '_blank', tag: 'DIV' }, false],
];

for (const [name, options, opens] of cases) {
  test(`opener: ${name}`, () => {
    const p = page(openerJs);
    const event = click(p, options);
    assert.equal(p.calls.length, opens ? 1 : 0);
    assert.equal(Boolean(event.cancelled), opens);
    if (opens) {
      assert.equal(p.calls[0].command, 'host:opener.open_url');
      assert.equal(p.calls[0].args.url, new URL(options.href).href);
    }
  });
}

test('dialog: alert shows nothing and returns undefined; confirm returns a rejected promise', async () => {
  const p = page(dialogJs);
  assert.equal(p.window.alert('bonjour'), undefined);
  const answer = p.window.confirm('Continuer ?');
  assert.ok(answer instanceof Promise);
  await assert.rejects(answer, /not allowed/);
  assert.deepEqual(p.calls.map((c) => c.command), ['host:dialog.message', 'host:dialog.confirm']);
  assert.equal(p.calls[1].args.message, 'Continuer ?');
});
