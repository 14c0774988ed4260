// Page scripts look their elements up by the ids the pages fix; a missing one is a
// build fault, so it fails loudly instead of being skipped.
export function byId<T extends HTMLElement = HTMLElement>(
  id: string,
  root: Document = document,
): T {
  const el = root.getElementById(id);
  if (!el) throw new Error(`missing element #${id}`);
  return el as T;
}

export function setHidden(el: Element, hidden: boolean): void {
  el.classList.toggle('hidden', hidden);
}
