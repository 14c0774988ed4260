// JSON from outside (share codes, the plaza's answers) is read with a bound on its nesting, as the
// native readers read theirs: a value nested many thousands deep parses, then overflows the stack
// of whatever walks it next (a copy, a normaliser), far from where it came in.

export const MAX_JSON_DEPTH = 128;

/** `JSON.parse`, refusing text whose arrays and objects nest deeper than `maxDepth`. */
export function parseBoundedJson(text: string, maxDepth = MAX_JSON_DEPTH): unknown {
  let depth = 0;
  let inString = false;
  for (let i = 0; i < text.length; i++) {
    const c = text.charCodeAt(i);
    if (inString) {
      if (c === 0x5c)
        i++; // the escaped character cannot end the string
      else if (c === 0x22) inString = false;
    } else if (c === 0x22) {
      inString = true;
    } else if (c === 0x5b || c === 0x7b) {
      if (++depth > maxDepth) {
        throw new SyntaxError(`JSON nested deeper than ${maxDepth} levels at offset ${i}`);
      }
    } else if (c === 0x5d || c === 0x7d) {
      depth--;
    }
  }
  return JSON.parse(text);
}
