// Times as the interface shows them.

// One formatter per locale and style: making one costs far more than formatting with it.
const formatters = new Map<string, Intl.DateTimeFormat>();

/** An RFC 3339 time for `locale` (an Intl tag), or the text itself when it is no time. */
export function formatTime(rfc3339: string, locale: string, timeStyle: "short" | "medium" = "short"): string {
  const d = new Date(rfc3339);
  if (Number.isNaN(d.getTime())) return rfc3339;
  const key = `${locale}\u0000${timeStyle}`;
  let f = formatters.get(key);
  if (!f) formatters.set(key, (f = new Intl.DateTimeFormat(locale, { dateStyle: "medium", timeStyle })));
  return f.format(d);
}
