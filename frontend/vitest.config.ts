import { resolve } from 'node:path';
import { defineConfig } from 'vitest/config';

// Tests live outside the project in tests/frontend; bare imports there resolve from here.
const here = import.meta.dirname;

export default defineConfig({
  resolve: {
    alias: { vitest: resolve(here, 'node_modules/vitest') },
    // One three.js for the tests and the modules they load, so prototypes are shared.
    dedupe: ['three'],
  },
  server: { fs: { allow: [resolve(here, '..')] } },
  test: {
    dir: resolve(here, '../tests/frontend'),
    include: ['**/*.test.ts'],
    environment: 'jsdom',
    // The bound only ends a test that hangs: a loaded machine stretches a test past the default 5 s.
    testTimeout: 60_000,
    hookTimeout: 60_000,
  },
});
