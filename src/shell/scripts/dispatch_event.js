// Raises a page event on the page's global object; the detail is always a string.
// Template: {{name}} and {{detail}} are JSON string literals.
dispatchEvent(new CustomEvent({{name}}, { detail: {{detail}} }))
