// Tells the shell whether a user is signed in: at every session change the front reports,
// and once at once from the stored access token (present at all, even empty, counts).
(function () {
  "use strict";
  function report(signedIn) {
    try {
      window.shellBridge.invoke("set_signed_in", { signedIn: signedIn }).catch(function () {});
    } catch (e) {
      // A page without the bridge has nobody to tell.
    }
  }
  window.addEventListener("talvo-session", function (event) {
    report(event.detail ? true : false);
  });
  var access = null;
  try {
    access = localStorage.getItem("talvo.access");
  } catch (e) {
    // Storage the page may not read holds no session.
  }
  report(access !== null);
})();
