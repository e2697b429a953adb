// Differential test: host_url (through the test helper's url.parse and url.form) against
// Node's built-in URL and URLSearchParams, on inputs generated from a fixed seed.
//
//   node differential.mjs <path to talvo-test-helper>
//   URL_DIFF_COUNT=<n> URL_DIFF_SEED=<n> to change the run.
//
// Node 20's URL trails the current standard, or departs from it, in a few narrow places (see data/README.md);
// a difference is put down to one of them only when the standard's rule, applied to
// Node's answer, gives exactly ours. Everything else is a mismatch and fails the run.
import { spawn } from 'node:child_process';
import { createInterface } from 'node:readline';
import { domainToASCII, domainToUnicode } from 'node:url';

const helperPath = process.argv[2];
if (!helperPath) {
  console.error('usage: node differential.mjs <talvo-test-helper>');
  process.exit(2);
}
const URL_COUNT = Number(process.env.URL_DIFF_COUNT ?? 20000);
const FORM_COUNT = Math.ceil(URL_COUNT / 5);
const SEED = Number(process.env.URL_DIFF_SEED ?? 0x5eed1);

// mulberry32: small, fast and the same on every machine.
function mulberry32(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}
const random = mulberry32(SEED);
const below = (n) => Math.floor(random() * n);
const pick = (list) => list[below(list.length)];
const chance = (p) => random() < p;

const schemes = ['http', 'https', 'ws', 'wss', 'ftp', 'file', 'HTTP', 'hTTpS', 'FiLe', 'WSS', 'foo', 'sc',
  'web+demo', 'a.b-c', 'mailto', 'javascript', 'blob', 'data', 'urn', 'about', 'x1', '', '', '1x', 'ht tp',
  'h\u00e9', 'f', 'c', 'C'];
const separators = [':', '://', '://', '://', ':/', ':\\\\', ':///', ':\\/', ':////', '://\\', '//', '/',
  '\\\\', '', ':', '\\', ':/\\'];
const userinfos = ['', '', '', '', 'user@', 'user:pass@', ':@', ':pass@', 'a:b:c@', '@', '@@', 'us%40er@',
  '\u00fc:\u00e9@', 'a b:c d@', 'u[]@', 'u^|@', 'user:@', 'a@b@', 'a%zz:%41@', 'u;=,@', 'a\u0000b@'];
