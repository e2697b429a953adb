// Makes the page tell the shell again whether a user is signed in: an access token stored at
// all (even empty) counts. A refused call, or a page without the bridge, changes nothing.
Promise.resolve()
  .then(function () {
    return window.shellBridge.invoke("set_signed_in", {
      signedIn: localStorage.getItem("talvo.access") !== null,
    });
  })
  .catch(function () {});
