// normalize_server against Node's URL: a bare host is accepted exactly when Node writes
// "https://" + the host (lower-cased) + "/" back. The shown form is Node's host, except for
// the API hosts of the table below, whose shown form is written out rather than recomputed.
import { spawn } from 'node:child_process';
import { createInterface } from 'node:readline';

const helperPath = process.argv[2];
// Node's host -> the form the program shows.
const SHOWN = new Map([
  ['api.talvo.app', 'talvo.app'],
  ['api.example.com', 'example.com'],
  ['api.talvo.app.', 'talvo.app.'],
]);

// Whether a host could name a server: no empty label, one final dot aside.
function hasLabels(host) {
  const bare = host.endsWith('.') ? host.slice(0, -1) : host;
  return bare !== '' && bare.split('.').every((label) => label !== '');
}

function shownForm(host) {
  return SHOWN.get(host) ?? (host.startsWith('api.') ? host.slice(4) : host);
}

// Node's host for an accepted text, or null when the text is refused: Node writes it back
// unchanged, and it and its shown form name a server (Node takes "." or "api." as hosts).
function nodeHost(text) {
  if (text === '') return null;
  let url;
  try {
    url = new URL('https://' + text);
  } catch {
    return null;
  }
  const lowered = text.replace(/[A-Z]/g, (c) => c.toLowerCase());
  if (url.username || url.password || url.href !== 'https://' + lowered + '/' || url.hostname === '') return null;
  // The shown form is what a new instance stores, so its own shown form counts too.
  const shown = shownForm(url.host);
  if (!hasLabels(url.host) || !hasLabels(shown) || !hasLabels(shownForm(shown))) return null;
  return url.host;
}

// Seeds and mutations: case, IPv4 and IPv6 forms, escapes, Unicode, separators.
const seeds = ['example.com', 'API.Example.com', 'api.talvo.app', 'a.b.c.d.e', 'xn--bcher-kva.de', 'bücher.de',
  '127.0.0.1', '127.1', '0x7f.1', '010.0.0.1', '1.2.3.4.', '[::1]', '[0:0::1]', '[2001:DB8::1]', '[::ffff:1.2.3.4]',
  'exa%6dple.com', 'example.com.', 'localhost', 'a-b.com', '-a.com', 'a_b.com', 'ex ample.com', 'ÉCOLE.fr',
  'example.com:443', 'user@example.com', 'example.com/x', 'example.com?', 'example.com#', '1.2.3.256', '999999999999',
  'fullwidthｅxample.com', 'a\u00adb.com', 'api.', '', '.', '..', 'a..b', '.a.b', 'api..', 'API.', 'api.api.', 'API.API.'];
const extras = ['', '.', ':', '/', '%', '%2e', '@', '\\', ' ', '\t', 'A', '0', '..', 'ß', '\u200d', '[', ']'];
const inputs = new Set(seeds);
let seed = 42;
const rand = (n) => { seed = (seed * 1103515245 + 12345) & 0x7fffffff; return seed % n; };
for (const s of seeds) {
  for (let i = 0; i < 12; i++) {
    const e = extras[rand(extras.length)];
    const at = rand(s.length + 1);
    inputs.add(s.slice(0, at) + e + s.slice(at));
  }
}

for (const text of ['api.example.com', 'API.TALVO.APP', 'api.talvo.app.']) inputs.add(text);

const helper = spawn(helperPath, [], { stdio: ['pipe', 'pipe', 'inherit'] });
const lines = createInterface({ input: helper.stdout });
const answers = [];
lines.on('line', (l) => answers.push(JSON.parse(l)));
const list = [...inputs];
for (const text of list) helper.stdin.write(JSON.stringify({ op: 'shell.normalize_server', text }) + '\n');
helper.stdin.end();
helper.on('close', () => {
  let bad = 0;
  let shownChecked = 0;
  const tableUsed = new Set();
  list.forEach((text, i) => {
    const got = answers[i].refused ? null : answers[i].value;
    const host = nodeHost(text);
    if ((got === null) !== (host === null)) {
      bad++;
      console.log(`mismatch for ${JSON.stringify(text)}: helper ${JSON.stringify(got)}, node host ${JSON.stringify(host)}`);
      return;
    }
    if (host === null) return;
    // Hosts under "api." other than the table's are compared on acceptance only.
    let want = host;
    if (SHOWN.has(host)) {
      want = SHOWN.get(host);
      tableUsed.add(host);
    } else if (host.startsWith('api.')) {
      return;
    }
    shownChecked++;
    if (got !== want) {
      bad++;
      console.log(`shown form of ${JSON.stringify(text)}: helper ${JSON.stringify(got)}, expected ${JSON.stringify(want)}`);
    }
  });
  for (const host of SHOWN.keys()) {
    if (!tableUsed.has(host)) {
      bad++;
      console.log(`no input reached the table's host ${host}`);
    }
  }
  console.log(`${list.length} inputs, ${shownChecked} shown forms checked, ${bad} mismatches`);
  process.exit(bad === 0 && answers.length === list.length ? 0 : 1);
});
