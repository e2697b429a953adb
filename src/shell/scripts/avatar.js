// The window's icon follows the assistant's face, each time the front announces it.
(function () {
  "use strict";
  window.addEventListener("assistant-avatar", function (event) {
    var detail = event.detail;
    var face = String(detail === null || detail === undefined ? detail : detail.avatar);
    try {
      window.shellBridge.invoke("set_avatar_icon", { face: face }).catch(function () {});
    } catch (e) {
      // A page without the bridge keeps the window's icon.
    }
  });
})();
