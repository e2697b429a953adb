// Outside links that would open a new window go to the system's handler.
(function () {
  "use strict";
  var PROTOCOLS = ["http:", "https:", "mailto:", "tel:"];
  var HTML = "http://www.w3.org/1999/xhtml";
  var SVG = "http://www.w3.org/2000/svg";
  var XLINK = "http://www.w3.org/1999/xlink";

  // The elements a click follows: HTML a and area, SVG a.
  function isLink(node) {
    if (!node || typeof node.localName !== "string") return false;
    if (node.namespaceURI === HTML) return node.localName === "a" || node.localName === "area";
    return node.namespaceURI === SVG && node.localName === "a";
  }

  // An SVG link's href and target are animated strings, and its address may be given as
  // href or as xlink:href (href first, as the browser follows it).
  function svgAddress(link) {
    if (link.hasAttribute("href")) return link.getAttribute("href");
    if (link.hasAttributeNS(XLINK, "href")) return link.getAttributeNS(XLINK, "href");
    return "";
  }

  function linkTarget(link) {
    var target = link.target;
    if (target && typeof target === "object") return String(target.baseVal);
    return typeof target === "string" ? target : "";
  }

  window.addEventListener("click", function (event) {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    var path = typeof event.composedPath === "function" ? event.composedPath() : [];
    var link = null;
    for (var i = 0; i < path.length; i++) {
      if (isLink(path[i])) {
        link = path[i];
        break;
      }
    }
    if (!link) return;
    var svg = link.namespaceURI === SVG;
    var raw = svg ? svgAddress(link) : link.href;
    if (!raw) return;
    if (linkTarget(link) !== "_blank" && !event.ctrlKey && !event.shiftKey) return;
    var address;
    try {
      // HTML links give their address resolved already; an SVG link's is resolved here,
      // against the document's base as the browser would.
      address = new URL(raw, document.baseURI || window.location.href);
    } catch (e) {
      return;
    }
    if (PROTOCOLS.indexOf(address.protocol) < 0) return;
    event.preventDefault();
    var bridge = window.shellBridge;
    if (bridge) bridge.invoke("host:opener.open_url", { url: address.href }).catch(function () {});
  });
})();
