// Tells the front, before its own scripts run, which server the instance talks to: in a page
// global as well as in storage, which may refuse the write (a full disk).
// Template: {{base}} is a JSON string literal ("https://" and the host).
window.__talvoServer = {{base}}; try { localStorage.setItem('talvo.server', window.__talvoServer); } catch (e) {}
