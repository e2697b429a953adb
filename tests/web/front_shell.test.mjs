// Sign-in: PKCE, SSO returns and the exchange, the landing page's secret rule, magic links.
import { test } from "node:test";
import assert from "node:assert/strict";
import { createHash } from "node:crypto";
import { loadFront, page } from "./front_module.mjs";

test("SSO: PKCE values, the flow kept in session storage, the return exchanged", async () => {
  const p = page({
    local: { "talvo.server": "https://acme.example" },
    bridge: () => null,
    fetch: (r) => {
      if (r.url.endsWith("/auth/sso/start"))
        return { body: { authorize_url: "https://idp.example/authorize" } };
      if (r.url.endsWith("/auth/sso/exchange"))
        return { body: { access_token: "A", refresh_token: "R" } };
      return { status: 404 };
    },
  });
  const f = await loadFront("shell/sso.js");
  // The example pair of the PKCE standard.
  const rfc = await f.pkcePair(() =>
    Uint8Array.from([
      116, 24, 223, 180, 151, 153, 224, 37, 79, 250, 96, 125, 216, 173, 187, 186, 22, 212, 37, 77,
      105, 214, 191, 240, 91, 88, 5, 88, 83, 132, 141, 121,
    ]),
  );
  assert.deepEqual(rfc, {
    verifier: "dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk",
    challenge: "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM",
  });
  await f.startSso();
  const body = JSON.parse(p.requests[0].body);
  assert.equal(body.target, "desktop");
  const flow = JSON.parse(p.sessionStorage.getItem("talvo.sso-flow"));
  assert.equal(flow.server, "https://acme.example");
  assert.match(flow.verifier, /^[A-Za-z0-9_-]{43}$/);
  assert.equal(body.code_challenge, createHash("sha256").update(flow.verifier).digest("base64url"));
  assert.deepEqual(p.calls, [
    { command: "open_oauth", args: { url: "https://idp.example/authorize" } },
  ]);
  assert.deepEqual(await f.completeSso("c1"), { tokens: true });
  assert.deepEqual(JSON.parse(p.requests[1].body), {
    sso_code: "c1",
    code_verifier: flow.verifier,
  });
  assert.deepEqual(await f.completeSso("c2"), { notice: "failed" });

  const returns = [
    ["sso_code=x", { code: "x" }],
    ["?sso_code=x&sso_error=refused", { code: "x" }],
    ["#sso_error=cancelled", { error: "cancelled" }],
    ["sso_error=strange", { error: "idp_error" }],
    ["other=1", null],
  ];
  for (const [detail, want] of returns) assert.deepEqual(f.parseSsoReturn(detail), want, detail);
});

test("landing page: the secret rule and the desktop link", async () => {
  page({ fetch: () => ({ status: 404 }) });
  const f = await loadFront("shell/authLink.js");
  const ok = "a".repeat(20);
  for (const [hash, want] of [
    [`#secret=${ok}`, ok],
    ["#secret=" + "a".repeat(19), null],
    ["#secret=" + "Z_-9".repeat(25), "Z_-9".repeat(25)],
    ["#secret=" + "a".repeat(101), null],
    ["#secret=abc.defghijklmnopqrstu", null],
  ]) {
    assert.equal(f.linkSecret(hash), want, hash);
  }
  assert.equal(f.landingOf("/connexion/ouvrir/desktop"), "desktop");
  assert.equal(f.landingOf("/connexion/ouvrir/fax"), null);
  const desk = {
    destination: "desktop",
    host: "acme.example:8443",
    secret: ok,
    userAgent: "Mozilla/5.0 (X11; Linux x86_64)",
  };
  assert.equal(f.desktopLink(desk), `talvo://auth/login?cloud=acme.example%3A8443#secret=${ok}`);
  assert.equal(f.desktopLink({ ...desk, host: "api.acme.example" }), null);
  assert.equal(f.desktopLink({ ...desk, userAgent: "Mozilla/5.0 (iPhone)" }), null);
  assert.equal(f.desktopLink({ ...desk, destination: "web" }), null);
});

test("magic links are asked for the desktop destination inside the shell", async () => {
  const p = page({
    local: { "talvo.server": "https://acme.example" },
    bridge: () => null,
    fetch: () => ({ body: {} }),
  });
  const f = await loadFront("shell/magicLink.js");
  await f.requestMagicLink("a@b.fr");
  assert.equal(p.requests[0].url, "https://acme.example/api/auth/magic-link");
  assert.deepEqual(JSON.parse(p.requests[0].body), {
    email: "a@b.fr",
    intent: "login",
    destination: "desktop",
  });
});
