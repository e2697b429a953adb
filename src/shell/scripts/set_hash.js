// Moves the page to a route of the front by its location hash.
// Template: {{target}} is a JSON string literal.
location.hash = {{target}}
