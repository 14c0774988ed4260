// Generated from context/events.json by cmake/gen_events.cmake. Do not edit.

export const EVENTS = {
  /** AppSettings */
  settings: 'nilo-settings',
  /** list of cat records */
  cats: 'nilo-cats',
  /** WardrobeState */
  wardrobe: 'nilo-wardrobe',
  /** update progress */
  updateStatus: 'nilo-update-status',
  /** boolean */
  trackpadUnavailable: 'nilo-trackpad-unavailable',
  /** none */
  openTailPicker: 'nilo-open-tail-picker',
  /** {action?, flavor?} */
  treatFeed: 'nilo-treat-feed',
  /** fishing command */
  fishingCmd: 'nilo-fishing-cmd',
  /** fishing snapshot */
  fishingState: 'nilo-fishing-state',
  /** knitting record */
  knittingState: 'nilo-knitting-state',
  /** {active, todayCups} */
  cafeState: 'nilo-cafe-state',
  /** number */
  scalePreview: 'nilo-scale-preview',
  /** number */
  opacityPreview: 'nilo-opacity-preview',
  /** {volume?, muted?} */
  volumePreview: 'nilo-volume-preview',
  /** InputEvent */
  input: 'nilo-input',
  /** {stageId} */
  handoverStageCancelled: 'nilo-handover-stage-cancelled',
  /** number or none */
  bubbleHeadroomReset: 'nilo-bubble-headroom-reset',
  /** BubbleInsetsLog */
  bubbleHeadroomSync: 'nilo-bubble-headroom-sync',
  /** boolean */
  privacy: 'nilo-privacy',
  /** boolean */
  petVisibility: 'nilo-pet-visibility',
  /** boolean */
  pauseGuard: 'nilo-pause-guard',
  /** boolean */
  displaySleep: 'nilo-display-sleep',
  /** AgentCompanionEvent */
  agentEvent: 'nilo-agent-event',
  /** interaction */
  petInteraction: 'nilo-pet-interaction',
  /** {reqId, pose?, width?, height?} */
  captureCatSnapshot: 'nilo-capture-cat-snapshot',
  /** list of InstalledSkillMeta */
  skillsUpdated: 'nilo-skills-updated',
  /** skill id */
  skillSelect: 'nilo-skill-select',
  /** {autoOpen, clockOutTime, skillId, totalClicks, totalKeys} */
  skillWorkdayReminder: 'nilo-skill-workday-reminder',
  /** edge */
  peekEdge: 'nilo-peek-edge',
  /** edge */
  peekPreview: 'nilo-peek-preview',
  /** {clientX, clientY} */
  nativeTap: 'nilo-native-tap',
  /** boolean */
  nativeDrag: 'nilo-native-drag',
  /** GameActivePayload */
  gameActive: 'nilo-game-active',
  /** TabletActivePayload */
  tabletActive: 'nilo-tablet-active',
  /** GamepadSnapshot */
  gamepad: 'nilo-gamepad',
  /** WindowCursorInfo */
  cursor: 'nilo-cursor',
  /** none */
  menuOpened: 'nilo-menu-opened',
  /** none */
  wardrobeOpened: 'nilo-wardrobe-opened',
  /** DailyActivitySnapshot */
  activityTick: 'nilo-activity-tick',
  /** none */
  petReady: 'nilo-pet-ready',
} as const;

export type EventName = (typeof EVENTS)[keyof typeof EVENTS];
