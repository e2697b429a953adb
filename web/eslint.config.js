// The lint rules for the front, its tests and the page scripts the host puts into pages.
// Run from the repository root with the packages the build installed (scripts/lint.sh):
//   eslint --config web/eslint.config.js
// TALVO_WEB_MODULES names that node_modules folder; by default the one beside this file.
import { createRequire } from "node:module";
import path from "node:path";
import { fileURLToPath } from "node:url";

const here = path.dirname(fileURLToPath(import.meta.url));
const modules = process.env.TALVO_WEB_MODULES || path.join(here, "node_modules");
const require = createRequire(path.join(modules, "noop.js"));
const js = require("@eslint/js");
const globals = require("globals");
const reactHooks = require("eslint-plugin-react-hooks");

const pageScripts = ["src/shell/scripts", "host/core/scripts", "host/platform/gtk/scripts"];

export default [
  {
    // The shell fills these templates ("{{name}}" placeholders) before a page runs them:
    // until then they are not JavaScript. Their tests run them filled.
    ignores: [
      "src/shell/scripts/auth_link.js",
      "src/shell/scripts/dispatch_event.js",
      "src/shell/scripts/instance_report.js",
      "src/shell/scripts/kept_call.js",
      "src/shell/scripts/palette_open.js",
      "src/shell/scripts/server.js",
      "src/shell/scripts/set_hash.js",
      "src/shell/scripts/show_call.js",
      "build/**",
      "**/node_modules/**",
    ],
  },
  js.configs.recommended,
  {
    files: ["web/**/*.{js,jsx}"],
    languageOptions: {
      globals: globals.browser,
      parserOptions: { ecmaFeatures: { jsx: true } },
    },
    plugins: { "react-hooks": reactHooks },
    // The two rules of hooks; the plugin's newer compiler rules ask for rewrites beyond
    // what a checker of the existing code should.
    rules: {
      "react-hooks/rules-of-hooks": "error",
      "react-hooks/exhaustive-deps": "error",
    },
  },
  {
    files: ["web/build.mjs", "web/eslint.config.js", "tests/web/**/*.mjs"],
    languageOptions: { globals: globals.node },
  },
  {
    // The front's tests put a jsdom window, its document and location on the global object.
    files: ["tests/web/front_*.mjs"],
    languageOptions: { globals: { ...globals.node, ...globals.browser } },
  },
  {
    // Classic scripts run in the page as they are (no modules); the shell replaces
    // BANNER_TEXT with a string literal.
    files: pageScripts.map((dir) => `${dir}/*.js`),
    languageOptions: {
      sourceType: "script",
      globals: { ...globals.browser, BANNER_TEXT: "readonly" },
    },
  },
  {
    rules: {
      // An unused variable is a fault, but the page scripts keep the older "catch (e)" form.
      "no-unused-vars": ["error", { caughtErrors: "none" }],
      // "== null" stays the one way to say "null or undefined".
      "eqeqeq": ["error", "always", { null: "ignore" }],
    },
  },
];
