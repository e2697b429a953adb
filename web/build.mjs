// Builds the front's distribution directory (www/) that the program embeds.
//
//   node build.mjs --out DIR --product VERSION [--modules DIR]
//
// --modules is the node_modules folder holding the font packages (default: the one beside
// this file). No bundler: the entry module and the style sheet are copied under /assets/
// with a content hash in their names, static files from public/ are copied as they are.
import { execFileSync } from "node:child_process";
import { createHash } from "node:crypto";
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));

function parseArgs(argv) {
  const args = { modules: path.join(here, "node_modules") };
  for (let i = 0; i < argv.length; i += 2) {
    const name = argv[i];
    const value = argv[i + 1];
    if (value === undefined) throw new Error(`missing value for ${name}`);
    if (name === "--out") args.out = path.resolve(value);
    else if (name === "--product") args.product = value;
    else if (name === "--modules") args.modules = path.resolve(value);
    else throw new Error(`unknown option ${name}`);
  }
  if (!args.out || !args.product) {
    throw new Error("usage: node build.mjs --out DIR --product VERSION [--modules DIR]");
  }
  return args;
}

// Eight URL-safe characters of the content's SHA-256, as in "index-BTICxi-q.js".
function contentHash(bytes) {
  return createHash("sha256").update(bytes).digest("base64url").slice(0, 8);
}

function sourceRevision() {
  try {
    return execFileSync("git", ["rev-parse", "--short", "HEAD"], {
      cwd: here,
      encoding: "utf8",
      stdio: ["ignore", "pipe", "ignore"],
    }).trim();
  } catch {
    return "unknown";
  }
}

function write(out, key, bytes) {
  const file = path.join(out, ...key.split("/").filter(Boolean));
  fs.mkdirSync(path.dirname(file), { recursive: true });
  fs.writeFileSync(file, bytes);
}

const FONTS = [
  ["ibm-plex-sans", [400, 500, 600, 700]],
  ["ibm-plex-mono", [400, 600]],
];

function build({ out, product, modules }) {
  // www/ holds nothing but this build's output, so a file removed from the sources
  // leaves the embedded set too.
  if (out === path.parse(out).root || here === out || here.startsWith(out + path.sep)) {
    throw new Error(`refusing to clear ${out}`);
  }
  fs.rmSync(out, { recursive: true, force: true });
  fs.mkdirSync(out, { recursive: true });

  const publicDir = path.join(here, "public");
  if (fs.existsSync(publicDir)) fs.cpSync(publicDir, out, { recursive: true });

  const assets = {};
  for (const [source, ext] of [
    ["index.js", "js"],
    ["index.css", "css"],
  ]) {
    const bytes = fs.readFileSync(path.join(here, "src", source));
    const key = `/assets/index-${contentHash(bytes)}.${ext}`;
    write(out, key, bytes);
    assets[ext] = key;
  }

  const page = fs
    .readFileSync(path.join(here, "src", "index.html"), "utf8")
    .replace("{{entry_script}}", assets.js)
    .replace("{{stylesheet}}", assets.css);
  write(out, "/index.html", page);

  write(out, "/version.json", JSON.stringify({ product, sha: sourceRevision() }) + "\n");

  for (const [family, weights] of FONTS) {
    for (const weight of weights) {
      const name = `${family}-latin-${weight}-normal.woff2`;
      const file = path.join(modules, "@fontsource", family, "files", name);
      write(out, `/fonts/${name}`, fs.readFileSync(file));
    }
  }
}

try {
  build(parseArgs(process.argv.slice(2)));
} catch (error) {
  console.error(`build.mjs: ${error.message}`);
  process.exit(1);
}
