import { resolve } from 'node:path';
import { defineConfig } from 'vite';

// Every page sits at the store root; every other file goes under /assets/ as
// <base>-<8-char content tag>.<ext>, which the native store and the pages rely on.
const pages = {
  main: 'index.html',
  menu: 'menu.html',
  wardrobe: 'wardrobe.html',
  obs: 'obs.html',
  skillHost: 'skill-host.html',
};

export default defineConfig({
  base: '/',
  build: {
    outDir: 'dist',
    emptyOutDir: true,
    // Media must stay separate store entries, never data: URLs inside scripts.
    assetsInlineLimit: 0,
    reportCompressedSize: false,
    // The 3D engine's chunk carries three.js; it loads only when the 3D cat is shown.
    chunkSizeWarningLimit: 800,
    rollupOptions: {
      input: Object.fromEntries(
        Object.entries(pages).map(([name, file]) => [name, resolve(import.meta.dirname, file)]),
      ),
      output: {
        entryFileNames: 'assets/[name]-[hash:8].js',
        chunkFileNames: 'assets/[name]-[hash:8].js',
        assetFileNames: 'assets/[name]-[hash:8][extname]',
        // The preload shim is its own small module, preloaded first by every page.
        manualChunks: (id) =>
          id.includes('modulepreload-polyfill') ? 'modulepreload-polyfill' : undefined,
      },
    },
  },
});
