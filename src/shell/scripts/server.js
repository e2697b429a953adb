// Tells the front, before its own scripts run, which server the instance talks to.
// Template: {{base}} is a JSON string literal ("https://" and the host).
try { localStorage.setItem('talvo.server', {{base}}); } catch (e) {}
