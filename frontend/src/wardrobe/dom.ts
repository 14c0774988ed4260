// Small page parts the wardrobe page and the menu's strip share.

/** A tile's action button: its click does not reach the tile underneath. */
export function actionButton(
  doc: Document,
  text: string,
  title: string,
  action: string,
  fn: () => void,
): HTMLButtonElement {
  const b = doc.createElement('button');
  b.type = 'button';
  b.textContent = text;
  b.title = title;
  b.dataset.action = action;
  b.addEventListener('click', (e) => {
    e.stopPropagation();
    fn();
  });
  return b;
}

/** A new element with its class and text. */
export function element<K extends keyof HTMLElementTagNameMap>(
  tag: K,
  cls = '',
  textContent = '',
): HTMLElementTagNameMap[K] {
  const e = document.createElement(tag);
  if (cls) e.className = cls;
  if (textContent) e.textContent = textContent;
  return e;
}
