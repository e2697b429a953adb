// The few components these screens need, drawn with the ds- classes over the design tokens.
export function Button({ tone = "primary", className = "", ...props }) {
  return (
    <button
      type="button"
      className={`ds-button ds-button-${tone} ${className}`.trim()}
      {...props}
    />
  );
}

export function Notice({ tone = "info", children, onClose, closeLabel = "Fermer" }) {
  return (
    <div className={`ds-notice ds-notice-${tone}`} role={tone === "error" ? "alert" : "status"}>
      <span className="ds-notice-text">{children}</span>
      {onClose ? (
        <button type="button" className="ds-notice-close" onClick={onClose}>
          {closeLabel}
        </button>
      ) : null}
    </div>
  );
}

export function Field({ label, id, ...props }) {
  return (
    <label className="ds-field" htmlFor={id}>
      <span className="ds-field-label">{label}</span>
      <input id={id} className="ds-input" {...props} />
    </label>
  );
}

export function Panel({ title, children, className = "" }) {
  return (
    <section className={`ds-panel ${className}`.trim()}>
      {title ? <h1 className="ds-panel-title">{title}</h1> : null}
      {children}
    </section>
  );
}
