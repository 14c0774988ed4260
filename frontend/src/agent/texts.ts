// What a bubble says: the session key and label, the native status texts in the user's
// language, and the cost and token line under the text.

export type Translate = (key: string, values?: Record<string, string | number>) => string;

/** The native side reports in Chinese; each known text has a locale key. */
const NATIVE_TEXT_KEYS: ReadonlyMap<string, string> = new Map([
  ['处理任务中…', 'agent.status.working_task'],
  ['写代码中…', 'agent.status.writing_code'],
  ['运行命令中…', 'agent.status.running_command'],
  ['查阅资料中…', 'agent.status.researching'],
  ['查资料中…', 'agent.status.researching'],
  ['阅读代码中…', 'agent.status.reading_code'],
  ['搜索项目中…', 'agent.status.searching_project'],
  ['协作处理中…', 'agent.status.collaborating'],
  ['调度子任务中…', 'agent.status.dispatching'],
  ['调用工具中…', 'agent.status.calling_tools'],
  ['执行工具中…', 'agent.status.running_tool'],
  ['执行任务中…', 'agent.status.executing'],
  ['继续处理中…', 'agent.status.continuing'],
  ['整理结果中…', 'agent.status.summarizing'],
  ['思考中…', 'agent.status.thinking'],
  ['思考准备中…', 'agent.status.preparing'],
  ['思考分析中…', 'agent.status.analyzing'],
  ['重试中…', 'agent.status.retrying'],
  ['等你确认操作', 'agent.status.awaiting_confirm'],
  ['等待你确认操作', 'agent.status.awaiting_confirm'],
  ['等你确认审批', 'agent.status.awaiting_approval'],
  ['等你确认权限', 'agent.status.awaiting_permission'],
  ['已连接，待命中', 'agent.status.connected'],
  ['任务完成！', 'agent.status.done'],
  ['任务出错了', 'agent.status.error'],
  ['工具执行出错', 'agent.status.tool_error'],
  ['工具执行失败', 'agent.status.tool_failed'],
  ['达到上下文上限', 'agent.status.context_limit'],
  ['AI 伴侣配置成功！', 'agent.status.setup_ok'],
]);

/** Every locale key the bubbles use, for the locale tables' completeness check. */
export const AGENT_TEXT_KEYS: readonly string[] = [
  ...new Set([...NATIVE_TEXT_KEYS.values(), 'agent.status.calling_tool', 'agent.cache_hit']),
];

const CALLING_TOOL = /^调用 (.+)…$/su;
const PART_SEPARATOR = ' · ';

/** Replaces each " · " part that is a known native text; anything else stays as it came. */
export function localizeAgentText(text: string, translate: Translate): string {
  return text
    .split(PART_SEPARATOR)
    .map((part) => {
      const trimmed = part.trim();
      const key = NATIVE_TEXT_KEYS.get(trimmed);
      if (key) {
        const out = translate(key);
        return out === key ? part : out;
      }
      const call = CALLING_TOOL.exec(trimmed);
      if (call) {
        const key = 'agent.status.calling_tool';
        const out = translate(key, { tool: call[1]! });
        return out === key ? part : out;
      }
      return part;
    })
    .join(PART_SEPARATOR);
}

const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;
const LONG_HEX = /^[0-9a-f_-]{14,}$/i;
const PREFIXED_HEX =
  /^(?:sess|session|thread|conv|turn|task|t)[_-]?[0-9a-f]{4,}(?:[-_][0-9a-f]+)*$/i;

/** Ids that mean nothing to a reader: better to show where the session came from. */
export function looksOpaqueId(text: string): boolean {
  return (
    text === '' ||
    text.toLowerCase().startsWith('dsh:') ||
    UUID.test(text) ||
    LONG_HEX.test(text) ||
    PREFIXED_HEX.test(text)
  );
}

const str = (v: unknown): string => (typeof v === 'string' ? v : '');

export function sessionKeyOf(event: { session?: unknown; source?: unknown }): string {
  const first = [str(event.session), str(event.source)].find((s) => s !== '') ?? 'AI';
  return first.trim() || 'AI';
}

export function sessionLabelOf(
  event: { session?: unknown; source?: unknown },
  key: string,
): string {
  const session = str(event.session).trim();
  if (session && !looksOpaqueId(session)) return session;
  const source = str(event.source).trim();
  if (source) return source;
  return looksOpaqueId(key) ? 'AI' : key;
}

export interface AgentUsage {
  cost?: unknown;
  currency?: unknown;
  inputTokens?: unknown;
  outputTokens?: unknown;
  cacheReadTokens?: unknown;
  cacheWriteTokens?: unknown;
}

const CURRENCY_SIGNS: ReadonlyMap<string, string> = new Map([
  ['CNY', '¥'],
  ['RMB', '¥'],
  ['JPY', '¥'],
  ['¥', '¥'],
  ['￥', '¥'],
  ['USD', '$'],
  ['$', '$'],
  ['EUR', '€'],
  ['€', '€'],
  ['GBP', '£'],
  ['£', '£'],
]);

function currencySign(currency: unknown): string {
  const code = str(currency).trim().toUpperCase();
  if (!code) return '¥';
  return CURRENCY_SIGNS.get(code) ?? `${code} `;
}

function formatAmount(cost: number): string {
  if (cost === 0) return '0';
  if (cost < 0.01) return cost.toFixed(4);
  if (cost < 10) {
    const three = cost.toFixed(3);
    return three.endsWith('0') ? three.slice(0, -1) : three;
  }
  return cost.toFixed(2);
}

function count(v: unknown): number {
  return typeof v === 'number' && Number.isFinite(v) && v > 0 ? Math.round(v) : 0;
}

function scaled(value: number): string {
  if (value >= 100) return String(Math.round(value));
  const one = value.toFixed(1);
  return one.endsWith('.0') ? one.slice(0, -2) : one;
}

function formatTokens(total: number): string {
  if (total < 1000) return `${total} tok`;
  if (total >= 999_950) return `${scaled(total / 1_000_000)}M tok`;
  return `${scaled(total / 1000)}k tok`;
}

/** The small line under a bubble: cost, cache share and tokens, joined by " · "; "" for none. */
export function formatAgentMeta(usage: AgentUsage, translate: Translate): string {
  const parts: string[] = [];
  const cost = usage.cost;
  if (typeof cost === 'number' && Number.isFinite(cost) && cost >= 0)
    parts.push(currencySign(usage.currency) + formatAmount(cost));
  const input = count(usage.inputTokens);
  const cacheRead = count(usage.cacheReadTokens);
  if (cacheRead > 0) {
    const label = translate('agent.cache_hit');
    const share = Math.round((cacheRead / (input + cacheRead)) * 100);
    parts.push(`${label === 'agent.cache_hit' ? 'cache' : label} ${share}%`);
  }
  const total = input + count(usage.outputTokens) + cacheRead + count(usage.cacheWriteTokens);
  if (total > 0) parts.push(formatTokens(total));
  return parts.join(PART_SEPARATOR);
}
