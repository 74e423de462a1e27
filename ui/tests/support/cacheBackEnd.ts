import type { Call } from "./fakeBridge";

// The back end's cache folder in memory: `ai_translate` overwrites the language's file with its
// own batch, as the back end does, and answers each value prefixed.
export class CacheBackEnd {
  files = new Map<string, string>();
  failBatch = 0; // 1-based batch that fails; 0: none
  failSaves = 0; // how many of the next saves fail
  batch = 0;
  leaveOut = 0; // how many texts (the first ones) the model leaves out of each batch

  answer = (c: Call): unknown => {
    const lang = c.args.lang as string;
    switch (c.cmd) {
      case "list_cached_languages":
        return [...this.files.keys()].sort();
      case "get_cached_translation":
        return this.files.has(lang) ? this.files.get(lang) : Promise.reject(`语言 '${lang}' 的缓存不存在`);
      case "ai_translate": {
        if (++this.batch === this.failBatch) return Promise.reject("AI 服务暂时不可用 (500 Internal Server Error)");
        const texts = JSON.parse(c.args.textsJson as string) as Record<string, string>;
        const text = JSON.stringify(
          Object.fromEntries(
            Object.entries(texts)
              .slice(this.leaveOut)
              .map(([k, v]) => [k, `T:${v}`]),
          ),
        );
        this.files.set(c.args.targetLang as string, text);
        return text;
      }
      case "save_translation_cache":
        if (this.failSaves > 0 && this.failSaves--) return Promise.reject("写入完整翻译缓存失败: disk full");
        this.files.set(lang, c.args.translationsJson as string);
        return null;
      case "delete_language_cache":
        if (!this.files.delete(lang)) return Promise.reject(`语言 '${lang}' 的缓存不存在`);
        return null;
    }
    throw new Error(`unexpected ${c.cmd}`);
  };
}
