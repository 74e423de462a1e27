// node scripts/build.mjs OUT_DIR: builds the page into OUT_DIR (never into the source tree when
// the program's build calls it), then refuses any built file that evaluates text as code: the
// page runs under a policy without 'unsafe-eval', and card-frame.html must not need it either.
import { readdirSync, readFileSync, statSync } from "node:fs";
import { join, resolve } from "node:path";
import { build } from "vite";

const outDir = resolve(process.argv[2] ?? "dist");
await build({ logLevel: "warn", build: { outDir, emptyOutDir: true } });

const forbidden = [/\beval\s*\(/, /new\s+Function\b/];
const files = [];
const walk = (dir) => {
  for (const name of readdirSync(dir)) {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) walk(path);
    else files.push(path);
  }
};
walk(outDir);
let failed = false;
for (const path of files.filter((p) => /\.(js|mjs|html)$/.test(p))) {
  const text = readFileSync(path, "utf8");
  for (const pattern of forbidden) {
    if (pattern.test(text)) {
      console.error(`build: ${path} holds ${pattern}, which the page's policy refuses`);
      failed = true;
    }
  }
}
for (const path of files) console.log(`${String(statSync(path).size).padStart(9)}  ${path.slice(outDir.length + 1)}`);
if (failed) process.exit(1);
