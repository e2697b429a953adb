// Opens the front's command palette in a mode.
// Template: {{mode}} is "search" or "discuss", put in as it is.
dispatchEvent(new CustomEvent('talvo-palette-open', { detail: '{{mode}}' }))