const hosts = [
  // domains
  'example.com', 'EXAMPLE.Com', 'ex%41mple.com', 'ex%2Emple', 'a.b.c', 'a..b', 'a.b.', '.', '..', '.a', 'x',
  'localhost', 'LOCALHOST', 'localhost.', 'ex ample.com', 'a<b', 'a>b', 'a^b', 'a|b', 'a%b', '%zz', '%25',
  '%00x', 'a%2fb', 'a%3Ab', 'a\u007fb', 'a"b', 'a{b}', "a'b", 'a`b', 'a!b', 'a*b', 'a$b', 'a,b', 'a;b', 'a=b',
  'a&b', 'a(b)', 'a+b', 'a~b', 'a_b', '-a-', 'a--b', 'xn--bcher-kva.de', 'xn--zca', 'XN--ZCA.com',
  // Unicode (characters whose UTS #46 status is the same in Unicode 15 and 17)
  'b\u00fccher.de', 'B\u00dcCHER.de', 'fa\u00df.de', '\u03b2\u03cc\u03bb\u03bf\u03c2.com',
  '\u03a3.com', '\u2603.net', '\ud83d\ude00.example', '\u4e2d\u6587.\u4e2d\u56fd',
  '\u0645\u062b\u0627\u0644.\u0625\u062e\u062a\u0628\u0627\u0631', '\u05d0\u05d1.com', 'a\u05d0.com',
  '\u0627a', 'a\u200db', 'a\u200cb', '\u0915\u094d\u200d\u0937', 'a\u00adb', '\u00ad', 'a\ufeffb',
  'a\u00a0b', 'a\u3000b', '\ufb01x.com', '\u2460.com', '\u2121', '\uff25\uff38.com',
  '\uff11\uff12\uff17.\uff10.\uff10.\uff11', 'a\u3002b', 'a\uff0eb', 'a\uff61b', '\u0301a', '\ue000',
  '\ufffd', '\u0130stanbul', '\u01c5', 'x\u2488y', '\u2100', '%C3%BC', '%E2%98%83', '%F0%9F%98%80', '%C3',
  '%FF',
  'xn--a', 'xn--', 'XN--a.b', 'a.xn--nxa',
  // IPv4 in every numeric form
  '127.0.0.1', '0x7f.1', '0177.0.0.1', '2130706433', '0x7F000001', '017700000001', '1.2.3', '1.2', '1',
  '0', '0x', '0X', '00', '0x0', '09', '08.1', '0xg', '4294967295', '4294967296', '0xffffffff', '0x100000000',
  '256.0.0.1', '1.256', '1.2.65536', '1.2.65535', '1.16777215', '1.16777216', '255.255.255.255', '1.2.3.4.5',
  '1.2.3.4.', '1.2.3.4..', '1..2.3', '.1.2.3', '0x.0x.0', '1.2.3.0x', 'x.1', 'x.0x1', 'x.09', '1.x',
  '0xffffffffffffffffffff', '999999999999999999999', '1.2.3.08', '192.168.0.257', '10.0.0.0x0',
  // IPv6
  '[::1]', '[::]', '[1:2:3:4:5:6:7:8]', '[1:2:3:4:5:6:7:8:9]', '[1:2:3:4:5:6:7]', '[::ffff:1.2.3.4]',
  '[::ffff:192.168.0.257]', '[::1.2.3]', '[::1.2.3.4.5]', '[1::]', '[1::2:3]', '[0:0:0:0:0:0:0:0]',
  '[1:0:0:2:0:0:0:3]', '[1:0:0:0:2:0:0:3]', '[1:2::3:4]', '[:1]', '[1:]', '[1:::2]', '[1::2::3]',
  '[fe80::1%25eth0]', '[FFFF::]', '[::FFFF:7F00:1]', '[0::0:0]', '[12345::]', '[::01.2.3.4]', '[::1.02.3.4]',
  '[::1.2.3.4]', '[1:2:3:4:5:6:1.2.3.4]', '[1:2:3:4:5:6:7:1.2.3.4]', '[::1', '::1]', '[]', '[', ']', '[x]',
  '[::1]x', 'x[::1]', '[::%31]', '[\u00fc]', '[ ::1]', '[::1 ]', '[0x1::]', '[1.2.3.4]',
  // empty
  '', '',
];
const ports = ['', '', '', '', ':', ':0', ':80', ':443', ':21', ':8080', ':65535', ':65536', ':00080', ':8a',
  ': 1', ':-1', ':99999999999', ':0x50', '::', ':1:2', ':\u0661'];
const paths = ['', '', '/', '/', '/a/b', '/a/../b', '/./a', '/%2e/', '/%2E%2e/x', '/a/.%2E', '/..', '/a/./',
  '\\a\\b', '/C:/x', '/C|/x', 'C|/x', '/c:', '/a b', '/\u00fc', '/%', '/%zz', '/a^b{}`', '//x', '/.//p',
  '/a%2fb', '/..//x', '/a/..', '/a/.', '/.', '/./', 'x/y', '../../x', '/\u0000\u001f\u007f', '/"<>',
  "/'", '/?/', '/ /', '/a\tb', '/C:', '/C:/..', '/c|\\..\\d', '/%2e%2E', '/.%2e/', '/;a=b', '/@/', '/:/',
  '/\ud83d\ude00', '/\u00e9\u0301'];
const queries = ['', '', '', '?', '?a=b&c', "?'\"<>`", '? x', '?\u00fc', '?%', '?%zz', '??', '?a#', '?\u0000',
  '?{}|^', '?\\'];
const fragments = ['', '', '', '#', '#x', '# <>"`', '#\u00fc', '##', '#%', '#\u0000\u007f', '#?', '#{}'];
const bases = ['http://example.org/foo/bar?q#f', 'https://u:p@h.example:8080/a/b/c?x=1',
  'file:///C:/dir/file.txt', 'file://host/dir/sub/', 'file:///', 'file:///c|/x', 'sc://host/a/b?c',
  'sc:opaque?q#f', 'about:blank', 'mailto:x@y', 'blob:https://x/y', 'other:/a/b', 'http://[::1]/x/',
  'ws://w/', 'data:text/plain,hi', 'sc://h', 'sc:/', 'not a url'];
