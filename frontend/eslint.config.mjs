// Only rules that catch real faults; formatting is prettier's. Run from the repository root with
// `-c frontend/eslint.config.mjs` (`npm run lint`), so the front end's tests are inside the base path.
// Type-aware: the rules see the types of the same program the type check builds.
import { resolve } from 'node:path';
import tseslint from 'typescript-eslint';

export default [
  {
    basePath: resolve(import.meta.dirname, '..'),
    files: ['frontend/src/**/*.ts', 'frontend/*.config.ts', 'tests/frontend/**/*.ts'],
    languageOptions: {
      parser: tseslint.parser,
      parserOptions: { project: './tsconfig.json', tsconfigRootDir: import.meta.dirname },
    },
    linterOptions: { reportUnusedDisableDirectives: 'error' },
    plugins: { '@typescript-eslint': tseslint.plugin },
    rules: {
      // A dropped promise loses its rejection and every step after the failing one.
      '@typescript-eslint/no-floating-promises': 'error',
      '@typescript-eslint/no-explicit-any': 'error',
      // A leading underscore marks a parameter or binding left unused on purpose.
      '@typescript-eslint/no-unused-vars': [
        'error',
        {
          args: 'after-used',
          argsIgnorePattern: '^_',
          caughtErrorsIgnorePattern: '^_',
          destructuredArrayIgnorePattern: '^_',
          ignoreRestSiblings: true,
        },
      ],
    },
  },
];
