// node scripts/build-steps.mjs OUT_DIR: bundles the page's end-to-end steps (e2e/index.ts) into
// OUT_DIR/page-steps.js, one classic script that defines `velmoraE2e`. The page suite and the page
// benchmark inject it into the page they drive; it is never part of the program's page. Not
// minified: a failing step's error names what it waited for either way, and the text stays readable.
import { resolve } from "node:path";
import { build } from "vite";

const outDir = resolve(process.argv[2] ?? "dist-e2e");
await build({
  configFile: false,
  logLevel: "warn",
  publicDir: false,
  build: {
    outDir,
    emptyOutDir: true,
    target: "es2022",
    minify: false,
    reportCompressedSize: false,
    lib: { entry: resolve("e2e/index.ts"), formats: ["iife"], name: "velmoraE2e", fileName: () => "page-steps.js" },
  },
});
