// Shows the call window's page in a mode: the fragment first; a page whose stored session
// changed since it loaded is reloaded (and comes back with the fragment), else the composer
// gets the focus and hears that it opened.
// Template: {{fragment}} is one of the shell's two call fragments, put in as it is.
location.hash = '{{fragment}}';
         if (window.__talvoSession !== localStorage.getItem('talvo.access')) location.reload();
         else { document.querySelector('textarea[name=draft]')?.focus(); dispatchEvent(new Event('talvo-call-open')); }
