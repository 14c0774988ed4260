// Types of the whale portrait generator, for the tests that run it.
import type { Raster2D } from '../lib/raster2d.mjs';

export const PORTRAITS: Record<'idle' | 'blink' | 'shy' | 'happy', string>;
export function paintPortraits(): Promise<Record<'idle' | 'blink' | 'shy' | 'happy', Raster2D>>;
