// Signs the page in with the secret of a sign-in link: it checks the session already stored,
// asks before it replaces that session or changes the server, validates the secret with the
// instance's server, stores the tokens and reloads. A link signs in at most once per page
// session (its guard key, written on success only, survives the reload), and one run at a
// time per page.
// Template: {{cloud}} (the instance's host) and {{secret}} are JSON string literals. The
// secret lives only in this script and in the validation request.
(async function () {
  'use strict';
  var cloud = {{cloud}};
  var secret = {{secret}};
  var server = 'https://' + cloud;

  async function ask(message) {
    try {
      return (await window.shellBridge.invoke('auth_link_dialog', { message: message, ask: true })) === true;
    } catch (e) {
      return false;
    }
  }
  async function say(message) {
    try {
      await window.shellBridge.invoke('auth_link_dialog', { message: message, ask: false });
    } catch (e) {}
  }

  // FNV-1a over the secret's UTF-16 code units.
  var h = 2166136261;
  for (var i = 0; i < secret.length; i++) h = Math.imul(h ^ secret.charCodeAt(i), 16777619) >>> 0;
  var key = 'talvo.authLink.' + h.toString(16);

  if (sessionStorage.getItem(key) || window.__talvoAuthLinkInFlight) return;
  window.__talvoAuthLinkInFlight = key;
  try {
    var oldServer = localStorage.getItem('talvo.sessionServer') || localStorage.getItem('talvo.server') || server;
    var access = localStorage.getItem('talvo.access');

    var signedIn = false;
    var identity = null;
    var unknown = false;
    if (access) {
      try {
        var me = await fetch(oldServer + '/api/auth/me', {
          headers: { authorization: 'Bearer ' + access },
          redirect: 'error',
        });
        if (me.ok) {
          identity = await me.json();
          signedIn = true;
        } else {
          unknown = true;
        }
      } catch (e) {
        await say('Impossible de vérifier la session déjà ouverte. Réessayez quand le réseau sera disponible.');
        return;
      }
    }

    if (oldServer !== server && !(await ask('Ce lien ouvre ' + cloud + '. Confirmez-vous le changement de cloud ?')))
      return;

    if (signedIn) {
      var email = identity !== null && typeof identity === 'object' ? identity.email : undefined;
      var label = email ? 'Le compte ' + email + ' est déjà ouvert.' : 'Une session est déjà ouverte.';
      if (!(await ask(label + ' Ce lien remplacera cette identité dans ce cloud. Continuer ?'))) return;
    } else if (unknown) {
      if (!(await ask('Une session existe déjà, mais son compte ne peut pas être vérifié. Ce lien la remplacera. Continuer ?')))
        return;
    }

    try {
      var answer = await fetch(server + '/api/auth/magic-link/validate', {
        method: 'POST',
        headers: { 'content-type': 'application/json' },
        body: JSON.stringify({ secret: secret }),
        redirect: 'error',
      });
      if (!answer.ok) {
        await say(
          answer.status === 401
            ? 'Ce lien a expiré ou a déjà été utilisé. Demandez-en un nouveau.'
            : 'Le serveur n’a pas pu traiter le lien. Réessayez dans un instant.'
        );
        return;
      }
      var pair = await answer.json();
      if (pair === null || typeof pair !== 'object') return;
      if (typeof pair.access_token !== 'string' || typeof pair.refresh_token !== 'string') return;
      var intent = pair.intent === 'reset' || pair.intent === 'invitation' ? pair.intent : 'login';
      localStorage.setItem('talvo.server', server);
      localStorage.setItem('talvo.sessionServer', server);
      localStorage.setItem('talvo.access', pair.access_token);
      localStorage.setItem('talvo.refresh', pair.refresh_token);
      localStorage.setItem('talvo.authIntent', intent);
      sessionStorage.setItem(key, '1');
      location.reload();
    } catch (e) {
      await say('La connexion n’a pas abouti. Vérifiez le réseau et réessayez dans un instant.');
    }
  } finally {
    if (window.__talvoAuthLinkInFlight === key) window.__talvoAuthLinkInFlight = null;
  }
})();
