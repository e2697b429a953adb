// Native dialogs in place of the page's own: alert and confirm call the dialog commands.
(function () {
  "use strict";
  function invoke(command, message) {
    var bridge = window.shellBridge;
    if (!bridge) return Promise.reject(new Error("no shell bridge"));
    return bridge.invoke(command, { message: String(message === undefined ? "" : message) });
  }
  window.alert = function (message) {
    invoke("host:dialog.message", message).catch(function () {});
  };
  window.confirm = function (message) {
    return invoke("host:dialog.confirm", message);
  };
})();
