export function isLiveWindow(search: string): boolean {
  const live = new URLSearchParams(search).get('live');
  return live === '1' || live === 'true';
}
