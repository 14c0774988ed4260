export {
  AgentBubbleController,
  type AgentBubbleOptions,
  type AgentEventLike,
  bubbleLine,
  MAX_BUBBLES,
  MAX_SESSIONS,
  type NoticeKind,
} from './bubbles';
export { type AgentCatTarget, applyPetInteraction } from './interaction';
export {
  agentBubbleLayout,
  type BubbleLayout,
  type BubbleLayoutInput,
  type Headwear,
} from './layout';
export {
  AGENT_TEXT_KEYS,
  formatAgentMeta,
  localizeAgentText,
  looksOpaqueId,
  sessionKeyOf,
  sessionLabelOf,
  type Translate,
} from './texts';
