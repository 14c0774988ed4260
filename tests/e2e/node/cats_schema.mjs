// Checks the cat list and the schema document that the native side produces against a JSON Schema
// of the cat record written here from the record's rules, with a real validator (ajv).
// Usage: node cats_schema.mjs <cats_tool>   (XDG_DATA_HOME set to a scratch folder)
import { execFileSync } from 'node:child_process';
import assert from 'node:assert/strict';
import Ajv from 'ajv';

const tool = process.argv[2];
const run = (args, input) => execFileSync(tool, args, { input, encoding: 'utf8' });

// ---- the oracle: the record's wire form ----

const KEYS = [
  'id', 'name', 'emoji', 'builtin', 'furColor', 'furSecondaryColor', 'outlineColor',
  'legLineColor', 'pattern', 'maskColor', 'foreheadBridgeColor', 'flankColor', 'bellyBibColor',
  'stripeColor', 'calicoPatchColor', 'earOuterColor', 'earTipColor', 'earInnerColor',
  'earTuftColor', 'tailColor', 'tailTipColor', 'tailFluffy', 'tailStripes', 'tailHidden',
  'tailStyle', 'eyeColorTop', 'eyeColorBottom', 'pupilColor', 'eyeCatchlight',
  'eyeCatchlightStyle', 'eyeEyeliner', 'eyeRimColor', 'squintColor', 'squintGlowColor',
  'noseColor', 'mouthColor', 'blushColor', 'whiskerColor', 'armColor', 'pawColor',
  'pawOutlineColor', 'armCreaseColor', 'accentColor', 'accentSideColor', 'faceShape', 'headWidth',
  'jawSquareness', 'earShape', 'earScale', 'earSpacing', 'earTilt', 'eyeSquint', 'eyeScale',
  'eyeAspect', 'eyeSpacing', 'eyeOffsetY', 'eyeTilt', 'pupilShape', 'pupilScale',
  'rightEyeColorTop', 'rightEyeColorBottom', 'noseShape', 'noseScale', 'noseOffsetY', 'mouthShape',
  'mouthScale', 'mouthOffsetY', 'whiskerLength', 'eyebrowStyle', 'eyebrowColor', 'blushAlways',
  'blushScale', 'bodyChubbiness', 'spots',
];
const first = KEYS.indexOf('faceShape');
const last = KEYS.indexOf('bodyChubbiness');
const OMITTED = new Set([
  'tailHidden', 'tailStyle', 'eyeCatchlightStyle', 'eyeEyeliner', ...KEYS.slice(first, last + 1),
]);
const ENUMS = {
  pattern: ['solid', 'bicolor', 'tuxedo', 'tabby', 'calico', 'siamese', 'shaded'],
  faceShape: ['round', 'fox', 'oval', 'yuumi'],
  tailStyle: ['classic', 'plume'],
  eyeCatchlightStyle: ['none', 'single', 'double', 'star'],
  earShape: ['cat', 'round', 'tall', 'small', 'wide', 'folded', 'floppy', 'none'],
  pupilShape: ['oval', 'round', 'slit', 'dot'],
  noseShape: ['cat', 'round', 'wide', 'small', 'none'],
  mouthShape: ['w', 'smile', 'flat', 'blep', 'none'],
  eyebrowStyle: ['none', 'soft', 'thick', 'angry', 'worried'],
};
const RANGES = {
  headWidth: [0.78, 1.32], jawSquareness: [0, 1], earScale: [0.55, 1.55], earSpacing: [0.7, 1.35],
  earTilt: [-0.45, 0.65], eyeSquint: [0, 0.75], eyeScale: [0.55, 1.45], eyeAspect: [0.6, 1.4],
  eyeSpacing: [0.72, 1.35], eyeOffsetY: [-1, 1], eyeTilt: [-0.5, 0.5], pupilScale: [0.4, 1.45],
  noseScale: [0.5, 1.8], noseOffsetY: [-1, 1], mouthScale: [0.55, 1.7], mouthOffsetY: [-1, 1],
  whiskerLength: [0, 1.6], blushScale: [0.5, 1.6], bodyChubbiness: [0.8, 1.25],
};
const BOOLS = ['builtin', 'tailFluffy', 'tailStripes', 'tailHidden', 'eyeCatchlight', 'eyeEyeliner',
  'blushAlways'];

