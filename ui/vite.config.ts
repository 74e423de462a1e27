import { defineConfig } from "vitest/config";

// The page is served by the program from embedded files under a strict content security policy:
// no inlined assets (the policy admits data: for images only), no eval, one module bundle.
export default defineConfig({
  base: "/",
  esbuild: { jsx: "automatic", jsxImportSource: "preact" },
  build: {
    target: "es2022",
    assetsInlineLimit: 0,
    modulePreload: { polyfill: false },
    reportCompressedSize: false,
  },
  test: {
    include: ["tests/**/*.test.{ts,tsx}"],
    environment: "node",
  },
});
