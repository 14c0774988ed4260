import { describe, expect, it } from 'vitest';
import * as anchor from '../../../frontend/src/models/eyeAnchor';
import { backdrop } from '../../../frontend/src/obs/liveMode';
import { effectiveSettings, readParams } from '../../../frontend/src/obs/params';
import { DEFAULT_SETTINGS, type AppSettings } from '../../../frontend/src/models/records.gen';

const settings = (over: Partial<AppSettings> = {}): AppSettings => ({
  ...structuredClone(DEFAULT_SETTINGS),
  ...over,
});

describe('eye anchors', () => {
  it.each([
    ['center', 'center'],
    [' Centre ', 'center'],
    ['BL', 'bottom-left'],
    ['lower_left', 'bottom-left'],
    ['upper  right', 'top-right'],
    ['mid-left', 'left'],
    ['t', 'top'],
    ['bottom_middle', 'bottom'],
    ['nowhere', null],
    [7, null],
  ])('%s normalises to %s', (text, want) => {
    expect(anchor.normalize(text)).toBe(want);
  });

  it('resolves unknown words to the centre and gives the table point', () => {
    expect(anchor.resolve('nowhere')).toBe('center');
    expect(anchor.point('bottom-left')).toEqual({ x: 0.14, y: 0.82 });
    expect(anchor.point('sideways')).toEqual({ x: 0.5, y: 0.5 });
  });

  it('measures the pointer from the anchor', () => {
    expect(anchor.relativeCursor(0.14, 0.82, anchor.point('bottom-left'))).toEqual({
      relX: 0.5,
      relY: 0.5,
    });
    expect(anchor.relativeCursor(Number.NaN, 0.5, { x: 2, y: Number.NaN })).toEqual({
      relX: 0,
      relY: 0.5,
    });
    const g = anchor.gaze(1, 0, { x: 0.5, y: 0.5 });
    expect(g.gx).toBeCloseTo(Math.tanh(1.15 * 1), 10);
    expect(g.gyDown).toBeCloseTo(Math.tanh(0.78 * -1), 10);
    expect(g.gyUp).toBeCloseTo(-g.gyDown, 10);
    expect(anchor.gaze(0.5, 0.5, { x: 0.5, y: 0.5 }).gyUp).toBe(0);
  });
});

describe('overlay address', () => {
  it('takes the first anchor parameter that names an anchor', () => {
    expect(readParams('?anchor=nowhere&pos=BL').anchor).toBe('bottom-left');
    expect(readParams('?eyeAnchor=tr&anchor=l').anchor).toBe('left');
  });

  it.each([
    ['?scale=5', 2],
    ['?scale=0.01', 0.2],
    ['?scale=1.25', 1.25],
    ['?scale=big', null],
    ['?scale=', null],
    ['', null],
  ])('%s gives scale %s', (search, scale) => {
    expect(readParams(search).scale).toBe(scale);
  });

  it('lets the address stand in for settings and keeps its own scale', () => {
    const p = readParams('?breed=calico&mode=2D&collar=Blue&layout=98&bubbles=0&lang=ja-JP');
    const s = effectiveSettings(settings({ scale: 1.4, renderMode: '3d', catBreed: 'black' }), p);
    expect(s).toMatchObject({
      catBreed: 'calico',
      renderMode: '2d',
      collarColor: 'blue',
      keyboardLayout: '98',
      showKeyBubbles: false,
      language: 'ja-JP',
      scale: 1,
    });
    expect(
      effectiveSettings(settings({ keyboardLayout: '108' }), readParams('?layout=nope'))
        .keyboardLayout,
    ).toBe('108');
  });

  it('gives a named cat a red collar when neither the address nor the settings chose one', () => {
    const tagged = effectiveSettings(
      settings({ collarColor: 'none' }),
      readParams('?nametag=Mochi'),
    );
    expect(tagged.collarColor).toBe('red');
    expect(tagged.catNameTags.black).toEqual({ hidden: false, name: 'Mochi', material: 'silver' });
    const chosen = effectiveSettings(
      settings({ collarColor: 'none' }),
      readParams('?nametag=Mochi&collar=none'),
    );
    expect(chosen.collarColor).toBe('none');
  });

  it('picks the backdrop: bg wins in both modes, the setting only in the live window', () => {
    const blue = settings({ liveChromaColor: 'blue' });
    expect(backdrop(false, readParams('?bg=Green'), blue)).toBe('#00b140');
    expect(backdrop(false, readParams(''), blue)).toBeNull();
    expect(backdrop(true, readParams('?live=1&bg=Green'), blue)).toBe('#00b140');
    expect(backdrop(true, readParams('?live=1'), settings({ liveChromaColor: 'magenta' }))).toBe(
      '#ff00ff',
    );
  });
});
