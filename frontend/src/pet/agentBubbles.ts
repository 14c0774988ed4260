// The pet page's agent bubbles: the shared controller, fed with this page's cat and settings.

import { AgentBubbleController, type Translate } from '../agent';
import type { PetController } from './controller';

export function petAgentBubbles(
  page: () => PetController,
  doc: Document,
  translate: Translate,
): AgentBubbleController {
  return new AgentBubbleController({
    bubbleEl: doc.getElementById('agent-bubble'),
    getTarget: () => page().activeEngine(),
    is3DTarget: () => page().is3DShown(),
    allowSound: () => page().soundAllowed(),
    isTypingBlocked: () => page().activityOwnsPaws(),
    onLayoutChange: () => page().parts.notices.layoutBubbles(),
    translate,
    playNotice: (kind) => page().parts.sound.playAgentNotice(kind),
  });
}
