// Outside links that would open a new window go to the system's handler.
(function () {
  'use strict';
  var PROTOCOLS = ['http:', 'https:', 'mailto:', 'tel:'];
  window.addEventListener('click', function (event) {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    var path = typeof event.composedPath === 'function' ? event.composedPath() : [];
    var link = null;
    for (var i = 0; i < path.length; i++) {
      var node = path[i];
      if (node && typeof node.tagName === 'string' && node.tagName.toUpperCase() === 'A') {
        link = node;
        break;
      }
    }
    if (!link || !link.href) return;
    if (link.target !== '_blank' && !event.ctrlKey && !event.shiftKey) return;
    var address;
    try {
      address = new URL(link.href, window.location.href);
    } catch (e) {
      return;
    }
    if (PROTOCOLS.indexOf(address.protocol) < 0) return;
    event.preventDefault();
    var bridge = window.shellBridge;
    if (bridge) bridge.invoke('host:opener.open_url', { url: address.href }).catch(function () {});
  });
})();