// Colours as the pages may put them into a style: hex, or rgb()/rgba() with numbers in range.
function isColor(s) {
  if (/^#([0-9a-f]{3}|[0-9a-f]{6})$/i.test(s)) return true;
  if (s.length >= 49) return false;
  const m = /^rgba?\((.*)\)$/i.exec(s);
  if (!m) return false;
  const parts = m[1].split(',');
  if (parts.length < 3 || parts.length > 4) return false;
  return parts.every((p, i) => {
    const n = /^(\d+(?:\.\d+)?|\.\d+)(%?)$/.exec(p.replace(/^[ \t]+|[ \t]+$/g, ''));
    if (!n) return false;
    return Number(n[1]) <= (n[2] ? 100 : i === 3 ? 1 : 255);
  });
}

function propertySchema(key) {
  const nullable = !OMITTED.has(key) && !['id', 'name', 'builtin', 'furColor', 'eyeColorTop',
    'spots'].includes(key);
  let s;
  if (key === 'spots') {
    s = {
      type: 'array',
      items: {
        type: 'object',
        additionalProperties: false,
        required: ['part', 'x', 'y', 'rx', 'ry', 'rotation', 'color', 'opacity'],
        properties: {
          part: { enum: ['head', 'body', 'leftArm', 'rightArm'] },
          x: { type: 'number' }, y: { type: 'number' }, rotation: { type: 'number' },
          rx: { type: 'number', minimum: 1.5, maximum: 90 },
          ry: { type: 'number', minimum: 1.5, maximum: 90 },
          color: { type: 'string', format: 'cat-color' },
          opacity: { type: 'number', minimum: 0.05, maximum: 1 },
        },
      },
    };
  } else if (ENUMS[key]) {
    s = { type: 'string', enum: ENUMS[key] };
  } else if (RANGES[key]) {
    s = { type: 'number', minimum: RANGES[key][0], maximum: RANGES[key][1] };
  } else if (BOOLS.includes(key)) {
    s = { type: 'boolean' };
  } else if (key.endsWith('Color') || key.startsWith('rightEyeColor')) {
    s = { type: 'string', format: 'cat-color' };
  } else {
    s = { type: 'string', minLength: 1 };
  }
  if (!nullable) return s;
  const { type, enum: values, ...rest } = s;
  return values ? { type: [type, 'null'], enum: [...values, null], ...rest }
    : { type: [type, 'null'], ...rest };
}

const recordSchema = {
  $schema: 'http://json-schema.org/draft-07/schema#',
  type: 'object',
  additionalProperties: false,
  required: KEYS.filter((k) => !OMITTED.has(k)),
  properties: Object.fromEntries(KEYS.map((k) => [k, propertySchema(k)])),
};
assert.equal(KEYS.length, 74);
assert.equal(recordSchema.required.length, 41);

const ajv = new Ajv({ strict: true, allErrors: true });
ajv.addFormat('cat-color', isColor);
const validCat = ajv.compile(recordSchema);
function expectValid(cat, what) {
  assert.ok(validCat(cat), `${what}: ${ajv.errorsText(validCat.errors)}`);
  assert.deepEqual(Object.keys(cat), KEYS.filter((k) => k in cat), `${what}: key order`);
}

// The oracle itself rejects what it must.
assert.ok(!validCat({ ...JSON.parse(run(['cats']))[0], noseColor: 'rgb(1,2,3)<script>' }));
assert.ok(!validCat({ ...JSON.parse(run(['cats']))[0], faceShape: 'V' }));

// ---- the built-in cats, as get_cats answers ----

const cats = JSON.parse(run(['cats']));
assert.deepEqual(cats.map((c) => c.id),
  ['black', 'ragdoll', 'orange-tabby', 'calico', 'tuxedo', 'siamese', 'fintoro', 'rivad']);
for (const cat of cats) {
  expectValid(cat, cat.id);
  assert.equal(cat.builtin, true);
}

// ---- the schema document ----

const docText = run(['schema']);
const doc = JSON.parse(docText);
assert.deepEqual(Object.keys(doc), ['contourOptions', 'description', 'examples',
  'facialFeatureOptions', 'patterns', 'spotsGuide']);
assert.match(docText, /"maxIn3D": 16,/);
assert.deepEqual(Object.keys(doc.patterns).sort(),
  ENUMS.pattern.filter((p) => p !== 'shaded').sort());
for (const group of [doc.contourOptions, doc.facialFeatureOptions]) {
  for (const [key, opt] of Object.entries(group)) {
    if (typeof opt === 'string') continue;
    assert.deepEqual(opt.values, ENUMS[key], key);  // canonical words, in their order
  }
}
// Its examples are stored as they are, and in valid form.
for (const [name, example] of Object.entries(doc.examples)) {
  const stored = JSON.parse(run(['upsert-json'], JSON.stringify(example)));
  expectValid(stored, name);
  for (const [k, v] of Object.entries(example)) assert.deepEqual(stored[k], v, `${name}.${k}`);
}

// ---- hostile input never comes back in a colour ----

// A bad colour is refused with its message and nothing is stored.
const refused = (cat) => {
  try {
    run(['upsert-json'], JSON.stringify(cat));
  } catch (e) {
    return String(e.stderr).trim();
  }
  return 'stored';
};
for (const [key, value] of [
  ['noseColor', 'rgb(1,2,3)<script>'],
  ['pawColor', '#GGG'],
  ['accentColor', 'rgb(256,0,0)'],
  ['eyeColorTop', '"><svg onload=alert(1)>'],
]) {
  assert.equal(
    refused({ id: 'refused', name: 'r', furColor: '#abc', [key]: value }),
    `Invalid color '${value}' for '${key}'. Expected #RGB, #RRGGBB, rgb(...), or rgba(...).`,
  );
}

const hostile = {
  id: '<b>Evil</b>', name: ' <img src=x onerror=alert(1)> ', furColor: ' #ABC ',
  eyeColorTop: '  ', tailColor: 'rgba(1,2,3,0.5)', noseColor: '   ',
  faceShape: ' V ', headWidth: 9, spots: [['head', 0, 0, 0, 500, 0, ' #000 ', 7]],
};
const stored = JSON.parse(run(['upsert-json'], JSON.stringify(hostile)));
expectValid(stored, 'hostile');
assert.equal(stored.id, 'b-evil--b');
assert.equal(stored.furColor, '#ABC');
assert.equal(stored.eyeColorTop, '#d4f044');
assert.equal(stored.noseColor, null);
assert.equal(stored.tailColor, 'rgba(1,2,3,0.5)');
assert.equal(stored.faceShape, 'fox');
assert.equal(stored.headWidth, 1.32);
const listed = JSON.parse(run(['cats']));
assert.equal(listed.length, 11);  // the built-ins, the two examples and the hostile cat
for (const cat of listed) expectValid(cat, cat.id);

console.log('cats schema: ok');
