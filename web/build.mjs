// Builds the front's distribution directory (www/) that the program embeds.
//
//   node build.mjs --out DIR --product VERSION [--modules DIR] [--fallback-host HOST]
//                  [--api-host HOST]
//
// --modules is the node_modules folder of the front's packages (default: the one beside
// this file). esbuild bundles the entry module (split where parts load on demand) and the
// style sheet under /assets/ with content hashes in their names; static files from public/
// are copied as they are. The two hosts are the settings the shell is built with too.
import { execFileSync } from "node:child_process";
import { createRequire } from "node:module";
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));

function parseArgs(argv) {
  const args = {
    modules: path.join(here, "node_modules"),
    fallbackHost: "talvo.app",
    apiHost: "api.talvo.app",
  };
  for (let i = 0; i < argv.length; i += 2) {
    const name = argv[i];
    const value = argv[i + 1];
    if (value === undefined) throw new Error(`missing value for ${name}`);
    if (name === "--out") args.out = path.resolve(value);
    else if (name === "--product") args.product = value;
    else if (name === "--modules") args.modules = path.resolve(value);
    else if (name === "--fallback-host") args.fallbackHost = value;
    else if (name === "--api-host") args.apiHost = value;
    else throw new Error(`unknown option ${name}`);
  }
  if (!args.out || !args.product) {
    throw new Error("usage: node build.mjs --out DIR --product VERSION [--modules DIR]");
  }
  return args;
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

async function bundle({ out, modules, fallbackHost, apiHost }) {
  const esbuild = createRequire(path.join(modules, "noop.js"))("esbuild");
  const result = await esbuild.build({
    absWorkingDir: here,
    entryPoints: [
      { in: "src/main.jsx", out: "index" },
      { in: "src/index.css", out: "index" },
    ],
    outdir: path.join(out, "assets"),
    entryNames: "[name]-[hash]",
    chunkNames: "chunk-[hash]",
    assetNames: "[name]-[hash]",
    bundle: true,
    splitting: true,
    format: "esm",
    target: ["es2022"],
    jsx: "automatic",
    minify: true,
    legalComments: "none",
    nodePaths: [modules],
    // The fonts are copied to /fonts/ below; the style sheet names them by that path.
    external: ["/fonts/*"],
    define: {
      "process.env.NODE_ENV": '"production"',
      "__TALVO_FALLBACK_HOST__": JSON.stringify(fallbackHost),
      "__TALVO_API_HOST__": JSON.stringify(apiHost),
    },
    metafile: true,
    logLevel: "warning",
  });
  const keys = {};
  for (const [file, info] of Object.entries(result.metafile.outputs)) {
    const key = "/" + path.relative(out, path.resolve(here, file)).split(path.sep).join("/");
    if (info.entryPoint === "src/main.jsx") keys.js = key;
    else if (info.entryPoint === "src/index.css") keys.css = key;
  }
  return keys;
}

async function build({ out, product, modules, fallbackHost, apiHost }) {
  // www/ holds nothing but this build's output, so a file removed from the sources
  // leaves the embedded set too.
  if (out === path.parse(out).root || here === out || here.startsWith(out + path.sep)) {
    throw new Error(`refusing to clear ${out}`);
  }
  fs.rmSync(out, { recursive: true, force: true });
  fs.mkdirSync(out, { recursive: true });

  const publicDir = path.join(here, "public");
  if (fs.existsSync(publicDir)) fs.cpSync(publicDir, out, { recursive: true });

  const assets = await bundle({ out, modules, fallbackHost, apiHost });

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
  await build(parseArgs(process.argv.slice(2)));
} catch (error) {
  console.error(`build.mjs: ${error.message}`);
  process.exit(1);
}
