// The restart banner after an update: above everything in the page, centred near the
// bottom edge, letting clicks through. Its text is set as text, never as markup.
(function () {
  var banner = document.createElement("div");
  banner.textContent = BANNER_TEXT;
  var style = {
    "position": "fixed",
    "left": "50%",
    "bottom": "24px",
    "transform": "translateX(-50%)",
    "z-index": "2147483647",
    "max-width": "calc(100% - 32px)",
    "padding": "12px 18px",
    "border-radius": "12px",
    "background": "rgba(20,20,20,.92)",
    "color": "#fff",
    "font": '500 14px/1.4 -apple-system,BlinkMacSystemFont,"Segoe UI",sans-serif',
    "box-shadow": "0 8px 24px rgba(0,0,0,.25)",
    "text-align": "center",
    "pointer-events": "none",
  };
  for (var name in style) banner.style.setProperty(name, style[name]);
  document.body.appendChild(banner);
})();