// Characters the mutations insert.
const mutationChars = ['\t', '\n', '\r', '\u0000', '\u0001', '\u001f', '\u007f', ' ', '/', '\\', ':', '@',
  '?', '#', '[', ']', '%', '.', '^', '|', '<', '>', '"', '`', '{', '}', "'", ',', ';', '=', '&', '+', '-',
  '0', '9', 'x', 'X', 'f', '\u00e9', '\u00fc', '\u00df', '\u2603', '\ud83d\ude00', '\ufeff', '\u00a0',
  '\u200b', '\u3002', '\uff0e', '\u00ad', '\u200d', '\u0627', '\u05d0', '\u0301', '\ufffd', '\uff21',
  '\uff10', '\u0130'];

function mutate(text) {
  const points = Array.from(text);
  const position = () => below(points.length + 1);
  switch (below(8)) {
    case 0: points.splice(position(), 0, pick(mutationChars)); break;
    case 1: if (points.length) points.splice(below(points.length), 1); break;
    case 2: if (points.length) points[below(points.length)] = pick(mutationChars); break;
    case 3: {
      const start = below(points.length + 1);
      const piece = points.slice(start, start + 1 + below(6));
      points.splice(position(), 0, ...piece);
      break;
    }
    case 4: {
      const hex = '0123456789abcdefABCDEFgz';
      points.splice(position(), 0, '%', pick(hex), pick(hex));
      break;
    }
    case 5: {
      if (points.length) {
        const i = below(points.length);
        const c = points[i];
        points[i] = c === c.toUpperCase() ? c.toLowerCase() : c.toUpperCase();
      }
      break;
    }
    case 6: points.unshift(pick([' ', '\t', '\u0000', '\u001f', '\n'])); break;
    default: points.push(pick([' ', '\t', '\u0000', '\u001f', '\n'])); break;
  }
  return points.join('');
}

function generateUrl() {
  let text = pick(schemes) + pick(separators) + pick(userinfos) + pick(hosts) + pick(ports) + pick(paths) +
    pick(queries) + pick(fragments);
  const mutations = below(4);
  for (let i = 0; i < mutations; ++i) text = mutate(text);
  return text;
}

function generateForm() {
  const tokens = ['a', 'b', 'name', '=', '=', '&', '&', '+', '%', '%2', '%41', '%zz', '%FF', '%C3', '%A9',
    '%E2%82%AC', '%ED%A0%80', '%F0%9F%98', '%F0%9F%98%80', '%EF%BB%BF', '%2B', '%26', '%3D', '\u00e9',
    '\ud83d\ude00', ' ', '\u0000', ';', '%00', '%C0%80', '%F4%90%80%80', '%E0%80%AF'];
  let text = '';
  const count = below(12);
  for (let i = 0; i < count; ++i) text += pick(tokens);
  // URLSearchParams drops one leading '?' before parsing; the parser itself does not.
  return text.startsWith('?') ? 'x' + text : text;
}

const FIELDS = ['href', 'protocol', 'username', 'password', 'host', 'hostname', 'port', 'pathname', 'search',
  'hash', 'origin'];

function nodeParse(input, base) {
  try {
    const url = base === undefined ? new URL(input) : new URL(input, base);
    return Object.fromEntries(FIELDS.map((field) => [field, url[field]]));
  } catch {
    return null;
  }
}

