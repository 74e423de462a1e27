// Times as the interface shows them.

/** An RFC 3339 time in the interface language, or the text itself when it is no time. */
export function formatTime(rfc3339: string, lang: string, timeStyle: "short" | "medium" = "short"): string {
  const d = new Date(rfc3339);
  if (Number.isNaN(d.getTime())) return rfc3339;
  return new Intl.DateTimeFormat(lang, { dateStyle: "medium", timeStyle }).format(d);
}