// Replaces the path in a serialised URL: the path ends at the first '?' or '#' (neither
// can appear unencoded before it).
function replacePath(href, oldPath, newPath) {
  const match = /[?#]/.exec(href);
  const end = match ? match.index : href.length;
  if (href.slice(end - oldPath.length, end) !== oldPath) return null;
  return href.slice(0, end - oldPath.length) + newPath + href.slice(end);
}

function withPath(node, pathname) {
  const href = replacePath(node.href, node.pathname, pathname);
  return href === null ? null : { ...node, pathname, href };
}

const sameFields = (a, b) => FIELDS.every((field) => a[field] === b[field]);

// An opaque path never starts with '/'; every other path after "scheme:" does, or an
// authority ("//") comes first.
const hasOpaquePath = (url) => !url.href.slice(url.protocol.length).startsWith('/');

const DOT_SEGMENT = /^(\.|%2e)$/i;
const DOUBLE_DOT_SEGMENT = /^(\.|%2e)(\.|%2e)$/i;
// (Tabs and newlines are removed before parsing, so they may split a "..".)
const hasDotDot = (text) => /\.\.|\.%2e|%2e\.|%2e%2e/i.test(text.replace(/[\t\n\r]/g, ''));

// The path state's handling of "." and ".." over a serialised (hierarchical) path.
function removeDotSegments(pathname) {
  const segments = pathname.split('/').slice(1);
  const output = [];
  segments.forEach((segment, i) => {
    const last = i === segments.length - 1;
    if (DOUBLE_DOT_SEGMENT.test(segment)) {
      output.pop();
      if (last) output.push('');
    } else if (DOT_SEGMENT.test(segment)) {
      if (last) output.push('');
    } else {
      output.push(segment);
    }
  });
  return '/' + output.join('/');
}

// The basic URL parser's first steps, to tell whether an input starts with a scheme.
const hasScheme = (input) =>
  /^[A-Za-z][A-Za-z0-9+.-]*:/.test(input.replace(/^[\u0000-\u0020]+/, '').replace(/[\t\n\r]/g, ''));

const RTL_SCRIPT = /[\p{Script=Hebrew}\p{Script=Arabic}]/u;

// The places where Node 20's URL departs from the standard (see data/README.md). Each
// returns a class name only when that departure accounts for the whole difference.
function knownDeviation({ input, base, ours, node, baseDeviation, oursBase }) {
  // The base already differs for a known reason. Resolve against our reading of the base
  // instead; when Node cannot read even that, there is nothing left to compare.
  if (baseDeviation) {
    if (oursBase === null || nodeParse(oursBase.href) === null) return `via-base:${baseDeviation}`;
    const again = compare(input, oursBase.href, ours, nodeParse(input, oursBase.href), null, null);
    return again === null ? `via-base:${baseDeviation}` : again === 'mismatch' ? null : `via-base:${again}`;
  }
  if (ours === null && node !== null) {
    // A relative input against a base with an opaque path fails unless it starts with
    // '#'; Node resolves it when a '#' comes anywhere later.
    const baseUrl = base === undefined ? null : nodeParse(base);
    if (baseUrl && hasOpaquePath(baseUrl) && !hasScheme(input) && input.includes('#') &&
        node.protocol === baseUrl.protocol) {
      return 'opaque-base-relative';
    }
    // In a domain with a right-to-left label, CheckBidi requires every label to start with
    // a letter and end with a letter or digit, and one that starts left-to-right to hold
    // no right-to-left character. Node accepts such domains.
    const labels = domainToUnicode(node.hostname).split('.').filter((label) => label !== '');
    const breaksBidiRule = (label) =>
      !/^\p{L}/u.test(label) || !/[\p{L}\p{N}]\p{M}*$/u.test(label) ||
      (RTL_SCRIPT.test(label) && !RTL_SCRIPT.test(label[0]));
    if (labels.some((label) => RTL_SCRIPT.test(label)) && labels.some(breaksBidiRule)) return 'bidi-rule';
    // CheckJoiners: U+200D only right after a virama; Node accepts it elsewhere.
    if (labels.some((label) => /(?<!\u094d)\u200d/.test(label))) return 'contextj';
    // An "xn--" label whose Punycode decodes to ASCII only is invalid; Node accepts it.
    // (An ASCII domain would be kept anyway: this is a domain with other characters.)
    const decodesToAscii = (label) => /^[\u0000-\u007f]*$/.test(domainToUnicode(label));
    if (node.hostname.split('.').some((label) => label.startsWith('xn--') && decodesToAscii(label))) {
      return 'xn-label-decodes-to-ascii';
    }
    return null;
  }
  if (node === null && ours !== null) {
    // ASCII domains with an "xn--" label that is not valid Punycode (or decodes to
    // something UTS #46 rejects) are kept lowercased; Node rejects them.
    const labels = ours.hostname.split('.');
    if (labels.some((label) => label.startsWith('xn--')) && domainToASCII(ours.hostname) === '') {
      return 'ascii-xn-label';
    }
    return null;
  }
  if (node === null || ours === null) return null;
  // Each rule rewrites Node's path the way the standard has it. The fewest rules that,
  // applied in this order, turn Node's answer into ours name the deviation.
  const path = (rewrite) => (p) => withPath(p, rewrite(p));
  const rules = [
    // '^' is in the path percent-encode set; Node leaves it as it is.
    ['path-caret', (p) => !hasOpaquePath(p) && p.pathname.includes('^'),
      path((p) => p.pathname.replaceAll('^', '%5E'))],
    // A ".." that empties a non-special URL's path leaves the path "/"; Node leaves it empty.
    ['dot-dot-empties-path', (p) => p.pathname === '' && hasDotDot(input), path(() => '/')],
    // After a segment that starts with '.' (".080"), Node stops removing dot segments.
    ['dot-prefixed-segment', (p) => p.pathname.startsWith('/') && /\/\.[^/]/.test(p.pathname),
      path((p) => removeDotSegments(p.pathname))],
    // Node takes a first file path segment that merely starts with "a:" or "a|" for a
    // drive letter, which neither ".." nor resolving against a base then removes.
    ['file-drive-prefix', (p) => p.protocol === 'file:' && /^\/[A-Za-z][:|][^/]/.test(p.pathname) &&
      (hasDotDot(input) || base !== undefined), path((p) => p.pathname.replace(/^\/[^/]*/, '') || '/')],
    // An opaque path's last space before '?' or '#' is encoded as %20; Node keeps it.
    ['opaque-path-space', (p) => hasOpaquePath(p) && p.pathname.endsWith(' '),
      path((p) => p.pathname.slice(0, -1) + '%20')],
    // A base's empty query ("?") carries over to a URL that takes the base's query; Node
    // drops it.
    ['empty-base-query', (p) => base !== undefined && p.search === '' && /^[^#]*\?(#|$)/.test(base) &&
      /^[\u0000-\u0020]*(#|$)/.test(input), (p) => {
      const end = p.href.indexOf('#') < 0 ? p.href.length : p.href.indexOf('#');
      if (p.href.slice(0, end).includes('?')) return null;
      return { ...p, href: p.href.slice(0, end) + '?' + p.href.slice(end) };
    }],
  ];
  const masks = [...Array(1 << rules.length).keys()].slice(1);
  const size = (mask) => mask.toString(2).replaceAll('0', '').length;
  masks.sort((a, b) => size(a) - size(b) || a - b);
  for (const mask of masks) {
    let patched = node;
    let applicable = true;
    rules.forEach(([, when, rewrite], i) => {
      if (!applicable || !(mask & (1 << i))) return;
      const candidate = when(patched) ? rewrite(patched) : null;
      if (candidate === null || sameFields(candidate, patched)) applicable = false;
      else patched = candidate;
    });
    if (applicable && sameFields(patched, ours)) {
      return rules.filter((_, i) => mask & (1 << i)).map(([name]) => name).join('+');
    }
  }
  return null;
}

// The form parser in plain terms, with the platform's own UTF-8 decoder.
function percentDecode(text) {
  const bytes = Buffer.from(text, 'utf8');
  const out = [];
  const hex = (b) => (b >= 0x30 && b <= 0x39) || (b >= 0x41 && b <= 0x46) || (b >= 0x61 && b <= 0x66);
  for (let i = 0; i < bytes.length; ++i) {
    if (bytes[i] === 0x25 && i + 2 < bytes.length && hex(bytes[i + 1]) && hex(bytes[i + 2])) {
      out.push(parseInt(String.fromCharCode(bytes[i + 1], bytes[i + 2]), 16));
      i += 2;
    } else {
      out.push(bytes[i]);
    }
  }
  return Uint8Array.from(out);
}
const lenientUtf8 = new TextDecoder('utf-8', { ignoreBOM: true });
const strictUtf8 = new TextDecoder('utf-8', { ignoreBOM: true, fatal: true });
const formPieces = (input) => input.split('&').filter((piece) => piece !== '').flatMap((piece) => {
  const equals = piece.indexOf('=');
  return equals < 0 ? [piece, ''] : [piece.slice(0, equals), piece.slice(equals + 1)];
}).map((text) => text.replaceAll('+', ' '));

// Node's URLSearchParams garbles the raw non-ASCII characters of a name or value that
// also holds a '%' not followed by two hex digits, or whose percent-decoding is not UTF-8.
function knownFormDeviation(input, ours) {
  const pieces = formPieces(input);
  const reference = pieces.map((text) => lenientUtf8.decode(percentDecode(text)));
  const flat = ours.pairs.flat();
  if (flat.length !== reference.length || flat.some((text, i) => text !== reference[i])) return null;
  const garbled = pieces.some((text) => {
    if (!/[^\u0000-\u007f]/.test(text)) return false;
    if (/%(?![0-9A-Fa-f]{2})/.test(text)) return true;
    try {
      strictUtf8.decode(percentDecode(text));
      return false;
    } catch {
      return true;
    }
  });
  return garbled ? 'form-garbled-non-ascii' : null;
}

async function runHelper(requests) {
  const child = spawn(helperPath, [], { stdio: ['pipe', 'pipe', 'inherit'] });
  const answers = [];
  const lines = createInterface({ input: child.stdout });
  lines.on('line', (line) => answers.push(JSON.parse(line)));
  for (const request of requests) child.stdin.write(JSON.stringify(request) + '\n');
  child.stdin.end();
  const code = await new Promise((resolve) => child.on('close', resolve));
  if (code !== 0) throw new Error(`helper exited with ${code}`);
  if (answers.length !== requests.length) {
    throw new Error(`helper answered ${answers.length} of ${requests.length} requests`);
  }
  return answers;
}

const cases = [];
for (let i = 0; i < URL_COUNT; ++i) {
  const input = generateUrl();
  let base;
  if (chance(0.35)) base = chance(0.7) ? pick(bases) : generateUrl();
  cases.push({ input, base });
}
const forms = [];
for (let i = 0; i < FORM_COUNT; ++i) forms.push(generateForm());

// Every case is asked twice when it has a base: once as given, once for the base alone.
const requests = [
  ...cases.map(({ input, base }) => ({ op: 'url.parse', input, ...(base === undefined ? {} : { base }) })),
  ...cases.map(({ base }) => ({ op: 'url.parse', input: base ?? '' })),
  ...forms.map((input) => ({ op: 'url.form', input })),
];
const answers = await runHelper(requests);
const oursOf = (answer) => (answer.failure ? null : answer);

const mismatches = [];
const deviations = new Map();
const count = (name) => deviations.set(name, (deviations.get(name) ?? 0) + 1);
let parsed = 0;

// Compares one parse; returns null when equal, the deviation class, or 'mismatch'.
function compare(input, base, ours, node, baseDeviation, oursBase) {
  if (ours === null && node === null) return null;
  if (ours !== null && node !== null && sameFields(ours, node)) return null;
  return knownDeviation({ input, base, ours, node, baseDeviation, oursBase }) ?? 'mismatch';
}

cases.forEach(({ input, base }, i) => {
  const answer = answers[i];
  const baseAnswer = answers[cases.length + i];
  if (answer.error || baseAnswer.error) {
    mismatches.push({ input, base, error: answer.error ?? baseAnswer.error });
    return;
  }
  let baseDeviation = null;
  if (base !== undefined) {
    baseDeviation = compare(base, undefined, oursOf(baseAnswer), nodeParse(base), null, null);
    if (baseDeviation === 'mismatch') baseDeviation = null;  // reported as its own case when generated
  }
  const ours = oursOf(answer);
  if (ours !== null) ++parsed;
  const result = compare(input, base, ours, nodeParse(input, base), baseDeviation, oursOf(baseAnswer));
  if (result === 'mismatch') mismatches.push({ input, base, ours, node: nodeParse(input, base) });
  else if (result !== null) count(result);
});
forms.forEach((input, i) => {
  const answer = answers[2 * cases.length + i];
  const node = [...new URLSearchParams(input)];
  if (JSON.stringify(answer.pairs) === JSON.stringify(node)) return;
  const deviation = knownFormDeviation(input, answer);
  if (deviation) count(deviation);
  else mismatches.push({ form: input, ours: answer, node });
});

for (const mismatch of mismatches.slice(0, 40)) console.log('MISMATCH', JSON.stringify(mismatch));
console.log(`seed ${SEED}: ${cases.length} URL inputs (${parsed} parsed by us), ${forms.length} form inputs`);
for (const [name, n] of [...deviations].sort()) console.log(`  known Node deviation ${name}: ${n}`);
console.log(`${mismatches.length} mismatches`);
process.exit(mismatches.length === 0 ? 0 : 1);
